// One Direct3D light of the 3D layer: its D3DLIGHT8 record and the device slot it was last
// applied to. Nothing in the game makes lights; the table keeps whatever the 3D code adds.
#pragma once

#include "platform/d3dx8.h"

class Light {
  public:
    explicit Light(const D3DLIGHT8& light) : light_(light) {}
    virtual ~Light() = default;

    // Remembers the slot, sets the light there and switches it on; nothing without a device.
    void Apply(int slot);

    int Slot() const { return slot_; }
    const D3DLIGHT8& Record() const { return light_; }
    D3DXVECTOR3 Direction() const { return light_.Direction; }
    const D3DCOLORVALUE& Diffuse() const { return light_.Diffuse; }
    const D3DCOLORVALUE& Ambient() const { return light_.Ambient; }

  private:
    int slot_ = -1;
    D3DLIGHT8 light_;
};
