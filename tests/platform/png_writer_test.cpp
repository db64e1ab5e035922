// Frames written as PNG read back pixel for pixel through the image loader.
#include "platform/png_writer.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/d3d8_test_device.h"
#include "platform/d3dx8.h"

namespace {

using d3d8test::DeviceTest;

TEST_F(DeviceTest, WrittenPngReadsBackPixelForPixel) {
    const int w = 7, h = 5, pitch = 9 * 4;  // rows wider than the picture
    // Two extra pixels per row carry this filler, so a writer that ignored the pitch would pull
    // 0xDEADBEEF into the picture and the comparison below would fail.
    std::vector<std::uint32_t> pixels(9 * h, 0xDEADBEEF);
    for (int y = 0; y < h; ++y) {
        // Each colour channel depends on the position in its own way, so swapped channels, rows or
        // columns show up. The largest red is 6 * 37 = 222, which fits a byte; pixel (6, 4)
        // becomes 0x12DECC02.
        for (int x = 0; x < w; ++x)
            pixels[y * 9 + x] = 0x12000000u | (x * 37) << 16 | y * 51 << 8 | (x ^ y);
    }
    const std::string path = "/tmp/velmora_png_" + std::to_string(getpid()) + ".png";
    std::string error;
    ASSERT_TRUE(platform::WritePng(path, pixels.data(), w, h, pitch, &error)) << error;
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // The bytes are in memory by now, so the file goes before a failed assertion can leave the
    // test early.
    std::remove(path.c_str());
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(
        D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info),
        D3D_OK);
    EXPECT_EQ(info.Width, 7u);
    EXPECT_EQ(info.Height, 5u);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(device_->CreateImageSurface(w, h, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes.data(),
                                              static_cast<UINT>(bytes.size()), nullptr,
                                              D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK);
    D3DLOCKED_RECT lr;
    surface->LockRect(&lr, nullptr, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pitch counts bytes, so the row offset is added before the cast to 32-bit pixels.
            std::uint32_t got =
                reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x];
            // The alpha 0x12 is not kept: 0x12DECC02 must come back as 0xFFDECC02.
            EXPECT_EQ(got, (pixels[y * 9 + x] & 0x00FFFFFFu) | 0xFF000000u) << x << "," << y;
        }
    }
    surface->UnlockRect();
    surface->Release();
    EXPECT_FALSE(platform::WritePng("/nonexistent/dir/x.png", pixels.data(), w, h, pitch, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
