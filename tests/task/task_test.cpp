// One task: pause and hide counts, events and modes, messages, requests and motion.
#include "task/task.h"

#include <gmock/gmock.h>

#include <cstring>

#include "probe_task.h"

using ::testing::ElementsAre;

namespace {

using TaskTest = TaskTreeTest;

// Being paused stops only the update, and being hidden stops only the draw. The expected order
// also pins the walk: the first task draws before the second one updates, so update and draw are
// done task by task and not in two passes over the list.
TEST_F(TaskTest, PausedTasksDrawAndHiddenTasksUpdate) {
    ProbeTask* paused = Top("paused");
    ProbeTask* hidden = Top("hidden");
    paused->log_draw = hidden->log_draw = true;
    paused->Pause();
    hidden->Hide();
    EXPECT_THAT(Frame(), ElementsAre("paused.draw", "hidden"));
}

// Both states are counters with a floor of 0, so a surplus Resume or Show is not remembered and
// cannot cancel a later Pause or Hide.
TEST_F(TaskTest, PauseAndHideCountNest) {
    ProbeTask* t = Top("t");
    t->Resume();
    t->Show();
    EXPECT_EQ(t->PauseCount(), 0);
    EXPECT_EQ(t->HideCount(), 0);

    // The method and the message raise the same count: it goes to 2 here, one Resume leaves 1 and
    // the task stays inactive, and the resume message brings it to 0.
    t->Pause();
    t->SendMessage(Task::kMsgPause);
    t->SendMessage(Task::kMsgHide);
    t->Resume();
    EXPECT_FALSE(t->IsActive());
    t->SendMessage(Task::kMsgResume);
    EXPECT_TRUE(t->IsActive());
    EXPECT_FALSE(t->IsVisible());
    t->SendMessage(Task::kMsgShow);
    EXPECT_TRUE(t->IsVisible());
}

// The child is attached after its parent was paused and hidden, yet starts at 0 and runs. The walk
// looks at a task's own counts, not at those of its ancestors.
TEST_F(TaskTest, CountsAreNotInherited) {
    ProbeTask* p = Top("P");
    p->Pause();
    p->Hide();
    ProbeTask* c = Child("C", p);
    EXPECT_EQ(c->PauseCount(), 0);
    EXPECT_EQ(c->HideCount(), 0);
    EXPECT_THAT(Frame(), ElementsAre("C"));
}

TEST_F(TaskTest, EventRunsOnceAtTheStartOfTheNextUpdate) {
    ProbeTask* t = Top("t");
    t->UseEvent(3);
    t->UseEvent(4);
    t->UseMode(2);
    t->UseMode(5);
    // The event byte is cleared after the handler returns, which wipes the 4 written here. The
    // mode byte is left alone, so mode 5 already runs in the same update, behind the event.
    t->on_event = [](ProbeTask& self, int n) {
        self.mode_ = 5;
        if (n == 3) self.event_ = 4;  // set by the event itself: lost
    };
    t->on_mode = [](ProbeTask& self, int n) {
        if (n == 2) self.event_ = 4;  // set by a mode: runs in the next update
    };
    t->event_ = 3;

    EXPECT_THAT(Frame(), ElementsAre("t", "t:e3", "t:m5"));
    EXPECT_THAT(Frame(), ElementsAre("t", "t:m5"));
    // Mode 2 runs after the event step of its update, so the 4 it stores survives until the next
    // one, where event 4 runs first and switches to mode 5.
    t->mode_ = 2;
    EXPECT_THAT(Frame(), ElementsAre("t", "t:m2"));
    EXPECT_THAT(Frame(), ElementsAre("t", "t:e4", "t:m5"));
    EXPECT_EQ(t->EventByte(), 0);

    t->mode_ = 0;  // mode 0 and unfilled entries do nothing
    EXPECT_THAT(Frame(), ElementsAre("t"));
    // Neither number was given a handler by this test, so both are passed over without a call.
    t->mode_ = 9;
    t->event_ = 200;
    EXPECT_THAT(Frame(), ElementsAre("t"));
}

// The task is never put in the list, so the test has to delete it itself.
TEST_F(TaskTest, PushAndPopStateRestoreEventAndMode) {
    ProbeTask* t = Make("t");
    t->event_ = 7;
    t->mode_ = 3;
    t->PushState();
    t->event_ = 0;
    t->mode_ = 9;
    t->PopState();
    EXPECT_EQ(t->EventByte(), 7);
    EXPECT_EQ(t->ModeByte(), 3);
    delete t;
}

TEST_F(TaskTest, RequestEventWithoutChildren) {
    ProbeTask* t = Top("t");
    t->UseEvent(5);
    // The requested number is held back: the event byte gets 1, and mode 1 stores the 5 once no
    // children are left.
    t->RequestEvent(5);
    EXPECT_EQ(t->EventByte(), 1);
    // Event 1 and mode 1 in the first update, event 5 in the second.
    Frame();
    EXPECT_EQ(t->ModeByte(), 1);
    EXPECT_EQ(t->EventByte(), 5);
    EXPECT_THAT(Frame(), ElementsAre("t", "t:e5"));
}

TEST_F(TaskTest, RequestEventWaitsUntilTheChildrenAreGone) {
    ProbeTask* t = Top("t");
    Child("a", t);
    Child("b", t);
    t->UseEvent(6);
    t->RequestEvent(6);

    // Event 1 kills the children before the walk reaches them, so they are removed in this frame
    // without running. Mode 1 still counted them in that update. It finds none in the second frame
    // and stores event 6, which runs in the third.
    EXPECT_THAT(Frame(), ElementsAre("t", "~b", "~a"));
    EXPECT_THAT(Frame(), ElementsAre("t"));
    EXPECT_THAT(Frame(), ElementsAre("t", "t:e6"));
}

TEST_F(TaskTest, MessagesCarryDataAndSize) {
    ProbeTask* t = Top("t");
    t->UseMessage(Task::kMsgWindowCommand);
    int received[5] = {};
    uint16_t received_size = 0;
    t->on_message = [&](const void* data, uint16_t size) {
        std::memcpy(received, data, sizeof received);
        received_size = size;
        return 42;
    };
    const int command[5] = {0, 3, -1, 7, 9};

    // 0x10000 + 20 is cut to 20, which is also the size of the five ints that the handler copies.
    EXPECT_EQ(t->SendMessage(Task::kMsgWindowCommand, command, 0x10000 + 20), 42);
    EXPECT_EQ(received_size, 20);  // the size is 16 bits
    EXPECT_EQ(received[2], -1);
    EXPECT_EQ(received[4], 9);
    // Only the low byte picks the handler.
    EXPECT_EQ(t->SendMessage(0x100 + Task::kMsgWindowCommand, command, 20), 42);
}

TEST_F(TaskTest, MessagesThatAnswerZeroWithoutAHandlerCall) {
    ProbeTask* t = Top("t");
    for (int n = 0; n < Task::kMessageCount; ++n) t->UseMessage(n);
    t->on_message = [](const void*, uint16_t) { return 1; };
    // The first two numbers lie beyond the message table. The other two do so after the cut to the
    // low byte: 0x110 becomes 16 and -1 becomes 255.
    const int cases[] = {16, 255, 0x110, -1};
    for (int n : cases) EXPECT_EQ(t->SendMessage(n), 0) << n;
    EXPECT_THAT(log_, ElementsAre());

    ProbeTask* empty = Top("empty");
    EXPECT_EQ(empty->SendMessage(Task::kMsgControlEvent), 0);

    // The handler is still in the table, but a killed task no longer receives messages.
    t->Kill();
    EXPECT_EQ(t->SendMessage(Task::kMsgControlEvent), 0);
    EXPECT_THAT(log_, ElementsAre());
}

TEST_F(TaskTest, BroadcastReachesDescendantsAndSendToChildrenOnlyChildren) {
    ProbeTask* p = Top("P");
    ProbeTask* a = Child("A", p);
    ProbeTask* a1 = Child("A1", a);
    ProbeTask* b = Child("B", p);
    ProbeTask* after = Top("after");
    for (ProbeTask* t : {p, a, a1, b, after}) t->UseMessage(Task::kMsgCloseMessageWindow);

    // Delivery follows list order, newest child first and each child ahead of its own children.
    // The sender is left out, and so is the task listed behind the subtree.
    p->BroadcastToDescendants(Task::kMsgCloseMessageWindow);
    EXPECT_THAT(log_, ElementsAre("B:msg", "A:msg", "A1:msg"));
    log_.clear();
    p->SendToChildren(Task::kMsgCloseMessageWindow);
    EXPECT_THAT(log_, ElementsAre("B:msg", "A:msg"));

    p->BroadcastToDescendants(Task::kMsgPause);
    EXPECT_EQ(a1->PauseCount(), 1);
    EXPECT_EQ(p->PauseCount(), 0);
    EXPECT_EQ(after->PauseCount(), 0);
}

class RootProbe : public ProbeTask {
  public:
    using ProbeTask::ProbeTask;
    // These overrides count the request and do not pass it on, so the climb ends here.
    void RequestQuit() override { ++quits; }
    void RequestCloseMessageWindows() override { ++closes; }
    void RequestApplyLoadedGame() override { ++loads; }
    int quits = 0, closes = 0, loads = 0;
};

// Neither leaf nor mid overrides the requests, so each one climbs two levels through the parents.
// Repeated requests are not merged: two calls count as two loads.
TEST_F(TaskTest, RequestsTravelUpToTheRoot) {
    auto* root = new RootProbe("root", &log_);
    root->AddFirst();
    ProbeTask* leaf = Child("leaf", Child("mid", root));
    leaf->RequestQuit();
    leaf->RequestCloseMessageWindows();
    leaf->RequestApplyLoadedGame();
    leaf->RequestApplyLoadedGame();
    EXPECT_EQ(root->quits, 1);
    EXPECT_EQ(root->closes, 1);
    EXPECT_EQ(root->loads, 2);
    Top("alone")->RequestQuit();  // no parent: goes nowhere
}

// A derived class changes a base handler by overriding the virtual operation.
class PauseCounter : public ProbeTask {
  public:
    using ProbeTask::ProbeTask;
    // The base version is not called, so the pause count stays 0, and the new counter value
    // becomes the answer of SendMessage.
    int OnPause(const void*, uint16_t) override { return ++pauses; }
    int pauses = 0;
};

TEST_F(TaskTest, TableEntriesCallTheVirtualOperation) {
    auto* t = new PauseCounter("t", &log_);
    t->AddFirst();
    EXPECT_EQ(t->SendMessage(Task::kMsgPause), 1);
    EXPECT_EQ(t->PauseCount(), 0);
}

TEST_F(TaskTest, PositionsAreSixteenDotSixteen) {
    ProbeTask* t = Make("t");
    int32_t x = 0, y = 0;
    t->SetPos(-5, 3);
    t->GetPos(x, y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 3);
    t->GetPosFixed(x, y);
    EXPECT_EQ(x, -5 * 65536);

    // 0x18000 keeps 0x8000, which is -32768 as a signed 16-bit number, and 0xFFFF becomes -1.
    t->SetPos(0x18000, 0xFFFF);  // only the low 16 bits count
    t->GetPos(x, y);
    EXPECT_EQ(x, -32768);
    EXPECT_EQ(y, -1);

    // MoveBy takes 16.16 amounts, unlike SetPos: 0x8000 is half a unit and is added to the stored
    // position unscaled.
    t->MoveBy(0x8000, -0x8000);
    t->GetPosFixed(x, y);
    EXPECT_EQ(x, -32768 * 65536 + 0x8000);
    t->SetZ(4);
    EXPECT_EQ(t->GetZ(), 4 * 65536);
    delete t;
}

// The update moves the task to (10, 20), but the saved position is still the (1, 2) from before
// it.
TEST_F(TaskTest, PreviousPositionIsTakenBeforeEachUpdate) {
    ProbeTask* t = Top("t");
    t->SetPos(1, 2);
    t->on_update = [](ProbeTask& self) {
        self.SetPos(10, 20);
        return 1;
    };
    Frame();
    EXPECT_EQ(t->prev_x_, 1 * 65536);
    EXPECT_EQ(t->prev_y_, 2 * 65536);
    t->Pause();
    t->SetPos(5, 5);
    Frame();  // not updated: the previous position stays
    EXPECT_EQ(t->prev_x_, 1 * 65536);
}

TEST_F(TaskTest, VelocityAndAccelerationAreEightDotEight) {
    ProbeTask* t = Make("t");
    // 0x0180 is 1.5 and -0x0080 is -0.5, so two moves give 3 and -1. The setters multiply by 256
    // to reach the stored 16.16 form.
    t->SetVelocity(0x0180, -0x0080);
    t->Move(0);
    t->Move(0);
    EXPECT_EQ(t->x_, 3 * 65536);
    EXPECT_EQ(t->y_, -65536);
    t->SetVelocity(0x1FFFF, 0);  // low 16 bits: -1/256
    EXPECT_EQ(t->vx_, -256);
    t->SetAcceleration(0x0040, -0x0100);
    EXPECT_EQ(t->ax_, 0x4000);
    EXPECT_EQ(t->ay_, -65536);
    // The two arguments differ in scale: the velocity is 8.8 and gets widened, while the
    // acceleration is stored as given, already 16.16.
    t->SetZMotion(0x0200, 0x1234);
    EXPECT_EQ(t->vz_, 0x20000);
    EXPECT_EQ(t->az_, 0x1234);
    delete t;
}

struct StopCase {
    uint32_t flags;
    int32_t v, a;  // 8.8 as given to SetVelocity / SetAcceleration
    int moves;
    int32_t end_pos, end_v, end_a;  // 16.16
};

// Bit 0 of the flags guards x and bit 1 guards y. Both axes get the same motion, but only x is
// checked. Move advances by the old velocity before adding the acceleration: unflagged, five moves
// from 3 add 3 + 2 + 1 + 0 - 1 = 5 and leave a velocity of -2. A flagged stop also clears the
// acceleration, so further moves change nothing.
TEST_F(TaskTest, StopFlagsHaltAnAxisInsteadOfReversing) {
    const StopCase cases[] = {
        // Decelerating from 3 with the flag: stops at rest after advancing 3 + 2 + 1.
        {1, 0x300, -0x100, 3, 6 * 65536, 0, 0},
        {1, 0x300, -0x100, 5, 6 * 65536, 0, 0},
        // Without the flag it reverses.
        {0, 0x300, -0x100, 5, 5 * 65536, -2 * 65536, -65536},
        // At rest, acceleration alone cannot start a flagged axis.
        {1, 0, 0x100, 2, 0, 0, 0},
        {0, 0, 0x100, 2, 65536, 2 * 65536, 65536},
        // Flag for the other axis only.
        {2, 0x300, -0x100, 5, 5 * 65536, -2 * 65536, -65536},
    };
    for (const StopCase& c : cases) {
        ProbeTask t("t", &log_);
        t.SetVelocity(c.v, c.v);
        t.SetAcceleration(c.a, c.a);
        for (int i = 0; i < c.moves; ++i) t.Move(c.flags);
        EXPECT_EQ(t.x_, c.end_pos) << c.flags << " " << c.v << " " << c.moves;
        EXPECT_EQ(t.vx_, c.end_v) << c.flags << " " << c.v << " " << c.moves;
        EXPECT_EQ(t.ax_, c.end_a) << c.flags << " " << c.v << " " << c.moves;
    }
}

// A full turn is 256 steps, so 64 is a quarter and 320 gives the same result as 64. Screen y grows
// downwards, which makes the upward velocity negative. At 32, an eighth of a turn, both parts are
// about 0.7071 of the speed, 46340 in 16.16.
TEST_F(TaskTest, PolarVelocityPointsAlongTheAngle) {
    struct Case {
        int32_t angle, speed;
        int32_t vx, vy;
    };
    // Speed 2.0 (0x200): a quarter turn points up the screen, and the sine table stops one
    // step short of 1.0 there.
    const Case cases[] = {
        {0, 0x200, 2 * 65535, 0},   {64, 0x200, 0, -2 * 65535},       {128, 0x200, -2 * 65535, 0},
        {192, 0x200, 0, 2 * 65535}, {256 + 64, 0x200, 0, -2 * 65535},  // taken modulo a turn
        {32, 0x100, 46340, -46340}, {0, 0x1FF00, -65535, 0},           // low 16 bits: -1.0
    };
    for (const Case& c : cases) {
        ProbeTask t("t", &log_);
        t.SetPolarVelocity(c.angle, c.speed);
        EXPECT_EQ(t.vx_, c.vx) << c.angle << " " << c.speed;
        EXPECT_EQ(t.vy_, c.vy) << c.angle << " " << c.speed;
    }
}

TEST_F(TaskTest, ZAxisStopsWithFlagBitTwo) {
    ProbeTask t("t", &log_);
    // The velocity is 2.0 in 8.8 and the acceleration -1.0 in 16.16. The moves add 2 and then 1,
    // after which z rests at 3 for the remaining two.
    t.SetZMotion(0x200, -65536);
    for (int i = 0; i < 4; ++i) t.Move(4);
    EXPECT_EQ(t.GetZ(), 3 * 65536);
    EXPECT_EQ(t.vz_, 0);
    EXPECT_EQ(t.az_, 0);
}

}  // namespace
