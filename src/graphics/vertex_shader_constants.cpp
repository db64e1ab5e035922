/*
 * Passes vertex shader constants to the current device, either as one range or record by record,
 * and fails with D3DERR_INVALIDCALL when there is no device.
 */
#include "graphics/vertex_shader_constants.h"

#include "graphics/graphics.h"

namespace Graphics {

HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
    IDirect3DDevice8* device = Device();
    if (!device) return D3DERR_INVALIDCALL;
    return device->SetVertexShaderConstant(reg, data, count);
}

HRESULT SetVertexShaderConstants(const VertexShaderConstantRecord* records) {
    if (!records) return D3DERR_INVALIDCALL;
    // The array must have its ending record, and an error leaves the constants of earlier records
    // set.
    for (const VertexShaderConstantRecord* r = records; r->count != 0; ++r) {
        // A record holds four constants; a larger count would read past it.
        if (r->count < 0 || r->count > 4 || r->reg < 0) return D3DERR_INVALIDCALL;
        HRESULT hr = SetVertexShaderConstant(static_cast<DWORD>(r->reg), r->data,
                                             static_cast<DWORD>(r->count));
        if (FAILED(hr)) return hr;
    }
    return 0;
}

}  // namespace Graphics
