// Writing captured frames as PNG files (libpng), for velmora-replay's screenshots and tests.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes width x height pixels of 0xXXRRGGBB (pitch in bytes; the top byte is ignored) as an
// 8-bit RGB PNG at path (UTF-8). False with *error set when the file cannot be written.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              int pitch, std::string* error);

}  // namespace platform
