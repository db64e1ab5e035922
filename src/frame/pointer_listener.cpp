// The pointer-listener list and its id pool.
#include "frame/pointer_listener.h"

#include <list>
#include <vector>

namespace {

// Hands out small ids that also index used_, reusing the last one freed before making a new one.
class IdPool {
  public:
    int32_t Take() {
        int32_t id;
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            // next_ equals the size of used_ here, so the push makes used_[id] valid.
            id = next_++;
            used_.push_back(0);
        }
        used_[id] = 1;
        return id;
    }
    void Give(int32_t id) {
        used_[id] = 0;
        free_.push_back(id);
    }

  private:
    std::vector<int32_t> used_;
    int32_t next_ = 0;
    std::vector<int32_t> free_;
};

// Namespace-scope objects: built before and destroyed after any listener that a function-local
// static (the task list) still holds at exit.
std::list<PointerListener*> g_listeners;
IdPool g_ids;

}  // namespace

PointerListener::~PointerListener() {
    // Keeps the list from holding a pointer to a destroyed listener.
    UnregisterPointerListener(this);
}

int PointerListener::OnPointer(int32_t, int32_t) {
    hover_ = 1;
    return 0;
}

void PointerListener::ResetHover() {
    hover_ = 0;
}

void RegisterPointerListener(PointerListener* listener) {
    // An id of -1 means not in the list, which stops a double insertion.
    if (!listener || listener->id_ != -1) return;
    listener->id_ = g_ids.Take();
    // With priorities 5, 3, 3 listed, a new 3 goes last and a new 4 goes between the 5 and the
    // first 3.
    auto it = g_listeners.begin();
    while (it != g_listeners.end() && (*it)->priority_ >= listener->priority_) ++it;
    g_listeners.insert(it, listener);
}

void UnregisterPointerListener(PointerListener* listener) {
    if (!listener || listener->id_ == -1) return;
    for (auto it = g_listeners.begin(); it != g_listeners.end(); ++it) {
        if ((*it)->id_ == listener->id_) {
            // The id must go back to the pool before it is overwritten with -1.
            g_ids.Give(listener->id_);
            g_listeners.erase(it);
            listener->id_ = -1;
            return;
        }
    }
}

int DispatchPointer(int32_t x, int32_t y) {
    // A separate pass, because a claim ends the next loop early and the listeners behind it would
    // keep last frame's hover.
    for (PointerListener* listener : g_listeners) listener->ResetHover();
    for (PointerListener* listener : g_listeners) {
        if (listener->OnPointer(x, y) == 1) return 1;
    }
    return 0;
}

int GetPointerListenerCount() {
    return static_cast<int>(g_listeners.size());
}
