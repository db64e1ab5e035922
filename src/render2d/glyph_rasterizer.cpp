// Glyphs from the glyph source, checked and mapped to alpha; see glyph_rasterizer.h.
#include "render2d/glyph_rasterizer.h"

#include <algorithm>

#include "platform/glyph_cache.h"
#include "render2d/grey_level_table.h"

GlyphRasterizer::GlyphRasterizer() : source_(&gdi_) {}

GlyphRasterizer::~GlyphRasterizer() = default;

void GlyphRasterizer::SetSource(GlyphSource* source) {
    source_ = source ? source : &gdi_;
    // The mapped glyphs belong to the old source's font, so none may be served after a switch.
    ForgetMappedGlyphs();
}

void GlyphRasterizer::ForgetMappedGlyphs() {
    mapped_.clear();
    mapped_font_ = FontKey{};
}

bool GlyphRasterizer::CreateFont(int size, const char* face, int italic, int underline,
                                 int strikeout) {
    // A failure returns before anything changes, so size_, ascent_ and the mapped glyphs still
    // describe the previous font.
    if (!source_->CreateFont(size, face, italic, underline, strikeout)) return false;
    size_ = size;
    ascent_ = source_->Ascent();
    FontKey key{size, face ? face : "", italic, underline, strikeout};
    // Reopening the same font keeps its mapped glyphs, which also outlive DeleteFont; a change in
    // any part of the key drops them.
    if (!(key == mapped_font_)) {
        mapped_.clear();
        mapped_font_ = std::move(key);
    }
    return true;
}

void GlyphRasterizer::DeleteFont() {
    source_->DeleteFont();
}

// Asks the source twice: first without a buffer for the size and metrics, then for the pixels. The
// result points into buffer_, so the next call overwrites it.
void GlyphRasterizer::GetGlyph(UINT code, const MAT2& matrix, RasterGlyph* glyph) {
    *glyph = RasterGlyph{};
    GLYPHMETRICS metrics{};
    const DWORD size = source_->GetGlyphOutline(code, &metrics, 0, nullptr, &matrix);
    // At size 24, code 0x82A0 advances by 24 and 0x41 by 12, so the spacing of the line survives a
    // missing glyph.
    if (size == GDI_ERROR) {
        // No metrics to go by: the cell of a full-width or a half-width character.
        glyph->cell_inc_x = code > 0xFF ? size_ : size_ / 2;
        return;
    }
    glyph->cell_inc_x = metrics.gmCellIncX;
    glyph->cell_inc_y = metrics.gmCellIncY;
    // The cell increments are already stored, so a space still moves the pen.
    if (size == 0) return;  // a blank glyph
    if (size > buffer_.size()) buffer_.resize(size);
    if (source_->GetGlyphOutline(code, &metrics, size, buffer_.data(), &matrix) != size) return;
    // The black box must fit the bitmap it came with; anything else is drawn as blank.
    const std::uint64_t width = metrics.gmBlackBoxX;
    const std::uint64_t height = metrics.gmBlackBoxY;
    // Rows are padded to four bytes: a width of 13 gives a pitch of 16. The 64-bit type keeps the
    // rounding and the later product from wrapping.
    const std::uint64_t pitch = (width + 3) & ~std::uint64_t{3};
    constexpr std::uint64_t kMaxSide = 0x7FFF;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || pitch * height > size)
        return;
    const auto& table = GreyLevelTable::Table();
    // Mapped in place, and only over this glyph's bytes, since the buffer may be longer from an
    // earlier one. Level 32 becomes alpha 128.
    std::transform(buffer_.begin(), buffer_.begin() + size, buffer_.begin(),
                   [&](std::uint8_t level) { return table[level]; });
    glyph->bitmap = buffer_.data();
    glyph->width = static_cast<int>(width);
    glyph->height = static_cast<int>(height);
    glyph->pitch = static_cast<int>(pitch);
    glyph->origin_x = metrics.gmptGlyphOrigin.x;
    // The glyph origin is measured up from the baseline: ascent 20 and origin 15 put the top 5
    // pixels below the top of the line.
    glyph->top = ascent_ - metrics.gmptGlyphOrigin.y;
}

void GlyphRasterizer::GetGlyphUpright(UINT code, RasterGlyph* glyph) {
    static const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    if (source_ != &gdi_) {
        GetGlyph(code, identity, glyph);
        return;
    }
    const std::uint64_t generation = platform::GlyphCacheGeneration();
    // Checked before the lookup, so a full cache is emptied even when the code is in it. This
    // frees the alpha that earlier results point to.
    if (generation != mapped_generation_ || mapped_.size() >= kMaxMappedGlyphs) {
        mapped_.clear();
        mapped_generation_ = generation;
    }
    if (const auto it = mapped_.find(code); it != mapped_.end()) {
        *glyph = it->second.glyph;
        // The stored glyph has a null bitmap; it is pointed at the entry's own alpha here, and
        // stays null for a blank.
        if (!it->second.alpha.empty()) glyph->bitmap = it->second.alpha.data();
        return;
    }
    // Blank and failed glyphs are stored too, so they are not asked for again until the cache is
    // emptied.
    GetGlyph(code, identity, glyph);
    MappedGlyph& mapped = mapped_[code];
    mapped.glyph = *glyph;
    // The pointer leads into buffer_, which the next glyph overwrites, so the entry keeps its own
    // copy of the bytes instead.
    mapped.glyph.bitmap = nullptr;
    if (glyph->bitmap) {
        const std::size_t bytes = static_cast<std::size_t>(glyph->pitch) * glyph->height;
        mapped.alpha.assign(glyph->bitmap, glyph->bitmap + bytes);
    }
}

GlyphRasterizer& TextGlyphRasterizer() {
    static GlyphRasterizer rasterizer;
    return rasterizer;
}

bool OpenTextFont(int size, const char* face, int italic, int underline, int strikeout) {
    // Rejected before the rasterizer is touched, so a font already open stays open.
    if (size <= 0) return false;
    return TextGlyphRasterizer().CreateFont(size, face ? face : kGothicFace, italic, underline,
                                            strikeout);
}

void CloseTextFont() {
    TextGlyphRasterizer().DeleteFont();
}
