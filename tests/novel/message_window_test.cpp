// The message window's life and text display: story scripts run through the real window on the
// frame stepper, the text reaching canvas 0's boxes (and the screen, where the message box's cut
// is drawn), the stop codes, closing, the current-window global and the pointer claim.
#include "novel/message_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/pointer_listener.h"
#include "render2d/render_queue.h"
#include "render2d/sprite_drawer.h"
#include "save/font_face.h"
#include "window_fixture.h"

namespace {

// Draws the message box's cut of sheet 0 at its place, as the control that shows it would.
void DrawMessageBox(const MessageWindow& window) {
    // The cut is centred on the point given.
    SpriteDrawer::DrawCutQuad(256, 96, 0, window.MessageBox(), 255, 0.5f);
}

class MessageWindowTest : public WindowTest {};

TEST_F(MessageWindowTest, ATypedLineReachesTheMessageBoxOneCharacterPerStep) {
    AddTextSpeed(2);
    MessageWindow* window = Open("'J' \"ABCD\", \"Mio\"\n yield 7\n yield 2\n");
    ASSERT_NE(window, nullptr);
    // Frame 1 runs the story to its text; frame 2 types the first character, and every second
    // frame after it one more, the line feed that ends the line included.
    const char* typed[] = {"",    "A",    "A",    "AB",     "AB",    "ABC",
                           "ABC", "ABCD", "ABCD", "ABCD\n", "ABCD\n"};
    for (const char* want : typed) {
        Step();
        EXPECT_EQ(BoxText(window->MessageBox()), want);
    }
    EXPECT_EQ(BoxText(window->NameBox()), "Mio");
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
    EXPECT_TRUE(window->IsWaiting());
    EXPECT_EQ(G(10), 1);  // the click-wait variable of system constant 53

    // On the screen: the box's glyphs in the typed colour, where its cut is drawn.
    DrawMessageBox(*window);
    Step();
    int inked = 0;
    for (int y = 64; y < 96; ++y) {
        for (int x = 0; x < 80; ++x) inked += render_.At(x, y) != 0 ? 1 : 0;
    }
    EXPECT_GT(inked, 4 * 20);
}

TEST_F(MessageWindowTest, AShiftJisCharacterIsTypedInOneStep) {
    AddTextSpeed(1);
    // Two two-byte characters (lead bytes 0x82 and 0x88), then a one-byte one.
    MessageWindow* window = Open("'J' \"\\x82\\xa0\\x88\\x9fA\", \"Mio\"\n yield 7\n yield 2\n");
    ASSERT_NE(window, nullptr);
    const char* typed[] = {"", "\x82\xa0", "\x82\xa0\x88\x9f",
                           "\x82\xa0\x88\x9f"
                           "A",
                           "\x82\xa0\x88\x9f"
                           "A\n"};
    for (const char* want : typed) {
        Step();
        EXPECT_EQ(BoxText(window->MessageBox()), want);
    }
    Step();
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
}

TEST_F(MessageWindowTest, NamesAndTextsOfTheHistoryAreShownWithTheirColours) {
    MessageWindow* window =
        Open("'J' \"one\", \"Aki\"\n yield 7\n 'K' \"two\", \"Ren\", 3\n 'N' \"Ren?\"\n yield 7\n");
    ASSERT_NE(window, nullptr);
    Step(2);
    EXPECT_EQ(BoxText(window->MessageBox()), "one\n");
    EXPECT_EQ(BoxText(window->NameBox()), "Aki");
    const TextBox* box = render_.queue_->Canvas(0)->Box(window->MessageBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->r, 250);
    Click();
    Step(2);
    // 'N' replaces the shown name; the history keeps the voiced line's own.
    EXPECT_EQ(BoxText(window->MessageBox()), "two\n");
    EXPECT_EQ(BoxText(window->NameBox()), "Ren?");
    EXPECT_EQ(CurrentAVGState().MessageCount(), 2);
    std::int32_t text = 0, voice = 0, name = 0;
    CurrentAVGState().GetMessage(1, text, voice, name);
    EXPECT_EQ(voice, 3);
}

TEST_F(MessageWindowTest, StopCodesLeadToTheirWaits) {
    struct Case {
        const char* what;
        const char* story;
        int frames;
        std::int32_t state;
        std::uint8_t mode;
    };
    const Case cases[] = {
        {"0 runs again in the next frame", "yield 0\n MOV G[5], 1\n yield 2\n", 3,
         MessageWindow::kStateWaitClick, MessageWindow::kModeWaitClick},
        {"8 is no stop code of the window", "yield 8\n MOV G[5], 1\n yield 2\n", 3,
         MessageWindow::kStateWaitClick, MessageWindow::kModeWaitClick},
        {"2 waits for a click", "MOV G[5], 1\n yield 2\n", 2, MessageWindow::kStateWaitClick,
         MessageWindow::kModeWaitClick},
        {"3 waits the frames of 'w'", "'w' 4\n MOV G[5], 1\n yield 3\n yield 2\n", 5,
         MessageWindow::kStateWaitFrames, MessageWindow::kModeWaitFrames},
        {"3 after 'w' 4 is over after four frames", "'w' 4\n yield 3\n MOV G[5], 1\n yield 2\n", 7,
         MessageWindow::kStateWaitClick, MessageWindow::kModeWaitClick},
        {"a wait of 0 frames ends at once", "'w' 0\n yield 3\n MOV G[5], 1\n yield 2\n", 4,
         MessageWindow::kStateWaitClick, MessageWindow::kModeWaitClick},
        {"a negative wait ends at once", "'w' -3\n yield 3\n MOV G[5], 1\n yield 2\n", 4,
         MessageWindow::kStateWaitClick, MessageWindow::kModeWaitClick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VmGlobalArea()[5] = 0;
        MessageWindow* window = Open(c.story);
        ASSERT_NE(window, nullptr);
        Step(c.frames);
        EXPECT_EQ(G(5), 1);
        EXPECT_EQ(window->State(), c.state);
        EXPECT_EQ(window->ModeByte(), c.mode);
        EndStory();
    }
}

TEST_F(MessageWindowTest, ARunThatYieldsBeforeAnyInstructionDoesNotRepeatTheLastStopCode) {
    // After the 'w' wait, the next run meets opcode 0 at once. Acting on the old code 3 again
    // would start a second wait.
    MessageWindow* window = Open("'w' 2\n yield 3\n stop\n MOV G[5], 1\n yield 2\n");
    ASSERT_NE(window, nullptr);
    Step(4);  // story, wait start, two frames
    EXPECT_EQ(window->ModeByte(), MessageWindow::kModeStory);
    Step(2);  // the empty run, then the rest
    EXPECT_EQ(G(5), 1);
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
}

TEST_F(MessageWindowTest, AStoryThatNeverYieldsIsCutAndTheFrameEnds) {
    MessageWindow* window = Open("again:\n ADD G[5], 1\n JMP again\n");
    ASSERT_NE(window, nullptr);
    Step(2);
    EXPECT_GT(G(5), 1000);
    EXPECT_EQ(window->ModeByte(), MessageWindow::kModeStory);
}

TEST_F(MessageWindowTest, StopCodeOneClosesTheWindowAndTheSystemScriptGoesOn) {
    MessageWindow* window = Open("yield 1\n");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CurrentMessageWindow(), window);
    Step(3);
    EXPECT_EQ(CurrentMessageWindow(), nullptr);
    EXPECT_EQ(G(1), 1);
}

TEST_F(MessageWindowTest, ASecondWindowStaysCurrentWhenTheFirstIsDestroyed) {
    MessageWindow* first = Open("yield 2\n");
    ASSERT_NE(first, nullptr);
    auto* second = new MessageWindow(parent_);
    second->AttachToOwner();
    EXPECT_EQ(CurrentMessageWindow(), second);
    first->Close();
    Step(2);  // the dead window is deleted
    EXPECT_EQ(CurrentMessageWindow(), second);
    const std::int32_t data[5] = {2, 0, 0, 0, 0};
    EXPECT_EQ(SendToMessageWindow(Task::kMsgWindowCommand, data, sizeof data), 0);
}

TEST_F(MessageWindowTest, AClosedWindowClaimsNoPointer) {
    // A listener below the window sees the pointer only while no live window takes it.
    class Below : public PointerListener {
      public:
        int OnPointer(std::int32_t, std::int32_t) override {
            hover_ = 1;
            return 1;
        }
    } below;
    below.SetPriority(-1);
    RegisterPointerListener(&below);
    MessageWindow* window = Open("yield 2\n");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(DispatchPointer(100, 100), 1);
    EXPECT_FALSE(below.IsHovered());
    EXPECT_EQ(window->OnPointer(640, 100), 0);  // outside the screen
    window->Kill();
    DispatchPointer(100, 100);
    EXPECT_TRUE(below.IsHovered());
    UnregisterPointerListener(&below);
}

TEST_F(MessageWindowTest, BeginResetsOnlyTheOverlayOfTheSceneState) {
    AVGVCPManager& scene = CurrentAVGState();
    scene.ShowCharacter(2);
    scene.Settings().layer_alpha[1] = 0x800000;
    scene.Settings().overlay = 3;
    scene.Settings().overlay_alpha = 0x400000;
    scene.Settings().cross_fade_target = 1;
    scene.SetBgmPlaying(1);
    ASSERT_NE(Open("yield 2\n", 1, 0x30), nullptr);
    EXPECT_EQ(scene.Character(2)->visible, 1);
    EXPECT_EQ(scene.Settings().layer_alpha[1], 0x800000);
    EXPECT_EQ(scene.Settings().overlay, 0);
    EXPECT_EQ(scene.Settings().overlay_alpha, 0);
    EXPECT_EQ(scene.Settings().cross_fade_target, -1);
    EXPECT_EQ(scene.IsBgmPlaying(), 0);
    EXPECT_EQ(scene.GetOpenButtonMask(), 0x30u);
    EXPECT_EQ(scene.IsRightClickAllowed(), 0);  // window flag bit 0
}

TEST_F(MessageWindowTest, TextAreasAreLaidOutFromTheSystemConstants) {
    MessageWindow* window = Open("yield 2\n");
    ASSERT_NE(window, nullptr);
    TextCanvas* canvas = render_.queue_->Canvas(0);
    const TextBox* message = canvas->Box(window->MessageBox());
    const TextBox* name = canvas->Box(window->NameBox());
    ASSERT_NE(message, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(message->y, 64);
    EXPECT_EQ(message->w, 512);
    EXPECT_EQ(name->w, 256);
    // Two columns of choice boxes, 256 wide and 32 high, from (0, 160).
    const TextBox* last = canvas->Box(window->ChoiceBox(7));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->x, 256);
    EXPECT_EQ(last->y, 160 + 3 * 32);
    EXPECT_EQ(canvas->BoxCount(), 10);
}

TEST_F(MessageWindowTest, ChoiceBoxesOfHugeConstantsAreClampedNotOverflowed) {
    layout_.words[25] = 0x7FFFFFF0;
    layout_.words[27] = 0x40000000;
    ReleaseSystemConstants();
    SetSystemConstants(54, layout_.words, 54);
    MessageWindow* window = Open("yield 2\n");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(render_.queue_->Canvas(0)->BoxCount(), 10);
}

TEST_F(MessageWindowTest, AFontChangeRedrawsTheCanvasInTheNewFace) {
    MessageWindow* window = Open("'J' \"one\", \"Aki\"\n yield 7\n yield 2\n");
    ASSERT_NE(window, nullptr);
    Step(2);
    const TextBox* box = render_.queue_->Canvas(0)->Box(window->MessageBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->face, GetFontFace(0));
    *GetConfigInt("FontStyle", 0) = 1;
    MarkFontChanged();
    Step();
    EXPECT_EQ(box->face, GetFontFace(1));
    EXPECT_EQ(BoxText(window->MessageBox()), "one\n");
    *GetConfigInt("FontStyle", 0) = 0;
}

TEST_F(MessageWindowTest, AWaitSwitchesOffTheButtonsThatCannotBeUsedAndTellsTheScript) {
    // Button 0's control groups follow the mask the window writes to output slot 0.
    class Buttons : public Task {
      public:
        explicit Buttons(Task* owner) : Task(owner) {
            SetMessageHandler(kMsgWindowButtonCommand, &Buttons::OnCommand);
        }
        std::uint32_t on = 0;

      private:
        int OnCommand(const void* data, std::uint16_t size) {
            std::int32_t v[6];
            if (size != sizeof v) return 0;
            std::memcpy(v, data, sizeof v);
            if (v[0] == 0 && v[1] == 3 && v[2] >= 0 && v[2] < 32) {
                on = v[3] ? on | (1u << v[2]) : on & ~(1u << v[2]);
            }
            return 0;
        }
    };
    BindOutputVariable(0, 20);
    MessageWindow* window = Open(
        "'B' 0\n 'B' 1\n 'B' 2\n 'B' 3\n 'B' 4\n 'B' 5\n 'B' 6\n"
        "'I' 3\n 'J' \"one\", \"Aki\"\n yield 7\n yield 2\n",
        0, 0x3F);
    ASSERT_NE(window, nullptr);
    auto* buttons = new Buttons(window);
    buttons->AttachToOwner();
    Step(2);
    ASSERT_EQ(window->State(), MessageWindow::kStateWaitClick);
    // The only entry, unread, without voice: no skip (1), no backlog (3, 4), no replay (5);
    // bit 6 is outside the mask the window was opened with.
    EXPECT_EQ(G(20), 0x5);
    EXPECT_EQ(buttons->on, 0x5u);
}

}  // namespace
