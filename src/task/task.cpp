// Task: frame step, handler tables, tree links, messages and fixed-point motion.
#include "task/task.h"

#include "frame/shared_helpers.h"
#include "task/task_list.h"

namespace {

// 16.16 arithmetic wraps like the 32-bit registers it was written for.
int32_t WrapAdd(int32_t a, int32_t b) {
    // The sum is made in unsigned arithmetic because signed overflow is undefined in C++:
    // 0x7FFFFFFF + 1 becomes the lowest negative value.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int Sign(int32_t v) {
    return (v > 0) - (v < 0);
}

// A signed 8.8 value in the low 16 bits, as 16.16.
int32_t Fixed8_8To16_16(int32_t v) {
    // The cast drops the upper half and restores the sign: 0x0180 (1.5) gives 0x18000, and 0xFF00
    // gives -0x10000, which is -1.0.
    return static_cast<int16_t>(v) * 256;
}

}  // namespace

Task::Task(Task* owner) : owner_(owner) {
    // The entries point to virtual members, so a derived override is reached without registering
    // it again.
    SetMessageHandler(kMsgResume, &Task::OnResume);
    SetMessageHandler(kMsgPause, &Task::OnPause);
    SetMessageHandler(kMsgShow, &Task::OnShow);
    SetMessageHandler(kMsgHide, &Task::OnHide);
    SetEventHandler(1, &Task::KillChildrenEvent);
    SetModeHandler(1, &Task::WaitNoChildrenMode);
}

Task::~Task() {
    GetTaskList().Unlink(this);
}

void Task::Execute() {
    if (!alive_) {
        WaitChildrenThenDie();
        return;
    }
    if (IsActive()) {
        // Saved before Update, so the previous position is the one from before this step's motion.
        SavePrevPos();
        if (Update() == 0) {
            // The whole subtree dies with it: children left alive would run on without a
            // parent and keep it from ever being removed.
            Kill();
            return;
        }
    }
    // Pausing does not stop drawing, and hiding does not stop updating.
    if (IsVisible()) Draw();
}

int Task::Update() {
    // The event comes first, so a mode it sets already runs in this same step.
    RunEvent();
    RunMode();
    return 1;
}

void Task::OnRemoved() {
    // A parent's count falls only here, not when the child is killed, so a dead tree is released
    // from its leaves upward.
    if (parent_) --parent_->child_count_;
}

void Task::RequestQuit() {
    if (parent_) parent_->RequestQuit();
}

void Task::RequestCloseMessageWindows() {
    if (parent_) parent_->RequestCloseMessageWindows();
}

void Task::RequestApplyLoadedGame() {
    if (parent_) parent_->RequestApplyLoadedGame();
}

int Task::OnResume(const void*, uint16_t) {
    Resume();
    return 0;
}

int Task::OnPause(const void*, uint16_t) {
    Pause();
    return 0;
}

int Task::OnShow(const void*, uint16_t) {
    Show();
    return 0;
}

int Task::OnHide(const void*, uint16_t) {
    Hide();
    return 0;
}

void Task::SetPos(int32_t x, int32_t y) {
    // Only the low 16 bits count: -1 becomes 0xFFFF0000, which is -1.0, while 70000 wraps to 4464.
    x_ = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16);
    y_ = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

void Task::SetZ(int32_t z) {
    z_ = static_cast<int32_t>(static_cast<uint32_t>(z) << 16);
}

void Task::GetPos(int32_t& x, int32_t& y) const {
    // The shift rounds down, not toward zero: -0.5 reads as -1.
    x = x_ >> 16;
    y = y_ >> 16;
}

void Task::GetPosFixed(int32_t& x, int32_t& y) const {
    x = x_;
    y = y_;
}

void Task::SetVelocity(int32_t vx, int32_t vy) {
    vx_ = Fixed8_8To16_16(vx);
    vy_ = Fixed8_8To16_16(vy);
}

void Task::SetAcceleration(int32_t ax, int32_t ay) {
    ax_ = Fixed8_8To16_16(ax);
    ay_ = Fixed8_8To16_16(ay);
}

void Task::SetZMotion(int32_t vz, int32_t az) {
    vz_ = static_cast<int32_t>(static_cast<uint32_t>(vz) << 8);
    az_ = az;
}

void Task::Move(uint32_t flags) {
    // The signs are taken before the velocity changes. With velocity 1.0, acceleration -0.5 and
    // the axis's flag set, two steps move 1.0 and 0.5; the velocity then reaches 0 and the axis
    // stops. A flagged axis starting from rest is stopped in its first step.
    const int sign_x = Sign(vx_), sign_y = Sign(vy_), sign_z = Sign(vz_);
    x_ = WrapAdd(x_, vx_);
    y_ = WrapAdd(y_, vy_);
    z_ = WrapAdd(z_, vz_);
    vx_ = WrapAdd(vx_, ax_);
    vy_ = WrapAdd(vy_, ay_);
    vz_ = WrapAdd(vz_, az_);
    if ((flags & 1) && Sign(vx_) != sign_x) vx_ = ax_ = 0;
    if ((flags & 2) && Sign(vy_) != sign_y) vy_ = ay_ = 0;
    if ((flags & 4) && Sign(vz_) != sign_z) vz_ = az_ = 0;
}

void Task::MoveBy(int32_t dx, int32_t dy) {
    x_ = WrapAdd(x_, dx);
    y_ = WrapAdd(y_, dy);
}

void Task::SetPolarVelocity(int32_t angle, int32_t speed) {
    vx_ = 0;
    vy_ = 0;
    AddPolarOffset(vx_, vy_, angle, Fixed8_8To16_16(speed));
}

void Task::PushState() {
    // There is one saved pair, so a second PushState overwrites the first. The pending event is
    // not saved.
    saved_event_ = event_;
    saved_mode_ = mode_;
}

void Task::PopState() {
    event_ = saved_event_;
    mode_ = saved_mode_;
}

void Task::AddFirst() {
    if (in_list_) return;
    parent_ = nullptr;
    depth_ = 0;
    GetTaskList().PushFront(this);
}

void Task::AddLast() {
    if (in_list_) return;
    parent_ = nullptr;
    depth_ = 0;
    GetTaskList().PushBack(this);
}

void Task::AttachTo(Task* parent) {
    // The parent must be listed because the child is placed right behind it: attaching B to P in
    // the order P, A gives P, B, A.
    if (!parent || !parent->in_list_ || in_list_) return;
    parent_ = parent;
    depth_ = static_cast<uint16_t>(parent->depth_ + 1);
    ++parent->child_count_;
    GetTaskList().InsertAfter(parent, this);
}

void Task::Die() {
    // Only marks the task, which stays linked.
    alive_ = 0;
    pause_count_ = kKilledPauseCount;
}

void Task::Kill() {
    Die();
    KillDescendants();
}

void Task::KillDescendants() {
    if (!in_list_) return;
    // In pre-order the descendants follow directly and are deeper. After a task of depth 1, depths
    // 2, 3, 2, 1 give three descendants and end the walk.
    for (Task* task = next_; task && task->depth_ > depth_; task = task->next_) task->Die();
}

int Task::SendMessage(int n, const void* data, int size) {
    // Only the low byte counts: 0x105 is message 5, and -1 becomes 255 and is refused.
    const int index = n & 0xFF;
    if (!alive_ || index >= kMessageCount) return 0;
    const MessageHandler handler = message_handlers_[index];
    if (!handler) return 0;
    return (this->*handler)(data, static_cast<uint16_t>(size & 0xFFFF));
}

void Task::BroadcastToDescendants(int n, const void* data, int size) {
    if (!in_list_) return;
    // The next link is read after the handler returns, so a handler must not delete its own task.
    for (Task* task = next_; task && task->depth_ > depth_; task = task->next_) {
        task->SendMessage(n, data, size);
    }
}

void Task::SendToChildren(int n, const void* data, int size) {
    if (!in_list_) return;
    for (Task* task = next_; task && task->depth_ > depth_; task = task->next_) {
        if (task->depth_ == depth_ + 1) task->SendMessage(n, data, size);
    }
}

void Task::Resume() {
    // Pauses nest: two need two resumes, and a surplus resume is ignored.
    if (pause_count_ != 0) --pause_count_;
}

void Task::Pause() {
    ++pause_count_;
}

void Task::Show() {
    if (hide_count_ != 0) --hide_count_;
}

void Task::Hide() {
    ++hide_count_;
}

void Task::RequestEvent(uint8_t n) {
    // The handler of event n must change the mode; left in mode 1 without children, the task would
    // request n again every step.
    event_ = 1;
    pending_event_ = n;
}

void Task::KillChildrenEvent() {
    KillDescendants();
    mode_ = 1;
}

void Task::WaitNoChildrenMode() {
    if (child_count_ == 0) event_ = pending_event_;
}

void Task::RunEvent() {
    const EventHandler handler = event_handlers_[event_];
    if (handler) (this->*handler)();
    // Cleared after the handler, so an event requested inside an event handler is lost; one
    // requested by a mode runs in the next Update.
    event_ = 0;
}

void Task::RunMode() {
    const ModeHandler handler = mode_handlers_[mode_];
    if (handler) (this->*handler)();
}

void Task::SavePrevPos() {
    prev_x_ = x_;
    prev_y_ = y_;
}

void Task::WaitChildrenThenDie() {
    // The removable_ test makes OnRemoved run once, so the parent's count is not lowered twice.
    if (child_count_ != 0 || removable_) return;
    removable_ = 1;
    OnRemoved();
}
