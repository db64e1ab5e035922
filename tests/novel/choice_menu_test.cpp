// Choice menus through the real window, frame by frame: the layout from the menu position and
// the constants with its clamping, the pointer warp, hover and clicks on the items' edges,
// auto-take, the cancel target, menus too long for the eight boxes, hiding and a load.
#include <gtest/gtest.h>

#include <string>

#include "choice_fixture.h"
#include "frame/input_snapshot.h"
#include "novel/choice_frame.h"
#include "support/chunk_bytes.h"

namespace {

// Three text choices, each setting G[5] to its number; behind the yield G[5] becomes 99.
std::string ThreeChoices(const std::string& position) {
    return "'f'\n" + position +
           " 'k' \"one\", one\n 'k' \"two\", two\n 'k' \"three\", three\n yield 4\n"
           " MOV G[5], 99\n yield 2\n"
           "one: MOV G[5], 1\n yield 2\n"
           "two: MOV G[5], 2\n yield 2\n"
           "three: MOV G[5], 3\n yield 2\n";
}

TEST_F(ChoiceTest, TextChoicesStandOnTheClampedPositionStepByStep) {
    struct Case {
        const char* position;
        std::int32_t x, y;  // of the first choice
    } cases[] = {
        {"", 200, 150},                 // the default position
        {" 'h' 120, 300\n", 120, 300},  // inside every bound
        {" 'h' 120, 400\n", 120, 340},  // the last of three must not pass 420
        {" 'h' 401, 20\n", 400, 100},   // largest x, smallest y
        {" 'h' -5, 100\n", 50, 100},    // smallest x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        MessageWindow* window = Show(ThreeChoices(c.position));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->State(), MessageWindow::kStateChoices);
        const std::vector<ChoiceItem*> items = Items(window);
        ASSERT_EQ(items.size(), 3u);
        const HitRectList& rects = window->ChoiceHitRects();
        ASSERT_EQ(rects.Count(), 3u);
        for (int i = 0; i < 3; ++i) {
            std::int32_t x = 0, y = 0;
            items[i]->GetPos(x, y);
            EXPECT_EQ(x, c.x + 10 * i);
            EXPECT_EQ(y, c.y + 40 * i);
            EXPECT_EQ(items[i]->TextBox(), window->ChoiceBox(i));
            const HitRectList::Rect r = rects.At(i);
            EXPECT_EQ(r.x0, x - 100);
            EXPECT_EQ(r.x1, x + 100);
            EXPECT_EQ(r.y0, y - 15);  // 31 / 2 toward zero
            EXPECT_EQ(r.y1, y + 16);
        }
        EXPECT_EQ(BoxText(window->ChoiceBox(1)), "two");
        // The pointer was moved onto the first choice; the snapshot shows it a frame later.
        Step();
        std::int32_t mx = 0, my = 0;
        GetMousePos(mx, my);
        EXPECT_EQ(mx, c.x);
        EXPECT_EQ(my, c.y);
        EXPECT_EQ(CurrentAVGState().GetResumeKind(), 1);
        EndStory();
    }
}

TEST_F(ChoiceTest, WithoutMoveMouseThePointerStaysWhereItWas) {
    MoveTo(30, 40);
    Step();
    ASSERT_NE(Show(ThreeChoices(" 'g' 0\n")), nullptr);
    std::int32_t x = 0, y = 0;
    GetMousePos(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

TEST_F(ChoiceTest, AChoiceIsHoveredAndTakenOnlyStrictlyInsideItsRectangle) {
    // The choices stand at (200, 150), (210, 190) and (220, 230); their rectangles run from
    // (100, 135) to (300, 166), from (110, 175) to (310, 206) and from (120, 215) to (320, 246).
    struct Point {
        int x, y;
        std::int32_t pointed;
    } points[] = {
        {111, 176, 1},  {309, 205, 1}, {110, 190, -1}, {310, 190, -1}, {200, 175, -1},
        {200, 206, -1}, {200, 165, 0}, {200, 166, -1}, {200, 215, -1}, {200, 216, 2},
    };
    MessageWindow* window = Show(ThreeChoices(" 'g' 0\n"));
    ASSERT_NE(window, nullptr);
    for (const Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        PointAt(p.x, p.y);
        EXPECT_EQ(window->PointedItem(), p.pointed);
        const std::vector<ChoiceItem*> items = Items(window);
        ASSERT_EQ(items.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->IsHovered(), i == p.pointed) << i;
    }
    // A click on an edge with no cancel target changes nothing.
    ClickAt(110, 190);
    EXPECT_EQ(window->State(), MessageWindow::kStateChoices);
    EXPECT_EQ(Items(window).size(), 3u);
    EXPECT_EQ(G(5), 0);
    ClickAt(111, 190);
    EXPECT_EQ(G(5), 2);
    Step();
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
    EXPECT_TRUE(Items(window).empty());
}

TEST_F(ChoiceTest, EachChoiceTakesItsOwnJumpAndAClickOnNothingTakesTheCancelTarget) {
    struct Case {
        int x, y;
        std::int32_t result;
    } cases[] = {{200, 150, 1}, {210, 190, 2}, {220, 230, 3}, {600, 400, 7}};
    for (const Case& c : cases) {
        MessageWindow* window = Show(
            "'f'\n 'g' 0\n 'i' cancel\n 'k' \"one\", one\n 'k' \"two\", two\n"
            " 'k' \"three\", three\n yield 4\n"
            "one: MOV G[5], 1\n yield 2\n two: MOV G[5], 2\n yield 2\n"
            "three: MOV G[5], 3\n yield 2\n cancel: MOV G[5], 7\n yield 2\n");
        ASSERT_NE(window, nullptr);
        ClickAt(c.x, c.y);
        EXPECT_EQ(G(5), c.result) << c.x << "," << c.y;
        EndStory();
        VmGlobalArea()[5] = 0;
    }
}

TEST_F(ChoiceTest, OverlappingRectanglesGoToTheEarlierEntry) {
    HitRectList rects;
    rects.Add(0, 0, 100, 100);
    rects.Add(50, 50, 100, 100);
    EXPECT_EQ(rects.FindAt(75, 75), 0);
    EXPECT_EQ(rects.FindAt(125, 125), 1);
    EXPECT_EQ(rects.FindAt(0, 0), -1);
    rects.Clear();
    EXPECT_EQ(rects.FindAt(75, 75), -1);
}

TEST_F(ChoiceTest, AutoTakeGoesOnWithoutAMenuBelowTwoEntries) {
    struct Case {
        const char* entries;
        std::int32_t result;
        bool shown;
    } cases[] = {
        {"", 99, false},                                      // behind the yield
        {" 'i' cancel\n", 7, false},                          // to the cancel target
        {" 'k' \"one\", one\n", 1, false},                    // to the only entry
        {" 'k' \"one\", one\n 'k' \"two\", two\n", 0, true},  // shown as usual
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        MessageWindow* window = Show(std::string("'f'\n 'n'\n") + c.entries +
                                     " yield 4\n MOV G[5], 99\n yield 2\n"
                                     "one: MOV G[5], 1\n yield 2\n two: MOV G[5], 2\n yield 2\n"
                                     "cancel: MOV G[5], 7\n yield 2\n");
        ASSERT_NE(window, nullptr);
        Step();
        EXPECT_EQ(G(5), c.result);
        EXPECT_EQ(Items(window).size(), c.shown ? 2u : 0u);
        EXPECT_EQ(window->State(),
                  c.shown ? MessageWindow::kStateChoices : MessageWindow::kStateWaitClick);
        EndStory();
        VmGlobalArea()[5] = 0;
    }
}

TEST_F(ChoiceTest, OnlyTheFirstEightOfALongerMenuAreShownAndHit) {
    std::string story = "'f'\n 'g' 0\n 'h' 200, 100\n";
    for (int i = 0; i < 9; ++i) {
        story += " 'k' \"c" + std::to_string(i) + "\", e" + std::to_string(i) + "\n";
    }
    story += " yield 4\n";
    for (int i = 0; i < 9; ++i) {
        story += "e" + std::to_string(i) + ": MOV G[5], " + std::to_string(i + 1) + "\n yield 2\n";
    }
    // Steps of 40 would put the ninth at y 420 + 40: the first stands at 100, the eighth at 380.
    MessageWindow* window = Show(story);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Items(window).size(), 8u);
    EXPECT_EQ(window->ChoiceHitRects().Count(), 8u);
    PointAt(300, 420);  // where a ninth would stand
    EXPECT_EQ(window->PointedItem(), -1);
    ClickAt(270, 380);
    EXPECT_EQ(G(5), 8);
}

// An entry of a type the window does not know (as a save may hold) is not shown, but the
// entries behind it keep their own rectangles and targets.
TEST_F(ChoiceTest, AnEntryOfAnUnknownTypeKeepsTheLaterRectanglesInStep) {
    ASSERT_NE(Open("'f'\n 'g' 0\n 'k' \"one\", one\n 'k' \"odd\", odd\n 'k' \"three\", three\n"
                   " yield 4\n one: MOV G[5], 1\n yield 2\n odd: MOV G[5], 2\n yield 2\n"
                   "three: MOV G[5], 3\n yield 2\n"),
              nullptr);
    Step();  // the story has built the menu and yielded
    AVGVCPManager& scene = CurrentAVGState();
    test_support::Bytes data = test_support::DataOf(scene);
    // Entry 1 of three, 48 bytes each, at the end of the chunk; its type is its first word.
    data[data.size() - 2 * 48] = 7;
    ASSERT_EQ(scene.ReadData(*test_support::BlockOf("AVGVCPManager", data)), 0);
    ASSERT_EQ(scene.GetChoiceType(1), 7);
    MessageWindow* window = CurrentMessageWindow();
    Step();
    EXPECT_EQ(Items(window).size(), 2u);
    ASSERT_EQ(window->ChoiceHitRects().Count(), 3u);
    PointAt(210, 190);  // where entry 1 would stand
    EXPECT_EQ(window->PointedItem(), -1);
    ClickAt(220, 230);
    EXPECT_EQ(G(5), 3);
}

TEST_F(ChoiceTest, HidingTheInterfaceHidesTheItemsAndTheMenuGoesOnAfterwards) {
    MessageWindow* window = Show(ThreeChoices(" 'g' 0\n"));
    ASSERT_NE(window, nullptr);
    Step();
    for (ChoiceItem* item : Items(window)) EXPECT_TRUE(item->IsShown());
    Press("space");
    Step();
    EXPECT_EQ(window->State(), MessageWindow::kStateHidden);
    for (ChoiceItem* item : Items(window)) EXPECT_FALSE(item->IsShown());
    ClickAt(5, 5);
    EXPECT_EQ(window->State(), MessageWindow::kStateChoices);
    for (ChoiceItem* item : Items(window)) EXPECT_TRUE(item->IsShown());
    EXPECT_EQ(G(5), 0);
    ClickAt(200, 150);
    EXPECT_EQ(G(5), 1);
}

TEST_F(ChoiceTest, ALoadedMenuIsShownAgainAfterTheFadeIn) {
    ASSERT_NE(Show(ThreeChoices(" 'g' 0\n")), nullptr);
    ASSERT_EQ(CurrentAVGState().GetResumeKind(), 1);
    KillAllTasks();
    parent_ = nullptr;
    auto* window = new MessageWindow(nullptr);
    window->AddLast();
    window->ResumeAfterLoad();
    Step(9);
    EXPECT_EQ(window->State(), MessageWindow::kStateChoices);
    EXPECT_EQ(Items(window).size(), 3u);
    ClickAt(220, 230);
    EXPECT_EQ(G(5), 3);
}

TEST_F(ChoiceTest, TheFrameOfAHoveredChoiceIsPairZeroAndOfTheOthersPairOne) {
    using render_test::Bmp24;
    render_.Put("hot.bmp", Bmp24(300, 30, [](int, int) { return 0xE01010u; }));
    render_.Put("cold.bmp", Bmp24(300, 30, [](int, int) { return 0x1010E0u; }));
    // One cut of the whole picture, centred on the position it is drawn at.
    render_.Put("frame.cut", render_test::CutFile(1, {{0, 0, 300, 30, -150, -15}}));
    for (int sheet : {2, 3}) {
        ASSERT_EQ(render_.queue_->LoadPicture(sheet, sheet == 2 ? "hot.bmp" : "cold.bmp"), 1);
        ASSERT_EQ(render_.queue_->LoadTexCut(sheet, "frame.cut"), 1);
    }
    SetChoiceFrame(0, 2, 0);
    SetChoiceFrame(1, 3, 0);
    ASSERT_NE(Show(ThreeChoices(" 'g' 0\n 'h' 200, 100\n")), nullptr);
    // The frames are centred on (200, 100), (210, 140) and (220, 180); their left ends show
    // beside the text boxes.
    PointAt(200, 140);
    EXPECT_EQ(render_.At(60, 90), 0x1010E0u);
    EXPECT_EQ(render_.At(70, 130), 0xE01010u);
    EXPECT_EQ(render_.At(80, 170), 0x1010E0u);
    PointAt(600, 20);
    EXPECT_EQ(render_.At(70, 130), 0x1010E0u);
    SetChoiceFrame(0, -1, -1);
    SetChoiceFrame(1, -1, -1);
}

// The choice text box is drawn centred 2 pixels right of and 3 below the choice, fully opaque
// when hovered and at half strength otherwise.
TEST_F(ChoiceTest, TheTextOfAChoiceIsBrightOnlyUnderTheMouse) {
    ASSERT_NE(Show(ThreeChoices(" 'g' 0\n 'h' 200, 100\n")), nullptr);
    // Choice 0's box, 256 x 32, centred on (202, 103).
    auto scan = [&](int* left, int* top, int* brightest) {
        *left = 640, *top = 480, *brightest = 0;
        for (int y = 80; y < 125; ++y) {
            for (int x = 60; x < 340; ++x) {
                const int g = static_cast<int>((render_.At(x, y) >> 8) & 0xFF);
                if (g == 0) continue;
                if (x < *left) *left = x;
                if (y < *top) *top = y;
                if (g > *brightest) *brightest = g;
            }
        }
    };
    int left = 0, top = 0, lit = 0, dim = 0;
    PointAt(200, 100);
    scan(&left, &top, &lit);
    EXPECT_EQ(left, 202 - 128 + 1);  // the glyph box stands one pixel into the text box
    EXPECT_GE(top, 103 - 16);
    PointAt(600, 20);
    scan(&left, &top, &dim);
    EXPECT_EQ(left, 202 - 128 + 1);
    EXPECT_GT(lit, 100);
    EXPECT_NEAR(dim, lit * 128 / 255, 2);
}

}  // namespace
