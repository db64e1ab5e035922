// The per-frame input snapshot, driven by injected events on the frame boundary.
#include "frame/input_snapshot.h"

#include <gmock/gmock.h>

#include <climits>

#include "frame/pointer_listener.h"
#include "input_fixture.h"

namespace {

using InputSnapshot = InputTest;

// The array order is the bit order: keys[0] must set bit 0 and keys[10] bit 10. Releasing each key
// and running a frame empties the mask, so the next key can be compared with its single bit.
TEST_F(InputSnapshot, ElevenKeysHaveTheirOwnBits) {
    const char* keys[kInputKeyCount] = {"Left Shift", "Right Shift", "Left Ctrl",    "Right Ctrl",
                                        "Space",      "Return",      "Keypad Enter", "Up",
                                        "Right",      "Down",        "Left"};
    for (int bit = 0; bit < kInputKeyCount; ++bit) {
        Key(keys[bit], true);
        Frame();
        EXPECT_EQ(GetKeysHeld(), 1u << bit) << keys[bit];
        EXPECT_EQ(IsKeyPressed(bit), 1) << keys[bit];
        Key(keys[bit], false);
        Frame();
        EXPECT_EQ(GetKeysHeld(), 0u) << keys[bit];
    }
    Key("Left Shift", true);
    Key("Right Shift", true);
    Key("Left Ctrl", true);
    Key("Right Ctrl", true);
    Key("A", true);  // not one of the eleven
    Frame();
    // The four modifiers are bits 0 to 3, so the mask must be exactly 0x0F. Equality, not a bit
    // test, is what shows that "A" added nothing.
    EXPECT_EQ(GetKeysHeld(), kShiftKeyMask | kCtrlKeyMask);
}

TEST_F(InputSnapshot, HeldKeysArePressedOnlyInTheirFirstFrame) {
    Key("Space", true);
    Frame();
    EXPECT_EQ(GetKeysHeld(), 1u << kKeySpace);
    EXPECT_EQ(IsKeyPressed(kKeySpace), 1);
    Key("Up", true);
    Frame();
    EXPECT_EQ(GetKeysHeld(), (1u << kKeySpace) | (1u << kKeyUp));
    // Space was already down in the previous frame, so it leaves the pressed set while its held
    // bit stays.
    EXPECT_EQ(IsKeyPressed(kKeySpace), 0);
    EXPECT_EQ(IsKeyPressed(kKeyUp), 1);
    Frame();
    EXPECT_EQ(GetKeysHeld(), (1u << kKeySpace) | (1u << kKeyUp));
    EXPECT_EQ(KeysPressed, 0u);
    Key("Space", false);
    Frame();
    EXPECT_EQ(GetKeysHeld(), 1u << kKeyUp);
    Key("Space", true);
    Frame();
    EXPECT_EQ(IsKeyPressed(kKeySpace), 1);  // pressed again after a release
}

// A tap shorter than a frame (touchpads make them) counts once, in the frame after it.
TEST_F(InputSnapshot, PressesReleasedWithinAFrameCountOnce) {
    // Both are up again by the frame boundary, so sampling the current state there would miss
    // them; the press itself has to be remembered. Three rounds show that no tap leaks into the
    // next.
    for (int tap = 0; tap < 3; ++tap) {
        Button(0, true);
        Button(0, false);
        Key("Return", true);
        Key("Return", false);
        Frame();
        EXPECT_EQ(GetMouseClicks(), 1) << tap;
        EXPECT_EQ(IsKeyPressed(kKeyReturn), 1) << tap;
        EXPECT_EQ(GetKeysHeld(), 1u << kKeyReturn) << tap;
        // A frame with no events must drop the tap from the held mask too, or the next round's
        // press would not look new.
        Frame();
        EXPECT_EQ(GetMouseClicks(), 0) << tap;
        EXPECT_EQ(GetKeysHeld(), 0u) << tap;
    }
    // Held across frames: pressed once, held until released.
    Button(1, true);
    Frame();
    // The value is a button mask, not a count: button 1 alone gives 1 << 1 = 2.
    EXPECT_EQ(GetMouseClicks(), 2);
    Frames(2);
    EXPECT_EQ(GetMouseClicks(), 0);
    Button(1, false);
    Frame();
    EXPECT_EQ(GetMouseClicks(), 0);
}

TEST_F(InputSnapshot, KeyBitsOutsideTheTableAreNoKey) {
    Key("Left Shift", true);
    Frame();
    // With every bit set, only a range check can produce the zeros below. It has to come before
    // any shift, since shifting a 32-bit value by 40 or by a negative amount is undefined.
    KeysPressed = 0xFFFFFFFFu;  // even with every bit set
    for (int bit : {11, 31, 40, -1, INT_MIN}) EXPECT_EQ(IsKeyPressed(bit), 0) << bit;
}

TEST_F(InputSnapshot, ClicksAreButtonsNewlyDown) {
    Button(0, true);
    Frame();
    EXPECT_EQ(GetMouseClicks(), 0x01);
    Frame();
    EXPECT_EQ(GetMouseClicks(), 0);  // still held
    Button(1, true);
    Button(2, true);
    Button(3, true);
    Frame();
    // Buttons 1, 2 and 3 give 2 + 4 + 8 = 0x0E; button 0 is still held and adds nothing.
    EXPECT_EQ(GetMouseClicks(), 0x0E);
    Button(0, false);
    Frame();
    Button(0, true);
    Frame();
    EXPECT_EQ(GetMouseClicks(), 0x01);
}

struct ClampCase {
    int x, y;
    int32_t want_x, want_y;
};

// The client area is 640x480, so the last valid position is 639, 479. Each axis is clamped on its
// own: (-50, 200) becomes (0, 200).
TEST_F(InputSnapshot, PositionsAreClampedToTheClientArea) {
    const ClampCase cases[] = {
        {0, 0, 0, 0},   {320, 240, 320, 240}, {639, 479, 639, 479}, {640, 480, 639, 479},
        {-1, -1, 0, 0}, {-50, 200, 0, 200},   {700, -3, 639, 0},    {10, 9000, 10, 479},
    };
    for (const ClampCase& c : cases) {
        MoveTo(c.x, c.y);
        Frame();
        // -99 can never be a clamped result, so a call that left its outputs unwritten would fail.
        int32_t x = -99, y = -99;
        GetMousePos(x, y);
        EXPECT_EQ(x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(y, c.want_y) << c.x << "," << c.y;
    }
}

TEST_F(InputSnapshot, SetMousePosIsSeenFromTheNextFrame) {
    MoveTo(10, 20);
    Frame();
    SetMousePos(300, 400);
    int32_t x = 0, y = 0;
    // The position comes from the snapshot of the last frame, so it still reads 10, 20 although
    // the cursor has been moved.
    GetMousePos(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    Frame();
    GetMousePos(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 400);
}

TEST_F(InputSnapshot, ToggleScreenModeRequestsFullScreenThenWindowed) {
    ScreenModeFlag = 1;
    ToggleScreenMode();
    EXPECT_EQ(ScreenModeFlag, 0);
    // The request is pending as soon as the call returns, with no frame in between: flag 1 to 0
    // asks for mode 1, flag 0 to 1 for mode 3.
    EXPECT_EQ(app_->PendingDisplayMode(), 1);
    ToggleScreenMode();
    EXPECT_EQ(ScreenModeFlag, 1);
    EXPECT_EQ(app_->PendingDisplayMode(), 3);
}

// Keeps the last position offered and counts the calls. The initial -1 lies outside the clamped
// range, so it cannot pass for a real position.
class Catcher : public PointerListener {
  public:
    int OnPointer(int32_t x, int32_t y) override {
        seen_x = x;
        seen_y = y;
        ++calls;
        return 1;
    }
    int32_t seen_x = -1, seen_y = -1;
    int calls = 0;
};

TEST_F(InputSnapshot, TheSnapshotOffersThePositionToPointerListeners) {
    Catcher catcher;
    RegisterPointerListener(&catcher);
    MoveTo(700, 33);
    Frame();
    EXPECT_EQ(catcher.calls, 1);
    // Listeners get the clamped position, 639 instead of the injected 700.
    EXPECT_EQ(catcher.seen_x, 639);
    EXPECT_EQ(catcher.seen_y, 33);
}

// In the background keys and buttons read as up while the position follows the cursor; once
// the application is active again, keys still down count as newly pressed in the next frame.
TEST_F(InputSnapshot, LostFocusReadsAsNoInputUntilActivation) {
    Key("Left Ctrl", true);
    Button(0, true);
    Frame();
    EXPECT_EQ(GetKeysHeld(), 1u << kKeyLeftCtrl);

    // Neither the key nor the button is released first, so the zeros that follow come from the
    // lost focus alone.
    Focus(false);
    MoveTo(50, 60);
    Frame();
    EXPECT_EQ(GetKeysHeld(), 0u);
    EXPECT_EQ(GetMouseClicks(), 0);
    int32_t x = 0, y = 0;
    GetMousePos(x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    Frames(3);
    EXPECT_EQ(GetKeysHeld(), 0u);

    Focus(true);
    Key("Left Ctrl", true);
    Button(0, true);
    Frame();  // acquired again; this frame still reads as no input
    EXPECT_EQ(GetKeysHeld(), 0u);
    EXPECT_EQ(GetMouseClicks(), 0);
    Frame();
    EXPECT_EQ(GetKeysHeld(), 1u << kKeyLeftCtrl);
    EXPECT_EQ(IsKeyPressed(kKeyLeftCtrl), 1);
    EXPECT_EQ(GetMouseClicks(), 0x01);
}

}  // namespace
