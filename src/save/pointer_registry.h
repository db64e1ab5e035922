// A process-wide, reference-counted list of raw buffers, and TrackedBuffer, which frees its
// buffer through it. The chunk store holds the record buffer of an image being built this way.
#pragma once

#include <cstdint>
#include <vector>

class PointerRegistry {
  public:
    // Id of the pointer: a listed pointer gains a reference; a new one gets the next id (ids
    // start at 1 and are never reused).
    std::uint32_t RegisterPointer(const void* pointer);
    // Drops one reference. 1 when the last one went and the caller must free the buffer; 0
    // otherwise, also for an unknown id.
    int ReleasePointer(std::uint32_t id);
    std::size_t Count() const { return entries_.size(); }

  private:
    struct Entry {
        std::uint32_t id;
        std::uint32_t references;
        const void* pointer;
    };
    std::vector<Entry> entries_;
    std::uint32_t nextId_ = 1;
};

PointerRegistry& GlobalPointerRegistry();

class TrackedObject {
  public:
    virtual ~TrackedObject() = default;
};

// A byte buffer made with new[] and listed in the registry; freed when released or destroyed.
class TrackedBuffer : public TrackedObject {
  public:
    TrackedBuffer() = default;
    ~TrackedBuffer() override;
    TrackedBuffer(const TrackedBuffer&) = delete;
    TrackedBuffer& operator=(const TrackedBuffer&) = delete;

    // A new buffer of n bytes in place of the old one; false when it cannot be allocated.
    bool Allocate(std::uint32_t n);
    void Release();
    std::uint8_t* Data() const { return data_; }

  private:
    std::uint8_t* data_ = nullptr;
    std::uint32_t id_ = 0;
};
