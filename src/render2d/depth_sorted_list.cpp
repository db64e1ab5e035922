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
    for (std::int32_t& hint : hints_) hint = -1;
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
    // The new entry goes before the first entry whose key is not larger. Walk from both ends at
    // once: from the head that entry is found directly, from the tail as the successor of the
    // last larger key; whichever end is nearer the boundary stops the walk.
    std::int32_t at = FrontOfEqualRun(key);
    for (std::int32_t front = entries_[kHead].next, back = entries_[kTail].prev; at < 0;) {
        if (front == kTail || entries_[front].key <= key) {
            at = front;
            break;
        }
        if (back == kHead || entries_[back].key > key) {
            at = entries_[back].next;
            break;
        }
        front = entries_[front].next;
        back = entries_[back].prev;
    }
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
    RememberFront(slot);
}

std::int32_t DepthSortedList::FrontOfEqualRun(float key) const {
    for (std::int32_t slot : hints_) {
        // Only the first entry of a run of equal keys has a larger key before it.
        if (slot >= 2 && used_[slot] && entries_[slot].key == key &&
            entries_[entries_[slot].prev].key > key) {
            return slot;
        }
    }
    return -1;
}

void DepthSortedList::RememberFront(std::int32_t slot) {
    for (std::int32_t& hint : hints_) {
        if (hint >= 2 && used_[hint] && entries_[hint].key == entries_[slot].key) {
            hint = slot;
            return;
        }
    }
    hints_[next_hint_] = slot;
    next_hint_ = (next_hint_ + 1) % kHintCount;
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
