// The read-message and seen-picture flags of cfg.cfg: blocks "ReadedFlags" and "CGShowFlags"
// of the system store, flag i being bit i mod 8 of byte i / 8. Every change rewrites cfg.cfg.
#pragma once

#include <cstdint>

inline constexpr char kReadedFlagsBlock[] = "ReadedFlags";
inline constexpr char kCGShowFlagsBlock[] = "CGShowFlags";

// Most flags an array may be declared with (32 KiB a block): more than any game has message
// texts or pictures, and small enough that the cfg.cfg every flag change writes stays small.
inline constexpr int kMaxFlagCount = 1 << 18;

// Declares how many flags each array holds (a negative count is 0, a larger one than
// kMaxFlagCount is kMaxFlagCount; a block read from cfg.cfg keeps its size). A block that is
// smaller, because it was made earlier or read from an older cfg.cfg, grows to the new size at its
// next use, keeping its bits.
void SetFlagCounts(int readCount, int seenCount);
std::uint32_t ReadedFlagsByteSize();
std::uint32_t CGShowFlagsByteSize();

// The flag bytes, made zero-filled when missing; null while the array has no size.
std::uint8_t* GetReadedFlags();
std::uint8_t* GetCGShowFlags();

// Value 1 sets the flag, any other value clears it; a flag outside the array changes nothing.
void SetReadedFlag(int i, int value);
void SetCGShowFlag(int i, int value);
// 1 when the flag is set; a flag outside the array reads as clear.
int IsReaded(int i);
int IsCGShown(int i);
