// Window buttons under a stand-in window that records the window commands it hears: the slide
// between home and out frame by frame, the window's notices and commands, and a click on a
// button's control reaching the window.
#include <cstring>

#include "controls/button_control.h"
#include "controls/control_fixture.h"
#include "novel/avg_vcp_manager.h"
#include "novel/window_button.h"
#include "task/probe_task.h"

namespace {

using control_test::kSheet;

// Two buttons of 32 x 32 (groups 0 and 1) side by side; a click on either sends window
// command 0 2 (auto mode). Each run from the start counts in G[40].
constexpr const char* kButtonScript =
    ".commands system\n"
    " ADD G[40], 1\n"
    " 't' 0, 0, 0, record\n"
    " 't' 1, 40, 0, record\n"
    "wait:\n yield 4\n yield 5\n"
    "clicked:\n 'S' 0, 2, 0, 0, 0\n JMP wait\n"
    "record:\n .word 0, 5, 2, 32, 32, 0, 1, 2, clicked\n";

constexpr int kHomeX = 100, kHomeY = 400, kOutX = 100, kOutY = 300;
constexpr std::uint32_t kEnableBit = 4;

class WindowButtonTest : public ControlTest {
  protected:
    void SetUp() override {
        ControlTest::SetUp();
        CurrentAVGState().ClearAll();
        CurrentAVGState().Settings() = SceneSettings{};
        window_ = new ProbeTask("window", &log_);
        window_->AddLast();
        window_->UseMessage(Task::kMsgWindowCommand);
        window_->on_message = [this](const void* data, std::uint16_t size) {
            std::vector<std::int32_t> words(size / 4);
            std::memcpy(words.data(), data, words.size() * 4);
            heard_.push_back(words);
            return 0;
        };
    }
    void TearDown() override {
        CurrentAVGState().ClearAll();
        ControlTest::TearDown();
    }

    // Button `index` of the window, running kButtonScript, after its first frames.
    WindowButton* MakeButton(std::int32_t index, int frames = 2) {
        vcpasm::AssembleResult assembled = vcpasm::AssembleText(kButtonScript, "button.vcs");
        EXPECT_TRUE(assembled.ok);
        auto* button = new WindowButton(window_);
        button->AttachToOwner();
        EXPECT_EQ(button->Machine().LoadImage(assembled.image.data(), assembled.image.size()), 1);
        button->SetIndex(index);
        button->SetRect(kOutX, kOutY, kHomeX, kHomeY);
        button->SetEnableBit(kEnableBit);
        GameFrames(frames);
        return button;
    }
    static void Command(Task* button, std::vector<std::int32_t> words) {
        button->SendMessage(Task::kMsgWindowButtonCommand, words.data(),
                            static_cast<int>(words.size() * 4));
    }
    static void Notify(Task* button, std::vector<std::int32_t> words) {
        button->SendMessage(Task::kMsgWindowCommand, words.data(),
                            static_cast<int>(words.size() * 4));
    }
    static std::int32_t FixedY(const Task* task) {
        std::int32_t x = 0, y = 0;
        task->GetPosFixed(x, y);
        return y;
    }
    struct Look {
        int shown, enabled;
        bool operator==(const Look&) const = default;
    };
    static std::vector<Look> Looks(ScriptTask* button) {
        std::vector<Look> looks;
        for (ScriptControl* c : Controls(button)) looks.push_back({c->IsShown(), c->IsEnabled()});
        return looks;
    }

    Log log_;
    ProbeTask* window_ = nullptr;
    std::vector<std::vector<std::int32_t>> heard_;
};

TEST_F(WindowButtonTest, SlidesOutAndBackInEightFramesOfOneEighthTheWay) {
    WindowButton* button = MakeButton(0);
    ASSERT_EQ(Controls(button).size(), 2u);
    EXPECT_EQ(button->Slide(), WindowButton::kAtHome);
    EXPECT_EQ(FixedY(button), kHomeY << 16);

    Command(button, {-1, WindowButton::kCommandSlideOut, 0, 0, 0, 0});
    for (int frame = 1; frame <= WindowButton::kSlideFrames; ++frame) {
        GameFrame();
        // -12.5 pixels a frame: 387.5, 375, ... 300.
        EXPECT_EQ(FixedY(button), (kHomeY << 16) - frame * 819200) << frame;
        if (frame < WindowButton::kSlideFrames) {
            EXPECT_EQ(button->Slide(), WindowButton::kSliding) << frame;
            EXPECT_EQ(Looks(button), (std::vector<Look>{{1, 0}, {1, 0}})) << frame;
            // Already on its way, or out: a second slide-out changes nothing.
            Command(button, {0, WindowButton::kCommandSlideOut, 0, 0, 0, 0});
        }
    }
    EXPECT_EQ(FixedY(button), kOutY << 16);
    EXPECT_EQ(button->Slide(), WindowButton::kOut);
    EXPECT_EQ(Looks(button), (std::vector<Look>{{1, 1}, {1, 1}}));
    EXPECT_EQ(CurrentAVGState().GetButtonOutBits(), kEnableBit);
    Command(button, {0, WindowButton::kCommandSlideOut, 0, 0, 0, 0});
    GameFrames(2);
    EXPECT_EQ(FixedY(button), kOutY << 16);
    // The controls follow their button.
    std::int32_t cx = 0, cy = 0;
    Controls(button).back()->GetPos(cx, cy);
    EXPECT_EQ(cy, kOutY);

    Command(button, {0, WindowButton::kCommandSlideBack, 0, 0, 0, 0});
    for (int frame = 1; frame <= WindowButton::kSlideFrames; ++frame) {
        GameFrame();
        EXPECT_EQ(FixedY(button), (kOutY << 16) + frame * 819200) << frame;
    }
    EXPECT_EQ(button->Slide(), WindowButton::kAtHome);
    EXPECT_EQ(Looks(button), (std::vector<Look>{{0, 0}, {0, 0}}));
    EXPECT_EQ(CurrentAVGState().GetButtonOutBits(), 0u);
    // Home again: a slide back does nothing; a slide out brings the saved looks back first.
    Command(button, {0, WindowButton::kCommandSlideBack, 0, 0, 0, 0});
    GameFrame();
    EXPECT_EQ(button->Slide(), WindowButton::kAtHome);
}

TEST_F(WindowButtonTest, SlidesLandOnTheirTargetsInEitherDirection) {
    struct Case {
        std::int32_t from, to, step;
    } cases[] = {{100, 300, 1638400}, {0, 1, 8192}, {0, -3, -24576}, {10, 10, 0}};
    for (const Case& c : cases) {
        WindowButton* button = MakeButton(0);
        button->SetRect(c.to, c.to, c.from, c.from);
        Command(button, {0, WindowButton::kCommandSlideOut, 0, 0, 0, 0});
        GameFrame();
        EXPECT_EQ(FixedY(button), (c.from << 16) + c.step) << c.from << " to " << c.to;
        GameFrames(WindowButton::kSlideFrames - 1);
        EXPECT_EQ(FixedY(button), c.to << 16);
        button->Kill();
        GameFrame();
    }
}

TEST_F(WindowButtonTest, GroupCommandsShowAndEnableTheGroupsOfTheButtonNamed) {
    WindowButton* first = MakeButton(0);
    WindowButton* second = MakeButton(1);
    // Newest control first: group 1, then group 0.
    Command(first, {0, WindowButton::kCommandGroup, 0, 1, 0, 0});
    EXPECT_EQ(Looks(first), (std::vector<Look>{{1, 0}, {1, 1}}));
    Command(first, {0, WindowButton::kCommandGroup, 1, 0, 0, 0});
    EXPECT_EQ(Looks(first), (std::vector<Look>{{0, 0}, {1, 1}}));
    Command(first, {-1, WindowButton::kCommandGroup, 1, 1, 0, 0});
    EXPECT_EQ(Looks(first), (std::vector<Look>{{1, 1}, {1, 1}}));
    // Addressed to button 0: button 1 is not touched; nor by a message of the wrong size or
    // an unknown type.
    Command(second, {0, WindowButton::kCommandGroup, 0, 1, 0, 0});
    Command(second, {1, WindowButton::kCommandGroup, 0, 1, 0});
    Command(second, {1, 9, 0, 1, 0, 0});
    EXPECT_EQ(Looks(second), (std::vector<Look>{{1, 0}, {1, 0}}));
}

TEST_F(WindowButtonTest, AClickOnAButtonsControlSendsItsWindowCommandToTheWindow) {
    WindowButton* button = MakeButton(0);
    Command(button, {0, WindowButton::kCommandGroup, 1, 1, 0, 0});
    ClickAndRelease(kHomeX + 40 + 10, kHomeY + 10);
    GameFrame();
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_EQ(heard_[0], (std::vector<std::int32_t>{0, 2, 0, 0, 0}));
    // The button's script waits again with its controls as they were.
    EXPECT_EQ(Looks(button), (std::vector<Look>{{1, 1}, {1, 0}}));
    GameFrames(ButtonControl::kPressedFrames);
    ClickAndRelease(kHomeX + 40 + 10, kHomeY + 10);
    GameFrame();
    EXPECT_EQ(heard_.size(), 2u);
}

TEST_F(WindowButtonTest, NoticesHideRestoreAndSlideOutAgainAfterALoad) {
    WindowButton* button = MakeButton(0);
    Command(button, {0, WindowButton::kCommandGroup, -1, 1, 0, 0});
    Notify(button, {WindowButton::kNoticeHide, 0, 0, 0, 0});
    EXPECT_EQ(Looks(button), (std::vector<Look>{{0, 0}, {0, 0}}));
    Notify(button, {WindowButton::kNoticeRestore, 0, 0, 0, 0});
    EXPECT_EQ(Looks(button), (std::vector<Look>{{1, 1}, {1, 1}}));
    Notify(button, {WindowButton::kNoticeHide, 0, 0, 0});  // 16 bytes: not a notice
    EXPECT_EQ(Looks(button), (std::vector<Look>{{1, 1}, {1, 1}}));

    // After a load the window tells its new buttons, before their first frame, which were
    // out: such a one slides out again and runs its script on the first frame of the slide;
    // another runs its script as usual.
    struct Case {
        std::uint32_t out_bits;
        std::int32_t slide, y;
        Look look;
    } cases[] = {{kEnableBit | 1, WindowButton::kOut, kOutY, {1, 1}},
                 {1, WindowButton::kAtHome, kHomeY, {1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out_bits);
        SetG(40, 0);
        WindowButton* loaded = MakeButton(1, 0);
        Notify(loaded,
               {WindowButton::kNoticeAfterLoad, static_cast<std::int32_t>(c.out_bits), 0, 0, 0});
        GameFrame();
        EXPECT_EQ(G(40), 1);
        GameFrames(WindowButton::kSlideFrames);
        EXPECT_EQ(G(40), 1);
        EXPECT_EQ(loaded->Slide(), c.slide);
        EXPECT_EQ(FixedY(loaded), c.y << 16);
        EXPECT_EQ(Looks(loaded), (std::vector<Look>{c.look, c.look}));
        loaded->Kill();
        GameFrame();
    }
}

TEST_F(WindowButtonTest, RestartRebuildsTheControlsAtOnceAndSetRectMovesHome) {
    WindowButton* button = MakeButton(2);
    EXPECT_EQ(G(40), 1);
    Command(button, {0, WindowButton::kCommandGroup, 0, 1, 0, 0});
    Command(button, {2, WindowButton::kCommandRestart, 0, 0, 0, 0});
    EXPECT_EQ(G(40), 2);
    // The old controls are on their way out; the new ones are shown and disabled.
    GameFrame();
    EXPECT_EQ(Looks(button), (std::vector<Look>{{1, 0}, {1, 0}}));

    Command(button, {2, WindowButton::kCommandSetRect, 7, 8, 50, 60});
    std::int32_t x = 0, y = 0;
    button->GetPos(x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    std::int32_t ox = 0, oy = 0, hx = 0, hy = 0;
    CurrentAVGState().GetButtonRect(2, ox, oy, hx, hy);
    EXPECT_EQ((std::vector<std::int32_t>{ox, oy, hx, hy}),
              (std::vector<std::int32_t>{7, 8, 50, 60}));
}

}  // namespace
