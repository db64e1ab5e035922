// Fixed-function vertex processing of the software device: reading vertices by their FVF code,
// and for untransformed (XYZ) vertices the world-view-projection transform, clipping to the view
// volume and the viewport mapping. Pre-transformed (XYZRHW) vertices are in screen space already
// and are not clipped by z. Lighting is not applied: the engine draws with it off.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"
#include "platform/d3d8/rasterizer.h"

namespace platform::d3d8 {

struct FvfLayout {
    bool valid = false;
    bool pretransformed = false;
    int size = 0;            // bytes per vertex
    int diffuseOffset = -1;  // -1: none (white)
    int texOffset = -1;      // first coordinate pair; -1: none (0, 0)
};

FvfLayout DecodeFvf(DWORD fvf);

struct VertexTransform {
    D3DMATRIX worldViewProj;
    D3DVIEWPORT8 viewport;
};

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);

// Draws triangle abc (vertex data pointers) through the rasteriser.
void DrawVertexTriangle(Rasterizer& rasterizer, const RasterState& state, const FvfLayout& layout,
                        const VertexTransform& transform, const std::uint8_t* a,
                        const std::uint8_t* b, const std::uint8_t* c);

// When two pre-transformed triangles share an edge, draws both and returns true: as a rectangle
// when they make up an axis-aligned one split along its diagonal (the 2D drawing's quads), with
// one colour and depth and texture coordinates that follow the axes, else as a pair of
// triangles. Otherwise draws nothing and returns false.
bool DrawPretransformedQuad(Rasterizer& rasterizer, const RasterState& state,
                            const FvfLayout& layout, const std::uint8_t* const* first,
                            const std::uint8_t* const* second);

}  // namespace platform::d3d8
