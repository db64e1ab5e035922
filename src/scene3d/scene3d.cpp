// Start-up of the 3D layer.
#include "scene3d/scene3d.h"

#include "graphics/graphics.h"
#include "graphics/vertex_shader_table.h"
#include "scene3d/scene3d_release.h"
#include "scene3d/skinning_shaders.h"

namespace Scene3D {

// Fills the handle array in step with the name and declaration arrays, so that the index SkinAnime
// works out from bone count and toon flag finds the matching shader.
void Init() {
    Graphics::AddReleaseCallback(&ReleaseAll);
    for (int i = 0; i < kSkinningShaderCount; ++i) {
        SkinningShaderHandles[i] =
            VertexShaderTable::LoadFile(SkinningShaderNames[i], SkinningShaderDecls[i].data());
    }
}

}  // namespace Scene3D
