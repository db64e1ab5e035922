// Conversion between the engine's Shift-JIS (code page 932) text and UTF-8, used only at the
// edges of the platform layer (file names, window caption, message boxes) and by the tools.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// CP932 to UTF-8. A byte sequence that is not valid CP932 becomes U+FFFD, so the result is
// always valid UTF-8.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932. Returns false, with *out holding what converted before the fault, when the
// input is not valid UTF-8 or holds a character that CP932 cannot represent.
bool Utf8ToCp932(std::string_view utf8, std::string* out);

// The fixed CP932 lead-byte test: 0x81-0x9F and 0xE0-0xFC.
inline bool IsCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace platform
