#include "render2d/depth_sorted_list.h"

#include <cfloat>
#include <cmath>

DepthSortedList::DepthSortedList() {
    Clear();
}

void DepthSortedList::Clear() {
    entries_[kHead] = Entry{FLT_MAX, -1, kTail, 0, 0};
    entries_[kTail] = Entry{-FLT_MAX, kHead, -1, 0, 0};
    used_[kHead] = used_[kTail] = true;
    for (int i = 2; i < kEntryCount; ++i) used_[i] = false;
    count_ = 0;
    lowest_free_ = 2;
}

void DepthSortedList::Unlink(std::int32_t i) {
    Entry& e = entries_[i];
    entries_[e.prev].next = e.next;
    entries_[e.next].prev = e.prev;
    used_[i] = false;
    if (i < lowest_free_) lowest_free_ = i;
    --count_;
}

void DepthSortedList::Insert(std::int32_t type, std::int32_t index, float key) {
    if (std::isnan(key)) return;
    if (count_ >= kCapacity) {
        const std::int32_t last = entries_[kTail].prev;
        if (key < entries_[last].key) return;
        Unlink(last);
    }
    std::int32_t slot = lowest_free_;
    while (used_[slot]) ++slot;
    lowest_free_ = slot + 1;
    std::int32_t at = entries_[kHead].next;
    while (at != kTail && entries_[at].key > key) at = entries_[at].next;
    Entry& e = entries_[slot];
    e.key = key;
    e.type = type;
    e.index = index;
    e.next = at;
    e.prev = entries_[at].prev;
    entries_[e.prev].next = slot;
    entries_[at].prev = slot;
    used_[slot] = true;
    ++count_;
}

bool DepthSortedList::PopFront(Entry* out) {
    const std::int32_t first = entries_[kHead].next;
    if (first == kTail) return false;
    *out = entries_[first];
    Unlink(first);
    return true;
}

bool DepthSortedList::PopBack(Entry* out) {
    const std::int32_t last = entries_[kTail].prev;
    if (last == kHead) return false;
    *out = entries_[last];
    Unlink(last);
    return true;
}
