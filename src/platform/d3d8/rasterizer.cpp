// Triangle set-up, guard-band clipping, span coverage and the source stage (texture fetch and
// the stage-0 colour operations). The common 2D case, a texture mapped 1:1 onto the screen,
// fetches whole texel rows instead of sampling per pixel.
#include "platform/d3d8/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/d3d8/pixel_formats.h"

namespace platform::d3d8 {
namespace {

constexpr int kSubBits = 8;
constexpr float kSubScale = 256.0f;
// Vertices beyond this many pixels from the origin are clipped before the integer set-up.
constexpr float kGuard = 8192.0f;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    std::int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

bool Finite(const RasterVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool InsideGuard(const RasterVertex& v) {
    return v.x >= -kGuard && v.x <= kGuard && v.y >= -kGuard && v.y <= kGuard;
}

RasterVertex Lerp(const RasterVertex& a, const RasterVertex& b, float t) {
    RasterVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    if (a.q != b.q) {
        // On the screen only attribute x q and q are linear.
        r.q = a.q + (b.q - a.q) * t;
        const float wa = a.q / r.q, wb = b.q / r.q;
        auto mix = [&](float x, float y) { return x * wa * (1 - t) + y * wb * t; };
        for (int i = 0; i < 4; ++i) r.color[i] = mix(a.color[i], b.color[i]);
        r.u = mix(a.u, b.u);
        r.v = mix(a.v, b.v);
        return r;
    }
    for (int i = 0; i < 4; ++i) r.color[i] = a.color[i] + (b.color[i] - a.color[i]) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    r.q = a.q;
    return r;
}

// Clips a convex polygon against one axis-aligned guard line; returns the new vertex count.
int ClipAgainst(const RasterVertex* in, int n, RasterVertex* out, int axis, float sign) {
    auto dist = [&](const RasterVertex& v) { return kGuard - sign * (axis == 0 ? v.x : v.y); };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const RasterVertex& a = in[i];
        const RasterVertex& b = in[(i + 1) % n];
        float da = dist(a), db = dist(b);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0)) out[m++] = Lerp(a, b, da / (da - db));
    }
    return m;
}

// Texel index of a sample point s given in texels. The point is first snapped to 1/256 of a
// texel, as a fixed-point sampler does: a point lying on a texel edge then picks the same texel
// whichever triangle, plane or span loop computed it.
inline std::int64_t TexelIndex(double s) {
    if (!(s > -1.0e9 && s < 1.0e9)) return 0;  // NaN and absurd coordinates
    // floor, without a library call: the value is far inside the int64 range. Truncation is
    // the floor of the (common) values from 0 up; only below 0 is it checked.
    const double f = s * 256.0 + 0.5;
    std::int64_t i = static_cast<std::int64_t>(f);
    if (__builtin_expect(f < 0, 0) && static_cast<double>(i) > f) --i;
    return i >> 8;
}

inline int WrapTexel(std::int64_t i, int size, D3DTEXTUREADDRESS mode) {
    if (i >= 0 && i < size) return static_cast<int>(i);
    switch (mode) {
        case D3DTADDRESS_CLAMP:
        case D3DTADDRESS_BORDER:
            return static_cast<int>(std::clamp<std::int64_t>(i, 0, size - 1));
        case D3DTADDRESS_MIRROR: {
            std::int64_t p = i % (2 * size);
            if (p < 0) p += 2 * size;
            return static_cast<int>(p < size ? p : 2 * size - 1 - p);
        }
        default: {
            std::int64_t p = i % size;
            return static_cast<int>(p < 0 ? p + size : p);
        }
    }
}

inline std::uint32_t PackColor(const float* c) {
    auto ch = [](float f) {
        if (!(f > 0)) return 0u;
        if (f >= 255) return 255u;
        return static_cast<std::uint32_t>(f + 0.5f);
    };
    return (ch(c[0]) << 24) | (ch(c[1]) << 16) | (ch(c[2]) << 8) | ch(c[3]);
}

inline std::uint32_t Saturate(std::uint32_t v) {
    return v > 255 ? 255 : v;
}

// One channel group (colour: mask 0x00FFFFFF, alpha: 0xFF000000) of a texture operation.
std::uint32_t ApplyOp(DWORD op, std::uint32_t a1, std::uint32_t a2, std::uint32_t mask) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        if (!((mask >> shift) & 255)) continue;
        std::uint32_t x = (a1 >> shift) & 255, y = (a2 >> shift) & 255, r;
        switch (op) {
            case D3DTOP_SELECTARG1:
                r = x;
                break;
            case D3DTOP_SELECTARG2:
                r = y;
                break;
            case D3DTOP_MODULATE2X:
                r = Saturate(MulDiv255(x, y) * 2);
                break;
            case D3DTOP_MODULATE4X:
                r = Saturate(MulDiv255(x, y) * 4);
                break;
            case D3DTOP_ADD:
                r = Saturate(x + y);
                break;
            default:
                r = MulDiv255(x, y);
                break;
        }
        out |= r << shift;
    }
    return out;
}

std::uint32_t SelectArg(DWORD arg, std::uint32_t texel, std::uint32_t diffuse,
                        std::uint32_t factor) {
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_TEXTURE:
            return texel;
        case D3DTA_TFACTOR:
            return factor;
        case D3DTA_SPECULAR:
            return 0;
        default:  // diffuse; the current colour of stage 0 is the diffuse one
            return diffuse;
    }
}

std::uint32_t CombineStage(const StageState& st, std::uint32_t texel, std::uint32_t diffuse) {
    std::uint32_t color, alpha;
    if (st.colorOp == D3DTOP_DISABLE) return diffuse;
    color = ApplyOp(st.colorOp, SelectArg(st.colorArg1, texel, diffuse, st.textureFactor),
                    SelectArg(st.colorArg2, texel, diffuse, st.textureFactor), 0x00FFFFFFu);
    if (st.alphaOp == D3DTOP_DISABLE) {
        alpha = diffuse & 0xFF000000u;
    } else {
        alpha = ApplyOp(st.alphaOp, SelectArg(st.alphaArg1, texel, diffuse, st.textureFactor),
                        SelectArg(st.alphaArg2, texel, diffuse, st.textureFactor), 0xFF000000u);
    }
    return color | alpha;
}

bool IsTexDiffuse(DWORD a, DWORD b) {
    DWORD x = a & D3DTA_SELECTMASK, y = b & D3DTA_SELECTMASK;
    auto diffuse = [](DWORD s) { return s == D3DTA_DIFFUSE || s == D3DTA_CURRENT; };
    return (x == D3DTA_TEXTURE && diffuse(y)) || (y == D3DTA_TEXTURE && diffuse(x));
}

// Colour and alpha are both texture times diffuse: the 2D drawing's stage set-up.
bool IsModulate(const StageState& st) {
    return st.colorOp == D3DTOP_MODULATE && st.alphaOp == D3DTOP_MODULATE &&
           IsTexDiffuse(st.colorArg1, st.colorArg2) && IsTexDiffuse(st.alphaArg1, st.alphaArg2);
}

// True when the draw cannot change a pixel: texture times diffuse where every corner's diffuse
// alpha is 0 gives alpha 0 everywhere (planes through values of at most 0 stay there), and the
// alpha test refuses it, so neither target nor depth is written.
bool WritesNothing(const RasterState& state, const RasterVertex* const* corners, int count) {
    const OutputState& out = state.output;
    const bool refusesZero = out.alphaTest == AlphaTestKind::kGreater ||
                             (out.alphaTest == AlphaTestKind::kTable && !out.alphaPasses[0]);
    if (!refusesZero || !IsModulate(state.stage)) return false;
    for (int i = 0; i < count; ++i) {
        if (corners[i]->color[0] > 0) return false;
    }
    return true;
}

// An attribute's plane over the screen: value = base + dx * x + dy * y.
struct PlaneCoefficients {
    double base, dx, dy;
};

PlaneCoefficients MakePlane(const double* px, const double* py, double a0, double a1, double a2,
                            double area) {
    double e1x = px[1] - px[0], e1y = py[1] - py[0];
    double e2x = px[2] - px[0], e2y = py[2] - py[0];
    double dx = ((a1 - a0) * e2y - (a2 - a0) * e1y) / area;
    double dy = ((a2 - a0) * e1x - (a1 - a0) * e2x) / area;
    return {a0 - dx * px[0] - dy * py[0], dx, dy};
}

inline std::uint16_t QuantizeDepth(double z) {
    if (!(z > 0)) return 0;
    if (z >= 1) return 65535;
    return static_cast<std::uint16_t>(z * 65535.0 + 0.5);
}

}  // namespace

Rasterizer::Rasterizer()
    : src_(new (std::nothrow) std::uint32_t[kMaxSurfaceSide]),
      z_(new (std::nothrow) std::uint16_t[kMaxSurfaceSide]) {
    if (!z_) src_.reset();
}

void Rasterizer::DrawTriangle(const RasterState& state, const RasterVertex& a,
                              const RasterVertex& b, const RasterVertex& c) {
    if (!Finite(a) || !Finite(b) || !Finite(c)) return;
    const RasterVertex* corners[3] = {&a, &b, &c};
    if (WritesNothing(state, corners, 3)) return;
    RasterVertex poly[3] = {a, b, c};
    // Clipping makes new corners, and the first of a piece may be one: under flat shading
    // every corner carries the first vertex's colour.
    if (state.flatShade) {
        std::copy(a.color, a.color + 4, poly[1].color);
        std::copy(a.color, a.color + 4, poly[2].color);
    }
    if (InsideGuard(a) && InsideGuard(b) && InsideGuard(c)) {
        DrawClipped(state, poly);
        return;
    }
    RasterVertex bufA[16], bufB[16];
    int n = 3;
    std::copy(poly, poly + 3, bufA);
    n = ClipAgainst(bufA, n, bufB, 0, 1.0f);
    n = ClipAgainst(bufB, n, bufA, 0, -1.0f);
    n = ClipAgainst(bufA, n, bufB, 1, 1.0f);
    n = ClipAgainst(bufB, n, bufA, 1, -1.0f);
    for (int i = 1; i + 1 < n; ++i) {
        RasterVertex tri[3] = {bufA[0], bufA[i], bufA[i + 1]};
        DrawClipped(state, tri);
    }
}

bool Rasterizer::DrawRect(const RasterState& state, const RasterVertex* q) {
    for (int i = 0; i < 4; ++i) {
        if (!Finite(q[i]) || !InsideGuard(q[i])) return false;
    }
    const RasterVertex* corners[4] = {&q[0], &q[1], &q[2], &q[3]};
    if (WritesNothing(state, corners, 4)) return true;
    if (!src_ || !state.target) return true;
    const std::int64_t x0 = std::llround(q[0].x * kSubScale), x1 = std::llround(q[1].x * kSubScale);
    const std::int64_t y0 = std::llround(q[0].y * kSubScale), y1 = std::llround(q[2].y * kSubScale);
    if (x0 >= x1 || y0 >= y1) return false;  // mirrored or empty: the triangle path decides
    // Pixel centres inside [x0, x1) x [y0, y1): exactly the two triangles' coverage under the
    // top-left rule.
    const int left = static_cast<int>(std::max<std::int64_t>(state.clipLeft, CeilDiv(x0, 256)));
    const int right = static_cast<int>(std::min<std::int64_t>(state.clipRight, CeilDiv(x1, 256)));
    const int top = static_cast<int>(std::max<std::int64_t>(state.clipTop, CeilDiv(y0, 256)));
    const int bottom = static_cast<int>(std::min<std::int64_t>(state.clipBottom, CeilDiv(y1, 256)));
    if (left >= right || top >= bottom) return true;
    const double px[3] = {x0 / 256.0, x1 / 256.0, x0 / 256.0};
    const double py[3] = {y0 / 256.0, y0 / 256.0, y1 / 256.0};
    const RasterVertex* v[3] = {&q[0], &q[1], &q[2]};
    SpanSetup setup;
    Prepare(state, v, px, py, (px[1] - px[0]) * (py[2] - py[0]), q[0], &setup);
    const int count = right - left;
    const int column = DirectColumn(state, setup, top, left, count);
    const int modulated = setup.flatColor != 0xFFFFFFFFu ? 1 : 0;
    // A copy that reads no depths needs no scratch row.
    if (column >= 0 && CopyRows(state, setup, top, bottom, left, count, column, modulated)) {
        return true;
    }
    FillScratch(setup, count);
    if (column < 0) {
        for (int y = top; y < bottom; ++y) ShadeSpan(state, setup, y, left, count);
        return true;
    }
    const SoftwareSurface* tex = state.texture.surface;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row =
            tex->Row(WrapTexel(setup.TexV(left, y), setup.th, state.texture.addressV));
        WriteRow(state, setup, y, left, count, reinterpret_cast<const std::uint32_t*>(row) + column,
                 modulated);
    }
    return true;
}

bool Rasterizer::CopyRows(const RasterState& state, const SpanSetup& s, int top, int bottom,
                          int left, int count, int column, int modulated) {
    // The common full-screen copy: when no row needs its depths read or written and the texel
    // rows follow one another, each row is one writer call on pointers stepped by the pitches.
    if (s.useDepth) {
        if (!s.constDepth || s.out.depth != DepthKind::kLessEqual) return false;
        const std::uint16_t* floors = state.depth->DepthFloors();
        const std::uint16_t* ceilings = state.depth->DepthCeilings();
        unsigned differ = 0;
        for (int y = top; y < bottom; ++y)
            differ |= (floors[y] ^ s.depthValue) | (ceilings[y] ^ s.depthValue);
        if (differ) return false;
    }
    const SoftwareSurface* tex = state.texture.surface;
    const int first = FirstOfFollowingTexelRows(state, s, top, bottom, left);
    if (first < 0) return false;
    const SpanWriter write = s.useDepth ? s.writeNoDepth[modulated] : s.writeOut[modulated];
    const OutputState& out = s.useDepth ? s.noDepth : s.out;
    const std::uint8_t* src = tex->Row(first) + static_cast<std::size_t>(column) * 4;
    std::uint8_t* dest = state.target->Row(top) + static_cast<std::size_t>(left) * 4;
    const int srcPitch = tex->Pitch(), destPitch = state.target->Pitch();
    int rows = bottom - top, length = count;
    // Rows that touch in both surfaces (whole rows without padding) are one span.
    if (srcPitch == count * 4 && destPitch == count * 4) {
        length = count * rows;
        rows = 1;
    }
    for (int y = 0; y < rows; ++y, src += srcPitch, dest += destPitch) {
        write(out, reinterpret_cast<const std::uint32_t*>(src), length,
              reinterpret_cast<std::uint32_t*>(dest), nullptr, z_.get());
    }
    return true;
}

int Rasterizer::FirstOfFollowingTexelRows(const RasterState& state, const SpanSetup& s, int top,
                                          int bottom, int left) {
    // A layer drawn again over the same rows (each frame) asks the same question.
    const TexelRowsMemo key{s.pv.base, s.pv.dx, s.pv.dy, s.th,
                            left,      top,     bottom,  state.texture.addressV};
    if (texelRows_.Matches(key)) return texelRows_.first;
    texelRows_ = key;
    const int first = WrapTexel(s.TexV(left, top), s.th, state.texture.addressV);
    if (first + (bottom - top) > s.th) return -1;
    for (int y = top + 1; y < bottom; ++y) {
        if (s.TexV(left, y) != first + (y - top)) return -1;
    }
    texelRows_.first = first;
    return first;
}

void Rasterizer::Prepare(const RasterState& state, const RasterVertex* const* v, const double* px,
                         const double* py, double area, const RasterVertex& provoking,
                         SpanSetup* s) {
    auto plane = [&](auto get) {
        PlaneCoefficients c = MakePlane(px, py, get(*v[0]), get(*v[1]), get(*v[2]), area);
        return Plane{c.base, c.dx, c.dy};
    };
    s->pz = plane([](const RasterVertex& r) { return static_cast<double>(r.z); });
    s->perspective = v[0]->q != v[1]->q || v[0]->q != v[2]->q;
    // Under perspective the planes hold attribute x q; ShadeSpan divides by the q plane.
    auto weight = [s](const RasterVertex& r) { return s->perspective ? double{r.q} : 1.0; };
    s->pq = plane(weight);
    s->pu = plane([&](const RasterVertex& r) { return r.u * weight(r); });
    s->pv = plane([&](const RasterVertex& r) { return r.v * weight(r); });
    s->constColor = state.flatShade;
    if (!s->constColor) {
        s->constColor = true;
        for (int k = 0; k < 4; ++k) {
            if (v[0]->color[k] != v[1]->color[k] || v[0]->color[k] != v[2]->color[k]) {
                s->constColor = false;
            }
        }
    }
    // Flat shading takes the colour of the first vertex as given.
    s->flatColor = PackColor(state.flatShade ? provoking.color : v[0]->color);
    if (!s->constColor) {
        for (int k = 0; k < 4; ++k) {
            s->pc[k] = plane([&](const RasterVertex& r) { return r.color[k] * weight(r); });
        }
    }
    const SoftwareSurface* tex = state.texture.surface;
    s->modulate = IsModulate(state.stage);
    s->tw = tex ? static_cast<int>(tex->Width()) : 1;
    s->th = tex ? static_cast<int>(tex->Height()) : 1;
    s->oneToOne = tex && s->modulate && !s->perspective &&
                  std::fabs(s->pu.dx * s->tw - 1.0) < 1e-5 && std::fabs(s->pu.dy * s->tw) < 1e-5 &&
                  std::fabs(s->pv.dx * s->th) < 1e-5 && std::fabs(s->pv.dy * s->th - 1.0) < 1e-5;
    // Untextured modulate with one colour: every pixel gets the same source colour.
    s->uniform = !tex && s->modulate && s->constColor;
    s->useDepth = state.output.depth != DepthKind::kNone && state.depth;
    s->constDepth = s->pz.dx == 0 && s->pz.dy == 0;
    s->out = state.output;
    if (!s->useDepth) s->out.depth = DepthKind::kNone;
    // An opaque texture times one diffuse colour of alpha a gives alpha a everywhere: an alpha
    // test passes every pixel or none, and at 255 source-over gives the source exactly, so the
    // draw is a copy that need not read the target. Under a white colour of a lower alpha the
    // texels keep their colours and take that alpha.
    bool faded = false;
    if (tex && s->modulate && s->constColor && tex->AllOpaque()) {
        const std::uint32_t alpha = s->flatColor >> 24;
        if (alpha == 255 && s->out.blend == BlendKind::kOver) s->out.blend = BlendKind::kNone;
        const bool passes =
            s->out.alphaTest == AlphaTestKind::kGreater
                ? s->out.alphaRef < alpha
                : s->out.alphaTest == AlphaTestKind::kTable && s->out.alphaPasses[alpha];
        if (passes) s->out.alphaTest = AlphaTestKind::kNone;
        faded = alpha < 255 && (s->flatColor & 0x00FFFFFFu) == 0x00FFFFFFu;
    }
    s->fastDepth = s->out;
    s->fastDepth.depth = state.output.depthWrite ? DepthKind::kWriteOnly : DepthKind::kNone;
    s->noDepth = s->out;
    s->noDepth.depth = DepthKind::kNone;
    // Zero slopes are exact: the plane then gives the same value whatever the other axis.
    s->uSameEveryRow = !s->perspective && s->pu.dy == 0;
    s->vSameAlongRow = !s->perspective && s->pv.dx == 0;
    s->modulateInLoop = !(s->useDepth && !s->constDepth);
    s->out.modulate = s->fastDepth.modulate = s->noDepth.modulate = s->flatColor;
    const SourceKind plain = s->uniform ? SourceKind::kUniform : SourceKind::kRow;
    for (int m = 0; m < 2; ++m) {
        const SourceKind source = !m ? plain : faded ? SourceKind::kFaded : SourceKind::kModulated;
        s->writeOut[m] = PickSpanWriter(s->out, source);
        s->writeFastDepth[m] = PickSpanWriter(s->fastDepth, source);
        s->writeNoDepth[m] = PickSpanWriter(s->noDepth, source);
    }
    s->writeRamp = PickRampWriter(s->out, s->uniform);
    s->depthValue = QuantizeDepth(s->pz.base);
}

inline std::int64_t Rasterizer::SpanSetup::TexU(int x, double y) const {
    const double toSurface = perspective ? 1.0 / pq.At(x, y) : 1.0;
    return TexelIndex(pu.At(x, y) * toSurface * tw);
}

inline std::int64_t Rasterizer::SpanSetup::TexV(int x, double y) const {
    const double toSurface = perspective ? 1.0 / pq.At(x, y) : 1.0;
    return TexelIndex(pv.At(x, y) * toSurface * th);
}

inline std::int64_t Rasterizer::SpanSetup::TexUOnEveryRow(int x, double y, ColumnMemo* memo) const {
    if (!uSameEveryRow) return TexU(x, y);
    if (memo->x != x) {
        memo->x = x;
        memo->u = TexU(x, y);
    }
    return memo->u;
}

int Rasterizer::DirectColumn(const RasterState& state, const SpanSetup& s, int y, int x0,
                             int count) const {
    // ShadeSpan's straight read from the texture row, decided once: u does not change down
    // the rectangle and v does not change along a row, so only the texel row differs.
    if (s.uniform || !s.oneToOne || !s.uSameEveryRow || !s.vSameAlongRow || !s.constColor) {
        return -1;
    }
    const SoftwareSurface* tex = state.texture.surface;
    if (tex->Format() != D3DFMT_A8R8G8B8) return -1;
    if (s.flatColor != 0xFFFFFFFFu && !s.modulateInLoop) return -1;
    const std::int64_t u0 = s.TexU(x0, y);
    if (s.TexU(x0 + count - 1, y) != u0 + (count - 1)) return -1;
    const int tx = WrapTexel(u0, s.tw, state.texture.addressU);
    const bool forward =
        state.texture.addressU == D3DTADDRESS_WRAP || (u0 >= 0 && u0 + count <= s.tw);
    return forward && count <= s.tw - tx ? tx : -1;
}

void Rasterizer::ShadeSpan(const RasterState& state, const SpanSetup& s, int y, int x0, int count) {
    int modulated = 0;
    const std::uint32_t* colors = ShadeSource(state, s, y, x0, count, src_.get(), &modulated);
    WriteRow(state, s, y, x0, count, colors, modulated);
}

const std::uint32_t* Rasterizer::ShadeSource(const RasterState& state, const SpanSetup& s, int y,
                                             int x0, int count, std::uint32_t* src,
                                             int* modulatedOut) {
    // A uniform source is src_[0], which the caller passes as src.
    const std::uint32_t* colors = src;
    int modulated = 0;
    const SoftwareSurface* tex = state.texture.surface;
    const double yc = y;
    const int tw = s.tw, th = s.th;
    if (!s.uniform) {
        auto toSurface = [&](int x) { return s.perspective ? 1.0 / s.pq.At(x, yc) : 1.0; };
        auto texU = [&](int x) { return s.TexU(x, yc); };
        auto texV = [&](int x) { return s.TexV(x, yc); };
        const int last = x0 + count - 1;
        std::int64_t u0 = 0, v0 = 0;
        bool straight = false;
        // Texels mapped 1:1 along the span: one texel row, consecutive texels. The planes are
        // linear, so equal texel steps at both ends mean equal steps throughout.
        if (s.oneToOne) {
            u0 = s.TexUOnEveryRow(x0, yc, &s.firstColumn);
            straight = s.TexUOnEveryRow(last, yc, &s.lastColumn) == u0 + (count - 1);
            v0 = texV(x0);
            straight = straight && (s.vSameAlongRow || texV(last) == v0);
        }
        if (straight) {
            const std::uint8_t* row = tex->Row(WrapTexel(v0, th, state.texture.addressV));
            int tx = WrapTexel(u0, tw, state.texture.addressU);
            const D3DFORMAT format = tex->Format();
            // Wrapping continues a row at its start; the other modes turn back or stay at an
            // edge, so only a run inside the texture reads straight along the row.
            const bool forward =
                state.texture.addressU == D3DTADDRESS_WRAP || (u0 >= 0 && u0 + count <= tw);
            if (format == D3DFMT_A8R8G8B8 && s.constColor &&
                (s.flatColor == 0xFFFFFFFFu || s.modulateInLoop) && forward && count <= tw - tx) {
                // Straight from the texture row: no copy, any colour applied by the loop.
                colors = reinterpret_cast<const std::uint32_t*>(row) + tx;
                modulated = s.flatColor != 0xFFFFFFFFu ? 1 : 0;
            } else if (state.texture.addressU == D3DTADDRESS_WRAP) {
                int done = 0;
                while (done < count) {
                    int n = std::min(count - done, tw - tx);
                    ReadTexelsArgb(format, row + tx * BytesPerPixel(format), n, src + done);
                    done += n;
                    tx = 0;
                }
            } else {
                for (int i = 0; i < count; ++i) {
                    int cx = WrapTexel(u0 + i, tw, state.texture.addressU);
                    src[i] = ReadTexelArgb(format, row, cx);
                }
            }
            if (colors == src) {
                if (s.constColor) {
                    if (s.flatColor != 0xFFFFFFFFu) ModulateSpan(src, count, s.flatColor);
                } else {
                    for (int i = 0; i < count; ++i) {
                        float c[4];
                        for (int k = 0; k < 4; ++k) {
                            c[k] = static_cast<float>(s.pc[k].At(x0 + i, yc));
                        }
                        src[i] = ModulateColor(src[i], PackColor(c));
                    }
                }
            }
        } else {
            for (int i = 0; i < count; ++i) {
                std::uint32_t texel = 0xFFFFFFFFu;
                if (tex) {
                    int cx = WrapTexel(texU(x0 + i), tw, state.texture.addressU);
                    int cy = WrapTexel(texV(x0 + i), th, state.texture.addressV);
                    texel = ReadTexelArgb(tex->Format(), tex->Row(cy), cx);
                }
                std::uint32_t diffuse = s.flatColor;
                if (!s.constColor) {
                    float c[4];
                    const double k1 = toSurface(x0 + i);
                    for (int k = 0; k < 4; ++k) {
                        c[k] = static_cast<float>(s.pc[k].At(x0 + i, yc) * k1);
                    }
                    diffuse = PackColor(c);
                }
                src[i] = s.modulate ? ModulateColor(texel, diffuse)
                                    : CombineStage(state.stage, texel, diffuse);
            }
        }
    }
    *modulatedOut = modulated;
    return colors;
}

void Rasterizer::WriteRow(const RasterState& state, const SpanSetup& s, int y, int x0, int count,
                          const std::uint32_t* colors, int modulated) {
    std::uint16_t* zs = z_.get();
    const double yc = y;
    auto* dest = reinterpret_cast<std::uint32_t*>(state.target->Row(y)) + x0;
    if (!s.useDepth) {
        s.writeOut[modulated](s.out, colors, count, dest, nullptr, zs);
        return;
    }
    auto* depthRow = reinterpret_cast<std::uint16_t*>(state.depth->Row(y)) + x0;
    std::uint16_t& floor = state.depth->DepthFloors()[y];
    std::uint16_t& ceiling = state.depth->DepthCeilings()[y];
    if (s.constDepth) {
        // LESSEQUAL against a row whose every depth is at least this one always passes; when
        // the row holds this depth everywhere, writing it is no work either.
        if (s.out.depth == DepthKind::kLessEqual && s.depthValue <= floor) {
            const bool same = floor == s.depthValue && ceiling == s.depthValue;
            if (same) {
                s.writeNoDepth[modulated](s.noDepth, colors, count, dest, depthRow, zs);
            } else {
                s.writeFastDepth[modulated](s.fastDepth, colors, count, dest, depthRow, zs);
            }
        } else {
            s.writeOut[modulated](s.out, colors, count, dest, depthRow, zs);
        }
        if (s.out.depthWrite) {
            floor = std::min(floor, s.depthValue);
            ceiling = std::max(ceiling, s.depthValue);
        }
        return;
    }
    WriteRampRow(state, s, y, x0, count, colors,
                 {static_cast<float>(s.pz.At(x0, yc)), static_cast<float>(s.pz.dx), count});
}

void Rasterizer::WriteRampRow(const RasterState& state, const SpanSetup& s, int y, int x0,
                              int count, const std::uint32_t* colors, const DepthRamp& ramp) {
    auto* dest = reinterpret_cast<std::uint32_t*>(state.target->Row(y)) + x0;
    auto* depthRow = reinterpret_cast<std::uint16_t*>(state.depth->Row(y)) + x0;
    // A layer's rows often start with the ramp of the row before (the same first corner and
    // slope): its depths are in the scratch row already.
    DepthRamp depths = ramp;
    const RampInScratch& held = rampInScratch_;
    if (held.z0 == ramp.z0 && held.dz == ramp.dz) depths.known = std::min(held.count, ramp.split);
    s.writeRamp(s.out, colors, count, dest, depthRow, z_.get(), depths);
    rampInScratch_ = {ramp.z0, ramp.dz, std::min(ramp.split, count)};
    if (!s.out.depthWrite) return;
    // The ramps are monotonic: a row's lowest and highest depths are at the ends of its parts.
    std::uint16_t& floor = state.depth->DepthFloors()[y];
    std::uint16_t& ceiling = state.depth->DepthCeilings()[y];
    const std::uint16_t ends[4] = {ramp.At(0), ramp.At(std::min(ramp.split, count) - 1),
                                   ramp.At(std::min(ramp.split, count - 1)), ramp.At(count - 1)};
    const auto low = std::min(std::min(ends[0], ends[1]), std::min(ends[2], ends[3]));
    const auto high = std::max(std::max(ends[0], ends[1]), std::max(ends[2], ends[3]));
    floor = std::min(floor, low);
    ceiling = std::max(ceiling, high);
}

void Rasterizer::Coverage::Row(int* left, int* right) const {
    std::int64_t l = xLo, r = xHi;
    for (int i = 0; i < flatCount; ++i) {
        if (!(flats[i].c > flats[i].t)) r = l;
    }
    for (int i = 0; i < boundCount; ++i) {
        const Bound& b = bounds[i];
        if (b.left) {
            l = std::max(l, b.q + 1);
        } else {
            r = std::min(r, -b.q);
        }
    }
    *left = static_cast<int>(l);
    *right = static_cast<int>(std::max(l, r));
}

void Rasterizer::Coverage::Next() {
    for (int i = 0; i < flatCount; ++i) flats[i].c += flats[i].step;
    for (int i = 0; i < boundCount; ++i) {
        Bound& b = bounds[i];
        b.q += b.dq;
        b.r += b.dr;
        if (b.r >= b.m) {
            b.r -= b.m;
            ++b.q;
        }
    }
}

bool Rasterizer::SetUpTriangle(const RasterState& state, const RasterVertex* in, Coverage* cover,
                               SpanSetup* setup) {
    if (!src_ || !state.target) return false;
    std::int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = std::llround(in[i].x * kSubScale);
        Y[i] = std::llround(in[i].y * kSubScale);
    }
    std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return false;
    // Positive area is clockwise on the screen (y down).
    if (state.cull == D3DCULL_CW && area > 0) return false;
    if (state.cull == D3DCULL_CCW && area < 0) return false;
    int order[3] = {0, 1, 2};
    if (area < 0) {
        std::swap(order[1], order[2]);
        area = -area;
    }
    std::int64_t vx[3], vy[3];
    double px[3], py[3];
    const RasterVertex* v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = &in[order[i]];
        vx[i] = X[order[i]];
        vy[i] = Y[order[i]];
        px[i] = static_cast<double>(vx[i]) / kSubScale;
        py[i] = static_cast<double>(vy[i]) / kSubScale;
    }

    std::int64_t minY = std::min({vy[0], vy[1], vy[2]}), maxY = std::max({vy[0], vy[1], vy[2]});
    std::int64_t minX = std::min({vx[0], vx[1], vx[2]}), maxX = std::max({vx[0], vx[1], vx[2]});
    Coverage& c = *cover;
    c.yStart = static_cast<int>(std::max<std::int64_t>(state.clipTop, CeilDiv(minY, 256)));
    c.yEnd = static_cast<int>(std::min<std::int64_t>(state.clipBottom, FloorDiv(maxY, 256) + 1));
    c.xLo = static_cast<int>(std::max<std::int64_t>(state.clipLeft, CeilDiv(minX, 256)));
    c.xHi = static_cast<int>(std::min<std::int64_t>(state.clipRight, FloorDiv(maxX, 256) + 1));
    if (c.yStart >= c.yEnd || c.xLo >= c.xHi) return false;

    // Edge i runs from vertex i to vertex i+1; inside is E(x) = C - dy * 256 * x > t, with
    // t = -1 on top and left edges and C = dx * (256 * y - ay) + dy * ax.
    c.flatCount = c.boundCount = 0;
    const std::int64_t rowY = static_cast<std::int64_t>(c.yStart) << kSubBits;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const std::int64_t dx = vx[j] - vx[i], dy = vy[j] - vy[i];
        const std::int64_t t = (dy < 0 || (dy == 0 && dx > 0)) ? -1 : 0;
        const std::int64_t C = dx * (rowY - vy[i]) + dy * vx[i];
        if (dy == 0) {
            c.flats[c.flatCount++] = {C, dx * 256, t};
            continue;
        }
        // The bound is floor((t - C) / m) with m = |dy| * 256; t - C changes by -dx * 256 per
        // row, so quotient and remainder step without dividing again.
        Coverage::Bound& b = c.bounds[c.boundCount++];
        b.m = (dy < 0 ? -dy : dy) * 256;
        b.q = FloorDiv(t - C, b.m);
        b.r = t - C - b.q * b.m;
        b.dq = FloorDiv(-dx * 256, b.m);
        b.dr = -dx * 256 - b.dq * b.m;
        b.left = dy < 0;
    }
    Prepare(state, v, px, py, static_cast<double>(area) / (kSubScale * kSubScale), in[0], setup);
    return true;
}

void Rasterizer::FillScratch(const SpanSetup& s, int count) {
    if (s.uniform) src_[0] = s.flatColor;
    if (s.useDepth && s.constDepth) {
        FillSpan(z_.get(), static_cast<std::size_t>(count), s.depthValue);
        rampInScratch_.count = 0;
    }
}

void Rasterizer::DrawRows(const RasterState& state, Coverage& cover, const SpanSetup& setup) {
    FillScratch(setup, cover.xHi - cover.xLo);
    for (int y = cover.yStart; y < cover.yEnd; ++y, cover.Next()) {
        int left, right;
        cover.Row(&left, &right);
        if (left < right) ShadeSpan(state, setup, y, left, right - left);
    }
}

void Rasterizer::DrawClipped(const RasterState& state, const RasterVertex* in) {
    Coverage cover;
    SpanSetup setup;
    if (SetUpTriangle(state, in, &cover, &setup)) DrawRows(state, cover, setup);
}

void Rasterizer::DrawTrianglePair(const RasterState& state, const RasterVertex* a,
                                  const RasterVertex* b) {
    bool plain = false;
    for (const RasterVertex* corners : {a, b}) {
        for (int i = 0; i < 3; ++i)
            plain = plain || !Finite(corners[i]) || !InsideGuard(corners[i]);
    }
    const RasterVertex* cornersA[3] = {&a[0], &a[1], &a[2]};
    const RasterVertex* cornersB[3] = {&b[0], &b[1], &b[2]};
    if (plain || WritesNothing(state, cornersA, 3) || WritesNothing(state, cornersB, 3)) {
        DrawTriangle(state, a[0], a[1], a[2]);
        DrawTriangle(state, b[0], b[1], b[2]);
        return;
    }
    RasterVertex polys[2][3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
    if (state.flatShade) {
        for (auto& poly : polys) {
            std::copy(poly[0].color, poly[0].color + 4, poly[1].color);
            std::copy(poly[0].color, poly[0].color + 4, poly[2].color);
        }
    }
    Coverage cover[2];
    SpanSetup setup[2];
    const bool drawn[2] = {SetUpTriangle(state, polys[0], &cover[0], &setup[0]),
                           SetUpTriangle(state, polys[1], &cover[1], &setup[1])};
    // Only spans that read no scratch colour or depth can be interleaved row by row, and only
    // those written the same way can be joined.
    auto ramp = [](const SpanSetup& s) { return s.useDepth && !s.constDepth && !s.uniform; };
    if (!drawn[0] || !drawn[1] || !ramp(setup[0]) || !ramp(setup[1])) {
        for (int k = 0; k < 2; ++k) {
            if (drawn[k]) DrawRows(state, cover[k], setup[k]);
        }
        return;
    }
    const bool joinable = setup[0].out.blend == setup[1].out.blend &&
                          setup[0].out.alphaTest == setup[1].out.alphaTest;
    const int yStart = std::min(cover[0].yStart, cover[1].yStart);
    const int yEnd = std::max(cover[0].yEnd, cover[1].yEnd);
    for (int y = yStart; y < yEnd; ++y) {
        // Pixels of one row belong to one triangle or the other, and each row is written in
        // the order of the triangles: the picture is that of drawing them one after the other.
        int left[2] = {0, 0}, right[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            if (y < cover[k].yStart || y >= cover[k].yEnd) continue;
            cover[k].Row(&left[k], &right[k]);
            cover[k].Next();
        }
        const int first = right[0] == left[1] ? 0 : 1, second = 1 - first;
        if (joinable && left[0] < right[0] && left[1] < right[1] && right[first] == left[second]) {
            WriteJoinedRow(state, setup[first], setup[second], y, left[first],
                           right[first] - left[first], right[second] - left[second]);
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            if (left[k] < right[k]) ShadeSpan(state, setup[k], y, left[k], right[k] - left[k]);
        }
    }
}

void Rasterizer::WriteJoinedRow(const RasterState& state, const SpanSetup& s0, const SpanSetup& s1,
                                int y, int x0, int count0, int count1) {
    std::uint32_t* buffer = src_.get();
    int modulated0 = 0, modulated1 = 0;
    const std::uint32_t* colors0 = ShadeSource(state, s0, y, x0, count0, buffer, &modulated0);
    const std::uint32_t* colors1 =
        ShadeSource(state, s1, y, x0 + count0, count1, buffer + count0, &modulated1);
    const double yc = y;
    const DepthRamp ramp0{static_cast<float>(s0.pz.At(x0, yc)), static_cast<float>(s0.pz.dx),
                          count0};
    const DepthRamp ramp1{static_cast<float>(s1.pz.At(x0 + count0, yc)),
                          static_cast<float>(s1.pz.dx), count1};
    // One span when the second part's colours follow the first's in memory.
    if (colors0 + count0 == colors1 && modulated0 == 0 && modulated1 == 0) {
        WriteRampRow(state, s0, y, x0, count0 + count1, colors0,
                     {ramp0.z0, ramp0.dz, count0, ramp1.z0, ramp1.dz});
        return;
    }
    WriteRow(state, s0, y, x0, count0, colors0, modulated0);
    WriteRow(state, s1, y, x0 + count0, count1, colors1, modulated1);
}

}  // namespace platform::d3d8
