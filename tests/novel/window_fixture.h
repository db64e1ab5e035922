// A message window on the frame stepper: the real input snapshot with injected mouse and keys,
// the device and render queue with captured frames, fixed glyphs, and story scripts assembled
// in-process into the game folder. The window is the child of an idle system script task, as
// the system command that opens it makes it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/data_keys.h"
#include "frame/input_fixture.h"
#include "novel/avg_vcp_manager.h"
#include "novel/line_breaker.h"
#include "novel/message_window.h"
#include "novel/message_window_config.h"
#include "platform/win_time.h"
#include "render2d/fixed_glyph_source.h"
#include "render2d/render_fixture.h"
#include "render2d/screen_layer_token.h"
#include "save/save_context.h"
#include "save/system_data.h"
#include "save/system_flags.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"
#include "script/vcp_globals.h"
#include "task/script_task.h"
#include "task/task_list.h"
#include "vcp_assembler.h"

namespace window_test {

// The layout of the test window, as system constants 0 to 53.
struct Layout {
    std::int32_t words[54] = {};
    Layout() {
        for (int i = 1; i <= 3; ++i) words[i] = 250;       // typed message colour
        for (int i = 4; i <= 6; ++i) words[i] = 120;       // backlog message colour
        for (int i = 7; i <= 9; ++i) words[i] = 200;       // typed name colour
        for (int i = 10; i <= 12; ++i) words[i] = 100;     // backlog name colour
        const std::int32_t message[4] = {0, 64, 512, 64};  // x, y, w, h on canvas 0
        const std::int32_t name[4] = {0, 0, 256, 32};
        for (int i = 0; i < 4; ++i) {
            words[16 + i] = message[i];
            words[20 + i] = name[i];
        }
        words[24] = 0;  // choice boxes from (0, 160), 256 x 32 each
        words[25] = 160;
        words[26] = 256;
        words[27] = 32;
        words[28] = 40;  // line width in bytes
        words[30] = 16;  // font sizes: message, name, choices
        words[31] = 16;
        words[32] = 16;
        words[47] = 900;  // alias id of the skip-unread option
        words[51] = 5;    // auto wait frames
        words[53] = 10;   // game variable of the click wait
    }
};

}  // namespace window_test

class WindowTest : public InputTest {
  protected:
    // The voice of entry n lasts n x 100 ms, so auto mode can be timed without sound files.
    class TimedVoiceWindow : public MessageWindow {
      public:
        using MessageWindow::MessageWindow;
        void PlayVoice(std::int32_t n) override {
            played.push_back(n);
            if (n > 0) {
                StartVoiceClock(static_cast<std::uint32_t>(n) * 100);
            } else {
                NoVoice();
            }
        }
        std::vector<std::int32_t> played;
    };

    class Render : public RenderTest {
      public:
        void TestBody() override {}
        void Up() { SetUp(); }
        void Down() { TearDown(); }
        using RenderTest::At;
        using RenderTest::DrawFrame;
        using RenderTest::Put;
        using RenderTest::queue_;
        using RenderTest::root_;
    };

    void SetUp() override {
        InputTest::SetUp();
        render_.Up();
        SetVCPStringKey(data_keys::kScriptStringKey);
        SetGameVariableCount(512);
        CurrentSaveContextIndex = 0;
        SaveContexts[0].Init(0);
        GameStateNovelFiles[0].BindVariables();
        ReleaseSystemConstants();
        SetSystemConstants(54, layout_.words, 54);
        ResetMessageWindowConfig();
        SetFlagCounts(64, 16);
        CurrentAVGState().ClearAll();
        CurrentAVGState().ResetCharacters();
        CurrentAVGState().Settings() = SceneSettings{};
        if (LineBreaker* breaker = GetLineBreaker()) breaker->SetWidth(40, 2);
        *GetConfigInt("MsgSpeed", 0) = 0;
        *GetConfigInt("AutoMsgSpeed", 0) = 0;
    }

    void TearDown() override {
        EndStory();
        CurrentAVGState().ClearAll();
        ResetScreenLayerTokens();
        ReleaseSystemConstants();
        ResetMessageWindowConfig();
        ClearAliases();
        SaveContexts[0].Release();
        render_.Down();
        InputTest::TearDown();
    }

    // Every task gone and the story stack empty; the game variables stay.
    static void EndStory() {
        KillAllTasks();
        while (CurrentNovelFiles().FrameCount() > 0) CurrentNovelFiles().PopFrame();
    }

    // Assembles a script into the game folder; false (and a failure) when it does not assemble.
    bool Script(const std::string& name, const std::string& source) {
        vcpasm::AssembleResult assembled = vcpasm::AssembleText(source, name + ".vcs");
        EXPECT_TRUE(assembled.ok) << (assembled.errors.empty() ? "" : assembled.errors[0]);
        if (!assembled.ok) return false;
        symbols_ = assembled.symbols;
        render_.Put(name, assembled.image);
        return true;
    }

    // An idle system script task with a window running the story script "story.bin". The
    // parent sets G[1] to 1 when the window closes and tells it by message 7.
    TimedVoiceWindow* Open(const std::string& story, std::int32_t flags = 0,
                           std::int32_t mask = -1) {
        if (!Script("story.bin", story)) return nullptr;
        vcpasm::AssembleResult system =
            vcpasm::AssembleText("yield 5\n MOV G[1], 1\n yield 5\n", "system.vcs");
        parent_ = new ScriptTask(nullptr);
        parent_->AddLast();
        parent_->MarkAsSystemTask();
        EXPECT_EQ(parent_->Machine().LoadImage(system.image.data(), system.image.size()), 1);
        auto* window = new TimedVoiceWindow(parent_);
        window->AttachToOwner();
        window->Begin(flags, mask);
        ScriptFrame* frame = CurrentNovelFiles().PushFrame();
        EXPECT_NE(frame, nullptr);
        if (frame) {
            EXPECT_EQ(frame->Open("story.bin"), 1);
        }
        return window;
    }

    // One frame of the game on the virtual clock, 16 ms long: the input snapshot, the tasks,
    // the drawing.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Sleep(16);
            Frame();
            RunAllTasks();
            render_.DrawFrame();
        }
    }
    // A left click inside the screen, seen by the next frame.
    void Click(int button = 0) {
        MoveTo(320, 240);
        Button(button, true);
        Step();
        Button(button, false);
    }
    void Press(const std::string& key) {
        Key(key, true);
        Step();
        Key(key, false);
    }

    static std::int32_t G(int n) { return VmGlobalArea()[n]; }
    // The text canvas box's current text.
    std::string BoxText(int box) {
        const TextCanvas* canvas = render_.queue_->Canvas(0);
        const TextBox* text_box = canvas ? canvas->Box(box) : nullptr;
        return text_box ? text_box->text : std::string();
    }

    window_test::Layout layout_;
    Render render_;
    FixedGlyphSource glyphs_;
    ScriptTask* parent_ = nullptr;
    std::map<std::string, std::int64_t> symbols_;
};
