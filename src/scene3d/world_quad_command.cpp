// Drawing a world quad.
#include "scene3d/world_quad_command.h"

#include "graphics/render_state_lists.h"
#include "scene3d/light_table.h"
#include "scene3d/transform.h"

// Draws a camera-facing quad from the command's own vertices as two indexed triangles.
// ComposeBillboard runs after BuildWorld and before ApplyWorld, so the device receives the
// camera-facing matrix. Without a device it returns before touching SharedTransform.
void WorldQuadCommand::Draw() {
    IDirect3DDevice8* device = Graphics::Device();
    if (!device) return;
    BuildWorld();
    SharedTransform.ComposeBillboard();
    SharedTransform.ApplyWorld();
    Graphics::ApplyTextureStageStates(0, Graphics::QuadStageStates, 4);
    ApplyBlendStates();
    LightTable::DisableLighting();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetVertexShader(kWorldVertexFormat);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, Graphics::QuadIndices,
                                   D3DFMT_INDEX16, vertices, sizeof(WorldVertex));
}
