// The D3DX texture and surface loaders on the software device: placement without a filter,
// sizes as asked, colour keys, the destination formats and clean refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8_hooks.h"
#include "platform/d3dx8.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A top-down 32-bit BMP with an alpha mask, so that every 0xAARRGGBB value survives the file.
Bytes MakeArgbBmp(int width, int height, const std::vector<std::uint32_t>& pixels) {
    // The header is written field by field through the two lambdas, so its layout doesn't depend
    // on struct packing or on the byte order of the host.
    Bytes out;
    // Appends the low byte first, as BMP stores its numbers: 0x0102 goes out as 02 01. u32 builds
    // on it and sends the low half first.
    const auto u16 = [&](std::uint32_t v) {
        out.push_back(v & 0xFF), out.push_back(v >> 8 & 0xFF);
    };
    const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    // 14 bytes of file header plus a 108-byte V4 info header put the pixels at offset 122. The
    // info header has to be this long to hold an alpha mask.
    const std::uint32_t bits_at = 14 + 108;
    out.push_back('B'), out.push_back('M');
    u32(bits_at + width * height * 4), u32(0), u32(bits_at);
    // The negative height marks the rows as top-down, so pixels are written in the order given.
    // Compression 3 means bit fields: the reader takes the channel layout from the masks that
    // follow.
    u32(108), u32(width), u32(static_cast<std::uint32_t>(-height)), u16(1), u16(32), u32(3);
    u32(width * height * 4), u32(0), u32(0), u32(0), u32(0);
    // Masks go in the order red, green, blue, alpha, and together they describe 0xAARRGGBB.
    u32(0x00FF0000), u32(0x0000FF00), u32(0x000000FF), u32(0xFF000000);
    // 70 bytes are written by now. Growing to 122 zero-fills the rest of the V4 header, so the
    // first pixel lands exactly at bits_at.
    out.resize(bits_at, 0);
    // BMP rows are padded to four bytes. At four bytes a pixel each row already fits, for odd
    // widths too.
    for (std::uint32_t p : pixels) u32(p);
    return out;
}

// Every pixel of a distinct colour, with varied alpha.
std::vector<std::uint32_t> DistinctPixels(int width, int height) {
    std::vector<std::uint32_t> p(width * height);
    for (int i = 0; i < width * height; ++i) {
        // The multiplier is odd, so the low 24 bits differ for every index below 2^24. Index 1
        // gives alpha 7 and colour 0x3779B1, so 0x073779B1; index 0 gives 0. The product is
        // unsigned, so it wraps without undefined behaviour.
        p[i] = (static_cast<std::uint32_t>(i * 7 % 256) << 24) | (i * 2654435761u & 0xFFFFFF);
    }
    return p;
}

// Each test gets a new software device with no test hooks set. Textures and surfaces belong to the
// test that made them, which releases them before TearDown drops the device.
class D3dxTexture : public testing::Test {
  protected:
    void SetUp() override {
        // Hooks are set outside the device, so a refusal installed by an earlier test would still
        // apply here without this reset.
        platform::SetDeviceTestHooks({});
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 640;
        pp.BackBufferHeight = 480;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_),
                  D3D_OK);
    }

    void TearDown() override {
        // gtest runs TearDown even when an ASSERT in SetUp failed, so either pointer may still be
        // null. The device goes before the object that created it.
        if (device_ != nullptr) device_->Release();
        if (d3d_ != nullptr) d3d_->Release();
        platform::SetDeviceTestHooks({});
    }

    // Level 0 read back as 32-bit words (the format must be 4 bytes a pixel).
    static std::vector<std::uint32_t> ReadLevel0(IDirect3DTexture8* texture) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        D3DLOCKED_RECT locked;
        std::vector<std::uint32_t> out(desc.Width * desc.Height);
        // A failed lock gives an empty vector, which makes a comparison with real pixels fail
        // instead of reading through an unset pointer.
        if (texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return {};
        // Rows are copied one at a time because Pitch is in bytes and may be larger than Width *
        // 4.
        for (UINT y = 0; y < desc.Height; ++y) {
            std::memcpy(&out[y * desc.Width],
                        static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        }
        texture->UnlockRect(0);
        return out;
    }

    // Loads with one mip level and no filtering, so tests can compare pixels exactly. The HRESULT
    // comes back through result, and the texture is null if the call left it unset. The caller
    // releases the texture.
    IDirect3DTexture8* Load(const Bytes& file, UINT width, UINT height, D3DFORMAT format,
                            D3DCOLOR key, D3DXIMAGE_INFO* info, HRESULT* result) {
        IDirect3DTexture8* texture = nullptr;
        *result = D3DXCreateTextureFromFileInMemoryEx(
            device_, file.data(), static_cast<UINT>(file.size()), width, height, 1, 0, format,
            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, key, info, nullptr, &texture);
        return texture;
    }

    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
};

TEST_F(D3dxTexture, PictureArrivesBitExactAtItsOwnSize) {
    // Neither 300 nor 200 is a power of two, so rounding of the size would show up in the level
    // description.
    const std::vector<std::uint32_t> pixels = DistinctPixels(300, 200);
    const Bytes file = MakeArgbBmp(300, 200, pixels);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), file.size(), &info), D3D_OK);
    EXPECT_EQ(info.Width, 300u);
    EXPECT_EQ(info.Height, 200u);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);

    HRESULT hr;
    D3DXIMAGE_INFO loaded{};
    // Width and height 0 ask for the size of the image itself, and colour key 0 turns keying off.
    IDirect3DTexture8* texture = Load(file, 0, 0, D3DFMT_A8R8G8B8, 0, &loaded, &hr);
    ASSERT_EQ(hr, D3D_OK);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 300u);  // never rounded to a power of two
    EXPECT_EQ(desc.Height, 200u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(ReadLevel0(texture), pixels);
    EXPECT_EQ(loaded.Width, 300u);
    texture->Release();
}

TEST_F(D3dxTexture, LargerTextureGetsThePictureTopLeftAndTransparentPadding) {
    const std::vector<std::uint32_t> pixels = DistinctPixels(3, 2);
    HRESULT hr;
    IDirect3DTexture8* texture =
        Load(MakeArgbBmp(3, 2, pixels), 4, 4, D3DFMT_A8R8G8B8, 0, nullptr, &hr);
    ASSERT_EQ(hr, D3D_OK);
    // The 3x2 picture fills the first three columns of rows 0 and 1. Column 3 and rows 2 and 3
    // must read as zero, alpha included.
    const std::vector<std::uint32_t> expected = {
        pixels[0], pixels[1], pixels[2], 0, pixels[3], pixels[4], pixels[5], 0,
        0,         0,         0,         0, 0,         0,         0,         0};
    EXPECT_EQ(ReadLevel0(texture), expected);
    texture->Release();

    // A smaller texture keeps the top-left part, unscaled.
    texture = Load(MakeArgbBmp(3, 2, pixels), 2, 1, D3DFMT_A8R8G8B8, 0, nullptr, &hr);
    ASSERT_EQ(hr, D3D_OK);
    EXPECT_EQ(ReadLevel0(texture), (std::vector<std::uint32_t>{pixels[0], pixels[1]}));
    texture->Release();
}

TEST_F(D3dxTexture, ColourKeyAndFormats) {
    // The first and third pixels differ only in alpha, 0xFF against 0x80, which shows whether the
    // key comparison looks at alpha.
    const std::vector<std::uint32_t> pixels = {0xFFFF00FF, 0xFF123456, 0x80FF00FF, 0xFFFFFFFF};
    const Bytes file = MakeArgbBmp(2, 2, pixels);
    HRESULT hr;
    // Only the exact key value, alpha included, is cleared.
    IDirect3DTexture8* texture = Load(file, 0, 0, D3DFMT_UNKNOWN, 0xFFFF00FF, nullptr, &hr);
    ASSERT_EQ(hr, D3D_OK);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    // With D3DFMT_UNKNOWN the format follows the file, and this file has an alpha mask.
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(ReadLevel0(texture),
              (std::vector<std::uint32_t>{0, 0xFF123456, 0x80FF00FF, 0xFFFFFFFF}));
    texture->Release();

    // The 16-bit alpha format: colour bits truncated, alpha bit from 128 up.
    texture = Load(file, 0, 0, D3DFMT_A1R5G5B5, 0, nullptr, &hr);
    ASSERT_EQ(hr, D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* row0 = static_cast<const std::uint16_t*>(locked.pBits);
    // Pitch counts bytes, so the offset is added to a byte pointer before the cast to 16-bit
    // pixels.
    const auto* row1 = reinterpret_cast<const std::uint16_t*>(
        static_cast<const std::uint8_t*>(locked.pBits) + locked.Pitch);
    // 0xFFFF00FF becomes alpha 1, red 31, green 0, blue 31: 0x8000 | 0x7C00 | 0x001F = 0xFC1F.
    EXPECT_EQ(row0[0], 0xFC1F);
    // The channels drop their low three bits: 0x12 gives 2, 0x34 gives 6 and 0x56 gives 10, so the
    // word is 0x88CA. Rounding to the nearest value would give 11 for blue.
    EXPECT_EQ(row0[1], 0x8000 | (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | (0x56 >> 3));
    EXPECT_EQ(row1[0], 0xFC1F);  // alpha 0x80 sets the bit
    EXPECT_EQ(row1[1], 0xFFFF);
    texture->UnlockRect(0);
    texture->Release();

    // A file without alpha loads opaque; with no format asked the texture has no alpha channel.
    const Bytes ppm = [] {
        // A binary PPM with a single pixel, stored as three raw bytes in the order red, green,
        // blue. None of the bytes is zero, which would end the string early.
        const std::string text = "P6 1 1 255\n\x10\x20\x30";
        return Bytes(text.begin(), text.end());
    }();
    texture = Load(ppm, 0, 0, D3DFMT_UNKNOWN, 0, nullptr, &hr);
    ASSERT_EQ(hr, D3D_OK);
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    // The top byte of X8R8G8B8 carries no meaning, so it is masked off before comparing.
    EXPECT_EQ(ReadLevel0(texture)[0] & 0x00FFFFFF, 0x102030u);
    texture->Release();
}

TEST_F(D3dxTexture, BadInputIsRefusedWithoutATexture) {
    const Bytes junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    HRESULT hr;
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(Load(junk, 0, 0, D3DFMT_A8R8G8B8, 0, &info, &hr), nullptr);
    EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(junk.data(), junk.size(), &info),
              D3DXERR_INVALIDDATA);
    Bytes cut = MakeArgbBmp(4, 4, DistinctPixels(4, 4));
    // A 4x4 file is 122 + 64 = 186 bytes. At 185 the header is still whole and only the last pixel
    // is incomplete, so the loader has to check the data length as well.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(Load(cut, 0, 0, D3DFMT_A8R8G8B8, 0, nullptr, &hr), nullptr);
    EXPECT_TRUE(FAILED(hr));

    // A format the device refuses fails cleanly too.
    platform::DeviceTestHooks hooks;
    // The file used next is valid, so a failure can only come from the refused format. The hook
    // stays on for the D3DXCreateTexture call below, and TearDown clears it.
    hooks.refusedTextureFormat = D3DFMT_A8R8G8B8;
    platform::SetDeviceTestHooks(hooks);
    EXPECT_EQ(Load(MakeArgbBmp(2, 2, DistinctPixels(2, 2)), 0, 0, D3DFMT_A8R8G8B8, 0, nullptr, &hr),
              nullptr);
    EXPECT_TRUE(FAILED(hr));
    IDirect3DTexture8* empty = nullptr;
    EXPECT_TRUE(
        FAILED(D3DXCreateTexture(device_, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &empty)));
    // A failed creation must leave the caller's pointer null, so code that releases non-null
    // pointers stays correct.
    EXPECT_EQ(empty, nullptr);
}

TEST_F(D3dxTexture, CreateTextureKeepsOddSizes) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device_, 300, 17, 1, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 300u);
    EXPECT_EQ(desc.Height, 17u);
    EXPECT_EQ(desc.Format, D3DFMT_A1R5G5B5);
    texture->Release();
}

TEST_F(D3dxTexture, LoadSurfaceIntoRectangles) {
    IDirect3DSurface8* surface = nullptr;
    // The surface is one column wider than the 3x3 picture, which leaves column 3 to show what
    // happens outside it.
    ASSERT_EQ(device_->CreateImageSurface(4, 3, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    const std::vector<std::uint32_t> pixels = DistinctPixels(3, 3);
    const Bytes file = MakeArgbBmp(3, 3, pixels);
    // Reads the current 4x3 content, 16 bytes a row, and is called again after each load to see
    // what changed.
    const auto read = [&] {
        std::vector<std::uint32_t> out(12);
        D3DLOCKED_RECT locked;
        surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        for (int y = 0; y < 3; ++y) {
            std::memcpy(&out[y * 4], static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                        16);
        }
        surface->UnlockRect();
        return out;
    };

    D3DXIMAGE_INFO info{};
    // Null rectangles mean the whole image and the whole surface. Without a filter the picture
    // isn't stretched: it sits top-left and column 3 becomes zero.
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, file.data(), file.size(),
                                              nullptr, D3DX_FILTER_NONE, 0, &info),
              D3D_OK);
    EXPECT_EQ(info.Width, 3u);
    const std::vector<std::uint32_t> whole = {pixels[0], pixels[1], pixels[2], 0,
                                              pixels[3], pixels[4], pixels[5], 0,
                                              pixels[6], pixels[7], pixels[8], 0};
    EXPECT_EQ(read(), whole);

    // The source's lower-right 2x2 into the destination's right column pair, rows 1-2.
    const RECT src{1, 1, 3, 3};
    // Right and bottom are exclusive: this covers columns 2-3 of rows 1-2, the same 2x2 size as
    // the source rectangle, so no scaling is needed.
    const RECT dest{2, 1, 4, 3};
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &dest, file.data(), file.size(),
                                              &src, D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK);
    std::vector<std::uint32_t> expected = whole;
    // The surface index is y * 4 + x and the picture index y * 3 + x. Surface (2, 1) is 6 and
    // takes picture (1, 1), which is 4; surface (3, 2) is 11 and takes picture (2, 2), which is 8.
    // Pixels outside the rectangle keep their values from the first load.
    expected[6] = pixels[4], expected[7] = pixels[5], expected[10] = pixels[7],
    expected[11] = pixels[8];
    EXPECT_EQ(read(), expected);

    // Rectangles outside the image or the surface are refused and change nothing.
    const RECT outside{0, 0, 5, 3};
    // The right edge of 5 passes the surface width of 4. The call is refused as a whole, not
    // clipped to fit.
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &outside, file.data(), file.size(),
                                              nullptr, D3DX_FILTER_NONE, 0, nullptr),
              D3DERR_INVALIDCALL);
    // Left equals right, so the rectangle has no width. An empty source counts as an invalid call,
    // not as a load that does nothing.
    const RECT empty{1, 1, 1, 2};
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, file.data(), file.size(),
                                              &empty, D3DX_FILTER_NONE, 0, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(read(), expected);
    surface->Release();
}

}  // namespace
