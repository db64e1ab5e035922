// The device module's state and its creation, frame, reset and mode-change steps.
#include "graphics/graphics.h"

#include <cstring>
#include <vector>

#include "frame/fatal_error.h"
#include "frame/scoped_lock.h"
#include "frame/shared_helpers.h"
#include "graphics/index_buffer_table.h"
#include "graphics/render_state_lists.h"
#include "graphics/texture_format_table.h"
#include "graphics/texture_table.h"
#include "graphics/vertex_buffer_table.h"
#include "graphics/vertex_shader_table.h"
#include "platform/win_window.h"

namespace Graphics {
namespace {

// String-table ids of the creation and display-mode failures.
constexpr UINT kNoDirect3DText = 1;
constexpr UINT kDesktop24BitText = 2;
constexpr UINT kNoDeviceText = 3;
constexpr UINT kDisplayModeUnsupportedText = 8;
// The set top bit makes this negative, so FAILED recognises it like any other HRESULT.
constexpr HRESULT kCreateFailed = static_cast<HRESULT>(0x82000001u);
constexpr int kWindowedMode = 3;

// All state of the single device. The mode and format are kept beside the present parameters so
// that Reset can rebuild those parameters from them.
struct State {
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
    D3DCAPS8 caps{};
    int displayMode = 0;
    // Back buffer format of the last mode selected. In windowed mode this is the desktop format,
    // and a later switch to full screen starts from it.
    D3DFORMAT formatInUse = D3DFMT_UNKNOWN;
    int fullScreen = 0;
    D3DFORMAT checkFormat = D3DFMT_UNKNOWN;
    HWND window = nullptr;
    // The window's place on the desktop, taken at creation and whenever windowed mode is left, and
    // put back on return.
    RECT windowRect{};
    DWORD clearFlags = 0;
    int hardwareShaders = 0;
    int quadIndexBuffer = -1;
    // This and the depth surface are counted references. They must be released before a device
    // reset, which fails while they are held.
    IDirect3DSurface8* renderTarget = nullptr;
    IDirect3DSurface8* depthSurface = nullptr;
    D3DXMATRIX projection;
    D3DXMATRIX view;
    D3DXMATRIX inverseView;
    float clipPlanes[6][4] = {};
};

// Built on first use, so calls made during static initialisation find it ready.
State& S() {
    static State state;
    return state;
}

std::string& ErrorText() {
    static std::string text;
    return text;
}

// Run by Destroy while the device and the resource tables still exist.
std::vector<Callback>& ReleaseCallbacks() {
    static std::vector<Callback> callbacks;
    return callbacks;
}

// Run after each successful reset, in registration order.
std::vector<Callback>& RestoreCallbacks() {
    static std::vector<Callback> callbacks;
    return callbacks;
}

// Held across a whole reset or mode change, so two threads cannot interleave the release and
// restore steps.
CriticalSection& DeviceLock() {
    static CriticalSection lock;
    return lock;
}

// Clears the pointer as well, so releasing twice does nothing the second time.
template <typename T>
void ReleaseHeld(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Records the message for LastError and passes the code through, so a caller can fail in one
// return statement.
int Fail(UINT text, int code) {
    ErrorText() = LoadResString(text);
    return code;
}

void MakeQuadIndexBuffer() {
    State& s = S();
    // The managed pool lets Direct3D restore the contents after a reset, so the indices are
    // written only once.
    s.quadIndexBuffer =
        IndexBufferTable::Create(sizeof QuadIndices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED);
    // Not fatal: creation of the device still succeeds and the handle stays negative.
    if (s.quadIndexBuffer < 0) return;
    if (BYTE* data = IndexBufferTable::Lock(s.quadIndexBuffer, 0, 0, 0)) {
        std::memcpy(data, QuadIndices, sizeof QuadIndices);
        IndexBufferTable::Unlock(s.quadIndexBuffer);
    }
}

// Resets the device with the present parameters; on success everything comes back.
HRESULT ResetDevice() {
    State& s = S();
    // The caller must have run OnDeviceLost first, as Direct3D refuses to reset while default-pool
    // resources exist.
    HRESULT hr = s.device->Reset(&s.params);
    if (FAILED(hr)) return hr;
    // Full screen changes the window's size and can leave it topmost, so both are undone here.
    if (s.displayMode == kWindowedMode) {
        const RECT& r = s.windowRect;
        SetWindowPos(s.window, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_SHOWWINDOW);
    }
    OnDeviceReset();
    return D3D_OK;
}

}  // namespace

int Create(HWND window, int mode, int width, int height, int fullScreenFormat, int depthFormat) {
    State& s = S();
    // A second creation is refused before anything changes, the stored error text included.
    if (s.device) return kCreateFailed;
    ErrorText().clear();
    GetWindowRect(window, &s.windowRect);
    s.window = window;
    // An earlier failed attempt leaves this object in place, and a retry reuses it.
    if (!s.d3d) s.d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!s.d3d) return Fail(kNoDirect3DText, kCreateFailed);
    // Must follow the creation of the Direct3D object, which DisplayFormat queries.
    if (DisplayFormat() == D3DFMT_R8G8B8) return Fail(kDesktop24BitText, kCreateFailed);

    // Zeroes the members not set below. It has to precede SetPresentMode, which writes into the
    // same structure.
    std::memset(&s.params, 0, sizeof s.params);
    s.params.BackBufferWidth = static_cast<UINT>(width);
    s.params.BackBufferHeight = static_cast<UINT>(height);
    s.params.BackBufferCount = 1;
    s.params.FullScreen_RefreshRateInHz = 0;
    s.params.EnableAutoDepthStencil = TRUE;
    s.params.AutoDepthStencilFormat = static_cast<D3DFORMAT>(depthFormat);
    SetPresentMode(mode, static_cast<D3DFORMAT>(fullScreenFormat));

    s.clearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    // Only these depth formats carry stencil bits, and Clear fails when asked to clear a stencil
    // that does not exist.
    if (depthFormat == D3DFMT_D15S1 || depthFormat == D3DFMT_D24S8 ||
        depthFormat == D3DFMT_D24X4S4) {
        s.clearFlags |= D3DCLEAR_STENCIL;
    }
    s.d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &s.caps);
    DWORD behavior = D3DCREATE_MULTITHREADED;
    // Vertex processing runs in hardware only if the adapter supports vertex shaders 1.1 or later;
    // otherwise the device is created with software processing.
    s.hardwareShaders = s.caps.VertexShaderVersion >= D3DVS_VERSION(1, 1) ? 1 : 0;
    behavior |= s.hardwareShaders ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                  : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    HRESULT hr = s.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behavior,
                                     &s.params, &s.device);
    // Falls back to the reference rasteriser with the same parameters and vertex processing.
    if (FAILED(hr)) {
        hr = s.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, window, behavior, &s.params,
                                 &s.device);
    }
    if (FAILED(hr)) {
        // The other functions take a non-null pointer as proof of a usable device.
        s.device = nullptr;
        return Fail(kNoDeviceText, hr);
    }
    s.checkFormat = static_cast<D3DFORMAT>(fullScreenFormat);
    // The remaining steps query the device or create resources on it, so they come after its
    // creation.
    SaveRenderTargets();
    CheckTextureFormats(s.checkFormat);
    MakeQuadIndexBuffer();
    return 0;
}

const std::string& LastError() {
    return ErrorText();
}

void Destroy() {
    // Teardown runs from dependents to owners: callbacks, resource tables, held surfaces, the
    // device, then the Direct3D object that made it.
    for (Callback callback : ReleaseCallbacks()) callback();
    VertexBufferTable::Clear();
    IndexBufferTable::Clear();
    VertexShaderTable::Clear();
    TextureTable::ReleaseAll();
    TextureTable::Clear();
    // Registrations do not survive Destroy; after another Create they have to be made again.
    ReleaseCallbacks().clear();
    RestoreCallbacks().clear();
    State& s = S();
    ReleaseHeld(s.depthSurface);
    ReleaseHeld(s.renderTarget);
    ReleaseHeld(s.device);
    ReleaseHeld(s.d3d);
    s.quadIndexBuffer = -1;
}

void AddReleaseCallback(Callback callback) {
    if (callback) ReleaseCallbacks().push_back(callback);
}

void AddRestoreCallback(Callback callback) {
    if (callback) RestoreCallbacks().push_back(callback);
}

// Rendering may go ahead only on a success code. On failure no scene is open.
int BeginFrame(int r, int g, int b) {
    State& s = S();
    if (!s.device) return D3DERR_INVALIDCALL;
    HRESULT hr = s.device->TestCooperativeLevel();
    // This code means a lost device can now be reset. While it is still lost, the next branch
    // returns the error and a later frame tries again.
    if (hr == D3DERR_DEVICENOTRESET) {
        hr = Reset();
        if (FAILED(hr)) return hr;
    } else if (FAILED(hr)) {
        return hr;
    }
    // Opaque colour from the low 8 bits of each channel: (255, 128, 0) gives 0xFFFF8000, and 256
    // wraps to 0.
    const D3DCOLOR color = 0xFF000000u | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
    hr = s.device->Clear(0, nullptr, s.clearFlags, color, 1.0f, 0);
    if (FAILED(hr)) return hr;
    return s.device->BeginScene();
}

int EndFrame() {
    State& s = S();
    if (!s.device) return 0;
    s.device->EndScene();
    // The result is not needed here, because the next BeginFrame detects a lost device through
    // TestCooperativeLevel.
    s.device->Present(nullptr, nullptr, nullptr, nullptr);
    return 0;
}

// Only fills in the parameters; they take effect at the next CreateDevice or Reset.
int SetPresentMode(int mode, D3DFORMAT format) {
    State& s = S();
    D3DPRESENT_PARAMETERS& p = s.params;
    s.displayMode = mode;
    switch (mode) {
        // The full-screen modes differ in presentation: 0 discards at the default interval, 1
        // discards and presents immediately, 2 copies at the default interval.
        case 0:
        case 1:
        case 2:
            p.Windowed = FALSE;
            p.BackBufferFormat = format;
            p.SwapEffect = mode == 2 ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
            p.FullScreen_PresentationInterval =
                mode == 1 ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_DEFAULT;
            s.formatInUse = format;
            s.fullScreen = 1;
            break;
        case kWindowedMode:
            p.Windowed = TRUE;
            // A Direct3D 8 windowed back buffer has to match the desktop format, so the format
            // argument is ignored in this mode.
            p.BackBufferFormat = DisplayFormat();
            p.SwapEffect = D3DSWAPEFFECT_DISCARD;
            p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
            s.formatInUse = p.BackBufferFormat;
            s.fullScreen = 0;
            break;
        // An unknown mode is recorded with its format, while the present parameters and the
        // full-screen flag stay as they were.
        default:
            s.formatInUse = format;
            break;
    }
    return 1;
}

// On failure the resources stay released and the mode is kept, so BeginFrame can call this again
// on a later frame.
int Reset() {
    State& s = S();
    if (!s.device) return D3DERR_INVALIDCALL;
    ScopedLock lock(&DeviceLock());
    OnDeviceLost();
    // Reads the desktop format afresh in windowed mode, since it may have changed while the device
    // was lost.
    SetPresentMode(s.displayMode, s.formatInUse);
    HRESULT hr = s.device->Reset(&s.params);
    if (FAILED(hr)) return hr;
    OnDeviceReset();
    return 0;
}

// Gives 0 when the new mode is in force, S_FALSE when it was refused and the old one is back, and
// a failure code otherwise.
int ChangeMode(int mode) {
    State& s = S();
    if (!s.device) return D3DERR_INVALIDCALL;
    ScopedLock lock(&DeviceLock());
    const int previousMode = s.displayMode;
    const D3DFORMAT previousFormat = s.formatInUse;
    OnDeviceLost();
    // Saved only when leaving windowed mode. Taken between two full-screen modes, it would replace
    // the desktop position with the full-screen one.
    if (mode != kWindowedMode && s.displayMode == kWindowedMode) {
        GetWindowRect(s.window, &s.windowRect);
    }
    SetPresentMode(mode, s.formatInUse);
    HRESULT hr = ResetDevice();
    if (SUCCEEDED(hr)) return 0;
    // A lost device keeps the new mode: the next frames retry the reset with it.
    if (hr == D3DERR_DEVICELOST) return hr;
    // The device refuses the mode: go back to the one that worked rather than stay black.
    SetPresentMode(previousMode, previousFormat);
    // No second OnDeviceLost is needed, as a failed reset restores nothing. S_FALSE passes
    // SUCCEEDED, so a caller must compare with 0 to notice the refusal.
    if (SUCCEEDED(ResetDevice())) return S_FALSE;
    FatalError(LoadResString(kDisplayModeUnsupportedText), 0);
    return hr;
}

int DisplayMode() {
    return S().displayMode;
}

D3DFORMAT DisplayFormat() {
    State& s = S();
    D3DDISPLAYMODE mode{};
    // Without a Direct3D object the answer is unknown, which lets this be called before creation.
    if (!s.d3d || FAILED(s.d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
        return D3DFMT_UNKNOWN;
    }
    return mode.Format;
}

int IsFullScreen() {
    return S().fullScreen;
}

int HasHardwareVertexShaders() {
    return S().hardwareShaders;
}

// Drops what would block a reset. The managed and system-memory contents are left to the tables.
void OnDeviceLost() {
    TextureTable::OnDeviceLost();
    VertexBufferTable::OnDeviceLost();
    IndexBufferTable::OnDeviceLost();
    State& s = S();
    ReleaseHeld(s.depthSurface);
    ReleaseHeld(s.renderTarget);
}

void OnDeviceReset() {
    // The callbacks run before the tables are told of the reset, so they should not count on table
    // resources being back.
    for (Callback callback : RestoreCallbacks()) callback();
    TextureTable::OnDeviceReset();
    VertexBufferTable::OnDeviceReset();
    IndexBufferTable::OnDeviceReset();
    SaveRenderTargets();
    // A reset discards the device's transforms. The projection is sent again from the stored copy;
    // the view follows when a camera is next applied.
    SetProjection(S().projection);
}

void SaveRenderTargets() {
    State& s = S();
    if (!s.device) return;
    // The getters below add a reference and overwrite the pointers, so the old references must go
    // first or they would leak.
    ReleaseHeld(s.depthSurface);
    ReleaseHeld(s.renderTarget);
    if (FAILED(s.device->GetRenderTarget(&s.renderTarget))) s.renderTarget = nullptr;
    if (FAILED(s.device->GetDepthStencilSurface(&s.depthSurface))) s.depthSurface = nullptr;
    s.device->SetRenderTarget(s.renderTarget, s.depthSurface);
}

void SetProjection(const D3DXMATRIX& matrix) {
    State& s = S();
    // Stored even without a device, so that OnDeviceReset has a matrix to send.
    s.projection = matrix;
    if (s.device) s.device->SetTransform(D3DTS_PROJECTION, &s.projection);
}

const D3DXMATRIX& Projection() {
    return S().projection;
}

void SetView(const D3DXMATRIX& matrix) {
    State& s = S();
    s.view = matrix;
    // Computed once per change, so InverseView costs its callers nothing.
    D3DXMatrixInverse(&s.inverseView, nullptr, &s.view);
    if (s.device) s.device->SetTransform(D3DTS_VIEW, &s.view);
}

const D3DXMATRIX& View() {
    return S().view;
}

const D3DXMATRIX& InverseView() {
    return S().inverseView;
}

void SetOrtho2D(float width, float height, float nearZ, float farZ) {
    D3DXMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, width, height, nearZ, farZ);
    SetProjection(ortho);
    // Each row is a normal and a distance. With width 640, rows three and four are zero at x =
    // -320 and x = 320, the side edges of the view.
    const float planes[6][4] = {
        {0, 0, 1, nearZ},      {0, 0, -1, farZ},       {1, 0, 0, width / 2},
        {-1, 0, 0, width / 2}, {0, -1, 0, height / 2}, {0, 1, 0, height / 2},
    };
    std::memcpy(S().clipPlanes, planes, sizeof planes);
}

const float (&ClipPlanes())[6][4] {
    return S().clipPlanes;
}

void ApplyRenderStates(const StatePair* list, int count) {
    IDirect3DDevice8* device = S().device;
    if (!device || !list) return;
    // The pairs are applied in list order, so a state listed twice ends with its later value.
    for (int i = 0; i < count; ++i) {
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(list[i].state), list[i].value);
    }
}

void ApplyTextureStageStates(DWORD stage, const StatePair* list, int count) {
    IDirect3DDevice8* device = S().device;
    if (!device || !list) return;
    for (int i = 0; i < count; ++i) {
        device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(list[i].state),
                                     list[i].value);
    }
}

IDirect3DDevice8* Device() {
    return S().device;
}

const D3DCAPS8& Caps() {
    return S().caps;
}

HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                          D3DRESOURCETYPE resourceType, D3DFORMAT format) {
    IDirect3D8* d3d = S().d3d;
    // Needs only the Direct3D object, so formats can be queried before a device exists.
    if (!d3d) return D3DERR_INVALIDCALL;
    return d3d->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, format);
}

HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    IDirect3DDevice8* device = S().device;
    return device ? device->SetTexture(stage, texture) : D3DERR_INVALIDCALL;
}

HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                      D3DPOOL pool, IDirect3DTexture8** texture) {
    IDirect3DDevice8* device = S().device;
    if (!device) return D3DERR_INVALIDCALL;
    return D3DXCreateTexture(device, width, height, levels, usage, format, pool, texture);
}

HRESULT CreateTextureFromMemory(const void* data, UINT size, D3DFORMAT format,
                                IDirect3DTexture8** texture, D3DXIMAGE_INFO* info, D3DPOOL pool,
                                DWORD usage) {
    IDirect3DDevice8* device = S().device;
    if (!device) return D3DERR_INVALIDCALL;
    // Rejects data that is not a readable image before any texture is created.
    HRESULT hr = D3DXGetImageInfoFromFileInMemory(data, size, info);
    if (FAILED(hr)) return hr;
    // Direct3D allows render targets only in the default pool, so the caller's choice is
    // overridden.
    if (usage == D3DUSAGE_RENDERTARGET) pool = D3DPOOL_DEFAULT;
    // Zero width and height take the image's own size. One mip level is made, without filtering,
    // and colour key 0 turns keying off.
    return D3DXCreateTextureFromFileInMemoryEx(device, data, size, 0, 0, 1, usage, format, pool,
                                               D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, info, nullptr,
                                               texture);
}

HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                           IDirect3DVertexBuffer8** buffer) {
    IDirect3DDevice8* device = S().device;
    if (!device) return D3DERR_INVALIDCALL;
    return device->CreateVertexBuffer(length, usage, fvf, pool, buffer);
}

HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DIndexBuffer8** buffer) {
    IDirect3DDevice8* device = S().device;
    if (!device) return D3DERR_INVALIDCALL;
    return device->CreateIndexBuffer(length, usage, format, pool, buffer);
}

HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, UINT functionSize,
                           DWORD* handle, DWORD usage) {
    IDirect3DDevice8* device = S().device;
    if (!device) return D3DERR_INVALIDCALL;
    return device->CreateVertexShader(declaration, function, functionSize, handle, usage);
}

HRESULT DeleteVertexShader(DWORD handle) {
    IDirect3DDevice8* device = S().device;
    if (!device) return D3DERR_INVALIDCALL;
    return device->DeleteVertexShader(handle);
}

int QuadIndexBufferHandle() {
    // Negative before Create, after Destroy, or when the buffer could not be made, so check it
    // before use.
    return S().quadIndexBuffer;
}

}  // namespace Graphics
