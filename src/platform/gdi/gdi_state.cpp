// Handle bookkeeping and the glyph cache; see gdi_state.h.
#include "platform/gdi/gdi_state.h"

#include <atomic>

namespace platform::gdi {
namespace {

// A message box of text touches a few hundred glyphs; the cache is dropped whole when it
// outgrows these, which bounds its memory without any per-glyph bookkeeping.
constexpr std::size_t kMaxCachedGlyphs = 4096;
// 32 shifted left by 20 is 33554432 bytes. Only bitmap bytes are counted against it, not the map's
// own overhead.
constexpr std::size_t kMaxCachedBytes = 32u << 20;

constexpr int kStockFontHeight = 16;

// Atomic because GlyphCacheGeneration reads it without taking the state lock.
std::atomic<std::uint64_t> glyph_generation{0};

}  // namespace

GdiState& GdiState::Get() {
    static GdiState state;
    return state;
}

GdiState::~GdiState() {
    // Frees whatever the program never deleted. The stock font is a member and not in `fonts`, so
    // it is not deleted here.
    for (Font* font : fonts) delete font;
    for (DeviceContext* dc : contexts) delete dc;
}

Font* GdiState::StockFont() {
    if (!stock_font_ready_) {
        stock_font_.face = faces.Find("");
        stock_font_.em_x = kStockFontHeight;
        stock_font_.em_y = kStockFontHeight;
        // Set even when the lookup gave a null face, so a failed search is not repeated.
        stock_font_ready_ = true;
    }
    return &stock_font_;
}

// Compares the pointer value only, so any handle can be tested without being dereferenced.
bool GdiState::IsFont(HGDIOBJ object) {
    Font* font = reinterpret_cast<Font*>(object);
    return font == StockFont() || fonts.count(font) != 0;
}

bool GdiState::IsSelected(const Font* font) const {
    for (const DeviceContext* dc : contexts) {
        if (dc->font == font) return true;
    }
    return false;
}

DeviceContext* GdiState::Context(HDC dc) {
    DeviceContext* context = reinterpret_cast<DeviceContext*>(dc);
    return contexts.count(context) != 0 ? context : nullptr;
}

const Glyph& GdiState::CachedGlyph(const Font& font, UINT code) {
    // Weight, underline and strikeout are left out because RenderGlyph does not read them; fonts
    // that differ only there share glyphs. Anything new that affects rendering must join the key.
    const GlyphKey key{font.face, font.em_x, font.em_y, font.italic, code};
    if (const auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph glyph;
    RenderGlyph(font, code, nullptr, &glyph);
    // Rendering comes first because the glyph's size decides whether the cache must be emptied.
    // Emptying it ends every reference returned earlier.
    if (glyphs_.size() >= kMaxCachedGlyphs || cached_bytes_ + glyph.bits.size() > kMaxCachedBytes)
        ClearGlyphs();
    cached_bytes_ += glyph.bits.size();
    return glyphs_.emplace(key, std::move(glyph)).first->second;
}

void GdiState::ClearGlyphs() {
    glyphs_.clear();
    cached_bytes_ = 0;
    // Raised on each clear, so a changed value tells a reader that glyphs were dropped.
    glyph_generation.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace platform::gdi

void platform::ClearGlyphCache() {
    gdi::GdiState& state = gdi::GdiState::Get();
    // The lock is taken here and not in ClearGlyphs, because CachedGlyph calls that with the lock
    // already held and std::mutex is not recursive.
    std::lock_guard guard(state.lock);
    state.ClearGlyphs();
}

std::uint64_t platform::GlyphCacheGeneration() {
    return gdi::glyph_generation.load(std::memory_order_relaxed);
}

platform::GlyphCacheStats platform::GetGlyphCacheStats() {
    gdi::GdiState& state = gdi::GdiState::Get();
    std::lock_guard guard(state.lock);
    return state.CacheStats();
}
