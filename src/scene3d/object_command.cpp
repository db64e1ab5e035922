// Device state of an object command.
#include "scene3d/object_command.h"

void ObjectCommand::Draw() {
    if (!Graphics::Device()) return;
    shading.ApplyShaderCullLight();
    shading.ApplyStateLists();
}
