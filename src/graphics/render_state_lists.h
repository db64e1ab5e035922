// The standard state lists the draw commands apply, and the quad's indices: the two triangles
// of a quad whose corners are top-left, top-right, bottom-left, bottom-right.
#pragma once

#include "graphics/graphics.h"

namespace Graphics {

inline constexpr WORD QuadIndices[6] = {0, 1, 2, 2, 1, 3};

extern const StatePair RenderStates2D[9];
extern const StatePair StageStates2D[6];
extern const StatePair QuadStageStates[4];
// By blend mode: 0 additive, 1 alpha blending.
extern const StatePair BlendStates[2][4];
extern const StatePair ModelCommandRenderStates[2];
extern const StatePair ModelCommandStageStates[4];
extern const StatePair ModelLayerRenderStates[11];
extern const StatePair ModelLayerStageStates[10];

}  // namespace Graphics
