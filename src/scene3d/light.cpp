// Applying a light to a device slot.
#include "scene3d/light.h"

#include "graphics/graphics.h"

void Light::Apply(int slot) {
    slot_ = slot;
    IDirect3DDevice8* device = Graphics::Device();
    if (device == nullptr) return;
    device->SetLight(static_cast<DWORD>(slot), &light_);
    device->LightEnable(static_cast<DWORD>(slot), TRUE);
}
