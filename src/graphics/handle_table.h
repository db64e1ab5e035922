// An owner table addressed by integer handles: a handle is a slot index, a deleted object's slot
// holds null and its handle is reused first (most recently freed first). Every device resource
// kind of the engine lives in one such table.
#pragma once

#include <memory>
#include <vector>

template <typename T>
class HandleTable {
  public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    virtual ~HandleTable() = default;

    // Takes the object (null gives -1) and returns its handle.
    int Add(T* object) {
        if (!object) return -1;
        if (!free_.empty()) {
            int handle = free_.back();
            free_.pop_back();
            items_[handle].reset(object);
            return handle;
        }
        items_.emplace_back(object);
        return static_cast<int>(items_.size()) - 1;
    }

    // Null for a negative handle, one past the end or an emptied slot.
    T* Get(int handle) const {
        if (handle < 0 || handle >= static_cast<int>(items_.size())) return nullptr;
        return items_[handle].get();
    }

    // 1, or 0 for an invalid handle (so a handle is never freed twice).
    int Delete(int handle) {
        if (!Get(handle)) return 0;
        items_[handle].reset();
        free_.push_back(handle);
        return 1;
    }

    // Deletes every object; numbering starts again at 0.
    void Clear() {
        items_.clear();
        free_.clear();
    }

    int SlotCount() const { return static_cast<int>(items_.size()); }

    // Calls fn(object) for every live object in handle order.
    template <typename Fn>
    void ForEach(Fn fn) const {
        for (const auto& item : items_) {
            if (item) fn(*item);
        }
    }

  private:
    std::vector<std::unique_ptr<T>> items_;
    std::vector<int> free_;
};
