// A list of queued commands ordered by descending depth key (larger is farther), kept in a fixed
// array linked by indices so that queuing never allocates. Among equal keys the most recently
// inserted comes first.
#pragma once

#include <cstdint>

class DepthSortedList {
  public:
    static constexpr int kEntryCount = 2306;
    static constexpr int kCapacity = kEntryCount - 2;
    static constexpr int kHead = 0;
    static constexpr int kTail = 1;

    struct Entry {
        float key;
        std::int32_t prev;
        std::int32_t next;
        std::int32_t type;
        std::int32_t index;
    };

    DepthSortedList();

    // A full list drops its smallest key for a new key that is not smaller; a new key smaller
    // than every key of a full list, and a NaN key, are not queued.
    void Insert(std::int32_t type, std::int32_t index, float key);
    // Unlinks the entry after the head (the farthest) or before the tail (the nearest) into
    // *out; false when the list is empty.
    bool PopFront(Entry* out);
    bool PopBack(Entry* out);
    void Clear();

    int Count() const { return count_; }
    const Entry& At(int i) const { return entries_[i]; }

  private:
    static constexpr int kHintCount = 4;

    void Unlink(std::int32_t i);
    // The entry a new key equal to it goes in front of, from the few keys queued last; -1 when
    // none of them matches.
    std::int32_t FrontOfEqualRun(float key) const;
    void RememberFront(std::int32_t slot);

    Entry entries_[kEntryCount];
    bool used_[kEntryCount];
    int count_ = 0;
    // Every slot below this one is in use: the search for the lowest free slot starts here.
    int lowest_free_ = 2;
    // Slots of the newest entries of recently queued keys: frames queue runs of equal keys
    // (full-screen images, colour layers, controls of one priority).
    std::int32_t hints_[kHintCount] = {-1, -1, -1, -1};
    int next_hint_ = 0;
};
