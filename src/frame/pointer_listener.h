// Pointer listeners: on-screen objects offered the mouse position once per frame, in
// descending priority (equal priorities in registration order) until one claims it.
#pragma once

#include <cstdint>

class PointerListener {
  public:
    PointerListener() = default;
    // Leaves the list.
    virtual ~PointerListener();

    PointerListener(const PointerListener&) = delete;
    PointerListener& operator=(const PointerListener&) = delete;

    // 1 claims the position: the listeners behind this one are not called this frame.
    // The base marks the listener reached and lets the position pass.
    virtual int OnPointer(int32_t x, int32_t y);
    virtual void ResetHover();

    int32_t ListenerId() const { return id_; }
    int32_t Priority() const { return priority_; }
    // Set before registering; higher is served first.
    void SetPriority(int32_t priority) { priority_ = priority; }
    // Whether the dispatch reached this listener in the current frame.
    bool IsHovered() const { return hover_ != 0; }

  protected:
    int32_t hover_ = 0;

  private:
    friend void RegisterPointerListener(PointerListener* listener);
    friend void UnregisterPointerListener(PointerListener* listener);

    int32_t id_ = -1;
    int32_t priority_ = 0;
};

// Gives the listener an id (the most recently freed first) and inserts it behind every
// listener of higher or equal priority. A registered listener is left as it is.
void RegisterPointerListener(PointerListener* listener);
// Removes it and frees its id; nothing for a listener that is not registered.
void UnregisterPointerListener(PointerListener* listener);
// Resets every hover flag, then offers (x, y) in list order; 1 when a listener claimed it.
// Listeners must not register or unregister listeners from OnPointer or ResetHover.
int DispatchPointer(int32_t x, int32_t y);
int GetPointerListenerCount();
