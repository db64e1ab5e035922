// The Direct3D device module: the one device of the process, its creation with the reference
// fallback, the four display modes and windowed/full-screen switching, lost-device recovery at
// the start of a frame, projection and view, the 2D projection's clip planes, and the render-state
// lists the draw code applies. Main thread only. Every operation that needs the device does
// nothing (or fails) while there is none, so shut-down may run after the device is gone.
#pragma once

#include <string>

#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "platform/win_types.h"

namespace Graphics {

// Negative on failure, with LastError telling why. The formats are D3DFORMAT values.
int Create(HWND window, int mode, int width, int height, int fullScreenFormat, int depthFormat);
const std::string& LastError();
// Releases everything held; safe at any time.
void Destroy();
using Callback = void (*)();
// Run by Destroy, in order, before the resource tables are emptied.
void AddReleaseCallback(Callback callback);
// Run at the start of every device reset, in order.
void AddRestoreCallback(Callback callback);

// Negative: draw nothing this frame. Otherwise the scene has begun.
int BeginFrame(int r, int g, int b);
int EndFrame();

// Display modes 0-2 are full screen (vsync, immediate, copy), 3 is windowed. Returns 1.
int SetPresentMode(int mode, D3DFORMAT format);
// 0 or the failing Reset code.
int Reset();
// 0 when the mode is in force. When the device refuses it, the previous mode is put back and
// S_FALSE (1) returned; when that fails too the fatal error with string 8 is raised and the
// failing code returned. A lost device returns its code and the next frames retry the new mode.
int ChangeMode(int mode);
int DisplayMode();
D3DFORMAT DisplayFormat();
int IsFullScreen();
int HasHardwareVertexShaders();

// Internal steps of creation, reset and mode change.
void OnDeviceLost();
void OnDeviceReset();
void SaveRenderTargets();

void SetProjection(const D3DXMATRIX& matrix);
const D3DXMATRIX& Projection();
void SetView(const D3DXMATRIX& matrix);
const D3DXMATRIX& View();
const D3DXMATRIX& InverseView();
void SetOrtho2D(float width, float height, float nearZ, float farZ);
// Near, far, left, right, top, bottom as (a, b, c, d) in view space: inside when
// a*x + b*y + c*z + d >= 0.
const float (&ClipPlanes())[6][4];

// (state, value) pairs.
struct StatePair {
    DWORD state;
    DWORD value;
};
void ApplyRenderStates(const StatePair* list, int count);
void ApplyTextureStageStates(DWORD stage, const StatePair* list, int count);

// Null while there is no device.
IDirect3DDevice8* Device();
const D3DCAPS8& Caps();
HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                          D3DRESOURCETYPE resourceType, D3DFORMAT format);
HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture);
HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                      D3DPOOL pool, IDirect3DTexture8** texture);
HRESULT CreateTextureFromMemory(const void* data, UINT size, D3DFORMAT format,
                                IDirect3DTexture8** texture, D3DXIMAGE_INFO* info, D3DPOOL pool,
                                DWORD usage);
HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                           IDirect3DVertexBuffer8** buffer);
HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DIndexBuffer8** buffer);
// The token stream's size in bytes comes with it: the stream itself has no length.
HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, UINT functionSize,
                           DWORD* handle, DWORD usage);
HRESULT DeleteVertexShader(DWORD handle);

// The handle of the quad index buffer in the IndexBufferTable, -1 when it could not be made.
int QuadIndexBufferHandle();

}  // namespace Graphics
