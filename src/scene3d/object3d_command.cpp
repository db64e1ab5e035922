// Device set-up shared by the 3D commands.
#include "scene3d/object3d_command.h"

#include <cmath>
#include <limits>

#include "graphics/vertex_shader_table.h"
#include "scene3d/light_table.h"

// Works out the depth key and turns the fields of the 3D commands into device state. The culling
// and light helpers are static, so the model command and ShadedState share them.
void Object3DCommand::ComputeSortKey() {
    const D3DXVECTOR4 p(position_[0], position_[1], position_[2], 1.0f);
    D3DXVECTOR4 view;
    D3DXVec4Transform(&view, &p, &Graphics::View());
    // Converting a float outside the integer's range is undefined, so a depth that is not finite
    // or reaches about 1.07 billion gives key 0. Others lose their fraction: 12.9 becomes 12 and
    // -12.9 becomes -12.
    constexpr float kLimit = static_cast<float>(std::numeric_limits<std::int32_t>::max() / 2);
    sort_key_ =
        std::isfinite(view.z) && std::fabs(view.z) < kLimit ? static_cast<std::int32_t>(view.z) : 0;
}

void Object3DCommand::ApplyCull(std::int32_t cull) {
    if (IDirect3DDevice8* device = Graphics::Device()) {
        device->SetRenderState(D3DRS_CULLMODE, cull == 1 ? D3DCULL_CCW : D3DCULL_NONE);
    }
}

void Object3DCommand::ApplyLight(std::int32_t light) {
    if (light == -1) {
        LightTable::DisableLighting();
        return;
    }
    LightTable::EnableLighting();
    // A bad index selects nothing, and lighting then stays on with whatever the device slot held.
    LightTable::Select(light, 0);
}

void ShadedState::ApplyShaderCullLight() const {
    if (shader_mode == Object3DCommand::kShaderHandle) {
        VertexShaderTable::Set(shader);
        // Constants go with a shader handle only; a null list leaves the registers as they are.
        if (constants) Graphics::SetVertexShaderConstants(constants);
    } else if (shader_mode == Object3DCommand::kShaderFormat) {
        if (IDirect3DDevice8* device = Graphics::Device()) {
            device->SetVertexShader(static_cast<DWORD>(shader));
        }
    }
    Object3DCommand::ApplyCull(cull);
    Object3DCommand::ApplyLight(light);
}

void ShadedState::ApplyStateLists() const {
    if (render_states) Graphics::ApplyRenderStates(render_states, render_state_count);
    if (stage_states) Graphics::ApplyTextureStageStates(0, stage_states, stage_state_count);
}
