// Flag arrays of the system store.
#include "save/system_flags.h"

#include <algorithm>

#include "save/system_data.h"

namespace {

// Two bit arrays live as named blocks in the system store, while this code keeps just their names
// and declared byte sizes. Access goes through FlagBlock, which finds, creates or grows the block
// each time, so no block pointer is held between calls. Reading a flag can therefore create or
// enlarge a block, but only setting one writes the file. The sizes start at 0, so SetFlagCounts
// belongs before the first use.
struct FlagArray {
    const char* name;
    std::uint32_t byteSize;
};

FlagArray g_readed{kReadedFlagsBlock, 0};
FlagArray g_cgShown{kCGShowFlagsBlock, 0};

// Rounds up to whole bytes: 8 flags take 1 byte and 9 take (9 + 7) / 8 = 2. The cap comes before
// the addition, so the sum cannot overflow.
std::uint32_t BytesFor(int count) {
    if (count <= 0) return 0;
    return static_cast<std::uint32_t>((std::min(count, kMaxFlagCount) + 7) / 8);
}

DataChunk* FlagBlock(const FlagArray& flags) {
    DataChunk* block = SystemStore.FindLooseBlock(flags.name);
    if (block == nullptr || block->GetData() == nullptr) {
        SystemStore.GetOrCreateBlock(flags.name, flags.byteSize);
        block = SystemStore.FindLooseBlock(flags.name);
    } else if (block->DataSize() < flags.byteSize) {
        block->GrowData(flags.byteSize);
    }
    return block;
}

// The byte holding flag i and its mask, or null when the flag lies outside the block.
std::uint8_t* FlagByte(const FlagArray& flags, int i, std::uint8_t* mask) {
    DataChunk* block = FlagBlock(flags);
    // A negative index has to be turned away before the cast below, which would make it a huge
    // one.
    if (block == nullptr || block->GetData() == nullptr || i < 0) return nullptr;
    const auto byte = static_cast<std::uint32_t>(i) / 8;
    // The limit is the block's real size, not the declared count: in a 2-byte block index 15 is
    // the last one accepted. Flag 13 is in byte 1 with mask 1 << 5 = 32.
    if (byte >= block->DataSize()) return nullptr;
    *mask = static_cast<std::uint8_t>(1u << (i % 8));
    return block->GetData() + byte;
}

void SetFlag(const FlagArray& flags, int i, int value) {
    std::uint8_t mask = 0;
    if (std::uint8_t* byte = FlagByte(flags, i, &mask)) {
        if (value == 1) {
            *byte |= mask;
        } else {
            *byte &= static_cast<std::uint8_t>(~mask);
        }
    }
    // Runs even when the flag did not change, so setting flags in a loop writes the file once for
    // each.
    SaveSystemData(kSystemDataFile);
}

int IsFlagSet(const FlagArray& flags, int i) {
    std::uint8_t mask = 0;
    const std::uint8_t* byte = FlagByte(flags, i, &mask);
    return byte != nullptr && (*byte & mask) != 0 ? 1 : 0;
}

std::uint8_t* FlagBytes(const FlagArray& flags) {
    DataChunk* block = FlagBlock(flags);
    return block == nullptr ? nullptr : block->GetData();
}

}  // namespace

void SetFlagCounts(int readCount, int seenCount) {
    g_readed.byteSize = BytesFor(readCount);
    g_cgShown.byteSize = BytesFor(seenCount);
}

std::uint32_t ReadedFlagsByteSize() {
    return g_readed.byteSize;
}
std::uint32_t CGShowFlagsByteSize() {
    return g_cgShown.byteSize;
}

std::uint8_t* GetReadedFlags() {
    return FlagBytes(g_readed);
}
std::uint8_t* GetCGShowFlags() {
    return FlagBytes(g_cgShown);
}

void SetReadedFlag(int i, int value) {
    SetFlag(g_readed, i, value);
}
void SetCGShowFlag(int i, int value) {
    SetFlag(g_cgShown, i, value);
}

int IsReaded(int i) {
    return IsFlagSet(g_readed, i);
}
int IsCGShown(int i) {
    return IsFlagSet(g_cgShown, i);
}
