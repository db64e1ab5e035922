/*
 * Makes textures by format type and keeps them under integer handles in one static table shared by
 * the TextureTable functions. Creation runs from the support check to an object of the type's
 * class, then to its Direct3D texture, and only a texture that passes both steps is added. The
 * Direct3D texture and its object end separately: Release drops the first, and removal from the
 * table deletes the second. The device events are passed on to the textures in the table.
 */
#include "graphics/texture_table.h"

#include <new>

#include "graphics/graphics.h"
#include "graphics/handle_table.h"
#include "graphics/texture_format_table.h"
#include "graphics/texture_formats.h"

namespace {

HandleTable<Texture>& Table() {
    static HandleTable<Texture> table;
    return table;
}

}  // namespace

Texture* NewTexture(int type) {
    // This check also bounds the switch: types 0 to 4 have a case of their own, so default is
    // reached by type 5 alone.
    if (!IsTextureTypeSupported(type)) return nullptr;
    switch (type) {
        case 0:
            return new (std::nothrow) TextureR8G8B8();
        case 1:
            return new (std::nothrow) TextureX8R8G8B8();
        case 2:
            return new (std::nothrow) TextureA8R8G8B8();
        case 3:
            return new (std::nothrow) TextureX1R5G5B5();
        case 4:
            return new (std::nothrow) TextureR5G6B5();
        default:
            return new (std::nothrow) TextureA1R5G5B5();
    }
}

int IsTextureTypeSupported(int type) {
    // The range test must come first, since type then indexes the format table directly.
    if (type < 0 || type >= kTextureFormatTypes) return 0;
    return TextureFormatTable[type].texture;
}

void ClearTextureStage(DWORD stage) {
    Graphics::SetTexture(stage, nullptr);
}

namespace TextureTable {

int Create(int type, int width, int height, int renderTarget, D3DPOOL pool) {
    Texture* texture = NewTexture(type);
    if (!texture) return -1;
    if (FAILED(texture->Create(width, height, renderTarget, pool))) {
        // Deleting the object does not release its Direct3D texture, so Release has to run before
        // the delete.
        texture->Release();
        delete texture;
        return -1;
    }
    return Table().Add(texture);
}

int CreateFromMemory(int type, const void* data, UINT size, D3DPOOL pool) {
    Texture* texture = NewTexture(type);
    if (!texture) return -1;
    // LoadMemory reports failure as 0, which FAILED would take for success.
    if (texture->LoadMemory(data, size, pool) == 0) {
        texture->Release();
        delete texture;
        return -1;
    }
    return Table().Add(texture);
}

int Delete(int handle) {
    Texture* texture = Table().Get(handle);
    if (!texture) return 0;
    // Release needs the object, which the table's Delete ends.
    texture->Release();
    return Table().Delete(handle);
}

Texture* Get(int handle) {
    return Table().Get(handle);
}

void SetToStage(int handle, DWORD stage) {
    if (Texture* texture = Get(handle)) {
        texture->SetToStage(stage);
    } else {
        // Without this the stage would keep the texture bound before.
        ClearTextureStage(stage);
    }
}

void RequestedSize(int handle, int* width, int* height) {
    Texture* texture = Get(handle);
    // The outputs keep their old values here, so the caller should set them beforehand.
    if (!texture) return;
    if (width) *width = texture->RequestedWidth();
    if (height) *height = texture->RequestedHeight();
}

void SurfaceSize(int handle, int* width, int* height) {
    Texture* texture = Get(handle);
    if (!texture) return;
    if (width) *width = static_cast<int>(texture->Description().Width);
    if (height) *height = static_cast<int>(texture->Description().Height);
}

IDirect3DSurface8* Surface(int handle) {
    Texture* texture = Get(handle);
    return texture ? texture->Surface() : nullptr;
}

void FillRect(int handle, int x, int y, int width, int height, int r, int g, int b, int a) {
    if (Texture* texture = Get(handle)) texture->FillRect(x, y, width, height, r, g, b, a);
}

void ReleaseAll() {
    Table().ForEach([](Texture& t) { t.Release(); });
}

void OnDeviceLost() {
    Table().ForEach([](Texture& t) { t.OnDeviceLost(); });
}

void OnDeviceReset() {
    Table().ForEach([](Texture& t) { t.OnDeviceReset(); });
}

void Clear() {
    Table().Clear();
}

}  // namespace TextureTable
