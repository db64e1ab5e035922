// MemorySaveSlots: chunk-store images kept in memory (the quick-save slots). They are never
// written to disk and live until the process ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MemorySaveSlots {
  public:
    void Clear();
    // Clear, then n empty slots (none for n <= 0).
    void SetCount(int n);
    int Count() const { return static_cast<int>(slots_.size()); }
    // A new buffer of n bytes for slot i, returned for the caller to fill. Null, with the slot
    // as it was, for an index outside the slots or when the buffer cannot be allocated.
    std::uint8_t* Store(int i, std::uint32_t n);
    // Null for an empty slot or an index outside the slots.
    const std::uint8_t* GetData(int i) const;
    std::uint32_t GetSize(int i) const;

  private:
    struct Slot {
        std::unique_ptr<std::uint8_t[]> data;
        std::uint32_t size = 0;
    };
    bool IsSlot(int i) const { return i >= 0 && i < Count(); }
    std::vector<Slot> slots_;
};

extern MemorySaveSlots GlobalMemorySaveSlots;

// Start-up gives the game ten slots.
void SetMemorySlotCount(int n);
