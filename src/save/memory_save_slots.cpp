// The in-memory save slots.
#include "save/memory_save_slots.h"

#include <new>

// Keeps saved images in a process-wide list of buffers, which SetCount must size before Store can
// accept an index.
MemorySaveSlots GlobalMemorySaveSlots;

void MemorySaveSlots::Clear() {
    slots_.clear();
}

void MemorySaveSlots::SetCount(int n) {
    Clear();
    // Clearing first means that a resize drops the stored images even when the count stays the
    // same.
    if (n > 0) slots_.resize(static_cast<std::size_t>(n));
}

std::uint8_t* MemorySaveSlots::Store(int i, std::uint32_t n) {
    if (!IsSlot(i)) return nullptr;
    // One byte at least, so a stored empty image still differs from an empty slot, whose data is
    // null.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[n == 0 ? 1 : n]);
    if (!buffer) return nullptr;
    Slot& slot = slots_[static_cast<std::size_t>(i)];
    slot.data = std::move(buffer);
    slot.size = n;
    return slot.data.get();
}

const std::uint8_t* MemorySaveSlots::GetData(int i) const {
    return IsSlot(i) ? slots_[static_cast<std::size_t>(i)].data.get() : nullptr;
}

std::uint32_t MemorySaveSlots::GetSize(int i) const {
    return IsSlot(i) ? slots_[static_cast<std::size_t>(i)].size : 0;
}

void SetMemorySlotCount(int n) {
    GlobalMemorySaveSlots.SetCount(n);
}
