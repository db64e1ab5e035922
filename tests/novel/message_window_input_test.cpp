// Reading the story: injected clicks and keys through the real input snapshot drive the window
// frame by frame: the typewriter, completing a line, Ctrl and skip mode over read lines, Shift,
// auto mode timed by the voice, hiding, the backlog, the right-click sub-script and the fade-in
// after a load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

// A child of the window that records the first integer of every notification (task message 10)
// it receives.
class ButtonProbe : public Task {
  public:
    explicit ButtonProbe(Task* owner) : Task(owner) {
        SetMessageHandler(kMsgWindowCommand, &ButtonProbe::OnNotify);
    }
    std::vector<std::int32_t> notified;

  private:
    int OnNotify(const void* data, std::uint16_t size) {
        std::int32_t v[5];
        if (size == sizeof v) {
            std::memcpy(v, data, sizeof v);
            notified.push_back(v[0]);
        }
        return 0;
    }
};

class WindowInputTest : public WindowTest {
  protected:
    void WindowCommand(std::int32_t command, std::int32_t argument) {
        const std::int32_t data[5] = {command, argument, 0, 0, 0};
        SendToMessageWindow(Task::kMsgWindowCommand, data, sizeof data);
    }
    // A window resuming a loaded game: one line shown, the story frame behind its text (going
    // on with the given story), the scene of the given resume kind; null (and a failure) when
    // the set-up fails.
    MessageWindow* ResumeLoaded(std::int32_t resume_kind,
                                const std::string& then = "MOV G[5], 1\n yield 2\n") {
        if (!Script("story.bin", "'J' \"loaded\", \"Aki\"\n yield 7\n resume: " + then)) {
            return nullptr;
        }
        ScriptFrame* frame = CurrentNovelFiles().PushFrame();
        if (!frame || frame->Open("story.bin") != 1) {
            ADD_FAILURE() << "the story frame does not open";
            return nullptr;
        }
        CurrentAVGState().AddMessage(0, -1, 1);
        CurrentAVGState().SetResumeKind(resume_kind);
        frame->SetPC(static_cast<std::uint32_t>(symbols_["resume"]));
        vcpasm::AssembleResult system = vcpasm::AssembleText("yield 5\n", "system.vcs");
        parent_ = new ScriptTask(nullptr);
        parent_->AddLast();
        if (parent_->Machine().LoadImage(system.image.data(), system.image.size()) != 1) {
            ADD_FAILURE() << "the system script does not load";
            return nullptr;
        }
        auto* window = new MessageWindow(parent_);
        window->AttachToOwner();
        window->ResumeAfterLoad();
        return window;
    }
    // The bar's skip button pressed while the window waits: the line it waits at next.
    std::string SkippedTo(MessageWindow* window) {
        WindowCommand(0, 1);
        Step();
        return StepUntilWaiting(window, 20) > 0 ? window->FullText() : "(no wait)";
    }
    // Steps until the window waits for a click, at most n frames; the frames taken.
    int StepUntilWaiting(MessageWindow* window, int n = 200) {
        for (int i = 1; i <= n; ++i) {
            Step();
            if (window->State() == MessageWindow::kStateWaitClick) return i;
        }
        return -1;
    }
};

// Three lines, each marked read (flags 0, 1, 2) once the player has gone past it.
constexpr char kThreeLines[] =
    "'I' 0\n 'J' \"one\", \"Aki\"\n yield 7\n 'x' 0\n"
    "'I' 1\n 'J' \"two\", \"Aki\"\n yield 7\n 'x' 1\n"
    "'I' 2\n 'J' \"three\", \"Aki\"\n yield 7\n 'x' 2\n"
    "MOV G[5], 1\n yield 2\n";

TEST_F(WindowInputTest, AClickCompletesTheTypedLineAndTheNextClickGoesOn) {
    AddTextSpeed(3);
    MessageWindow* window = Open(kThreeLines);
    ASSERT_NE(window, nullptr);
    Step(2);
    EXPECT_EQ(window->TypedText(), "o");
    EXPECT_EQ(window->State(), MessageWindow::kStateTyping);
    Click();
    EXPECT_EQ(window->TypedText(), "one\n");
    EXPECT_EQ(BoxText(window->MessageBox()), "one\n");
    Step();  // the typewriter ends
    Step();  // the wait begins
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
    EXPECT_EQ(IsReaded(0), 0);
    Click();
    Step(2);  // the story goes on, the next line starts typing
    EXPECT_EQ(IsReaded(0), 1);
    EXPECT_EQ(window->FullText(), "two\n");
    EXPECT_EQ(window->TypedText(), "t");
    // RETURN goes on too, once the line is complete.
    Press("Return");
    EXPECT_EQ(window->TypedText(), "two\n");
    ASSERT_GT(StepUntilWaiting(window), 0);
    Press("Return");
    Step();
    EXPECT_EQ(window->FullText(), "three\n");
}

TEST_F(WindowInputTest, CtrlSkipsReadLinesAndStopsAtTheFirstUnreadOne) {
    AddTextSpeed(2);
    SetReadedFlag(0, 1);
    SetReadedFlag(1, 1);
    MessageWindow* window = Open(kThreeLines);
    ASSERT_NE(window, nullptr);
    Key("Left Ctrl", true);
    Step(8);
    // Both read lines went by whole without a click; the unread one is typed and waits.
    EXPECT_EQ(window->FullText(), "three\n");
    EXPECT_EQ(CurrentAVGState().MessageCount(), 3);
    ASSERT_GT(StepUntilWaiting(window), 0);
    Step(10);
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
    EXPECT_EQ(window->FullText(), "three\n");
    EXPECT_EQ(IsReaded(2), 0);
    Key("Left Ctrl", false);
}

TEST_F(WindowInputTest, CtrlOnAnUnreadLineOrWithSkippingForbiddenTypesAsUsual) {
    AddTextSpeed(2);
    SetReadedFlag(0, 1);
    MessageWindow* window = Open(std::string("'H' 1\n") + kThreeLines);
    ASSERT_NE(window, nullptr);
    Key("Left Ctrl", true);
    Step(3);
    EXPECT_EQ(window->TypedText(), "o");
    EXPECT_EQ(window->FullText(), "one\n");
    Key("Left Ctrl", false);
}

TEST_F(WindowInputTest, ShiftShowsTheLineWhole) {
    AddTextSpeed(4);
    MessageWindow* window = Open(kThreeLines);
    ASSERT_NE(window, nullptr);
    Key("Left Shift", true);
    Step();
    Step();
    EXPECT_EQ(window->TypedText(), "one\n");
    Key("Left Shift", false);
}

TEST_F(WindowInputTest, TextSpeedsThatMeanAtOnceShowTheLineWhole) {
    struct Case {
        const char* what;
        std::int32_t speed;
        std::int32_t index;
    };
    const Case cases[] = {
        {"a speed of 0", 0, 0},
        {"a negative speed", -2, 0},
        {"an index past the list", 5, 3},
        {"a negative index", 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMessageWindowConfig();
        AddTextSpeed(c.speed);
        *GetConfigInt("MsgSpeed", 0) = c.index;
        MessageWindow* window = Open(kThreeLines);
        ASSERT_NE(window, nullptr);
        Step(2);
        EXPECT_EQ(window->TypedText(), "one\n");
        EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
        EndStory();
    }
}

TEST_F(WindowInputTest, TheSpeedIsTakenAgainAfterEveryCharacter) {
    // Entry 0: 3 frames a character, entry 1: at once, entry 2: 1 frame (the auto speed).
    AddTextSpeed(3);
    AddTextSpeed(0);
    AddTextSpeed(1);
    *GetConfigInt("AutoMsgSpeed", 0) = 2;
    MessageWindow* window = Open(std::string("'v' 2\n") + kThreeLines);
    ASSERT_NE(window, nullptr);
    Step(2);
    EXPECT_EQ(window->TypedText(), "o");
    Step(3);
    EXPECT_EQ(window->TypedText(), "on");
    // Set to "at once" in the middle of the line: the next character completes it.
    *GetConfigInt("MsgSpeed", 0) = 1;
    Step(3);
    EXPECT_EQ(window->TypedText(), "one\n");
    // In auto mode the next line types at the auto speed, one character a frame.
    *GetConfigInt("MsgSpeed", 0) = 0;
    ASSERT_GT(StepUntilWaiting(window), 0);
    WindowCommand(0, 2);
    for (int i = 0; i < 10 && window->State() != MessageWindow::kStateTyping; ++i) Step();
    ASSERT_EQ(window->FullText(), "two\n");
    const std::string typed = window->TypedText();
    Step();
    EXPECT_EQ(window->TypedText().size(), typed.size() + 1);
}

TEST_F(WindowInputTest, OnlyCtrlWithSkipAllowedCutsATimedWaitShort) {
    struct Case {
        const char* what;
        std::int32_t permission;
        bool ctrl;  // else a click
        bool cut;
    };
    const Case cases[] = {
        {"Ctrl with skip allowed", 1, true, true},
        {"Ctrl without", 0, true, false},
        {"a click", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetReadedFlag(0, 1);
        MessageWindow* window = Open("'I' 0\n 'v' " + std::to_string(c.permission) +
                                     "\n 'w' 30\n yield 3\n MOV G[5], 1\n yield 2\n");
        ASSERT_NE(window, nullptr);
        VmGlobalArea()[5] = 0;
        Step(2);
        ASSERT_EQ(window->State(), MessageWindow::kStateWaitFrames);
        if (c.ctrl) {
            Key("Left Ctrl", true);
            Step();
            Key("Left Ctrl", false);
        } else {
            Click();
        }
        Step(2);
        EXPECT_EQ(G(5), c.cut ? 1 : 0);
        EXPECT_EQ(window->PlayMode(), 0);
        EndStory();
    }
}

TEST_F(WindowInputTest, ASubScriptOpenedWhileTypingLeavesTheLineWholeAndWaiting) {
    ASSERT_TRUE(Script("menu.bin", "ADD G[6], 1\n yield 1\n"));
    AddJumpLabel("menu.bin");
    AddTextSpeed(3);
    MessageWindow* window = Open(kThreeLines);
    ASSERT_NE(window, nullptr);
    Step(2);
    ASSERT_EQ(window->State(), MessageWindow::kStateTyping);
    WindowCommand(1, 0);
    Step();
    EXPECT_EQ(window->TypedText(), "one\n");
    Step();  // the hand-over begins in the next frame
    EXPECT_EQ(window->State(), MessageWindow::kStateNoInput);
    ASSERT_GT(StepUntilWaiting(window, 10), 0);
    EXPECT_EQ(G(6), 1);
    EXPECT_EQ(window->TypedText(), "one\n");
    EXPECT_EQ(window->FullText(), "one\n");
}

TEST_F(WindowInputTest, SkipModeRunsOverReadLinesAndEndsAtTheFirstUnreadOne) {
    SetReadedFlag(0, 1);
    SetReadedFlag(1, 1);
    MessageWindow* window = Open(std::string("'v' 1\n") + kThreeLines);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(StepUntilWaiting(window), 0);
    WindowCommand(0, 1);  // the skip button
    Step();
    EXPECT_EQ(window->PlayMode(), MessageWindow::kPlaySkip);
    ASSERT_GT(StepUntilWaiting(window, 20), 0);
    EXPECT_EQ(window->FullText(), "three\n");
    EXPECT_EQ(window->PlayMode(), 0);
}

TEST_F(WindowInputTest, AutoModeWaitsForTheVoiceThenTheConfiguredFrames) {
    // Line one has no voice, line two a voice of 300 ms; the auto wait is 5 frames.
    TimedVoiceWindow* window = Open(
        "'v' 2\n 'J' \"one\", \"Aki\"\n yield 7\n 'K' \"two\", \"Aki\", 3\n yield 7\n"
        "'J' \"three\", \"Aki\"\n yield 7\n yield 2\n");
    ASSERT_NE(window, nullptr);
    ASSERT_GT(StepUntilWaiting(window), 0);
    WindowCommand(0, 2);  // the auto button
    std::vector<std::uint8_t> modes;
    for (int i = 0; i < 40 && window->FullText() != "three\n"; ++i) {
        Step();
        modes.push_back(window->ModeByte());
    }
    ASSERT_EQ(window->FullText(), "three\n");
    int voice_frames = 0, wait_frames = 0;
    for (std::uint8_t m : modes) {
        voice_frames += m == MessageWindow::kModeAutoVoice ? 1 : 0;
        wait_frames += m == MessageWindow::kModeAutoWait ? 1 : 0;
    }
    EXPECT_EQ(window->played, std::vector<std::int32_t>{3});
    // 300 ms at 16 ms a frame; then two waits of 5 frames, after line one and line two.
    EXPECT_EQ(voice_frames, 19);
    EXPECT_EQ(wait_frames, 10);
    EXPECT_EQ(window->PlayMode(), MessageWindow::kPlayAuto);
    // A click stops auto mode; the line goes on at once.
    Click();
    EXPECT_EQ(window->PlayMode(), 0);
}

TEST_F(WindowInputTest, AnAutoWaitOfNoFramesEndsAtOnce) {
    layout_.words[51] = 0;
    ReleaseSystemConstants();
    SetSystemConstants(54, layout_.words, 54);
    MessageWindow* window =
        Open("'v' 2\n 'J' \"one\", \"Aki\"\n yield 7\n 'J' \"two\", \"Aki\"\n yield 7\n yield 2\n");
    ASSERT_NE(window, nullptr);
    ASSERT_GT(StepUntilWaiting(window), 0);
    WindowCommand(0, 2);
    Step(4);
    EXPECT_EQ(window->FullText(), "two\n");
}

TEST_F(WindowInputTest, SpaceHidesTheInterfaceAndAClickBringsItBack) {
    MessageWindow* window = Open(kThreeLines);
    ASSERT_NE(window, nullptr);
    auto* buttons = new ButtonProbe(window);
    buttons->AttachToOwner();
    ASSERT_GT(StepUntilWaiting(window), 0);
    Press("Space");
    Step();
    EXPECT_EQ(window->State(), MessageWindow::kStateHidden);
    EXPECT_EQ(buttons->notified, std::vector<std::int32_t>{4});
    Step(3);
    EXPECT_EQ(window->State(), MessageWindow::kStateHidden);
    Click();
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
    EXPECT_EQ(window->ModeByte(), MessageWindow::kModeWaitClick);
    EXPECT_EQ((std::vector<std::int32_t>{4, 5}), buttons->notified);
    EXPECT_EQ(window->FullText(), "one\n");  // the restoring click does not go on
    Step();
    Click();
    Step();
    EXPECT_EQ(window->FullText(), "two\n");
}

TEST_F(WindowInputTest, TheBacklogStepsThroughEarlierLinesAndReplaysTheirVoices) {
    TimedVoiceWindow* window = Open(
        "'K' \"one\", \"Aki\", 1\n yield 7\n 'J' \"two\", \"Ren\"\n yield 7\n"
        "'K' \"three\", \"Aki\", 2\n yield 7\n yield 2\n");
    ASSERT_NE(window, nullptr);
    for (int line = 0; line < 2; ++line) {
        ASSERT_GT(StepUntilWaiting(window), 0);
        Click();
    }
    ASSERT_GT(StepUntilWaiting(window), 0);
    window->played.clear();
    struct Move {
        std::int32_t button;  // window command 0 argument
        const char* text;
        const char* name;
    };
    const Move moves[] = {
        {3, "two\n", "Ren"},   {3, "one\n", "Aki"}, {3, "one\n", "Aki"},  // at the first entry
        {5, "one\n", "Aki"},   {4, "two\n", "Ren"}, {4, "three\n", "Aki"},
        {4, "three\n", "Aki"},  // at the last entry
    };
    for (const Move& m : moves) {
        WindowCommand(0, m.button);
        Step();
        EXPECT_EQ(BoxText(window->MessageBox()), m.text) << m.button;
        EXPECT_EQ(BoxText(window->NameBox()), m.name) << m.button;
    }
    EXPECT_EQ(window->played, std::vector<std::int32_t>{1});
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
}

TEST_F(WindowInputTest, AWindowCommandInTheSameFrameAsAClickWins) {
    MessageWindow* window = Open(kThreeLines);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(StepUntilWaiting(window), 0);
    WindowCommand(0, 0);  // hide
    Click();
    Step();
    EXPECT_EQ(window->State(), MessageWindow::kStateHidden);
    EXPECT_EQ(window->FullText(), "one\n");
}

TEST_F(WindowInputTest, TheRightClickMenuRunsAsASubScriptAndTheStoryComesBack) {
    ASSERT_TRUE(Script("menu.bin", "ADD G[6], 1\n yield 1\n"));
    MessageWindow* window = Open(std::string("'D'\n 'F' \"menu.bin\"\n") + kThreeLines);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(StepUntilWaiting(window), 0);
    Click(1);
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);  // the hand-over begins
    Step(2);
    EXPECT_EQ(window->State(), MessageWindow::kStateNoInput);
    EXPECT_GT(window->PauseCount(), 0);
    ASSERT_GT(StepUntilWaiting(window, 10), 0);
    EXPECT_EQ(G(6), 1);
    EXPECT_EQ(window->PauseCount(), 0);
    EXPECT_EQ(window->FullText(), "one\n");
    Click();
    Step();
    EXPECT_EQ(window->FullText(), "two\n");
}

TEST_F(WindowInputTest, ASubScriptThatCannotBeLoadedLeavesTheWindowUsable) {
    MessageWindow* window = Open(std::string("'D'\n 'F' \"missing.bin\"\n") + kThreeLines);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(StepUntilWaiting(window), 0);
    Click(1);
    ASSERT_GT(StepUntilWaiting(window, 10), 0);
    EXPECT_EQ(window->PauseCount(), 0);
    Click();
    Step();
    EXPECT_EQ(window->FullText(), "two\n");
}

TEST_F(WindowInputTest, ARightClickIsIgnoredWhenSwitchedOff) {
    ASSERT_TRUE(Script("menu.bin", "ADD G[6], 1\n yield 1\n"));
    struct Case {
        const char* what;
        const char* prologue;
        std::int32_t flags;
    };
    const Case cases[] = {
        {"story 'E'", "'D'\n 'E'\n", 0},
        {"window flag bit 0", "'D'\n", 1},
        {"never allowed", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageWindow* window =
            Open(std::string(c.prologue) + "'F' \"menu.bin\"\n" + kThreeLines, c.flags);
        ASSERT_NE(window, nullptr);
        ASSERT_GT(StepUntilWaiting(window), 0);
        Click(1);
        Step(5);
        EXPECT_EQ(G(6), 0);
        EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
        EndStory();
        CurrentAVGState().Settings() = SceneSettings{};
    }
}

TEST_F(WindowInputTest, ALoadedGameFadesInFromBlackOverEightFramesThenWaits) {
    // A loaded scene with a white overlay.
    SceneSettings& scene = CurrentAVGState().Settings();
    scene.overlay = 3;
    scene.overlay_alpha = 0xFF0000;
    scene.cross_fade_target = -1;
    MessageWindow* window = ResumeLoaded(0);
    ASSERT_NE(window, nullptr);
    const int grey[] = {32, 64, 96, 128, 160, 192, 224, 255};
    for (int i = 0; i < 8; ++i) {
        // Clicks are ignored until the fade is over.
        if (i % 2 == 0) {
            Click();
        } else {
            Step();
        }
        EXPECT_EQ(window->State(), MessageWindow::kStateNoInput) << "frame " << i + 1;
        const int r = static_cast<int>(render_.At(10, 10) >> 16);
        EXPECT_NEAR(r, grey[i], 9) << "frame " << i + 1;
    }
    EXPECT_EQ(BoxText(window->MessageBox()), "loaded\n");
    Step();
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
    EXPECT_EQ(G(5), 0);
    Click();
    Step();
    EXPECT_EQ(G(5), 1);
}

TEST_F(WindowInputTest, ALoadedSceneOfAnUnknownResumeKindResumesItsText) {
    MessageWindow* window = ResumeLoaded(7);
    ASSERT_NE(window, nullptr);
    Step(9);
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
    EXPECT_EQ(BoxText(window->MessageBox()), "loaded\n");
}

TEST_F(WindowInputTest, TheSkipPermissionGoesWithTheSceneIntoALoadedGameButNotIntoANewStory) {
    SetReadedFlag(0, 1);
    SetReadedFlag(1, 1);
    // A story allows skipping and is saved at its first line: a save keeps the scene's settings
    // byte for byte, and a load reads them back.
    MessageWindow* window = Open(std::string("'v' 1\n") + kThreeLines);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(StepUntilWaiting(window), 0);
    const SceneSettings saved = CurrentAVGState().Settings();
    EndStory();

    // Loaded, the bar's skip runs over the read lines as before the save.
    CurrentAVGState().Settings() = saved;
    window = ResumeLoaded(0, kThreeLines);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(StepUntilWaiting(window, 20), 0);
    EXPECT_EQ(SkippedTo(window), "three\n");
    EndStory();

    // A new story has to allow it again: without 'v' the skip stops at the next line.
    window = Open(kThreeLines);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(StepUntilWaiting(window), 0);
    EXPECT_EQ(SkippedTo(window), "two\n");
}

}  // namespace
