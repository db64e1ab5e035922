/*
 * Draws characters through the GDI calls and checks the bitmaps, cell metrics, glyph cache and
 * object handles they give. A test opens a FontScope, which owns a device context with one font
 * selected, turns text into a character code with Code, and gets the result back as a Bitmap from
 * Glyph. Checks are on sizes, bounds and differences between glyphs, not on exact pixels, so they
 * do not depend on the precise shapes in a font. The glyph cache is shared by the process, so the
 * test that counts its contents empties it first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/glyph_cache.h"
#include "platform/text_encoding.h"
#include "platform/win_gdi.h"

namespace {

// Spelled as CP932 bytes because the A functions take face names in that encoding, while the
// literals in this source are UTF-8.
const char kGothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
const char kMincho[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";                  // ＭＳ 明朝

// Packs the CP932 bytes into one number, lead byte highest, as GetGlyphOutlineA expects: "あ" is
// 0x82 0xA0 and gives 0x82A0. A single-byte character gives its own value. Meant for one character
// at a time.
UINT Code(const char* utf8) {
    std::string sjis;
    EXPECT_TRUE(platform::Utf8ToCp932(utf8, &sjis));
    UINT code = 0;
    for (unsigned char c : sjis) code = code * 256 + c;
    return code;
}

// The size tells three results apart: GDI_ERROR for a failed call, 0 for a blank glyph that still
// has metrics, otherwise the number of bytes in bits.
struct Bitmap {
    DWORD size = GDI_ERROR;
    GLYPHMETRICS metrics{};
    std::vector<BYTE> bits;
};

// A device context with one font selected, released again at the end of the test.
class FontScope {
  public:
    // The requested width is half the height, the width of a half-width character; full-width ones
    // take two of these.
    FontScope(int size, const char* face, bool italic = false)
        : dc_(CreateCompatibleDC(nullptr)),
          font_(CreateFontA(size, size / 2, 0, 0, FW_NORMAL, italic, 0, 0, SHIFTJIS_CHARSET, 0, 0,
                            ANTIALIASED_QUALITY, 0, face)) {
        // The font the context came with is kept, because the destructor has to select it again.
        previous_ = SelectObject(dc_, font_);
    }
    ~FontScope() {
        // A font cannot be deleted while it is selected, so the old one goes back in first.
        SelectObject(dc_, previous_);
        DeleteObject(font_);
        DeleteDC(dc_);
    }

    HDC dc() const { return dc_; }

    // Asks twice, as the API is built: once without a buffer for the size and metrics, then again
    // with a buffer of that size. A failed first call returns at once, with size still GDI_ERROR
    // and no bits. Without a matrix the outline is left as it is.
    Bitmap Glyph(UINT code, const MAT2* matrix = nullptr) const {
        // Each FIXED is written fraction first, then whole part, so {0, 1} is 1.0.
        static const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        Bitmap b;
        const MAT2* m = matrix ? matrix : &identity;
        const DWORD size = GetGlyphOutlineA(dc_, code, GGO_GRAY8_BITMAP, &b.metrics, 0, nullptr, m);
        if (size == GDI_ERROR) return b;
        b.bits.resize(size);
        b.size = GetGlyphOutlineA(dc_, code, GGO_GRAY8_BITMAP, &b.metrics, size, b.bits.data(), m);
        return b;
    }

  private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ previous_ = nullptr;
};

TEST(GdiGlyph, FullWidthAdvancesByTheSizeAndHalfWidthByHalf) {
    for (const char* face : {kGothic, kMincho}) {
        // 25 is there for the odd case: the half-width advance is rounded down to 12.
        for (int size : {12, 16, 24, 25, 40}) {
            FontScope font(size, face);
            EXPECT_EQ(font.Glyph(Code("あ")).metrics.gmCellIncX, size) << size;
            EXPECT_EQ(font.Glyph(Code("漢")).metrics.gmCellIncX, size) << size;
            EXPECT_EQ(font.Glyph('A').metrics.gmCellIncX, size / 2) << size;
            EXPECT_EQ(font.Glyph(0xB1).metrics.gmCellIncX, size / 2) << size;  // ｱ
            EXPECT_EQ(font.Glyph('A').metrics.gmCellIncY, 0);
        }
    }
}

TEST(GdiGlyph, BitmapsHave65LevelsInRowsPaddedToFourBytes) {
    FontScope font(24, kGothic);
    for (const char* text : {"あ", "漢", "ー", "、"}) {
        const Bitmap b = font.Glyph(Code(text));
        // Rounds the row up to a multiple of four: a box 21 wide has rows of 24 bytes, and the
        // last 3 must be zero.
        const UINT pitch = (b.metrics.gmBlackBoxX + 3) & ~3u;
        ASSERT_EQ(b.size, pitch * b.metrics.gmBlackBoxY) << text;
        ASSERT_EQ(b.bits.size(), b.size);
        int full = 0;
        for (UINT y = 0; y < b.metrics.gmBlackBoxY; ++y) {
            for (UINT x = 0; x < pitch; ++x) {
                const BYTE level = b.bits[y * pitch + x];
                EXPECT_LE(level, 64);
                if (x >= b.metrics.gmBlackBoxX) {
                    EXPECT_EQ(level, 0) << "padding";
                }
                // Counts fully covered pixels. At least one is required, which shows that the
                // scale really reaches 64 and does not stop at 63.
                full += level == 64;
            }
        }
        EXPECT_GT(full, 0) << text;
        // The black box lies in the cell: right of the pen, above the baseline.
        EXPECT_GE(b.metrics.gmptGlyphOrigin.x, 0);
        EXPECT_LE(b.metrics.gmptGlyphOrigin.x + static_cast<LONG>(b.metrics.gmBlackBoxX), 24);
        EXPECT_GT(b.metrics.gmptGlyphOrigin.y, 0);
    }
}

TEST(GdiGlyph, BlankGlyphHasNoBitmap) {
    FontScope font(24, kGothic);
    const Bitmap space = font.Glyph(' ');
    // Zero is a success here, distinct from GDI_ERROR; the metrics still report a 1 by 1 box and
    // the advance.
    EXPECT_EQ(space.size, 0u);
    EXPECT_EQ(space.metrics.gmBlackBoxX, 1u);
    EXPECT_EQ(space.metrics.gmBlackBoxY, 1u);
    EXPECT_EQ(space.metrics.gmCellIncX, 12);
    EXPECT_EQ(font.Glyph(0x8140).size, 0u);  // the full-width space
}

TEST(GdiGlyph, CodesThatNameNoCharacterGiveTheDefaultGlyph) {
    FontScope font(24, kGothic);
    const Bitmap notdef = font.Glyph(0xFFFF);
    // Among these, 0x41 is not a lead byte, 0xFF is not a valid trail byte, and 0x12345 does not
    // fit in two bytes. Each must match the glyph of 0xFFFF, not fail or draw part of the code.
    for (UINT code : {0x4142u, 0x82FFu, 0x0080u, 0x12345u}) {
        const Bitmap b = font.Glyph(code);
        EXPECT_EQ(b.bits, notdef.bits) << code;
    }
}

TEST(GdiGlyph, BadCallsFail) {
    FontScope font(24, kGothic);
    GLYPHMETRICS m;
    BYTE small[4];
    // Four bytes are far too few for this glyph at size 24; the call must fail, not write a part
    // of it.
    EXPECT_EQ(
        GetGlyphOutlineA(font.dc(), Code("あ"), GGO_GRAY8_BITMAP, &m, sizeof small, small, nullptr),
        GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(nullptr, 'A', GGO_GRAY8_BITMAP, &m, 0, nullptr, nullptr), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(font.dc(), 'A', 1, &m, 0, nullptr, nullptr), GDI_ERROR);
}

TEST(GdiGlyph, TheTwoFacesDiffer) {
    FontScope gothic(32, kGothic);
    FontScope mincho(32, kMincho);
    const Bitmap a = gothic.Glyph(Code("永"));
    const Bitmap b = mincho.Glyph(Code("永"));
    EXPECT_GT(a.size, 0u);
    EXPECT_GT(b.size, 0u);
    EXPECT_NE(a.bits, b.bits);
}

TEST(GdiGlyph, UnknownFaceFallsBackToAJapaneseFont) {
    // Neither an unknown name nor a null one may lead to a font without kana.
    FontScope font(24, "NoSuchFace");
    EXPECT_GT(font.Glyph(Code("あ")).size, 0u);
    FontScope unnamed(24, nullptr);
    EXPECT_EQ(unnamed.Glyph(Code("あ")).metrics.gmCellIncX, 24);
}

TEST(GdiGlyph, ItalicLeansTheGlyph) {
    FontScope upright(32, kGothic);
    FontScope italic(32, kGothic, true);
    // A plain upright stroke has a narrow box, so any slant widens it clearly, while the advance
    // stays the same.
    const Bitmap a = upright.Glyph('l');
    const Bitmap b = italic.Glyph('l');
    EXPECT_GT(b.metrics.gmBlackBoxX, a.metrics.gmBlackBoxX);
    EXPECT_EQ(b.metrics.gmCellIncX, a.metrics.gmCellIncX);
}

TEST(GdiGlyph, MatrixTransformsTheOutline) {
    FontScope font(24, kGothic);
    const MAT2 twice{{0, 2}, {0, 0}, {0, 0}, {0, 1}};  // twice as wide
    const Bitmap wide = font.Glyph(Code("一"), &twice);
    const Bitmap plain = font.Glyph(Code("一"));
    EXPECT_EQ(wide.metrics.gmCellIncX, 48);
    // The character is one long horizontal stroke, so doubling the width adds about its whole
    // length, well over 10 pixels.
    EXPECT_GT(wide.metrics.gmBlackBoxX, plain.metrics.gmBlackBoxX + 10);
    // The cached upright glyph is untouched by the transformed one.
    EXPECT_EQ(font.Glyph(Code("一")).bits, plain.bits);
}

TEST(GdiGlyph, HugeAndExtremeSizesAreBounded) {
    // INT_MIN is the hard one, since its negation does not fit an int. The size check also catches
    // a failed call, because GDI_ERROR is the largest DWORD.
    for (int size : {100000, INT_MAX, INT_MIN, -48}) {
        FontScope font(size, kGothic);
        const Bitmap b = font.Glyph(Code("一"));
        EXPECT_LE(b.metrics.gmCellIncX, 2048) << size;
        EXPECT_LE(b.size, 2048u * 2048u) << size;
    }
    FontScope negative(-48, kGothic);
    // A negative height means the same em size without its sign.
    EXPECT_EQ(negative.Glyph(Code("あ")).metrics.gmCellIncX, 48);
}

TEST(GdiGlyph, CacheKeepsGlyphsAfterItOutgrewItsBytes) {
    platform::ClearGlyphCache();
    EXPECT_EQ(platform::GetGlyphCacheStats().glyphs, 0u);
    EXPECT_EQ(platform::GetGlyphCacheStats().bytes, 0u);
    // Kanji at the largest em are megabytes each: a few dozen overflow the cache's bytes.
    FontScope font(2048, kGothic);
    std::size_t sizes = 0;
    // The 24 codes run from 0x889F to 0x88B6, consecutive trail bytes in one row of kanji, so none
    // of them falls on a gap.
    for (UINT code = 0x889F; code < 0x889F + 24; ++code) sizes += font.Glyph(code).bits.size();
    // Guards the test itself: unless the glyphs add up to over 64 MiB, staying under 32 MiB would
    // prove nothing.
    ASSERT_GT(sizes, std::size_t{64} << 20);
    const platform::GlyphCacheStats full = platform::GetGlyphCacheStats();
    EXPECT_LE(full.bytes, std::size_t{32} << 20);
    // Once dropped for its size, the cache fills again: two small glyphs both stay.
    FontScope small(24, kGothic);
    platform::ClearGlyphCache();
    const std::size_t a = small.Glyph(Code("あ")).bits.size();
    const std::size_t b = small.Glyph(Code("い")).bits.size();
    const platform::GlyphCacheStats after = platform::GetGlyphCacheStats();
    EXPECT_EQ(after.glyphs, 2u);
    // An exact sum, so the cache counts bitmap bytes alone and each glyph once, though Glyph asks
    // for it twice.
    EXPECT_EQ(after.bytes, a + b);
}

TEST(GdiText, MetricsFollowTheEmSize) {
    for (int size : {16, 24, 48}) {
        FontScope font(size, kGothic);
        TEXTMETRICA tm;
        ASSERT_TRUE(GetTextMetricsA(font.dc(), &tm));
        EXPECT_GE(tm.tmHeight, size);
        // For size 16 the height may be 16 to 20, a quarter more than the em at most.
        EXPECT_LE(tm.tmHeight, size + size / 4);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GT(tm.tmAscent, size * 3 / 4);
        EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
        // The black box of a kanji sits below the ascent line.
        const Bitmap b = font.Glyph(Code("漢"));
        EXPECT_LE(b.metrics.gmptGlyphOrigin.y, tm.tmAscent);
    }
    TEXTMETRICA tm;
    EXPECT_FALSE(GetTextMetricsA(nullptr, &tm));
}

TEST(GdiObjects, SelectionAndDeletion) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HFONT a = CreateFontA(20, 10, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 4, 0, kGothic);
    HFONT b = CreateFontA(30, 15, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 4, 0, kMincho);
    HGDIOBJ stock = SelectObject(dc, a);
    // SelectObject returns what was selected before, and a new context starts with the stock
    // system font.
    EXPECT_EQ(stock, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, b), reinterpret_cast<HGDIOBJ>(a));
    EXPECT_FALSE(DeleteObject(b));  // still selected
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_FALSE(DeleteObject(a));  // already gone
    // Selecting a deleted font fails and changes nothing: the next call still returns b as the
    // previous font.
    EXPECT_EQ(SelectObject(dc, a), nullptr);
    EXPECT_EQ(SelectObject(dc, stock), reinterpret_cast<HGDIOBJ>(b));
    EXPECT_TRUE(DeleteObject(b));
    // Deleting a stock object reports success.
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_NE(GetStockObject(WHITE_BRUSH), GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
}

}  // namespace
