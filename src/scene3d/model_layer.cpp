// The model layer's frame.
#include "scene3d/model_layer.h"

#include "graphics/graphics.h"
#include "graphics/render_state_lists.h"
#include "graphics/texture_table.h"
#include "scene3d/object3d_table.h"

// Sets the layer up and enters it among the render modules, where Draw returns at once until
// SetEnabled. Insert gets only the pointer, so the priority is stored first.
int ModelLayer::Init(std::uint32_t priority) {
    transform.Reset();
    transform.Compose();
    textures[0] = textures[1] = -1;
    enabled_ = 0;
    priority_ = priority;
    RenderModules::Insert(this);
    return 1;
}

void ModelLayer::Draw() {
    if (!enabled_ || !Graphics::Device()) return;
    transform.ApplyWorld();
    Graphics::ApplyRenderStates(Graphics::ModelLayerRenderStates, 11);
    Graphics::ApplyTextureStageStates(0, Graphics::ModelLayerStageStates, 10);
    const D3DXMATRIX& world = transform.World();
    const D3DXMATRIX view = Graphics::View();
    Graphics::SetView(view);
    TextureTable::SetToStage(textures[0], 0);
    // The object has to be prepared before the tree is walked, because each leaf draws only an
    // index range from the buffers then set.
    Object3DTable::Prepare(models[0].object);
    models[0].Draw(world, view, Graphics::ClipPlanes());
}

void ModelLayer::Release() {
    for (int i = 0; i < kModelCount; ++i) {
        models[i].Release();
        if (textures[i] != -1) TextureTable::Delete(textures[i]);
        // Back to -1, so a second Release does not delete the same handle again.
        textures[i] = -1;
    }
}
