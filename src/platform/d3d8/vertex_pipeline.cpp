/*
 * Turns raw vertices into the screen-space triangles and rectangles the rasteriser draws.
 * DecodeFvf works out where the attributes lie in a vertex, and that layout steers the loading
 * that follows. Untransformed vertices go through the combined matrix, are clipped against near,
 * far and minimum w, and only then are divided by w and mapped to the viewport. Pretransformed
 * ones skip all of that, and two such triangles can be merged into one rectangle when drawing them
 * that way gives the same picture.
 */
#include "platform/d3d8/vertex_pipeline.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d8 {
namespace {

// A corner before the divide by w: p holds x, y, z and w, and the position fields of attr stay
// unused until Project fills them.
struct ClipVertex {
    float p[4];
    RasterVertex attr;  // colour and texture coordinates
};

// Copied bytewise because a vertex stream gives no promise of float alignment.
float LoadFloat(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

// Colours become floats from 0 to 255 in the order alpha, red, green, blue. A vertex without a
// diffuse colour is opaque white, and one without texture coordinates gets 0, 0.
void LoadAttributes(const FvfLayout& layout, const std::uint8_t* p, RasterVertex* v) {
    std::uint32_t c = 0xFFFFFFFFu;
    if (layout.diffuseOffset >= 0) std::memcpy(&c, p + layout.diffuseOffset, 4);
    v->color[0] = static_cast<float>(c >> 24);
    v->color[1] = static_cast<float>((c >> 16) & 255);
    v->color[2] = static_cast<float>((c >> 8) & 255);
    v->color[3] = static_cast<float>(c & 255);
    v->u = v->v = 0;
    if (layout.texOffset >= 0) {
        v->u = LoadFloat(p + layout.texOffset);
        v->v = LoadFloat(p + layout.texOffset + 4);
    }
}

// Treats the position as a row vector with w = 1, which is why the matrix's fourth row is added
// unscaled.
ClipVertex Transform(const FvfLayout& layout, const D3DMATRIX& m, const std::uint8_t* p) {
    ClipVertex out;
    float x = LoadFloat(p), y = LoadFloat(p + 4), z = LoadFloat(p + 8);
    for (int j = 0; j < 4; ++j)
        out.p[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
    LoadAttributes(layout, p, &out.attr);
    return out;
}

// Mixes before the divide by w, where attributes are still linear along an edge; after projection
// the same weights would be wrong.
ClipVertex LerpClip(const ClipVertex& a, const ClipVertex& b, float t) {
    ClipVertex r;
    for (int j = 0; j < 4; ++j) r.p[j] = a.p[j] + (b.p[j] - a.p[j]) * t;
    for (int k = 0; k < 4; ++k) {
        r.attr.color[k] = a.attr.color[k] + (b.attr.color[k] - a.attr.color[k]) * t;
    }
    r.attr.u = a.attr.u + (b.attr.u - a.attr.u) * t;
    r.attr.v = a.attr.v + (b.attr.v - a.attr.v) * t;
    return r;
}

// Distance to one of the view-volume planes: 0 <= z, z <= w, and w above a small epsilon.
float PlaneDistance(const ClipVertex& v, int plane) {
    switch (plane) {
        case 0:
            return v.p[2];
        case 1:
            return v.p[3] - v.p[2];
        // Near and far together still admit w = 0; this plane keeps w at about 1e-6 or more, so
        // the division in Project stays finite.
        default:
            return v.p[3] - 1e-6f;
    }
}

// The viewport's left edge lands on the centre of its first pixel column: Direct3D 8 puts pixel
// centres at whole coordinates and adds no half-pixel shift.
RasterVertex Project(const ClipVertex& c, const D3DVIEWPORT8& vp) {
    RasterVertex r = c.attr;
    float inv = 1.0f / c.p[3];
    // With X = 0 and a width of 640, x/w of -1, 0 and 1 land on 0, 320 and 640. The y line is
    // mirrored because screen rows count downwards.
    r.x = static_cast<float>(vp.X) + (c.p[0] * inv + 1.0f) * 0.5f * static_cast<float>(vp.Width);
    r.y = static_cast<float>(vp.Y) + (1.0f - c.p[1] * inv) * 0.5f * static_cast<float>(vp.Height);
    r.z = vp.MinZ + c.p[2] * inv * (vp.MaxZ - vp.MinZ);
    r.q = inv;
    return r;
}

// The fourth position float, at offset 12, is not read, and q is not set here.
RasterVertex LoadPretransformed(const FvfLayout& layout, const std::uint8_t* p) {
    RasterVertex v;
    v.x = LoadFloat(p);
    v.y = LoadFloat(p + 4);
    v.z = LoadFloat(p + 8);
    LoadAttributes(layout, p, &v);
    return v;
}

// Compares exactly, and leaves out the texture coordinates, which may vary across a rectangle and
// are checked separately.
bool SameShading(const RasterVertex& a, const RasterVertex& b) {
    return a.z == b.z && a.color[0] == b.color[0] && a.color[1] == b.color[1] &&
           a.color[2] == b.color[2] && a.color[3] == b.color[3];
}

// Twice the signed area. With y pointing down, a positive result means clockwise: (0,0), (1,0),
// (0,1) gives 1.
float Area(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

}  // namespace

// Returns false only when the triangles do not share two corners, leaving the caller to draw them.
// True means they are dealt with, whether as a rectangle, as a pair or by being culled.
bool DrawPretransformedQuad(Rasterizer& rasterizer, const RasterState& state,
                            const FvfLayout& layout, const std::uint8_t* const* first,
                            const std::uint8_t* const* second) {
    // The second triangle must share exactly two corners with the first.
    int shared = 0, lone1 = -1, lone2 = -1;
    // Corners are matched by vertex address, not by content, so equal vertices stored twice do not
    // count as shared.
    for (int i = 0; i < 3; ++i) {
        bool inSecond = first[i] == second[0] || first[i] == second[1] || first[i] == second[2];
        shared += inSecond;
        if (!inSecond) lone1 = i;
        if (second[i] != first[0] && second[i] != first[1] && second[i] != first[2]) lone2 = i;
    }
    if (shared != 2 || lone1 < 0 || lone2 < 0) return false;
    // Triangles sharing an edge that do not make up a screen rectangle (slanted depth, turned
    // or sheared quads) are drawn as a pair, one after the other.
    auto pair = [&] {
        RasterVertex tris[2][3];
        for (int i = 0; i < 3; ++i) {
            tris[0][i] = LoadPretransformed(layout, first[i]);
            tris[1][i] = LoadPretransformed(layout, second[i]);
        }
        rasterizer.DrawTrianglePair(state, tris[0], tris[1]);
        return true;
    };
    // Starting at the unshared corner and going round modulo 3 keeps the first triangle's winding,
    // which the culling test below relies on.
    const RasterVertex a = LoadPretransformed(layout, first[lone1]);
    const RasterVertex b = LoadPretransformed(layout, first[(lone1 + 1) % 3]);
    const RasterVertex c = LoadPretransformed(layout, first[(lone1 + 2) % 3]);
    const RasterVertex d = LoadPretransformed(layout, second[lone2]);
    // b and c are the shared diagonal; a and d the two other corners.
    if (b.x == c.x || b.y == c.y) return pair();
    // Each outer corner must take its x from one end of the diagonal and its y from the other.
    // With b (10,0) and c (0,10), a (10,10) and d (0,0) pass.
    const bool aAtBx = a.x == b.x && a.y == c.y && d.x == c.x && d.y == b.y;
    const bool aAtCx = a.x == c.x && a.y == b.y && d.x == b.x && d.y == c.y;
    if (!aAtBx && !aAtCx) return pair();
    if (!SameShading(a, b) || !SameShading(a, c) || !SameShading(a, d)) return pair();
    const RasterVertex* all[4] = {&a, &b, &c, &d};
    float left = std::min(b.x, c.x), top = std::min(b.y, c.y);
    RasterVertex corners[4];
    for (const RasterVertex* v : all) {
        // Order is top left, top right, bottom left, bottom right. The tests above made the four
        // corners distinct, so each slot is filled once.
        int index = (v->x == left ? 0 : 1) + (v->y == top ? 0 : 2);
        corners[index] = *v;
    }
    // Texture coordinates must follow the axes.
    if (corners[0].u != corners[2].u || corners[1].u != corners[3].u ||
        corners[0].v != corners[1].v || corners[2].v != corners[3].v) {
        return pair();
    }
    // Culling goes by the winding, which must then be the same for both triangles as given.
    const float area = Area(b, c, a);
    const float secondArea =
        Area(LoadPretransformed(layout, second[0]), LoadPretransformed(layout, second[1]),
             LoadPretransformed(layout, second[2]));
    if (area == 0 || (area > 0) != (secondArea > 0)) return pair();
    // A culled quad returns true, since there is nothing left for the caller to draw.
    if (state.cull == D3DCULL_CW && area > 0) return true;
    if (state.cull == D3DCULL_CCW && area < 0) return true;
    // If the rasteriser declines the rectangle, the quad is still drawn as two triangles.
    return rasterizer.DrawRect(state, corners) || pair();
}

// Walks the elements in the fixed order of a Direct3D vertex, so even unused ones must advance the
// offset. Position with RHW, diffuse and one texture set puts the colour at 16, the coordinates at
// 20 and the size at 28. The early returns leave valid unset.
FvfLayout DecodeFvf(DWORD fvf) {
    FvfLayout l;
    int offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ:
            offset = 12;
            break;
        case D3DFVF_XYZRHW:
            offset = 16;
            l.pretransformed = true;
            break;
        case D3DFVF_XYZB1:
        case D3DFVF_XYZB2:
        case D3DFVF_XYZB3:
        case D3DFVF_XYZB4:
        case D3DFVF_XYZB5:
            offset = 12 + 4 * static_cast<int>(((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZ) / 2);
            break;
        default:
            return l;
    }
    if (fvf & D3DFVF_NORMAL) offset += 12;
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.diffuseOffset = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    int texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (texCount > 8) return l;
    if (texCount > 0) l.texOffset = offset;
    // Counts each set as two floats; only the first set's offset is kept.
    offset += texCount * 8;
    l.size = offset;
    l.valid = true;
    return l;
}

// Gives the transform that applies a first and then b, as vectors are rows here. The result is
// built in a local, so it may be assigned to an operand.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    }
    return r;
}

void DrawVertexTriangle(Rasterizer& rasterizer, const RasterState& state, const FvfLayout& layout,
                        const VertexTransform& transform, const std::uint8_t* a,
                        const std::uint8_t* b, const std::uint8_t* c) {
    if (layout.pretransformed) {
        RasterVertex v[3];
        const std::uint8_t* src[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            v[i].x = LoadFloat(src[i]);
            v[i].y = LoadFloat(src[i] + 4);
            v[i].z = LoadFloat(src[i] + 8);
            LoadAttributes(layout, src[i], &v[i]);
        }
        rasterizer.DrawTriangle(state, v[0], v[1], v[2]);
        return;
    }
    // Clipping a convex polygon by a plane adds at most one corner, so three planes turn a
    // triangle into six at most.
    ClipVertex bufA[9], bufB[9];
    bufA[0] = Transform(layout, transform.worldViewProj, a);
    bufA[1] = Transform(layout, transform.worldViewProj, b);
    bufA[2] = Transform(layout, transform.worldViewProj, c);
    if (state.flatShade) {  // as in the rasteriser: clipped corners keep the first colour
        // Done before clipping, so that LerpClip mixes equal colours and new corners come out with
        // the first vertex's.
        std::copy(bufA[0].attr.color, bufA[0].attr.color + 4, bufA[1].attr.color);
        std::copy(bufA[0].attr.color, bufA[0].attr.color + 4, bufA[2].attr.color);
    }
    int n = 3;
    ClipVertex* in = bufA;
    ClipVertex* out = bufB;
    // Only depth and w are clipped; x and y are not, so projected corners can lie outside the
    // viewport.
    for (int plane = 0; plane < 3 && n >= 3; ++plane) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ClipVertex& p = in[i];
            const ClipVertex& q = in[(i + 1) % n];
            float dp = PlaneDistance(p, plane), dq = PlaneDistance(q, plane);
            if (dp >= 0) out[m++] = p;
            // The signs differ here, so the divisor is not 0: distances 1 and -3 give t = 0.25, a
            // quarter of the way from p to q.
            if ((dp >= 0) != (dq >= 0)) out[m++] = LerpClip(p, q, dp / (dp - dq));
        }
        n = m;
        // After the swap, in points to the latest polygon, whichever buffer holds it.
        std::swap(in, out);
    }
    if (n < 3) return;
    RasterVertex first = Project(in[0], transform.viewport);
    // Draws the polygon as a fan around its first corner, which keeps the winding; five corners
    // make three triangles.
    for (int i = 1; i + 1 < n; ++i) {
        rasterizer.DrawTriangle(state, first, Project(in[i], transform.viewport),
                                Project(in[i + 1], transform.viewport));
    }
}

}  // namespace platform::d3d8
