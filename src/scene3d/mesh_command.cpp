// Drawing a mesh command.
#include "scene3d/mesh_command.h"

#include "scene3d/transform.h"

// Sets the device state, then draws straight from the caller's memory. The state lists come after
// culling and light, so they win where both touch the same state.
void MeshCommand::Draw() {
    IDirect3DDevice8* device = Graphics::Device();
    if (!device) return;
    shading.ApplyShaderCullLight();
    BuildWorld();
    SharedTransform.Compose();
    shading.ApplyStateLists();
    // Indices beyond a whole triangle are ignored: 7 indices give 7 / 3 = 2 triangles.
    if (!vertex_data || !index_data || vertex_count <= 0 || index_count < 3 || stride <= 0) return;
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertex_count),
                                   static_cast<UINT>(index_count / 3), index_data, D3DFMT_INDEX16,
                                   vertex_data, static_cast<UINT>(stride));
}
