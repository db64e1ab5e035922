// The textures of the engine by handle, and the texture factory by format type (0 R8G8B8,
// 1 X8R8G8B8, 2 A8R8G8B8, 3 X1R5G5B5, 4 R5G6B5, 5 A1R5G5B5). An invalid handle makes every
// operation do nothing (or give null, 0 or -1).
#pragma once

#include "graphics/texture.h"

// A new texture of the type's class; null for a type outside 0-5 or one the adapter lacks.
Texture* NewTexture(int type);
// The texture flag of the type's row; 0 outside 0-5.
int IsTextureTypeSupported(int type);
void ClearTextureStage(DWORD stage);

namespace TextureTable {

// -1 when the texture cannot be made.
int Create(int type, int width, int height, int renderTarget, D3DPOOL pool);
// An image file held in memory; -1 when it cannot be read or made.
int CreateFromMemory(int type, const void* data, UINT size, D3DPOOL pool);
int Delete(int handle);
Texture* Get(int handle);
// An invalid handle clears the stage.
void SetToStage(int handle, DWORD stage);
void RequestedSize(int handle, int* width, int* height);
void SurfaceSize(int handle, int* width, int* height);
// A new reference, or null.
IDirect3DSurface8* Surface(int handle);
void FillRect(int handle, int x, int y, int width, int height, int r, int g, int b, int a);
void ReleaseAll();
void OnDeviceLost();
void OnDeviceReset();
// Deletes every texture without releasing its Direct3D texture (ReleaseAll comes first).
void Clear();

}  // namespace TextureTable
