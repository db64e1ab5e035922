// Output loops. Source-over blending works on two channels at once in 16-bit lanes of a 32-bit
// word (red/blue, then alpha/green); every product stays below 2^16, and the division by 255 is
// the exact rounded one, so results do not depend on the lane trick.
#include "platform/d3d8/span_kernels.h"

namespace platform::d3d8 {
namespace {

constexpr std::uint32_t kLanes = 0x00FF00FFu;

// Rounded (s * a + d * (255 - a)) / 255 on every channel.
inline std::uint32_t BlendOver(std::uint32_t s, std::uint32_t d) {
    std::uint32_t a = s >> 24;
    std::uint32_t ia = 255 - a;
    std::uint32_t rb = (s & kLanes) * a + (d & kLanes) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
    std::uint32_t ag = ((s >> 8) & kLanes) * a + ((d >> 8) & kLanes) * ia + 0x00800080u;
    ag = (ag + ((ag >> 8) & kLanes)) & ~kLanes;
    return rb | ag;
}

// Saturating d + s * a / 255 on every channel.
inline std::uint32_t BlendAdd(std::uint32_t s, std::uint32_t d) {
    std::uint32_t a = s >> 24;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t v = ((d >> shift) & 255) + MulDiv255((s >> shift) & 255, a);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

inline std::uint32_t Factor(D3DBLEND blend, std::uint32_t s, std::uint32_t d, int shift) {
    std::uint32_t sa = s >> 24, da = d >> 24;
    std::uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
    switch (blend) {
        case D3DBLEND_ZERO:
            return 0;
        case D3DBLEND_ONE:
            return 255;
        case D3DBLEND_SRCCOLOR:
            return sc;
        case D3DBLEND_INVSRCCOLOR:
            return 255 - sc;
        case D3DBLEND_SRCALPHA:
            return sa;
        case D3DBLEND_INVSRCALPHA:
            return 255 - sa;
        case D3DBLEND_DESTALPHA:
            return da;
        case D3DBLEND_INVDESTALPHA:
            return 255 - da;
        case D3DBLEND_DESTCOLOR:
            return dc;
        case D3DBLEND_INVDESTCOLOR:
            return 255 - dc;
        default:
            return 255;
    }
}

inline std::uint32_t BlendGeneric(const OutputState& st, std::uint32_t s, std::uint32_t d) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t v = MulDiv255((s >> shift) & 255, Factor(st.srcBlend, s, d, shift)) +
                          MulDiv255((d >> shift) & 255, Factor(st.destBlend, s, d, shift));
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

inline bool Compare(D3DCMPFUNC func, std::uint32_t value, std::uint32_t stored) {
    switch (func) {
        case D3DCMP_NEVER:
            return false;
        case D3DCMP_LESS:
            return value < stored;
        case D3DCMP_EQUAL:
            return value == stored;
        case D3DCMP_LESSEQUAL:
            return value <= stored;
        case D3DCMP_GREATER:
            return value > stored;
        case D3DCMP_NOTEQUAL:
            return value != stored;
        case D3DCMP_GREATEREQUAL:
            return value >= stored;
        default:
            return true;
    }
}

template <bool Uniform, AlphaTestKind Alpha, BlendKind Blend, DepthKind Depth>
[[gnu::target_clones("avx2", "default")]] void Span(const OutputState& st,
                                                    const std::uint32_t* __restrict src, int count,
                                                    std::uint32_t* __restrict dest,
                                                    std::uint16_t* __restrict depthRow,
                                                    const std::uint16_t* __restrict z) {
    const std::uint32_t fill = st.alphaFill;
    const std::uint32_t ref = st.alphaRef;
    const bool depthWrite = st.depthWrite;
    for (int i = 0; i < count; ++i) {
        std::uint32_t s = Uniform ? src[0] : src[i];
        bool pass = true;
        if constexpr (Alpha == AlphaTestKind::kGreater) pass = (s >> 24) > ref;
        if constexpr (Alpha == AlphaTestKind::kTable) pass = st.alphaPasses[s >> 24];
        if constexpr (Depth == DepthKind::kLessEqual) pass = pass && z[i] <= depthRow[i];
        if constexpr (Depth == DepthKind::kGeneric) {
            pass = pass && Compare(st.depthFunc, z[i], depthRow[i]);
        }
        std::uint32_t d = dest[i];
        std::uint32_t out;
        if constexpr (Blend == BlendKind::kNone) out = s;
        if constexpr (Blend == BlendKind::kOver) out = BlendOver(s, d);
        if constexpr (Blend == BlendKind::kAdd) out = BlendAdd(s, d);
        if constexpr (Blend == BlendKind::kGeneric) out = BlendGeneric(st, s, d);
        dest[i] = pass ? (out | fill) : d;
        if constexpr (Depth != DepthKind::kNone) {
            if (depthWrite) depthRow[i] = pass ? z[i] : depthRow[i];
        }
    }
}

using SpanFn = void (*)(const OutputState&, const std::uint32_t*, int, std::uint32_t*,
                        std::uint16_t*, const std::uint16_t*);

template <bool Uniform, AlphaTestKind Alpha, BlendKind Blend>
SpanFn PickDepth(DepthKind depth) {
    switch (depth) {
        case DepthKind::kNone:
            return Span<Uniform, Alpha, Blend, DepthKind::kNone>;
        case DepthKind::kLessEqual:
            return Span<Uniform, Alpha, Blend, DepthKind::kLessEqual>;
        default:
            return Span<Uniform, Alpha, Blend, DepthKind::kGeneric>;
    }
}

template <bool Uniform, AlphaTestKind Alpha>
SpanFn PickBlend(BlendKind blend, DepthKind depth) {
    switch (blend) {
        case BlendKind::kNone:
            return PickDepth<Uniform, Alpha, BlendKind::kNone>(depth);
        case BlendKind::kOver:
            return PickDepth<Uniform, Alpha, BlendKind::kOver>(depth);
        case BlendKind::kAdd:
            return PickDepth<Uniform, Alpha, BlendKind::kAdd>(depth);
        default:
            return PickDepth<Uniform, Alpha, BlendKind::kGeneric>(depth);
    }
}

template <bool Uniform>
SpanFn PickAlpha(const OutputState& st) {
    switch (st.alphaTest) {
        case AlphaTestKind::kNone:
            return PickBlend<Uniform, AlphaTestKind::kNone>(st.blend, st.depth);
        case AlphaTestKind::kGreater:
            return PickBlend<Uniform, AlphaTestKind::kGreater>(st.blend, st.depth);
        default:
            return PickBlend<Uniform, AlphaTestKind::kTable>(st.blend, st.depth);
    }
}

}  // namespace

void WriteSpan(const OutputState& state, const std::uint32_t* src, bool uniform, int count,
               std::uint32_t* dest, std::uint16_t* depthRow, const std::uint16_t* z) {
    if (count <= 0) return;
    SpanFn fn = uniform ? PickAlpha<true>(state) : PickAlpha<false>(state);
    fn(state, src, count, dest, depthRow, z);
}

[[gnu::target_clones("avx2", "default")]] void ModulateSpan(std::uint32_t* colors, int count,
                                                            std::uint32_t factor) {
    const std::uint32_t fa = factor >> 24, fr = (factor >> 16) & 255, fg = (factor >> 8) & 255,
                        fb = factor & 255;
    for (int i = 0; i < count; ++i) {
        std::uint32_t c = colors[i];
        colors[i] = (MulDiv255(c >> 24, fa) << 24) | (MulDiv255((c >> 16) & 255, fr) << 16) |
                    (MulDiv255((c >> 8) & 255, fg) << 8) | MulDiv255(c & 255, fb);
    }
}

}  // namespace platform::d3d8
