// Crash-safe replacement of a whole file (cfg.cfg, the save files): the bytes go to a temporary
// file beside it, are checked, flushed to disk and only then renamed over the old file, so an
// interrupted or failed write always leaves the previous file whole.
#pragma once

#include <cstdint>
#include <string>

// 0 success; 2 the temporary file cannot be created or the old file cannot be replaced; 4 a
// write or the flush failed. On failure the old file is untouched and the temporary removed.
int WriteFileSafely(const std::string& path, const std::uint8_t* data, std::uint32_t size);

// The temporary file written for path.
std::string SafeWriteTemporaryPath(const std::string& path);

// Test seam: observes the write after the temporary file is created, after each piece is
// written (bytes written so far) and after the flush. Returning false fails the write there.
enum class SafeWriteStep { kCreated, kWrote, kFlushed };
using SafeWriteHook = bool (*)(SafeWriteStep step, std::uint32_t bytesWritten);
void SetSafeWriteHook(SafeWriteHook hook);

// Bytes handed to one write call.
inline constexpr std::uint32_t kSafeWritePiece = 16 * 1024;
