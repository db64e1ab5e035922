/*
 * Records which texture formats the adapter can use as plain textures and as render targets, by
 * asking Direct3D about each row in turn.
 */
#include "graphics/texture_format_table.h"

#include "graphics/graphics.h"

// The row index is the format type number, so the order must not change; both flags stay 0 until
// the check has run.
TextureFormatRow TextureFormatTable[kTextureFormatTypes] = {
    {D3DFMT_R8G8B8, 0, 0},   {D3DFMT_X8R8G8B8, 0, 0}, {D3DFMT_A8R8G8B8, 0, 0},
    {D3DFMT_X1R5G5B5, 0, 0}, {D3DFMT_R5G6B5, 0, 0},   {D3DFMT_A1R5G5B5, 0, 0},
};

namespace Graphics {

void CheckTextureFormats(D3DFORMAT adapterFormat) {
    // A format that fails the texture check is never asked as a render target.
    for (TextureFormatRow& row : TextureFormatTable) {
        // Cleared first so that a repeated check keeps no old answer.
        row.texture = row.renderTarget = 0;
        if (CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, 0,
                              D3DRTYPE_TEXTURE, row.format) != D3D_OK) {
            continue;
        }
        row.texture = 1;
        if (CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat,
                              D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, row.format) == D3D_OK) {
            row.renderTarget = 1;
        }
    }
}

}  // namespace Graphics
