/*
 * Draws four already transformed vertices as two indexed triangles straight from the command's own
 * array, after setting stage 0, the vertex format and the blend states itself; without a device it
 * does nothing.
 */
#include "render2d/screen_quad_command.h"

#include "graphics/graphics.h"
#include "graphics/render_state_lists.h"

ScreenQuadCommand::ScreenQuadCommand() {
    for (QuadVertex& v : vertices) v = QuadVertex{0, 0, 0, 1.0f, 0, 0, 0};
}

void ScreenQuadCommand::Draw() {
    IDirect3DDevice8* device = Graphics::Device();
    if (!device) return;
    Graphics::ApplyTextureStageStates(0, Graphics::QuadStageStates, 4);
    device->SetVertexShader(kScreenVertexFormat);
    ApplyBlendStates();
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, Graphics::QuadIndices,
                                   D3DFMT_INDEX16, vertices, sizeof(QuadVertex));
}
