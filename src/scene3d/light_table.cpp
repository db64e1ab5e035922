// Lights by handle over a handle table, and the lighting switch.
#include "scene3d/light_table.h"

#include "graphics/graphics.h"
#include "graphics/handle_table.h"

namespace LightTable {

namespace {

// Handles index this table, while CurrentIndex is a separate number that Select sets and Current
// reads back. Selecting a light does not switch lighting on, so EnableLighting is needed too
// before Current gives that light.
HandleTable<Light> Lights;
int CurrentIndex = -1;

void SetLighting(BOOL on) {
    IDirect3DDevice8* device = Graphics::Device();
    if (device != nullptr) device->SetRenderState(D3DRS_LIGHTING, on);
}

}  // namespace

void EnableLighting() {
    SetLighting(TRUE);
}

void DisableLighting() {
    SetLighting(FALSE);
}

int Add(Light* light) {
    return light == nullptr ? -1 : Lights.Add(light);
}

Light* Get(int index) {
    return Lights.Get(index);
}

void Select(int index, int slot) {
    Light* light = Get(index);
    if (light == nullptr) return;
    light->Apply(slot);
    CurrentIndex = index;
}

Light* Current() {
    IDirect3DDevice8* device = Graphics::Device();
    // The device's own render state decides, so a change made outside this namespace counts as
    // well. Before the first successful Select the index is -1, which Get answers with null.
    DWORD lighting = FALSE;
    if (device == nullptr || FAILED(device->GetRenderState(D3DRS_LIGHTING, &lighting)) ||
        lighting == FALSE) {
        return nullptr;
    }
    return Get(CurrentIndex);
}

void Clear() {
    DisableLighting();
    Lights.Clear();
}

}  // namespace LightTable
