// Task: the base of every object that acts over several frames (root task, script tasks,
// message window and its parts, controls, mouse cursor). Tasks form a tree held in pre-order in
// the one task list; each frame runs a one-shot event handler and the current mode handler,
// chosen by two bytes indexing two tables of 256 handlers. Tasks talk through numbered
// messages 0-15 and carry a 16.16 fixed-point position with velocity and acceleration.
#pragma once

#include <cstdint>

class TaskList;

class Task {
  public:
    using MessageHandler = int (Task::*)(const void* data, uint16_t size);
    using EventHandler = void (Task::*)();
    using ModeHandler = void (Task::*)();

    static constexpr int kMessageCount = 16;
    static constexpr int kEventCount = 256;
    static constexpr int kModeCount = 256;
    static constexpr int kWorkCount = 16;
    static constexpr uint16_t kKilledPauseCount = 0xFFFF;

    // Message numbers the system sends (data and size as given to SendMessage).
    enum Message : int {
        kMsgResume = 1,                // pause count - 1
        kMsgPause = 2,                 // pause count + 1
        kMsgShow = 3,                  // hide count - 1
        kMsgHide = 4,                  // hide count + 1
        kMsgCloseMessageWindow = 5,    // no data
        kMsgRunSubScript = 6,          // file name text; size carries the flags
        kMsgChildScriptEnded = 7,      // {kind, flags}, size 8
        kMsgApplyLoadedGame = 8,       // no data
        kMsgRestartScript = 9,         // no data
        kMsgWindowCommand = 10,        // five integers, size 20
        kMsgChoiceNotification = 11,   // two integers, size 8
        kMsgWindowButtonCommand = 13,  // six integers, size 24
        kMsgControlCommand = 14,       // {group or -1, command, a, b, c, d}, size 24
        kMsgControlEvent = 15,         // {group, code, address, three values}, size 24
    };

    // The task is not in the list until AddFirst, AddLast or AttachTo puts it there.
    explicit Task(Task* owner = nullptr);
    // Leaves the list when still in it; never touches the parent, which may be gone already
    // when KillAllTasks deletes the tree. A destructor must not delete other tasks.
    virtual ~Task();

    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // The frame step: a dead task waits for its children, an active one updates (and dies when
    // Update answers 0), a visible one draws.
    virtual void Execute();
    // Runs the pending event, then the current mode. 0 makes the task die.
    virtual int Update();
    virtual void Draw() {}
    virtual bool IsVisible() const { return hide_count_ == 0; }
    virtual bool IsActive() const { return pause_count_ == 0; }
    // Called once when the dead task has no children left: the parent has one child less.
    virtual void OnRemoved();
    // Requests travel up the parent chain to the root task, which acts on them.
    virtual void RequestQuit();
    virtual void RequestCloseMessageWindows();
    virtual void RequestApplyLoadedGame();
    virtual int OnResume(const void* data, uint16_t size);
    virtual int OnPause(const void* data, uint16_t size);
    virtual int OnShow(const void* data, uint16_t size);
    virtual int OnHide(const void* data, uint16_t size);

    // Motion, 16.16 fixed point. SetPos and SetZ take integers (the low 16 bits of x and y);
    // velocities and accelerations given to SetVelocity and SetAcceleration are signed 8.8.
    virtual void SetPos(int32_t x, int32_t y);
    virtual void SetZ(int32_t z);
    virtual void GetPos(int32_t& x, int32_t& y) const;
    virtual void GetPosFixed(int32_t& x, int32_t& y) const;
    virtual void SetVelocity(int32_t vx, int32_t vy);
    virtual void SetAcceleration(int32_t ax, int32_t ay);
    // vz is 8.8 (all 32 bits scaled), az is 16.16 as given.
    virtual void SetZMotion(int32_t vz, int32_t az);
    // One step of motion. Flag bits 0, 1, 2 (x, y, z) stop an axis whose velocity changed sign
    // (or left or reached zero) in this step, instead of letting it reverse.
    virtual void Move(uint32_t flags);
    virtual void MoveBy(int32_t dx, int32_t dy);
    // Velocity of an 8.8 speed in direction angle (1/256 turns; 0 along +x, 64 up the screen).
    virtual void SetPolarVelocity(int32_t angle, int32_t speed);
    virtual int32_t GetZ() const { return z_; }
    // Save and restore the event and mode bytes.
    virtual void PushState();
    virtual void PopState();

    // Insertion into the task list. A task already in the list is left where it is.
    void AddFirst();
    void AddLast();
    // Puts the task directly behind its parent, so the newest child comes first. Nothing
    // happens when the parent is null or not in the list.
    void AttachTo(Task* parent);
    void AttachToOwner() { AttachTo(owner_); }

    // This task and all its descendants die (alive 0, pause count 0xFFFF).
    void Kill();
    void KillDescendants();

    // 0 when the task is dead, the low byte of n is 16 or more, or no handler is set.
    int SendMessage(int n, const void* data = nullptr, int size = 0);
    void BroadcastToDescendants(int n, const void* data = nullptr, int size = 0);
    void SendToChildren(int n, const void* data = nullptr, int size = 0);

    void Resume();
    void Pause();
    void Show();
    void Hide();

    // Kills the descendants, waits until they are gone, then runs event n.
    void RequestEvent(uint8_t n);

    Task* Parent() const { return parent_; }
    Task* Owner() const { return owner_; }
    int32_t ChildCount() const { return child_count_; }
    uint16_t Depth() const { return depth_; }
    uint16_t PauseCount() const { return pause_count_; }
    uint16_t HideCount() const { return hide_count_; }
    bool IsAlive() const { return alive_ != 0; }
    bool IsRemovable() const { return removable_ != 0; }
    bool IsInList() const { return in_list_; }
    uint8_t EventByte() const { return event_; }
    uint8_t ModeByte() const { return mode_; }
    // The task behind this one in the list (null at the tail or outside the list).
    Task* NextInList() const { return next_; }

  protected:
    // Event 1: kill the descendants and wait for them in mode 1.
    virtual void KillChildrenEvent();
    // Mode 1: once no child is left, the pending event runs.
    virtual void WaitNoChildrenMode();

    // The steps of Execute and Update.
    void RunEvent();
    void RunMode();
    void SavePrevPos();
    void WaitChildrenThenDie();

    // Derived classes fill their entries with their own member functions (which should call
    // a virtual operation, so that further classes override the operation, not the table).
    // Event and mode 0 stay empty; numbers out of range are ignored.
    template <class T>
    void SetMessageHandler(int n, int (T::*handler)(const void*, uint16_t)) {
        if (n >= 0 && n < kMessageCount)
            message_handlers_[n] = static_cast<MessageHandler>(handler);
    }
    template <class T>
    void SetEventHandler(int n, void (T::*handler)()) {
        if (n > 0 && n < kEventCount) event_handlers_[n] = static_cast<EventHandler>(handler);
    }
    template <class T>
    void SetModeHandler(int n, void (T::*handler)()) {
        if (n > 0 && n < kModeCount) mode_handlers_[n] = static_cast<ModeHandler>(handler);
    }

    int32_t work_[kWorkCount] = {};

    uint8_t event_ = 0;
    uint8_t mode_ = 0;
    uint8_t saved_mode_ = 0;
    uint8_t saved_event_ = 0;
    uint8_t pending_event_ = 0;

    int32_t x_ = 0, y_ = 0;
    int32_t prev_x_ = 0, prev_y_ = 0;
    int32_t z_ = 0;
    int32_t vx_ = 0, vy_ = 0, vz_ = 0;
    int32_t ax_ = 0, ay_ = 0, az_ = 0;

  private:
    friend class TaskList;

    void Die();

    // Links of the task list, kept by TaskList.
    Task* next_ = nullptr;
    Task* prev_ = nullptr;
    bool in_list_ = false;

    Task* parent_ = nullptr;
    Task* owner_;
    int32_t child_count_ = 0;
    uint16_t depth_ = 0;
    uint16_t pause_count_ = 0;
    uint16_t hide_count_ = 0;
    int32_t alive_ = 1;
    int32_t removable_ = 0;

    MessageHandler message_handlers_[kMessageCount] = {};
    EventHandler event_handlers_[kEventCount] = {};
    ModeHandler mode_handlers_[kModeCount] = {};
};
