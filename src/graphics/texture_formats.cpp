/*
 * Writes pixels straight into locked texture memory: clearing, filling, colour keying and loading
 * alpha from a file. Each routine clips to the usable size, locks, walks the rows by the pitch the
 * lock returned, and unlocks; when the clip is empty or the lock fails, it returns without
 * writing. The Layout parameter supplies the bytes per pixel and the colour packing, while keying
 * and alpha loading are written for single formats.
 */
#include "graphics/texture_formats.h"

#include <algorithm>
#include <cstring>

#include "archive/file_data.h"

namespace {

constexpr char kAlphaFileMagic[16] = {'Q', 'U', 'A', 'R', 'L', 'E', 'N', '_',
                                      'A', 'L', 'P', 'H', 'A', '_', 'L', 'F'};
// 16 bytes of magic, then width and height in 4 bytes each; the alpha values follow, one byte a
// pixel.
constexpr std::uint32_t kAlphaFileHeader = 24;

// Reads little-endian at any alignment: 00 01 00 00 gives 256. The cast keeps a top byte of 128 or
// more from being shifted into an int's sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

template <typename Layout>
void FormatTexture<Layout>::ClearPixels() {
    int x = 0, y = 0, width = RequestedWidth(), height = RequestedHeight();
    if (!ClipToTexture(&x, &y, &width, &height)) return;
    int pitch = 0;
    BYTE* bits = Lock(&pitch);
    if (!bits) return;
    for (int row = 0; row < height; ++row) {
        // Only the pixels are cleared, since the pitch may exceed width * kBytes.
        std::memset(bits + static_cast<std::ptrdiff_t>(row) * pitch, 0,
                    static_cast<size_t>(width) * Layout::kBytes);
    }
    Unlock();
}

template <typename Layout>
void FormatTexture<Layout>::FillRect(int x, int y, int width, int height, int r, int g, int b,
                                     int a) {
    if (!ClipToTexture(&x, &y, &width, &height)) return;
    int pitch = 0;
    BYTE* bits = LockRect(x, y, width, height, &pitch);
    if (!bits) return;
    // The colour is packed once and split low byte first: pure red in R5G6B5 is 0xF800, stored as
    // 00 F8.
    const std::uint32_t value = Layout::Fill(r, g, b, a);
    BYTE pixel[4];
    for (int i = 0; i < Layout::kBytes; ++i) pixel[i] = static_cast<BYTE>(value >> (8 * i));
    for (int row = 0; row < height; ++row) {
        BYTE* p = bits + static_cast<std::ptrdiff_t>(row) * pitch;
        for (int col = 0; col < width; ++col, p += Layout::kBytes) {
            std::memcpy(p, pixel, Layout::kBytes);
        }
    }
    Unlock();
}

// The member bodies above are visible only in this source file, so each layout must be
// instantiated here for the format classes to link.
template class FormatTexture<texture_layout::R8G8B8>;
template class FormatTexture<texture_layout::X8R8G8B8>;
template class FormatTexture<texture_layout::A8R8G8B8>;
template class FormatTexture<texture_layout::X1R5G5B5>;
template class FormatTexture<texture_layout::R5G6B5>;
template class FormatTexture<texture_layout::A1R5G5B5>;

void TextureA8R8G8B8::ApplyColorKey(int r, int g, int b) {
    int x = 0, y = 0, width = RequestedWidth(), height = RequestedHeight();
    if (!ClipToTexture(&x, &y, &width, &height)) return;
    int pitch = 0;
    BYTE* bits = Lock(&pitch);
    if (!bits) return;
    for (int row = 0; row < height; ++row) {
        BYTE* p = bits + static_cast<std::ptrdiff_t>(row) * pitch;
        for (int col = 0; col < width; ++col, p += 4) {
            // The bytes lie in memory as blue, green, red, alpha.
            const bool key = p[2] == (r & 255) && p[1] == (g & 255) && p[0] == (b & 255);
            p[3] = key ? 0 : 255;
        }
    }
    Unlock();
}

int TextureA8R8G8B8::LoadAlphaFile(const std::string& name) {
    FileData file;
    const std::uint8_t* data = file.Load(name);
    if (!data) return 0;
    const std::uint32_t size = file.GetSize();
    if (size < kAlphaFileHeader || std::memcmp(data, kAlphaFileMagic, 16) != 0) return 0;
    const std::uint32_t fileWidth = ReadU32(data + 16), fileHeight = ReadU32(data + 20);
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass. The
    // subtraction can't wrap because the size was checked against the header first.
    if (static_cast<std::uint64_t>(fileWidth) * fileHeight > size - kAlphaFileHeader) return 0;
    int x = 0, y = 0, width = RequestedWidth(), height = RequestedHeight();
    if (!ClipToTexture(&x, &y, &width, &height)) return 0;
    const std::uint32_t columns = std::min(fileWidth, static_cast<std::uint32_t>(width));
    const std::uint32_t rows = std::min(fileHeight, static_cast<std::uint32_t>(height));
    int pitch = 0;
    BYTE* bits = Lock(&pitch);
    if (!bits) return 0;
    const std::uint8_t* source = data + kAlphaFileHeader;
    for (std::uint32_t row = 0; row < rows; ++row) {
        BYTE* p = bits + static_cast<std::ptrdiff_t>(row) * pitch;
        // Source rows are fileWidth bytes apart even when fewer columns are copied.
        const std::uint8_t* alpha = source + static_cast<std::uint64_t>(row) * fileWidth;
        for (std::uint32_t col = 0; col < columns; ++col) p[col * 4 + 3] = alpha[col];
    }
    Unlock();
    return 1;
}

void TextureA1R5G5B5::ApplyColorKey(int r, int g, int b) {
    int x = 0, y = 0, width = RequestedWidth(), height = RequestedHeight();
    if (!ClipToTexture(&x, &y, &width, &height)) return;
    int pitch = 0;
    BYTE* bits = Lock(&pitch);
    if (!bits) return;
    // Only five bits a channel are compared, so nearby colours match too: (255, 0, 255) and (248,
    // 0, 248) both give 0x7C1F.
    const std::uint32_t key = texture_layout::X1R5G5B5::Put(r, g, b, 0);
    for (int row = 0; row < height; ++row) {
        BYTE* p = bits + static_cast<std::ptrdiff_t>(row) * pitch;
        for (int col = 0; col < width; ++col, p += 2) {
            std::uint32_t v = p[0] | (p[1] << 8);
            v = (v & 0x7FFF) == key ? (v & 0x7FFF) : (v | 0x8000);
            p[0] = static_cast<BYTE>(v);
            p[1] = static_cast<BYTE>(v >> 8);
        }
    }
    Unlock();
}
