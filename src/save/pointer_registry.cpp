// Reference-counted buffer registry.
#include "save/pointer_registry.h"

#include <new>

// Counts references to buffers by address and tells the releaser when the last one is gone.
// TrackedBuffer registers its allocation, keeps the id, and deletes the bytes only when
// ReleasePointer returns 1.
std::uint32_t PointerRegistry::RegisterPointer(const void* pointer) {
    for (Entry& entry : entries_) {
        if (entry.pointer == pointer) {
            ++entry.references;
            return entry.id;
        }
    }
    entries_.push_back({nextId_, 1, pointer});
    return nextId_++;
}

int PointerRegistry::ReleasePointer(std::uint32_t id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->id != id) continue;
        // Zero means either that references remain or that the id is unknown; in both cases the
        // caller must not delete.
        if (--it->references != 0) return 0;
        entries_.erase(it);
        return 1;
    }
    return 0;
}

PointerRegistry& GlobalPointerRegistry() {
    static PointerRegistry registry;
    return registry;
}

TrackedBuffer::~TrackedBuffer() {
    Release();
}

bool TrackedBuffer::Allocate(std::uint32_t n) {
    // The old buffer goes first, so a failed allocation leaves this one empty.
    Release();
    data_ = new (std::nothrow) std::uint8_t[n == 0 ? 1 : n];
    if (data_ == nullptr) return false;
    id_ = GlobalPointerRegistry().RegisterPointer(data_);
    return true;
}

void TrackedBuffer::Release() {
    if (data_ == nullptr) return;
    if (GlobalPointerRegistry().ReleasePointer(id_) == 1) delete[] data_;
    // Makes a second Release, such as the destructor's, do nothing.
    data_ = nullptr;
    id_ = 0;
}
