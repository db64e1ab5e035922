// Triangle rasteriser of the software device. Vertices arrive in screen space (pixel centres at
// integer coordinates); coverage uses exact integer edge functions with 8 sub-pixel bits and the
// top-left rule, so triangles sharing an edge never both cover a pixel. Attributes are
// interpolated affinely on the screen unless the corners' q (1/w) differ: then they are
// interpolated over the surface, as attribute x q and q. Texturing is point sampling of level 0.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d8.h"
#include "platform/d3d8/software_surface.h"
#include "platform/d3d8/span_kernels.h"

namespace platform::d3d8 {

struct RasterVertex {
    float x, y, z;
    float color[4];  // a, r, g, b in 0..255
    float u, v;
    float q = 1.0f;  // 1/w of a transformed vertex; 1 for pre-transformed ones
};

struct TextureState {
    const SoftwareSurface* surface = nullptr;  // level 0; null draws as opaque white
    D3DTEXTUREADDRESS addressU = D3DTADDRESS_WRAP;
    D3DTEXTUREADDRESS addressV = D3DTADDRESS_WRAP;
};

struct StageState {
    DWORD colorOp = D3DTOP_MODULATE;
    DWORD colorArg1 = D3DTA_TEXTURE;
    DWORD colorArg2 = D3DTA_CURRENT;
    DWORD alphaOp = D3DTOP_SELECTARG1;
    DWORD alphaArg1 = D3DTA_TEXTURE;
    DWORD alphaArg2 = D3DTA_CURRENT;
    D3DCOLOR textureFactor = 0xFFFFFFFF;
};

struct RasterState {
    OutputState output;
    TextureState texture;
    StageState stage;
    bool flatShade = false;
    D3DCULL cull = D3DCULL_CCW;
    SoftwareSurface* target = nullptr;  // 32-bit
    SoftwareSurface* depth = nullptr;   // D16 or null
    // Pixels drawn: the viewport within the target.
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

class Rasterizer {
  public:
    Rasterizer();
    bool Ok() const { return src_ != nullptr; }

    // Draws one triangle; culled, degenerate or non-finite triangles draw nothing.
    void DrawTriangle(const RasterState& state, const RasterVertex& a, const RasterVertex& b,
                      const RasterVertex& c);

    // Draws triangle a, then triangle b (three corners each): the same pixels as two
    // DrawTriangle calls. Where the two meet on a row and both test a depth that changes along
    // it, the row is written as one span.
    void DrawTrianglePair(const RasterState& state, const RasterVertex* a, const RasterVertex* b);

    // Draws an axis-aligned rectangle given as the corners top-left, top-right, bottom-left,
    // bottom-right, whose two triangles share the diagonal; attributes must vary along one axis
    // each. Gives the same pixels as the two triangles, one span per row. False when the
    // rectangle must go through the triangle path instead (outside the guard band, non-finite
    // or mirrored).
    bool DrawRect(const RasterState& state, const RasterVertex* corners);

  private:
    struct Plane {
        double base, dx, dy;
        double At(double x, double y) const { return base + dx * x + dy * y; }
    };
    // What a triangle or rectangle computes once for all its spans.
    struct SpanSetup {
        Plane pz, pu, pv, pc[4], pq;
        bool perspective, constColor, modulate, oneToOne, uniform, useDepth, constDepth;
        std::uint32_t flatColor;
        int tw, th;
        std::uint16_t depthValue;
        OutputState out, fastDepth, noDepth;
        // Indexed by whether the source is a texture row still to be modulated by flatColor.
        SpanWriter writeOut[2], writeFastDepth[2], writeNoDepth[2];
        RampWriter writeRamp;
        // Rows may be modulated inside the output loop (not on the depth-ramp path).
        bool modulateInLoop;
        // A draw whose u does not change down the screen (a screen rectangle, a layer) has the
        // same texel column at a pixel column on every row: the last one looked up at a span's
        // first and at its last pixel are kept.
        bool uSameEveryRow, vSameAlongRow;
        struct ColumnMemo {
            int x = -1;
            std::int64_t u = 0;
        };
        mutable ColumnMemo firstColumn, lastColumn;
        // Texel indices of a sample point; the one expression every path uses, so they agree.
        std::int64_t TexU(int x, double y) const;
        std::int64_t TexV(int x, double y) const;
        // TexU, through memo when u is the same on every row.
        std::int64_t TexUOnEveryRow(int x, double y, ColumnMemo* memo) const;
    };

    // A triangle's rows, and on each the span its edges leave. Each sloped edge bounds the
    // span by floor((t - C) / m), whose quotient and remainder step from row to row without a
    // division.
    struct Coverage {
        struct Bound {
            std::int64_t q, r, dq, dr, m;
            bool left;  // allows x > q; a right bound allows x < -q
        };
        struct Flat {  // a horizontal edge: the row is inside while c > t
            std::int64_t c, step, t;
        };
        Bound bounds[3];
        Flat flats[3];
        int boundCount = 0, flatCount = 0;
        int yStart = 0, yEnd = 0, xLo = 0, xHi = 0;
        // The current row's span, empty when left == right.
        void Row(int* left, int* right) const;
        void Next();
    };

    void DrawClipped(const RasterState& state, const RasterVertex* v);
    // Set-up of a triangle inside the guard band; false when it draws nothing.
    bool SetUpTriangle(const RasterState& state, const RasterVertex* v, Coverage* cover,
                       SpanSetup* setup);
    void DrawRows(const RasterState& state, Coverage& cover, const SpanSetup& setup);
    void Prepare(const RasterState& state, const RasterVertex* const* v, const double* px,
                 const double* py, double area, const RasterVertex& provoking, SpanSetup* setup);
    // What a draw's spans read from the scratch rows: the uniform colour, the constant depth.
    void FillScratch(const SpanSetup& setup, int count);
    void ShadeSpan(const RasterState& state, const SpanSetup& setup, int y, int x0, int count);
    // The source half of ShadeSpan: the span's colours, made in src when they are not read in
    // place from the texture.
    const std::uint32_t* ShadeSource(const RasterState& state, const SpanSetup& setup, int y,
                                     int x0, int count, std::uint32_t* src, int* modulated);
    // Row y from x0: count0 pixels of the first triangle, then count1 of the second.
    void WriteJoinedRow(const RasterState& state, const SpanSetup& first, const SpanSetup& second,
                        int y, int x0, int count0, int count1);
    // WriteRow's depth-ramp case.
    void WriteRampRow(const RasterState& state, const SpanSetup& setup, int y, int x0, int count,
                      const std::uint32_t* colors, const DepthRamp& ramp);
    // DrawRect's rows read straight from texture rows one after another, drawn without a
    // depth read or write; false (nothing drawn) when they are not.
    bool CopyRows(const RasterState& state, const SpanSetup& setup, int top, int bottom, int left,
                  int count, int column, int modulated);
    // The output half of ShadeSpan: count colours (modulated: still to be multiplied by the
    // flat colour) onto row y from x0, with the depth test.
    void WriteRow(const RasterState& state, const SpanSetup& setup, int y, int x0, int count,
                  const std::uint32_t* colors, int modulated);
    // For a rectangle whose every row reads one texture row straight (no copy): the texel
    // column of its left edge, or -1 when a row needs ShadeSpan's other paths.
    int DirectColumn(const RasterState& state, const SpanSetup& setup, int y, int x0,
                     int count) const;

    std::unique_ptr<std::uint32_t[]> src_;
    std::unique_ptr<std::uint16_t[]> z_;
    // The first count depths in z_ are those of the ramp from z0 by dz.
    struct RampInScratch {
        float z0 = 0, dz = 0;
        int count = 0;
    } rampInScratch_;
    // CopyRows' last finding of whether a rectangle's texel rows follow one another from
    // first (-1: they do not), kept for the same rows read through the same v plane.
    struct TexelRowsMemo {
        double base = 0, dx = 0, dy = 0;
        int th = 0, left = 0, top = 0, bottom = 0;
        D3DTEXTUREADDRESS address = D3DTADDRESS_WRAP;
        int first = -1;
        bool Matches(const TexelRowsMemo& o) const {
            return base == o.base && dx == o.dx && dy == o.dy && th == o.th && left == o.left &&
                   top == o.top && bottom == o.bottom && address == o.address;
        }
    } texelRows_;
    int FirstOfFollowingTexelRows(const RasterState& state, const SpanSetup& setup, int top,
                                  int bottom, int left);
};

}  // namespace platform::d3d8
