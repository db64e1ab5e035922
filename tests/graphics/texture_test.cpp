// Textures in their six formats: pixel layouts, fills, colour keys, alpha files, loading from
// pictures in memory, and the texture table's handles.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/texture_format_table.h"
#include "graphics/texture_table.h"
#include "graphics_fixture.h"
#include "platform/host_seam_files.h"
#include "support/bmp_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using test_support::Bmp24;

// Reads pixel (x, y) of level 0 as bytes.
Bytes ReadPixel(Texture* t, int x, int y, int bytes) {
    int pitch = 0;
    BYTE* bits = t->Lock(&pitch);
    // Rows are found by the pitch, which may be larger than the width times the pixel size. Pixel
    // (3, 2) of a 2-byte format is at 2 * pitch + 6. The bytes are copied out before the unlock
    // because the pointer is valid only while the lock is held.
    Bytes out(bits + y * pitch + x * bytes, bits + y * pitch + (x + 1) * bytes);
    t->Unlock();
    return out;
}

class TextureTest : public GraphicsTest {};

TEST_F(TextureTest, SixFormatsStorePutPixelColoursAsLaidOut) {
    // The wanted bytes are in memory order, lowest first, so the 16-bit value 0x11AA is written as
    // AA 11. Their number also serves as the pixel size of the type when the pixel is read back.
    struct Case {
        int type;
        int r, g, b, a;
        Bytes want;
    } cases[] = {
        {0, 0x12, 0x34, 0x56, 0x78, {0x56, 0x34, 0x12}},
        {1, 0x12, 0x34, 0x56, 0x78, {0x56, 0x34, 0x12, 0x00}},
        {2, 0x12, 0x34, 0x56, 0x78, {0x56, 0x34, 0x12, 0x78}},
        // ((r >> 3) << 10) + ((g >> 3) << 5) + (b >> 3) = 0x08CA
        {3, 0x12, 0x34, 0x56, 0x78, {0xCA, 0x08}},
        // ((r >> 3) << 11) + ((g >> 2) << 5) + (b >> 3) = 0x11AA
        {4, 0x12, 0x34, 0x56, 0x78, {0xAA, 0x11}},
        {5, 0xFF, 0x80, 0x40, 0, {0x00, 0x00}},
        {5, 0xFF, 0xFF, 0xFF, 1, {0x00, 0x80}},  // every channel below one step: opaque black
        {5, 0xFF, 0xFF, 0xFF, 0xFF, {0xFF, 0xFF}},
        // r, g, b scaled by 128/256: 0x7F, 0x40, 0x20 -> 0x8000 + (15 << 10) + (8 << 5) + 4
        {5, 0xFF, 0x80, 0x40, 0x80, {0x04, 0xBD}},
        {2, 0x112, 0x134, 0x156, 0x178, {0x56, 0x34, 0x12, 0x78}},  // low 8 bits only
    };
    for (const Case& c : cases) {
        int handle = TextureTable::Create(c.type, 8, 4, 0, D3DPOOL_MANAGED);
        ASSERT_GE(handle, 0) << c.type;
        Texture* t = TextureTable::Get(handle);
        int pitch = 0;
        BYTE* bits = t->Lock(&pitch);
        ASSERT_NE(bits, nullptr);
        t->PutPixel(3, 2, c.r, c.g, c.b, c.a, bits, pitch);
        // Outside the requested size: nothing.
        t->PutPixel(8, 0, 1, 1, 1, 1, bits, pitch);
        t->PutPixel(-1, 0, 1, 1, 1, 1, bits, pitch);
        t->PutPixel(0, 4, 1, 1, 1, 1, bits, pitch);
        t->Unlock();
        const int bytes = static_cast<int>(c.want.size());
        EXPECT_EQ(ReadPixel(t, 3, 2, bytes), c.want) << "type " << c.type << " a " << c.a;
        // This relies on a new texture starting as zeros. In the formats with 8-bit channels, an x
        // of -1 clamped to 0 would have left its colour here.
        EXPECT_EQ(ReadPixel(t, 0, 0, bytes), Bytes(bytes, 0)) << c.type;
        EXPECT_EQ(TextureTable::Delete(handle), 1);
    }
}

TEST_F(TextureTest, FillRectClipsAndWritesNothingWhenTheLockFails) {
    int handle = TextureTable::Create(2, 8, 8, 0, D3DPOOL_MANAGED);
    Texture* t = TextureTable::Get(handle);
    // The right edge -4 + 100 = 96 and the bottom edge 6 + 100 = 106 are both cut to 8, which
    // leaves rows 6 and 7 over the full width.
    t->FillRect(-4, 6, 100, 100, 0x11, 0x22, 0x33, 0x44);  // clipped to (0, 6)-(8, 8)
    EXPECT_EQ(ReadPixel(t, 0, 6, 4), (Bytes{0x33, 0x22, 0x11, 0x44}));
    EXPECT_EQ(ReadPixel(t, 7, 7, 4), (Bytes{0x33, 0x22, 0x11, 0x44}));
    EXPECT_EQ(ReadPixel(t, 7, 5, 4), Bytes(4, 0));
    t->FillRect(100, 100, 5, 5, 1, 1, 1, 1);  // wholly outside: nothing, no crash
    // A width of -3 puts the right edge at -1, before the left edge at 2, so the rectangle is
    // empty.
    t->FillRect(2, 2, -3, 4, 1, 1, 1, 1);
    // While the caller holds the lock, the fills cannot lock and write nothing.
    int pitch = 0;
    BYTE* bits = t->Lock(&pitch);
    ASSERT_NE(bits, nullptr);
    t->FillRect(0, 0, 8, 8, 0xFF, 0xFF, 0xFF, 0xFF);
    t->ClearPixels();
    // The key is the colour already in row 6, so a working call would have set its alpha to 0. The
    // fill would have made it 0xFF and the clear 0, so the 0x44 found below rules out all three.
    t->ApplyColorKey(0x11, 0x22, 0x33);
    EXPECT_EQ(bits[6 * pitch + 3], 0x44);
    EXPECT_EQ(bits[0], 0);
    t->Unlock();
    t->ClearPixels();
    EXPECT_EQ(ReadPixel(t, 0, 6, 4), Bytes(4, 0));
    // The 16-bit alpha format fills with the alpha bit clear.
    int h16 = TextureTable::Create(5, 4, 4, 0, D3DPOOL_MANAGED);
    TextureTable::FillRect(h16, 0, 0, 4, 4, 0xFF, 0xFF, 0xFF, 0xFF);
    // White is stored as 0x7FFF. PutPixel with the same four values stores 0xFFFF, so the two
    // calls treat alpha differently in this format.
    EXPECT_EQ(ReadPixel(TextureTable::Get(h16), 3, 3, 2), (Bytes{0xFF, 0x7F}));
    TextureTable::FillRect(-1, 0, 0, 4, 4, 0, 0, 0, 0);  // no texture: nothing
}

TEST_F(TextureTest, ColorKeysSetAlpha) {
    int a8 = TextureTable::Create(2, 2, 1, 0, D3DPOOL_MANAGED);
    Texture* t = TextureTable::Get(a8);
    // The two pixels differ by one step of blue, enough to miss the key in a format with 8 bits
    // per channel. Both start with alpha 77, which survives in neither: a match becomes 0 and a
    // miss becomes 255.
    t->FillRect(0, 0, 1, 1, 10, 20, 30, 77);
    t->FillRect(1, 0, 1, 1, 10, 20, 31, 77);
    t->ApplyColorKey(10, 20, 30);
    EXPECT_EQ(ReadPixel(t, 0, 0, 4)[3], 0);
    EXPECT_EQ(ReadPixel(t, 1, 0, 4)[3], 255);
    int a1 = TextureTable::Create(5, 2, 1, 0, D3DPOOL_MANAGED);
    Texture* u = TextureTable::Get(a1);
    int pitch = 0;
    BYTE* bits = u->Lock(&pitch);
    u->PutPixel(0, 0, 0xFF, 0, 0, 255, bits, pitch);  // 0xFC00
    // The channel is scaled by alpha before it is cut to five bits: 0xF8 * 255 / 256 = 247, 247 >>
    // 3 = 30, and 0x8000 + (30 << 5) = 0x83C0.
    u->PutPixel(1, 0, 0, 0xF8, 0, 255, bits, pitch);  // 0x83C0
    u->Unlock();
    // The key is cut to five bits per channel as well, so 0x07 counts as 0. The pixel's alpha bit
    // takes no part in the comparison; on a match it is cleared, turning 0xFC00 into 0x7C00.
    u->ApplyColorKey(0xFF, 0x07, 0x07);  // the key 0x7C00 matches the first pixel
    EXPECT_EQ(ReadPixel(u, 0, 0, 2), (Bytes{0x00, 0x7C}));
    EXPECT_EQ(ReadPixel(u, 1, 0, 2), (Bytes{0xC0, 0x83}));
    // Formats without alpha ignore colour keys and alpha files.
    int x8 = TextureTable::Create(1, 1, 1, 0, D3DPOOL_MANAGED);
    TextureTable::Get(x8)->ApplyColorKey(0, 0, 0);
    EXPECT_EQ(ReadPixel(TextureTable::Get(x8), 0, 0, 4), Bytes(4, 0));
    EXPECT_EQ(TextureTable::Get(x8)->LoadAlphaFile("a.alp"), 0);
}

// Gives each test a temporary folder of its own, from which files are loaded by bare name.
class AlphaFileTest : public TextureTest {
  protected:
    void SetUp() override {
        TextureTest::SetUp();
        char pattern[] = "/tmp/velmora_alpha_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        platform::SetHostExecutableFolder(root_);
    }
    void TearDown() override {
        // The steps of SetUp are undone in reverse: the folder setting first, then the files, then
        // the graphics device of the base fixture.
        platform::SetHostExecutableFolder("");
        std::filesystem::remove_all(root_);
        TextureTest::TearDown();
    }
    // Writes a 16-byte mark, the width and height as little-endian 32-bit numbers, and then the
    // alpha bytes. The number of alpha bytes is passed separately from w and h so that a file can
    // claim more than it holds.
    void Put(const std::string& name, std::uint32_t w, std::uint32_t h, size_t alphaBytes,
             const char* magic = "QUARLEN_ALPHA_LF") {
        // Exactly 16 characters are read, so a replacement mark must be at least that long.
        Bytes b(magic, magic + 16);
        for (std::uint32_t v : {w, h}) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
        // Byte i holds i + 1, so an alpha value found in a texture tells which byte of the file it
        // came from.
        for (size_t i = 0; i < alphaBytes; ++i) b.push_back(static_cast<std::uint8_t>(i + 1));
        std::ofstream(root_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::string root_;
};

TEST_F(AlphaFileTest, WritesTheOverlapAndRefusesDamagedFiles) {
    int handle = TextureTable::Create(2, 4, 3, 0, D3DPOOL_MANAGED);
    Texture* t = TextureTable::Get(handle);
    t->FillRect(0, 0, 4, 3, 9, 9, 9, 200);
    // The file is larger than the 4 x 3 texture both ways. Its rows are 6 bytes long, so pixel (3,
    // 2) takes byte 2 * 6 + 3 = 15, whose value is 16.
    Put("big.alp", 6, 5, 30);
    EXPECT_EQ(t->LoadAlphaFile("big.alp"), 1);
    EXPECT_EQ(ReadPixel(t, 0, 0, 4), (Bytes{9, 9, 9, 1}));
    EXPECT_EQ(ReadPixel(t, 3, 2, 4), (Bytes{9, 9, 9, 16}));  // row 2 starts at byte 12
    Put("small.alp", 2, 1, 2);
    // Alpha goes back to 200 so that pixels the smaller file does not cover can be told apart.
    t->FillRect(0, 0, 4, 3, 9, 9, 9, 200);
    EXPECT_EQ(t->LoadAlphaFile("small.alp"), 1);
    EXPECT_EQ(ReadPixel(t, 1, 0, 4)[3], 2);
    EXPECT_EQ(ReadPixel(t, 2, 0, 4)[3], 200) << "outside the file keeps its alpha";
    // A file shorter than its width times height, a wrong magic, a bare header piece, none.
    Put("short.alp", 4, 3, 11);
    Put("magic.alp", 1, 1, 1, "QUARLEN_ALPHA_LX");
    // 17 bytes hold the mark and only the first byte of the width.
    std::ofstream(root_ + "/tiny.alp", std::ios::binary).write("QUARLEN_ALPHA_LF\1", 17);
    // 0x10000 * 0x10000 wraps to 0 in 32 bits, so a size check done in 32 bits would accept these
    // 4 bytes.
    Put("huge.alp", 0x10000, 0x10000, 4);
    for (const char* name : {"short.alp", "magic.alp", "tiny.alp", "huge.alp", "none.alp"}) {
        EXPECT_EQ(t->LoadAlphaFile(name), 0) << name;
    }
    EXPECT_EQ(ReadPixel(t, 3, 2, 4)[3], 200);
}

TEST_F(AlphaFileTest, DefaultPoolTexturesComeBackAfterAReset) {
    // Each pixel has a colour of its own: (3, 1) is 0x102030 + 3 + 16 = 0x102043, stored as 43 20
    // 10. The picture has no alpha, so that byte becomes 0xFF.
    const Bytes bmp = Bmp24(4, 2, [](int x, int y) { return 0x102030u + x + 16 * y; });
    std::ofstream(root_ + "/pic.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    int fromFile = TextureTable::Create(2, 1, 1, 0, D3DPOOL_MANAGED);
    Texture* t = TextureTable::Get(fromFile);
    ASSERT_EQ(t->LoadFile("pic.bmp", D3DPOOL_DEFAULT), 1);
    EXPECT_EQ(t->Name(), "pic.bmp");
    EXPECT_EQ(t->Pool(), D3DPOOL_DEFAULT);
    EXPECT_EQ(t->LoadFile("missing.bmp", D3DPOOL_DEFAULT), 0);
    EXPECT_EQ(t->Name(), "pic.bmp") << "a failed load keeps the name";
    // Loaded once more so that the reset starts from a load that succeeded, not from the failed
    // one.
    ASSERT_EQ(t->LoadFile("pic.bmp", D3DPOOL_DEFAULT), 1);
    int fromMemory = TextureTable::Create(2, 1, 1, 0, D3DPOOL_MANAGED);
    Texture* m = TextureTable::Get(fromMemory);
    // This texture is in the default pool too, but its only source was the caller's memory, so the
    // reset leaves its handle without a Direct3D texture.
    ASSERT_EQ(m->LoadMemory(bmp.data(), static_cast<UINT>(bmp.size()), D3DPOOL_DEFAULT), 1);
    platform::DeclareDeviceLost(0);
    ASSERT_EQ(Graphics::BeginFrame(0, 0, 0), 0);
    Graphics::EndFrame();
    ASSERT_NE(t->D3DTexture(), nullptr) << "loaded again from its file";
    EXPECT_EQ(ReadPixel(t, 3, 1, 4), (Bytes{0x43, 0x20, 0x10, 0xFF}));
    EXPECT_EQ(m->D3DTexture(), nullptr) << "no name to load it from";
}

TEST_F(TextureTest, PictureFromMemoryReachesTheBackBufferBitForBit) {
    // x * 3 is at most 897, below 1 << 12, so the two parts do not overlap and no two pixels share
    // a colour. A shift by a single pixel would show.
    auto colour = [](int x, int y) { return static_cast<std::uint32_t>(y << 12 | x * 3); };
    const Bytes bmp = Bmp24(300, 200, colour);
    int handle = TextureTable::CreateFromMemory(2, bmp.data(), static_cast<UINT>(bmp.size()),
                                                D3DPOOL_MANAGED);
    ASSERT_GE(handle, 0);
    int w = 0, h = 0;
    TextureTable::RequestedSize(handle, &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    TextureTable::SurfaceSize(handle, &w, &h);
    EXPECT_EQ(w, 300);
    Texture* t = TextureTable::Get(handle);
    EXPECT_EQ(t->FromFile(), 1);
    ASSERT_GE(Graphics::BeginFrame(0, 0, 0), 0);
    TextureTable::SetToStage(handle, 0);
    // The picture is drawn at its own size and with white, so scaling and tinting cannot alter a
    // colour.
    DrawPicture(100, 50, 300, 200, 300, 200, 0xFFFFFFFF);
    Graphics::EndFrame();
    ASSERT_EQ(frames_, 1);
    // Differences are counted so that a failure gives one message instead of up to 60000.
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) wrong += At(100 + x, 50 + y) != (0xFF000000u | colour(x, y));
    }
    EXPECT_EQ(wrong, 0);
    // The picture covers x 100 to 399 and y 50 to 249. These two points lie just outside its left
    // and right edges.
    EXPECT_EQ(At(99, 50), 0xFF000000u);
    EXPECT_EQ(At(400, 249), 0xFF000000u);
    const Bytes junk(64, 0x5A);
    EXPECT_EQ(TextureTable::CreateFromMemory(2, junk.data(), 64, D3DPOOL_MANAGED), -1);
}

TEST_F(TextureTest, TableHandlesAndInvalidHandles) {
    EXPECT_EQ(TextureTable::Create(6, 4, 4, 0, D3DPOOL_MANAGED), -1);
    EXPECT_EQ(TextureTable::Create(-1, 4, 4, 0, D3DPOOL_MANAGED), -1);
    int a = TextureTable::Create(2, 4, 4, 0, D3DPOOL_MANAGED);
    int b = TextureTable::Create(2, 4, 4, 0, D3DPOOL_MANAGED);
    // The two refused calls above used up no handle.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    int w = 7, h = 7;
    // An invalid handle leaves the caller's numbers as they were.
    TextureTable::RequestedSize(5, &w, &h);
    TextureTable::SurfaceSize(-1, &w, &h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(TextureTable::Surface(5), nullptr);
    IDirect3DSurface8* s = TextureTable::Surface(a);
    ASSERT_NE(s, nullptr);
    // The surface comes with a reference that the caller has to give back. GetTexture below adds
    // one in the same way.
    s->Release();
    // An invalid handle clears the stage.
    TextureTable::SetToStage(a, 0);
    IDirect3DBaseTexture8* bound = nullptr;
    Graphics::Device()->GetTexture(0, &bound);
    EXPECT_NE(bound, nullptr);
    if (bound) bound->Release();
    TextureTable::SetToStage(-1, 0);
    Graphics::Device()->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(TextureTable::Delete(a), 1);
    EXPECT_EQ(TextureTable::Delete(a), 0);
    // The freed handle is given out again, even for a texture of another type.
    EXPECT_EQ(TextureTable::Create(1, 4, 4, 0, D3DPOOL_MANAGED), a);
}

class RefusedFormatTest : public GraphicsTest {
    // The device of this fixture refuses one format, so type 2 fails while types 1 and 5 still
    // work.
    platform::DeviceTestHooks Hooks() override {
        platform::DeviceTestHooks hooks;
        hooks.refusedTextureFormat = D3DFMT_A8R8G8B8;
        return hooks;
    }
};

TEST_F(RefusedFormatTest, AnUnsupportedFormatMakesNoTexture) {
    EXPECT_EQ(IsTextureTypeSupported(2), 0);
    EXPECT_EQ(IsTextureTypeSupported(5), 1);
    // Types end at 5, so 7 gets the answer for unsupported instead of a read past the table.
    EXPECT_EQ(IsTextureTypeSupported(7), 0);
    EXPECT_EQ(TextureFormatTable[2].renderTarget, 0);
    EXPECT_EQ(TextureFormatTable[1].renderTarget, 1);
    EXPECT_EQ(NewTexture(2), nullptr);
    // NewTexture gives null for the refused type, and the table passes that on as -1 without
    // keeping an empty entry.
    EXPECT_EQ(TextureTable::Create(2, 4, 4, 0, D3DPOOL_MANAGED), -1);
    EXPECT_GE(TextureTable::Create(5, 4, 4, 0, D3DPOOL_MANAGED), 0);
}

}  // namespace
