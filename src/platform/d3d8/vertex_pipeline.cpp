#include "platform/d3d8/vertex_pipeline.h"

#include <cstring>

namespace platform::d3d8 {
namespace {

struct ClipVertex {
    float p[4];
    RasterVertex attr;  // colour and texture coordinates
};

float LoadFloat(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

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

ClipVertex Transform(const FvfLayout& layout, const D3DMATRIX& m, const std::uint8_t* p) {
    ClipVertex out;
    float x = LoadFloat(p), y = LoadFloat(p + 4), z = LoadFloat(p + 8);
    for (int j = 0; j < 4; ++j)
        out.p[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
    LoadAttributes(layout, p, &out.attr);
    return out;
}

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
        default:
            return v.p[3] - 1e-6f;
    }
}

RasterVertex Project(const ClipVertex& c, const D3DVIEWPORT8& vp) {
    RasterVertex r = c.attr;
    float inv = 1.0f / c.p[3];
    r.x = static_cast<float>(vp.X) + (c.p[0] * inv + 1.0f) * 0.5f * static_cast<float>(vp.Width) -
          0.5f;
    r.y = static_cast<float>(vp.Y) + (1.0f - c.p[1] * inv) * 0.5f * static_cast<float>(vp.Height) -
          0.5f;
    r.z = vp.MinZ + c.p[2] * inv * (vp.MaxZ - vp.MinZ);
    return r;
}

}  // namespace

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
    offset += texCount * 8;
    l.size = offset;
    l.valid = true;
    return l;
}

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
    ClipVertex bufA[9], bufB[9];
    bufA[0] = Transform(layout, transform.worldViewProj, a);
    bufA[1] = Transform(layout, transform.worldViewProj, b);
    bufA[2] = Transform(layout, transform.worldViewProj, c);
    int n = 3;
    ClipVertex* in = bufA;
    ClipVertex* out = bufB;
    for (int plane = 0; plane < 3 && n >= 3; ++plane) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ClipVertex& p = in[i];
            const ClipVertex& q = in[(i + 1) % n];
            float dp = PlaneDistance(p, plane), dq = PlaneDistance(q, plane);
            if (dp >= 0) out[m++] = p;
            if ((dp >= 0) != (dq >= 0)) out[m++] = LerpClip(p, q, dp / (dp - dq));
        }
        n = m;
        std::swap(in, out);
    }
    if (n < 3) return;
    RasterVertex first = Project(in[0], transform.viewport);
    for (int i = 1; i + 1 < n; ++i) {
        rasterizer.DrawTriangle(state, first, Project(in[i], transform.viewport),
                                Project(in[i + 1], transform.viewport));
    }
}

}  // namespace platform::d3d8
