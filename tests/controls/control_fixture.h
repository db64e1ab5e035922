// Controls under a script task, run frame by frame as the game runs them: the input snapshot
// with its pointer dispatch, the tasks, then the frame drawn and captured. Sheet 2 holds the
// test picture: cuts 0-9 are 32 x 32 blocks side by side and cuts 10 and 11 are 400 x 16 strips,
// each of one colour of kPalette, so a captured pixel tells which cut was drawn there.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/script_control.h"
#include "controls/script_control_factory.h"
#include "frame/input_fixture.h"
#include "render2d/render_fixture.h"
#include "task/script_task_fixture.h"

namespace control_test {

inline constexpr int kSheet = 2;
inline constexpr int kCutCount = 12;
inline constexpr int kStripA = 10;
inline constexpr int kStripB = 11;
inline constexpr std::uint32_t kPalette[kCutCount] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                                      0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x808080,
                                                      0xFF8000, 0x8000FF, 0x80FF00, 0x0080FF};

}  // namespace control_test

class ControlTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        scripts_.SetUpScripts();
        render_.SetUpRender();
        LoadTestSheet(control_test::kSheet);
    }
    void TearDown() override {
        scripts_.TearDownScripts();
        render_.TearDownRender();
        InputTest::TearDown();
    }

    void LoadTestSheet(int sheet) {
        using control_test::kPalette;
        render_.Put("sheet.bmp", render_test::Bmp24(512, 128, [](int x, int y) {
                        if (y < 32 && x < 320) return kPalette[x / 32];
                        if (y >= 64 && y < 80 && x < 400) return kPalette[10];
                        if (y >= 96 && y < 112 && x < 400) return kPalette[11];
                        return 0x000000u;
                    }));
        RenderQueue* queue = GetRenderQueue();
        ASSERT_EQ(queue->LoadPicture(sheet, "sheet.bmp"), 1);
        for (int k = 0; k < 10; ++k) queue->SetCut(sheet, k, 32 * k, 0, 32, 32, 0, 0);
        queue->SetCut(sheet, 10, 0, 64, 400, 16, 0, 0);
        queue->SetCut(sheet, 11, 0, 96, 400, 16, 0, 0);
    }

    // A top-level script task of class T running the source; null (and a failure) when the
    // source does not assemble.
    template <class T = ScriptTask>
    T* Start(const std::string& source) {
        vcpasm::AssembleResult assembled = vcpasm::AssembleText(source, "test.vcs");
        EXPECT_TRUE(assembled.ok) << (assembled.errors.empty() ? "" : assembled.errors[0]);
        if (!assembled.ok) return nullptr;
        symbols_ = assembled.symbols;
        auto* task = new T(nullptr);
        task->AddLast();
        EXPECT_EQ(task->Machine().LoadImage(assembled.image.data(), assembled.image.size()), 1);
        return task;
    }
    std::int32_t Symbol(const std::string& name) {
        EXPECT_TRUE(symbols_.count(name)) << name;
        return static_cast<std::int32_t>(symbols_[name]);
    }

    // The controls below the task, in list order (the newest first).
    static std::vector<ScriptControl*> Controls(ScriptTask* task) {
        std::vector<ScriptControl*> controls;
        for (Task* t = task->NextInList(); t && t->Depth() > task->Depth(); t = t->NextInList()) {
            if (auto* control = dynamic_cast<ScriptControl*>(t)) controls.push_back(control);
        }
        return controls;
    }
    template <class T>
    static T* Only(ScriptTask* task) {
        const std::vector<ScriptControl*> controls = Controls(task);
        EXPECT_EQ(controls.size(), 1u);
        return controls.size() == 1 ? dynamic_cast<T*>(controls[0]) : nullptr;
    }

    // A control made straight from record words, as the placing commands make it.
    static ScriptControl* Create(ScriptTask* owner, std::int32_t group, std::int32_t x,
                                 std::int32_t y, const std::vector<std::int32_t>& words) {
        return CreateScriptControl(owner, group, x, y, ScriptObjectRecord{{words}});
    }

    // One game frame: snapshot and pointer dispatch, tasks, the frame drawn and captured.
    void GameFrame() {
        Frame();
        RunAllTasks();
        render_.DrawFrame();
    }
    void GameFrames(int n) {
        for (int i = 0; i < n; ++i) GameFrame();
    }
    // A left click at (x, y), seen by the next game frame, which runs.
    void ClickAt(int x, int y) {
        MoveTo(x, y);
        Button(0, true);
        GameFrame();
        Button(0, false);
    }
    // The click, then one more frame in which the button comes up, ready for the next click.
    void ClickAndRelease(int x, int y) {
        ClickAt(x, y);
        GameFrame();
    }
    void HoverAt(int x, int y) {
        MoveTo(x, y);
        GameFrame();
    }

    std::uint32_t At(int x, int y) const { return render_.At(x, y); }
    // The cut of the test sheet whose colour is at (x, y); -1 for none.
    int CutAt(int x, int y) const {
        for (int k = 0; k < control_test::kCutCount; ++k) {
            if (At(x, y) == control_test::kPalette[k]) return k;
        }
        return -1;
    }

    static std::int32_t G(int n) { return VmGlobalArea()[n]; }
    static void SetG(int n, std::int32_t v) { VmGlobalArea()[n] = v; }

  private:
    class Scripts : public ScriptTaskTest {
      public:
        void TestBody() override {}
        void SetUpScripts() { SetUp(); }
        void TearDownScripts() { TearDown(); }
    };
    class Render : public RenderTest {
      public:
        void TestBody() override {}
        void SetUpRender() { SetUp(); }
        void TearDownRender() { TearDown(); }
        using RenderTest::At;
        using RenderTest::DrawFrame;
        using RenderTest::Put;
    };

    Scripts scripts_;
    Render render_;
    std::map<std::string, std::int64_t> symbols_;
};
