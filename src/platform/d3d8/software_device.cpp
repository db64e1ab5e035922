// Device state and resource creation of the software device; drawing decodes vertices by the
// current FVF and hands triangles to the rasteriser.
#include "platform/d3d8/software_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/d3d8/device_globals.h"
#include "platform/d3d8/pixel_formats.h"
#include "platform/d3d8/window_presenter.h"

namespace platform::d3d8 {
namespace {

// Each register is four floats, so constants_ holds 96 * 4 = 384 of them.
constexpr DWORD kVertexShaderConstants = 96;
// Splits the one value SetVertexShader takes: from here up it must be a handle in shaders_, below
// it is used as an FVF code.
constexpr DWORD kFirstShaderHandle = 0x10000;
// A shader declaration longer than this many tokens is taken as unterminated.
constexpr int kMaxDeclarationTokens = 1024;

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Fills [x0, x1) x [y0, y1) of a surface of T-sized pixels; rows that cover the whole pitch
// are one run.
template <class T>
void FillRows(SoftwareSurface* surface, LONG x0, LONG y0, LONG x1, LONG y1, T value) {
    // T must match the surface's pixel size. A 32-bit surface 640 pixels wide with a pitch of 2560
    // bytes gives 640, so a full-width fill is one run. With padding after the pixels x1 stays
    // below the pitch and the rows are filled one by one.
    const auto pitchPixels = static_cast<LONG>(surface->Pitch() / sizeof(T));
    if (x0 == 0 && x1 == pitchPixels) {
        FillSpan(reinterpret_cast<T*>(surface->Row(y0)),
                 static_cast<std::size_t>(x1) * static_cast<std::size_t>(y1 - y0), value);
        return;
    }
    for (LONG y = y0; y < y1; ++y) {
        FillSpan(reinterpret_cast<T*>(surface->Row(y)) + x0, static_cast<std::size_t>(x1 - x0),
                 value);
    }
}

// The cast is unchecked: the interface pointer must really be a SoftwareSurface.
SoftwareSurface* AsSurface(IDirect3DSurface8* s) {
    return static_cast<SoftwareSurface*>(s);
}

// A slot owns one reference to what it points at. The new value gains its reference before the old
// one loses its own, so assigning a slot the object it already holds cannot delete that object.
// Null is allowed on either side and clears or fills the slot.
template <typename T>
void Assign(T*& slot, T* value) {
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

}  // namespace

// Judges the request without changing it or the device. Sizes and counts out of range are invalid
// calls, while formats that cannot be had are "not available". Zero sizes pass, because
// MakeSwapChain replaces them with defaults.
HRESULT ValidatePresentParameters(const D3DPRESENT_PARAMETERS& p, D3DFORMAT desktop) {
    if (p.BackBufferWidth > kMaxSurfaceSide || p.BackBufferHeight > kMaxSurfaceSide ||
        p.BackBufferCount > 3) {
        return D3DERR_INVALIDCALL;
    }
    D3DFORMAT format = p.BackBufferFormat;
    if (p.Windowed && format == D3DFMT_UNKNOWN) format = desktop;
    // A windowed back buffer must have the desktop's format; an unknown format has just been taken
    // to mean that one.
    if (p.Windowed && format != desktop) return D3DERR_NOTAVAILABLE;
    if (!IsRenderTargetFormat(format)) return D3DERR_NOTAVAILABLE;
    if (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

// On failure the half-made device is released, which runs the destructor; that works because its
// slots may still be null there. On success the caller owns the device's first reference.
SoftwareDevice* SoftwareDevice::Create(HWND window, DWORD behavior,
                                       const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps,
                                       HRESULT* result) {
    auto* device = new (std::nothrow) SoftwareDevice(window, behavior, caps);
    if (!device || !device->rasterizer_.Ok()) {
        if (device) device->Release();
        *result = D3DERR_OUTOFVIDEOMEMORY;
        return nullptr;
    }
    *result = device->MakeSwapChain(params);
    if (FAILED(*result)) {
        device->Release();
        return nullptr;
    }
    return device;
}

SoftwareDevice::SoftwareDevice(HWND window, DWORD behavior, const D3DCAPS8& caps)
    : link_(std::make_shared<DeviceLink>()),
      window_(window),
      behavior_(behavior),
      caps_(caps),
      constants_(kVertexShaderConstants * 4, 0.0f) {
    // Objects made by the device share link_ and reach the device through it, so they can outlive
    // the device: the destructor clears both pointers.
    link_->device = this;
    link_->listener = this;
    // Starting from the current generation means that a loss declared before this device existed
    // does not count against it.
    lossGeneration_ = CurrentLossDeclaration().generation;
}

SoftwareDevice::~SoftwareDevice() {
    // Has to come first, while the target, depth and textures the waiting draws refer to are still
    // held.
    DrawPending();  // the application may still hold the back buffer or a texture drawn to
    // Cleared before the surfaces are let go, so nothing released below calls back into a device
    // that is being destroyed.
    link_->listener = nullptr;
    for (auto*& t : textures_) Assign<IDirect3DBaseTexture8>(t, nullptr);
    Assign<SoftwareVertexBuffer>(stream_, nullptr);
    Assign<SoftwareIndexBuffer>(indices_, nullptr);
    Assign<SoftwareSurface>(target_, nullptr);
    Assign<SoftwareSurface>(depth_, nullptr);
    Assign<SoftwareSurface>(backBuffer_, nullptr);
    Assign<SoftwareSurface>(autoDepth_, nullptr);
    link_->device = nullptr;
    ReleaseWindowPresenter();
}

// Builds the new buffers completely and switches the window before it touches the old ones, so a
// failure at any step leaves the previous buffers and states in place. Create calls it for a new
// device and Reset for an existing one, after drawing whatever was waiting.
HRESULT SoftwareDevice::MakeSwapChain(const D3DPRESENT_PARAMETERS& requested) {
    D3DFORMAT desktop = GetDeviceTestHooks().desktop24Bit ? D3DFMT_R8G8B8 : D3DFMT_X8R8G8B8;
    HRESULT hr = ValidatePresentParameters(requested, desktop);
    if (FAILED(hr)) return hr;
    D3DPRESENT_PARAMETERS p = requested;
    // Defaults are filled into a copy; params_ keeps the completed values, which Reset then
    // reports back to the caller.
    if (p.BackBufferWidth == 0) p.BackBufferWidth = 640;
    if (p.BackBufferHeight == 0) p.BackBufferHeight = 480;
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = desktop;
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    SoftwareSurface* back =
        SoftwareSurface::Create(link_, p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat,
                                D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, nullptr, false);
    if (!back) return D3DERR_OUTOFVIDEOMEMORY;
    SoftwareSurface* depth = nullptr;
    if (p.EnableAutoDepthStencil) {
        depth = SoftwareSurface::Create(link_, p.BackBufferWidth, p.BackBufferHeight,
                                        p.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL,
                                        D3DPOOL_DEFAULT, nullptr, false);
        if (!depth) {
            back->Release();
            return D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    // New buffers start black and at the far depth.
    for (UINT y = 0; y < back->Height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(back->Row(static_cast<int>(y)));
        std::fill(row, row + back->Width(), 0xFF000000u);
        if (depth) {
            auto* d = reinterpret_cast<std::uint16_t*>(depth->Row(static_cast<int>(y)));
            std::fill(d, d + depth->Width(), 0xFFFF);
            // The floor and ceiling bound the depths stored in a row. Here every depth is 0xFFFF,
            // so both bounds are exact.
            depth->DepthFloors()[y] = depth->DepthCeilings()[y] = 0xFFFF;
        }
    }
    // The last step that can fail. Both new surfaces are still owned by local pointers here and
    // must be released by hand.
    if (!SetWindowFullScreen(window_, !p.Windowed)) {
        back->Release();
        if (depth) depth->Release();
        return D3DERR_NOTAVAILABLE;
    }
    Assign<SoftwareSurface>(backBuffer_, nullptr);
    Assign<SoftwareSurface>(autoDepth_, nullptr);
    // The list of the last drawn frame refers to the old surfaces and must not be compared with a
    // frame for the new ones.
    drawn_.Clear();
    // The slots take over the reference each surface was created with, so no AddRef is needed.
    backBuffer_ = back;
    autoDepth_ = depth;
    params_ = p;
    SetDefaultStates();
    return D3D_OK;
}

// Runs after backBuffer_, autoDepth_ and params_ have been replaced, since the depth default, the
// render target and the viewport come from them. It also drops the references to bound textures
// and buffers, so after a Reset the application has to bind everything again.
void SoftwareDevice::SetDefaultStates() {
    std::fill(std::begin(renderStates_), std::end(renderStates_), 0);
    // Depth testing starts enabled only if the swap chain came with a depth buffer.
    renderStates_[D3DRS_ZENABLE] = autoDepth_ ? D3DZB_TRUE : D3DZB_FALSE;
    renderStates_[D3DRS_FILLMODE] = 3;
    renderStates_[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    renderStates_[D3DRS_ZWRITEENABLE] = TRUE;
    renderStates_[D3DRS_LASTPIXEL] = TRUE;
    renderStates_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates_[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    renderStates_[D3DRS_LIGHTING] = TRUE;
    renderStates_[D3DRS_COLORVERTEX] = TRUE;
    renderStates_[D3DRS_SOFTWAREVERTEXPROCESSING] =
        (behavior_ & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
    for (DWORD s = 0; s < D3D_MAX_TEXTURE_STAGES; ++s) {
        DWORD* st = stageStates_[s];
        std::fill(st, st + D3DTSS_TABLE_SIZE, 0);
        // Only stage 0 starts active; the later stages are disabled.
        st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        st[D3DTSS_TEXCOORDINDEX] = s;
        st[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        st[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        st[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        st[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        st[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    }
    for (auto*& t : textures_) Assign<IDirect3DBaseTexture8>(t, nullptr);
    Assign<SoftwareVertexBuffer>(stream_, nullptr);
    Assign<SoftwareIndexBuffer>(indices_, nullptr);
    streamStride_ = 0;
    baseVertex_ = 0;
    world_ = view_ = projection_ = Identity();
    material_ = {};
    lights_.clear();
    shader_ = 0;
    // target_ and depth_ take references of their own besides those of backBuffer_ and autoDepth_,
    // which is why the destructor releases all four slots.
    Assign<SoftwareSurface>(target_, backBuffer_);
    Assign<SoftwareSurface>(depth_, autoDepth_);
    viewport_ = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
    inScene_ = false;
}

// Turns a newly declared loss into device state. The generation is compared and stored, so each
// declaration is taken up once, and one that arrives while the device is already lost restarts the
// count of checks.
void SoftwareDevice::SyncLoss() {
    LossDeclaration loss = CurrentLossDeclaration();
    if (loss.generation != lossGeneration_) {
        lossGeneration_ = loss.generation;
        condition_ = Condition::kLost;
        lostChecksLeft_ = loss.lostChecks;
    }
}

bool SoftwareDevice::CanDraw() {
    SyncLoss();
    return condition_ == Condition::kOperational;
}

// Answers "lost" as many times as the declaration asked for, then "not reset" until a Reset
// succeeds. With lostChecks = 2 the calls return DEVICELOST, DEVICELOST, DEVICENOTRESET and so on.
HRESULT SoftwareDevice::TestCooperativeLevel() {
    SyncLoss();
    if (condition_ == Condition::kLost) {
        if (lostChecksLeft_ > 0) {
            --lostChecksLeft_;
            return D3DERR_DEVICELOST;
        }
        condition_ = Condition::kNotReset;
    }
    return condition_ == Condition::kNotReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT SoftwareDevice::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = caps_;
    return D3D_OK;
}

HRESULT SoftwareDevice::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (!mode) return D3DERR_INVALIDCALL;
    *mode = {params_.BackBufferWidth, params_.BackBufferHeight, 60, params_.BackBufferFormat};
    return D3D_OK;
}

HRESULT SoftwareDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    // The waiting draws belong to the current buffers, which MakeSwapChain is about to replace.
    DrawPending();
    SyncLoss();
    // While checks remain the device cannot be reset. Once the count is at 0 a Reset may go ahead
    // even if TestCooperativeLevel has not yet moved the state to kNotReset.
    if (condition_ == Condition::kLost && lostChecksLeft_ > 0) return D3DERR_DEVICELOST;
    // The application must first release its default-pool resources; until then the device stays
    // unusable and a later Reset can try again.
    if (link_->defaultPoolResources.load() != 0) {
        condition_ = Condition::kNotReset;
        return D3DERR_INVALIDCALL;
    }
    HRESULT hr = MakeSwapChain(*params);
    if (FAILED(hr)) {
        condition_ = Condition::kNotReset;
        return hr;
    }
    // Tells the caller what was really made: a requested size of 0 x 0 comes back as 640 x 480.
    params->BackBufferFormat = params_.BackBufferFormat;
    params->BackBufferWidth = params_.BackBufferWidth;
    params->BackBufferHeight = params_.BackBufferHeight;
    condition_ = Condition::kOperational;
    return D3D_OK;
}

HRESULT SoftwareDevice::Present(const RECT*, const RECT*, HWND window, const void*) {
    SyncLoss();
    // The frame is finished even when the device is lost, so waiting work does not carry over into
    // the next frame; only the delivery to the window is skipped.
    FinishFrame();
    if (condition_ != Condition::kOperational) return D3DERR_DEVICELOST;
    const SoftwareSurface& back = *backBuffer_;  // read only: its contents keep their number
    DeliverFrame(window ? window : window_, reinterpret_cast<const std::uint32_t*>(back.Row(0)),
                 static_cast<int>(back.Width()), static_cast<int>(back.Height()), back.Pitch(),
                 back.ContentVersion());
    return D3D_OK;
}

// There is one back buffer surface whatever count was asked for, so every valid index returns the
// same one, with a reference added for the caller.
HRESULT SoftwareDevice::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** out) {
    if (!out || index >= params_.BackBufferCount) return D3DERR_INVALIDCALL;
    backBuffer_->AddRef();
    *out = backBuffer_;
    return D3D_OK;
}

HRESULT SoftwareDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                      D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The output is already null here, so every refusal below leaves the caller with a null
    // pointer.
    if (width == 0 || height == 0 || width > caps_.MaxTextureWidth ||
        height > caps_.MaxTextureHeight || pool == D3DPOOL_SCRATCH) {
        return D3DERR_INVALIDCALL;
    }
    if (!IsTextureFormat(format) || format == GetDeviceTestHooks().refusedTextureFormat) {
        return D3DERR_INVALIDCALL;
    }
    // A texture can be a render target only in the default pool and in a format the rasteriser can
    // draw to.
    if ((usage & D3DUSAGE_RENDERTARGET) &&
        (pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(format))) {
        return D3DERR_INVALIDCALL;
    }
    *texture = SoftwareTexture::Create(link_, width, height, levels, usage, format, pool);
    return *texture ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT SoftwareDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                           IDirect3DVertexBuffer8** buffer) {
    // Checking the length here separates a bad argument from a failed allocation, since Create
    // returns null for both.
    if (!buffer || length == 0 || length > kMaxBufferBytes) return D3DERR_INVALIDCALL;
    *buffer = SoftwareVertexBuffer::Create(link_, length, usage, fvf, pool);
    return *buffer ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT SoftwareDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DIndexBuffer8** buffer) {
    if (!buffer || length == 0 || length > kMaxBufferBytes ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = SoftwareIndexBuffer::Create(link_, length, usage, format, pool);
    return *buffer ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT SoftwareDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                           IDirect3DSurface8** surface) {
    if (!surface || !IsTextureFormat(format)) return D3DERR_INVALIDCALL;
    *surface = SoftwareSurface::Create(link_, width, height, format, 0, D3DPOOL_SYSTEMMEM, nullptr);
    return *surface ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT SoftwareDevice::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                                  IDirect3DSurface8* dest, const POINT* destPoints) {
    if (!source || !dest || source == dest) return D3DERR_INVALIDCALL;
    SoftwareSurface* src = AsSurface(source);
    SoftwareSurface* dst = AsSurface(dest);
    // Draws that read or write either surface must land before the copy: otherwise the copy would
    // take stale pixels, or a late draw would cover the copied ones. Other waiting work can stay
    // put off.
    if (pending_.Uses(*src) || pending_.Uses(*dst)) DrawPending();
    if (src->Format() != dst->Format() || src->IsLocked() || dst->IsLocked()) {
        return D3DERR_INVALIDCALL;
    }
    RECT whole = {0, 0, static_cast<LONG>(src->Width()), static_cast<LONG>(src->Height())};
    // Without rectangles the whole source is copied once, to destPoints[0] if points are given and
    // otherwise to its own position.
    if (!sourceRects) count = 1;
    const int bpp = BytesPerPixel(src->Format());
    // Check every rectangle before copying any.
    for (int pass = 0; pass < 2; ++pass) {
        for (UINT i = 0; i < count; ++i) {
            const RECT& r = sourceRects ? sourceRects[i] : whole;
            LONG dx = destPoints ? destPoints[i].x : r.left;
            LONG dy = destPoints ? destPoints[i].y : r.top;
            LONG w = r.right - r.left, h = r.bottom - r.top;
            if (pass == 0) {
                // The destination is compared with its width minus w instead of adding dx + w,
                // which could overflow. For a destination 100 wide and a rectangle 30 wide, dx may
                // be 0 to 70.
                if (r.left < 0 || r.top < 0 || w <= 0 || h <= 0 ||
                    r.right > static_cast<LONG>(src->Width()) ||
                    r.bottom > static_cast<LONG>(src->Height()) || dx < 0 || dy < 0 ||
                    dx > static_cast<LONG>(dst->Width()) - w ||
                    dy > static_cast<LONG>(dst->Height()) - h) {
                    return D3DERR_INVALIDCALL;
                }
                continue;
            }
            for (LONG y = 0; y < h; ++y) {
                std::memcpy(dst->Row(dy + y) + dx * bpp, src->Row(r.top + y) + r.left * bpp,
                            static_cast<size_t>(w) * bpp);
            }
            // Depths copied in: the bounds kept for those rows no longer hold.
            if (std::uint16_t* floors = dst->DepthFloors()) {
                // 0 and 0xFFFF are the widest bounds a 16-bit depth can have, so they hold
                // whatever values were copied, without reading them.
                std::fill(floors + dy, floors + dy + h, std::uint16_t{0});
                std::fill(dst->DepthCeilings() + dy, dst->DepthCeilings() + dy + h,
                          std::uint16_t{0xFFFF});
            }
        }
    }
    return D3D_OK;
}

HRESULT SoftwareDevice::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) {
    // A null target keeps the current one, but a null depth takes the depth buffer away.
    SoftwareSurface* t = target ? AsSurface(target) : target_;
    SoftwareSurface* d = depth ? AsSurface(depth) : nullptr;
    if (!t || !IsRenderTargetFormat(t->Format())) return D3DERR_INVALIDCALL;
    // The depth surface has to cover the target, so a pixel inside the target always has a depth
    // to test.
    if (d &&
        (!IsDepthFormat(d->Format()) || d->Width() < t->Width() || d->Height() < t->Height())) {
        return D3DERR_INVALIDCALL;
    }
    // Keeps the waiting list to one target and one depth surface, which FinishFrame relies on when
    // it asks the list for its Target() and Depth(). Drawing also comes before Assign, which may
    // drop the last reference of the old surfaces.
    DrawPending();
    Assign(target_, t);
    Assign(depth_, d);
    viewport_ = {0, 0, t->Width(), t->Height(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT SoftwareDevice::GetRenderTarget(IDirect3DSurface8** target) {
    if (!target) return D3DERR_INVALIDCALL;
    target_->AddRef();
    *target = target_;
    return D3D_OK;
}

HRESULT SoftwareDevice::GetDepthStencilSurface(IDirect3DSurface8** depth) {
    if (!depth) return D3DERR_INVALIDCALL;
    *depth = depth_;
    // The output has already been set to null when there is no depth surface.
    if (!depth_) return D3DERR_NOTFOUND;
    depth_->AddRef();
    return D3D_OK;
}

HRESULT SoftwareDevice::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT SoftwareDevice::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// Checks the arguments before the device state, so a bad call fails even on a lost device, while a
// good one then succeeds without clearing. The target, depth, viewport and values are captured
// now, because the clear may run after the application has changed them.
HRESULT SoftwareDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                              float z, DWORD) {
    if ((flags & D3DCLEAR_ZBUFFER) && !depth_) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !depth_) return D3DERR_INVALIDCALL;
    if (!CanDraw()) return D3D_OK;
    // A null rects makes the count 0, which ClearNow takes as the whole viewport.
    const ClearInputs in{target_, depth_, viewport_, flags, color, z, rects ? count : 0};
    if (RoomToPutOff(std::uint64_t{sizeof(D3DRECT)} * in.rectCount)) {
        pending_.AddClear(in, rects);
    } else {
        ClearNow(in, rects);
    }
    return D3D_OK;
}

// Decides whether work needing this many bytes can wait. Work too large for even an empty list
// returns false after the list has been drawn, so the caller can draw at once and still keep the
// order. Otherwise the list is emptied if the new entry would not fit beside what it holds, and
// the caller may add it.
bool SoftwareDevice::RoomToPutOff(std::uint64_t bytes) {
    if (bytes > kMaxPutOffBytes) {
        DrawPending();
        // Needed although DrawPending sets it too: with an empty list that call does nothing, yet
        // the caller is about to draw outside the list.
        partOfFrameDrawn_ = true;
        return false;
    }
    if (pending_.Size() + bytes > kMaxPutOffBytes) DrawPending();
    return true;
}

// Clears each rectangle clipped to the captured viewport. in.depth may be null, and is used only
// under the z-buffer flag, for which Clear has already required a depth surface.
void SoftwareDevice::ClearNow(const ClearInputs& in, const D3DRECT* rects) {
    const D3DVIEWPORT8& vp = in.viewport;
    const LONG vx0 = static_cast<LONG>(vp.X), vy0 = static_cast<LONG>(vp.Y);
    const LONG vx1 = vx0 + static_cast<LONG>(vp.Width);
    const LONG vy1 = vy0 + static_cast<LONG>(vp.Height);
    D3DRECT whole = {vx0, vy0, vx1, vy1};
    DWORD count = in.rectCount;
    if (count == 0) {
        rects = &whole;
        count = 1;
    }
    SoftwareSurface* target = in.target;
    SoftwareSurface* depth = in.depth;
    // A format without alpha stores its top byte as 0xFF: colour 0x00102030 is written as
    // 0xFF102030.
    const std::uint32_t pixel = in.color | (target->Format() == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u);
    // NaN is handled apart because clamp would pass it through, and converting it to an integer is
    // undefined.
    const float zc = std::isnan(in.z) ? 0.0f : std::clamp(in.z, 0.0f, 1.0f);
    // Adding 0.5 rounds to the nearest step: 0.5 gives 32768 and 1.0 gives 65535, which still fits
    // in 16 bits.
    const auto depthValue = static_cast<std::uint16_t>(zc * 65535.0f + 0.5f);
    for (DWORD i = 0; i < count; ++i) {
        LONG x0 = std::max(rects[i].x1, vx0), y0 = std::max(rects[i].y1, vy0);
        LONG x1 = std::min(rects[i].x2, vx1), y1 = std::min(rects[i].y2, vy1);
        if (x0 >= x1 || y0 >= y1) continue;  // empty, reversed or beside the viewport
        if (in.flags & D3DCLEAR_TARGET) FillRows(target, x0, y0, x1, y1, pixel);
        if ((in.flags & D3DCLEAR_ZBUFFER) && y0 < static_cast<LONG>(depth->Height())) {
            const LONG end = std::min(x1, static_cast<LONG>(depth->Width()));
            const LONG bottom = std::min(y1, static_cast<LONG>(depth->Height()));
            if (x0 < end) FillRows(depth, x0, y0, end, bottom, depthValue);
            const bool wholeRow = x0 == 0 && end == static_cast<LONG>(depth->Width());
            for (LONG y = y0; y < bottom; ++y) {
                std::uint16_t& floor = depth->DepthFloors()[y];
                std::uint16_t& ceiling = depth->DepthCeilings()[y];
                // A fully cleared row holds one value, so both bounds become exact. A partly
                // cleared row keeps depths nobody looked at, so its bounds may only widen: bounds
                // 100 and 200 with a partial clear to 65535 become 100 and 65535.
                floor = wholeRow ? depthValue : std::min(floor, depthValue);
                ceiling = wholeRow ? depthValue : std::max(ceiling, depthValue);
            }
        }
    }
}

HRESULT SoftwareDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state) {
        case D3DTS_WORLD:
            world_ = *matrix;
            return D3D_OK;
        case D3DTS_VIEW:
            view_ = *matrix;
            return D3D_OK;
        case D3DTS_PROJECTION:
            projection_ = *matrix;
            return D3D_OK;
        default:
            // The eight texture matrices are accepted but not kept, and GetTransform answers with
            // the identity for them.
            return state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8 ? D3D_OK
                                                                         : D3DERR_INVALIDCALL;
    }
}

HRESULT SoftwareDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state) {
        case D3DTS_WORLD:
            *matrix = world_;
            return D3D_OK;
        case D3DTS_VIEW:
            *matrix = view_;
            return D3D_OK;
        case D3DTS_PROJECTION:
            *matrix = projection_;
            return D3D_OK;
        default:
            *matrix = Identity();
            return state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8 ? D3D_OK
                                                                         : D3DERR_INVALIDCALL;
    }
}

HRESULT SoftwareDevice::SetViewport(const D3DVIEWPORT8* vp) {
    // The sums are made in 64 bits, since X + Width in 32 bits could wrap to a small number and
    // pass. With this check a viewport stays inside the target.
    if (!vp || std::uint64_t{vp->X} + vp->Width > target_->Width() ||
        std::uint64_t{vp->Y} + vp->Height > target_->Height()) {
        return D3DERR_INVALIDCALL;
    }
    viewport_ = *vp;
    return D3D_OK;
}

HRESULT SoftwareDevice::GetViewport(D3DVIEWPORT8* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = viewport_;
    return D3D_OK;
}

HRESULT SoftwareDevice::SetMaterial(const D3DMATERIAL8* material) {
    if (!material) return D3DERR_INVALIDCALL;
    material_ = *material;
    return D3D_OK;
}

HRESULT SoftwareDevice::GetMaterial(D3DMATERIAL8* material) {
    if (!material) return D3DERR_INVALIDCALL;
    *material = material_;
    return D3D_OK;
}

HRESULT SoftwareDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
    if (!light) return D3DERR_INVALIDCALL;
    // Creates the slot if the index is new. Only the light is replaced, so one that is enabled
    // stays enabled.
    lights_[index].light = *light;
    return D3D_OK;
}

HRESULT SoftwareDevice::GetLight(DWORD index, D3DLIGHT8* light) {
    // Uses find rather than the index operator, so asking for an unknown light does not create it.
    auto it = lights_.find(index);
    if (!light || it == lights_.end()) return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT SoftwareDevice::LightEnable(DWORD index, BOOL enable) {
    LightSlot& slot = lights_[index];
    // Type 0 means no light has been set at this index, so enabling or disabling it first gives it
    // a white directional light along +z.
    if (slot.light.Type == 0) {
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        slot.light.Diffuse = {1, 1, 1, 0};
        slot.light.Direction = {0, 0, 1};
    }
    slot.enabled = enable != FALSE;
    return D3D_OK;
}

HRESULT SoftwareDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state >= D3DRS_TABLE_SIZE) return D3DERR_INVALIDCALL;
    // Waiting draws need not be flushed: each carries the state values captured when it was
    // issued.
    renderStates_[state] = value;
    return D3D_OK;
}

HRESULT SoftwareDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || state >= D3DRS_TABLE_SIZE) return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT SoftwareDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= D3D_MAX_TEXTURE_STAGES) return D3DERR_INVALIDCALL;
    // The slot's reference keeps the texture alive while it is bound, even if the application
    // releases its own.
    Assign(textures_[stage], texture);
    return D3D_OK;
}

HRESULT SoftwareDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    if (!texture || stage >= D3D_MAX_TEXTURE_STAGES) return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT SoftwareDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                             DWORD value) {
    if (stage >= D3D_MAX_TEXTURE_STAGES || type >= D3DTSS_TABLE_SIZE) return D3DERR_INVALIDCALL;
    stageStates_[stage][type] = value;
    return D3D_OK;
}

HRESULT SoftwareDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                             DWORD* value) {
    if (!value || stage >= D3D_MAX_TEXTURE_STAGES || type >= D3DTSS_TABLE_SIZE) {
        return D3DERR_INVALIDCALL;
    }
    *value = stageStates_[stage][type];
    return D3D_OK;
}

namespace {

// Translates the raw state values of one draw into the rasteriser's terms. Common combinations get
// kinds of their own, the rest fall back to a table or a generic kind, and whatever is not set
// here keeps the defaults of RasterState.
RasterState BuildRasterState(const DrawInputs& in) {
    RasterState rs;
    OutputState& o = rs.output;
    if (in.alphaTestEnable) {
        auto func = static_cast<D3DCMPFUNC>(in.alphaFunc);
        // Only the low 8 bits of the reference count: 0x180 compares as 0x80.
        o.alphaRef = static_cast<std::uint8_t>(in.alphaRef);
        if (func == D3DCMP_GREATER) {
            o.alphaTest = AlphaTestKind::kGreater;
        } else if (func != D3DCMP_ALWAYS) {
            // The comparison is worked out once for all 256 alpha values, so a pixel needs one
            // lookup. With LESSEQUAL and reference 128, entries 0 to 128 pass and 129 to 255 fail.
            o.alphaTest = AlphaTestKind::kTable;
            for (std::uint32_t a = 0; a < 256; ++a) {
                std::uint32_t ref = o.alphaRef;
                bool pass;
                switch (func) {
                    case D3DCMP_LESS:
                        pass = a < ref;
                        break;
                    case D3DCMP_EQUAL:
                        pass = a == ref;
                        break;
                    case D3DCMP_LESSEQUAL:
                        pass = a <= ref;
                        break;
                    case D3DCMP_NOTEQUAL:
                        pass = a != ref;
                        break;
                    case D3DCMP_GREATEREQUAL:
                        pass = a >= ref;
                        break;
                    case D3DCMP_NEVER:
                        pass = false;
                        break;
                    // Values that are no known comparison let every pixel pass.
                    default:
                        pass = true;
                        break;
                }
                o.alphaPasses[a] = pass;
            }
        }
    }
    if (in.alphaBlendEnable) {
        o.srcBlend = static_cast<D3DBLEND>(in.srcBlend);
        o.destBlend = static_cast<D3DBLEND>(in.destBlend);
        if (o.srcBlend == D3DBLEND_SRCALPHA && o.destBlend == D3DBLEND_INVSRCALPHA) {
            o.blend = BlendKind::kOver;
        } else if (o.srcBlend == D3DBLEND_SRCALPHA && o.destBlend == D3DBLEND_ONE) {
            // ONE with ZERO just replaces the destination, so that pair keeps the default kind and
            // needs no blending; all pairs not named here are generic.
            o.blend = BlendKind::kAdd;
        } else if (!(o.srcBlend == D3DBLEND_ONE && o.destBlend == D3DBLEND_ZERO)) {
            o.blend = BlendKind::kGeneric;
        }
    }
    // Without a depth surface the test stays off even if the state enables it. Depth writes depend
    // on the test as well: with zEnable off nothing is written, whatever zWriteEnable says.
    if (in.zEnable && in.depth) {
        o.depthFunc = static_cast<D3DCMPFUNC>(in.zFunc);
        o.depth = o.depthFunc == D3DCMP_LESSEQUAL ? DepthKind::kLessEqual : DepthKind::kGeneric;
        o.depthWrite = in.zWriteEnable != 0;
    }
    o.alphaFill = in.target->Format() == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;

    rs.stage.colorOp = in.colorOp;
    rs.stage.colorArg1 = in.colorArg1;
    rs.stage.colorArg2 = in.colorArg2;
    rs.stage.alphaOp = in.alphaOp;
    rs.stage.alphaArg1 = in.alphaArg1;
    rs.stage.alphaArg2 = in.alphaArg2;
    rs.stage.textureFactor = in.textureFactor;
    rs.texture.surface = in.texture;
    rs.texture.addressU = static_cast<D3DTEXTUREADDRESS>(in.addressU);
    rs.texture.addressV = static_cast<D3DTEXTUREADDRESS>(in.addressV);
    rs.flatShade = in.shadeMode == D3DSHADE_FLAT;
    rs.cull = static_cast<D3DCULL>(in.cullMode);
    rs.target = in.target;
    // Follows the depth kind just chosen, so the rasteriser gets a depth surface exactly when
    // there is a test to run.
    rs.depth = o.depth != DepthKind::kNone ? in.depth : nullptr;
    const D3DVIEWPORT8& vp = in.viewport;
    rs.clipLeft = static_cast<int>(vp.X);
    rs.clipTop = static_cast<int>(vp.Y);
    rs.clipRight = static_cast<int>(std::min<DWORD>(vp.X + vp.Width, in.target->Width()));
    rs.clipBottom = static_cast<int>(std::min<DWORD>(vp.Y + vp.Height, in.target->Height()));
    return rs;
}

// Draws triangles whose corners corners(p, v) gives (false: triangle p is not drawn); two
// pre-transformed triangles after one another that make a screen rectangle draw as one.
template <typename CornersFn>
void DrawCorners(Rasterizer& rasterizer, const DrawInputs& in, UINT primitiveCount,
                 CornersFn corners) {
    const FvfLayout layout = DecodeFvf(in.fvf);
    const RasterState state = BuildRasterState(in);
    VertexTransform transform{in.worldViewProj, in.viewport};
    // A pair that draws as one rectangle moves p on twice, here and in the loop header. If the
    // next triangle is skipped or does not complete a rectangle, only the current one is drawn and
    // the next gets its own turn.
    for (UINT p = 0; p < primitiveCount; ++p) {
        const std::uint8_t* v[3];
        if (!corners(p, v)) continue;
        const std::uint8_t* next[3];
        if (layout.pretransformed && p + 1 < primitiveCount && corners(p + 1, next) &&
            DrawPretransformedQuad(rasterizer, state, layout, v, next)) {
            ++p;
            continue;
        }
        DrawVertexTriangle(rasterizer, state, layout, transform, v[0], v[1], v[2]);
    }
}

}  // namespace

// Takes a copy of everything a draw depends on apart from its vertices, so the draw can run later,
// after the states have changed. Only stage 0 is captured. The caller must have ruled out shader
// handles, because shader_ is stored as the FVF code.
DrawInputs SoftwareDevice::CaptureDrawInputs(const FvfLayout& layout) {
    DrawInputs in;
    // Clears the padding and the unset fields too, so equal states give equal bytes.
    std::memset(&in, 0, sizeof in);
    if (textures_[0]) {
        auto* tex = static_cast<SoftwareTexture*>(static_cast<IDirect3DTexture8*>(textures_[0]));
        in.texture = &tex->Level0();
        // Records which contents the draw reads, so a texture repainted between two frames can be
        // told from an unchanged one.
        in.textureVersion = in.texture->ContentVersion();
    }
    in.target = target_;
    in.depth = depth_;
    // Pre-transformed vertices do not use the matrices, so the field stays zero and a matrix
    // change does not make such draws look different.
    if (!layout.pretransformed) in.worldViewProj = Multiply(Multiply(world_, view_), projection_);
    in.viewport = viewport_;
    in.fvf = shader_;
    const DWORD* r = renderStates_;
    in.alphaTestEnable = r[D3DRS_ALPHATESTENABLE];
    in.alphaFunc = r[D3DRS_ALPHAFUNC];
    in.alphaRef = r[D3DRS_ALPHAREF];
    in.alphaBlendEnable = r[D3DRS_ALPHABLENDENABLE];
    in.srcBlend = r[D3DRS_SRCBLEND];
    in.destBlend = r[D3DRS_DESTBLEND];
    in.zEnable = r[D3DRS_ZENABLE];
    in.zFunc = r[D3DRS_ZFUNC];
    in.zWriteEnable = r[D3DRS_ZWRITEENABLE];
    in.textureFactor = r[D3DRS_TEXTUREFACTOR];
    in.shadeMode = r[D3DRS_SHADEMODE];
    in.cullMode = r[D3DRS_CULLMODE];
    const DWORD* st = stageStates_[0];
    in.colorOp = st[D3DTSS_COLOROP];
    in.colorArg1 = st[D3DTSS_COLORARG1];
    in.colorArg2 = st[D3DTSS_COLORARG2];
    in.alphaOp = st[D3DTSS_ALPHAOP];
    in.alphaArg1 = st[D3DTSS_ALPHAARG1];
    in.alphaArg2 = st[D3DTSS_ALPHAARG2];
    in.addressU = st[D3DTSS_ADDRESSU];
    in.addressV = st[D3DTSS_ADDRESSV];
    // The size of the decoded vertex, not the caller's stride: put-off vertices are stored without
    // the gaps between them.
    in.vertexSize = static_cast<std::uint32_t>(layout.size);
    return in;
}

// The common end of the four draw calls. index maps a corner's position in the primitive sequence
// to a vertex number, or to a negative one if it is invalid. The first pass finds the range of
// vertices in use; then either everything is drawn at once from the caller's memory, or corner
// numbers and vertices are copied into the waiting list.
template <typename IndexFn>
void SoftwareDevice::DrawTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount,
                                   const std::uint8_t* vertices, UINT stride, UINT vertexLimit,
                                   IndexFn index) {
    if (!CanDraw()) return;
    if (shader_ >= kFirstShaderHandle) {
        RecordShaderDraw();
        return;
    }
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN) {
        return;
    }
    FvfLayout layout = DecodeFvf(shader_);
    // A stride shorter than the FVF's vertex would make reads run into the next vertex and, at the
    // last one, past the data.
    if (!layout.valid || stride < static_cast<UINT>(layout.size)) return;
    DrawInputs in = CaptureDrawInputs(layout);
    // The vertex numbers of triangle p's corners; false when one is out of range.
    auto numbers = [&](UINT p, std::uint32_t* n) {
        UINT corner[3];
        if (type == D3DPT_TRIANGLELIST) {
            corner[0] = 3 * p, corner[1] = 3 * p + 1, corner[2] = 3 * p + 2;
        } else if (type == D3DPT_TRIANGLESTRIP) {
            // Odd triangles of a strip swap two corners to keep the winding.
            corner[0] = p, corner[1] = p + 1 + (p & 1), corner[2] = p + 2 - (p & 1);
        } else {
            corner[0] = 0, corner[1] = p + 1, corner[2] = p + 2;
        }
        // Checking before the narrowing keeps a 64-bit sum of base and index from wrapping to a
        // valid number. After a failure n may be partly written and must not be used.
        for (int k = 0; k < 3; ++k) {
            long long i = index(corner[k]);
            if (i < 0 || static_cast<unsigned long long>(i) >= vertexLimit) return false;
            n[k] = static_cast<std::uint32_t>(i);
        }
        return true;
    };
    std::uint32_t low = 0xFFFFFFFFu, high = 0;
    for (UINT p = 0; p < primitiveCount; ++p) {
        std::uint32_t n[3];
        // A triangle with a bad corner is left out on its own; the others are still drawn.
        if (!numbers(p, n)) continue;
        low = std::min({low, n[0], n[1], n[2]});
        high = std::max({high, n[0], n[1], n[2]});
    }
    if (low > high) return;  // no triangle to draw
    // Corners keep their vertex numbers, so that triangles sharing a vertex still share it.
    const std::uint64_t kept = std::uint64_t{12} * primitiveCount +
                               (std::uint64_t{high} - low + 1) * static_cast<UINT>(layout.size);
    // Twelve bytes a triangle hold its three corner numbers. Two triangles over vertices 10 to 13
    // of 24 bytes each need 24 + 4 * 24 = 120 bytes.
    if (!RoomToPutOff(kept)) {
        // Too large to copy: drawn now, from the caller's vertices.
        DrawCorners(rasterizer_, in, primitiveCount, [&](UINT p, const std::uint8_t** v) {
            std::uint32_t n[3];
            if (!numbers(p, n)) return false;
            for (int k = 0; k < 3; ++k) v[k] = vertices + static_cast<std::size_t>(n[k]) * stride;
            return true;
        });
        return;
    }
    in.primitives = primitiveCount;
    // The whole range from low to high is kept, including vertices in between that no corner
    // names, so a corner's new number is simply its old one minus low.
    in.vertices = high - low + 1;
    std::uint32_t* corners = nullptr;
    std::uint8_t* bytes = nullptr;
    pending_.AddDraw(in, &corners, &bytes);
    for (UINT p = 0; p < primitiveCount; ++p, corners += 3) {
        if (!numbers(p, corners)) {
            // Skipped triangles keep their place in the list, so triangle p's corners are always
            // found at 3 * p. This also overwrites whatever numbers left behind.
            corners[0] = corners[1] = corners[2] = kSkippedTriangle;
            continue;
        }
        for (int k = 0; k < 3; ++k) corners[k] -= low;
    }
    // After this copy the draw no longer depends on the caller's vertices or indices, so a buffer
    // may be rewritten or released straight away. The loop ends because high is below vertexLimit
    // and so below the largest 32-bit value. With a stride of 32 and a 24-byte vertex, 24 bytes of
    // each are kept.
    for (std::uint32_t n = low; n <= high; ++n, bytes += layout.size) {
        std::memcpy(bytes, vertices + static_cast<std::size_t>(n) * stride, layout.size);
    }
}

// Replays a list in the order it was recorded, reading only what the entries captured and not the
// device's current states. The list itself is left as it is, so FinishFrame can keep it for
// comparison.
void SoftwareDevice::Draw(const DrawList& list) {
    list.ForEach(
        [this](const ClearInputs& in, const D3DRECT* rects) { ClearNow(in, rects); },
        [this](const DrawInputs& in, const std::uint32_t* corners, const std::uint8_t* bytes) {
            DrawCorners(rasterizer_, in, in.primitives, [&](UINT p, const std::uint8_t** v) {
                const std::uint32_t* n = corners + 3 * std::size_t{p};
                // Looking at the first corner is enough, because all three are marked together.
                if (n[0] == kSkippedTriangle) return false;
                for (int k = 0; k < 3; ++k) {
                    v[k] = bytes + std::size_t{n[k]} * in.vertexSize;
                }
                return true;
            });
        });
}

// Draws the waiting work in the middle of a frame. The surfaces then no longer show the last
// finished frame, so drawn_ is dropped, and partOfFrameDrawn_ keeps FinishFrame from taking the
// rest of the list for a whole frame.
void SoftwareDevice::DrawPending() {
    if (pending_.Empty()) return;
    Draw(pending_);
    pending_.Clear();
    drawn_.Clear();
    partOfFrameDrawn_ = true;
}

// Draws what is waiting at the end of a frame, or skips it when the same frame is already in the
// surfaces. A skip needs a list that makes the whole frame by itself, equals the last one drawn,
// and finds target and depth with the content numbers they had after that drawing.
void SoftwareDevice::FinishFrame() {
    const bool whole = !partOfFrameDrawn_ && pending_.DrawsWholeFrame();
    // Reset for the next frame, after whole has used it.
    partOfFrameDrawn_ = false;
    auto version = [](const SoftwareSurface* s) { return s ? s->ContentVersion() : 0; };
    // The surfaces' numbers first: they are cheaper to compare than the lists.
    if (whole && version(pending_.Target()) == drawnTarget_ &&
        version(pending_.Depth()) == drawnDepth_ && pending_.SameAs(drawn_)) {
        pending_.Clear();
        return;
    }
    Draw(pending_);
    if (whole) {
        std::swap(drawn_, pending_);
        // Read after drawing, since these numbers must stand for the finished contents. Any later
        // write to either surface changes its number and so forces the next frame to be drawn.
        drawnTarget_ = version(drawn_.Target());
        drawnDepth_ = version(drawn_.Depth());
    } else {
        drawn_.Clear();
    }
    // After the swap this empties the older list; otherwise it empties the one just drawn.
    pending_.Clear();
}

void SoftwareDevice::BeforeSurfaceUse(const SoftwareSurface& surface) {
    // Surfaces the list does not touch leave it waiting, so using an unrelated surface does not
    // split the frame.
    if (pending_.Uses(surface)) DrawPending();
}

namespace {

// How many vertices or indices a draw reads, for the range checks of the draw calls. Counts are
// capped at kMaxPrimitives first, so the largest product, 3 * 4194304 = 12582912, fits easily.
UINT CornerCount(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
        case D3DPT_TRIANGLELIST:
            return primitives * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return primitives + 2;
        case D3DPT_LINELIST:
            return primitives * 2;
        case D3DPT_LINESTRIP:
            return primitives + 1;
        default:
            return primitives;
    }
}

constexpr UINT kMaxPrimitives = 1u << 22;

}  // namespace

HRESULT SoftwareDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex,
                                      UINT primitiveCount) {
    if (primitiveCount > kMaxPrimitives) return D3DERR_INVALIDCALL;
    if (!stream_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
    // Only whole vertices count: 100 bytes at a stride of 24 hold 4.
    UINT limit = stream_->Length() / streamStride_;
    if (static_cast<unsigned long long>(startVertex) + CornerCount(type, primitiveCount) > limit) {
        return D3DERR_INVALIDCALL;
    }
    DrawTriangles(type, primitiveCount, stream_->Bytes(), streamStride_, limit,
                  [startVertex](UINT i) { return static_cast<long long>(startVertex) + i; });
    return D3D_OK;
}

HRESULT SoftwareDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex,
                                             UINT primitiveCount) {
    if (primitiveCount > kMaxPrimitives) return D3DERR_INVALIDCALL;
    if (!stream_ || streamStride_ == 0 || !indices_) return D3DERR_INVALIDCALL;
    const UINT indexSize = indices_->Format() == D3DFMT_INDEX32 ? 4 : 2;
    // Calculated in 64 bits, so a large startIndex cannot wrap past the check. Indices 6 to 11 of
    // two bytes need (6 + 6) * 2 = 24 bytes.
    if ((static_cast<unsigned long long>(startIndex) + CornerCount(type, primitiveCount)) *
            indexSize >
        indices_->Length()) {
        return D3DERR_INVALIDCALL;
    }
    const std::uint8_t* idx = indices_->Bytes() + static_cast<size_t>(startIndex) * indexSize;
    const UINT base = baseVertex_;
    DrawTriangles(type, primitiveCount, stream_->Bytes(), streamStride_,
                  stream_->Length() / streamStride_, [idx, indexSize, base](UINT i) {
                      std::uint32_t n = 0;
                      // Copies two or four bytes into a zeroed number, which gives the right value
                      // on a little-endian machine and needs no aligned index pointer.
                      // DrawTriangles checks the result, with the base added, against the vertices
                      // in the stream.
                      std::memcpy(&n, idx + static_cast<size_t>(i) * indexSize, indexSize);
                      return static_cast<long long>(base) + n;
                  });
    return D3D_OK;
}

HRESULT SoftwareDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount,
                                        const void* vertices, UINT stride) {
    if (!vertices || stride == 0 || primitiveCount > kMaxPrimitives) return D3DERR_INVALIDCALL;
    UINT corners = CornerCount(type, primitiveCount);
    // The size of the caller's array is not known, so it must hold every vertex the primitive
    // count implies; that count is also the limit.
    DrawTriangles(type, primitiveCount, static_cast<const std::uint8_t*>(vertices), stride, corners,
                  [](UINT i) { return static_cast<long long>(i); });
    // Direct3D forgets the stream source after a draw from user memory.
    Assign<SoftwareVertexBuffer>(stream_, nullptr);
    return D3D_OK;
}

HRESULT SoftwareDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex,
                                               UINT vertexCount, UINT primitiveCount,
                                               const void* indices, D3DFORMAT indexFormat,
                                               const void* vertices, UINT stride) {
    if (!vertices || !indices || stride == 0 || primitiveCount > kMaxPrimitives ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    const UINT indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    const auto* idx = static_cast<const std::uint8_t*>(indices);
    // Vertices are numbered from the start of the array, so the valid indices run from minIndex up
    // to this limit. With minIndex 10 and 4 vertices, 10 to 13 are drawn, and a triangle using 9
    // or 14 is skipped.
    const unsigned long long limit = static_cast<unsigned long long>(minIndex) + vertexCount;
    DrawTriangles(type, primitiveCount, static_cast<const std::uint8_t*>(vertices), stride,
                  static_cast<UINT>(std::min<unsigned long long>(limit, 0xFFFFFFFFu)),
                  [idx, indexSize, minIndex](UINT i) {
                      std::uint32_t n = 0;
                      std::memcpy(&n, idx + static_cast<size_t>(i) * indexSize, indexSize);
                      return n < minIndex ? -1LL : static_cast<long long>(n);
                  });
    // As in DrawPrimitiveUP, the stream is forgotten, and here the indices are too.
    Assign<SoftwareVertexBuffer>(stream_, nullptr);
    Assign<SoftwareIndexBuffer>(indices_, nullptr);
    return D3D_OK;
}

HRESULT SoftwareDevice::CreateVertexShader(const DWORD* declaration, const DWORD* function,
                                           UINT functionSize, DWORD* handle, DWORD) {
    if (!declaration || !handle) return D3DERR_INVALIDCALL;
    int declTokens = 0;
    // The declaration has no length, so the scan stops at the end token or at the limit. It is
    // checked for an end but not stored.
    while (declTokens < kMaxDeclarationTokens && declaration[declTokens] != D3DVSD_END()) {
        ++declTokens;
    }
    if (declTokens == kMaxDeclarationTokens) return D3DERR_INVALIDCALL;
    std::vector<DWORD> tokens;
    // Without a function the shader is stored with no tokens, and its handle is still valid.
    if (function) {
        UINT count = functionSize / 4;
        if (count < 2 || (function[0] & 0xFFFF0000u) != 0xFFFE0000u) return D3DERR_INVALIDCALL;
        UINT end = 1;
        while (end < count && function[end] != D3DVS_END_TOKEN) ++end;
        // An end token has to lie within functionSize; the stored copy includes it and drops
        // anything after it.
        if (end == count) return D3DERR_INVALIDCALL;
        tokens.assign(function, function + end + 1);
    }
    DWORD h = nextShader_;
    // The counter only moves on, so deleting a shader does not make its handle available to the
    // next one.
    nextShader_ += 2;
    shaders_[h] = std::move(tokens);
    *handle = h;
    return D3D_OK;
}

HRESULT SoftwareDevice::SetVertexShader(DWORD handle) {
    // Values below the first handle are accepted unchecked; a bad FVF shows up at draw time, when
    // DrawTriangles finds its layout invalid and draws nothing.
    if (handle >= kFirstShaderHandle && shaders_.find(handle) == shaders_.end()) {
        return D3DERR_INVALIDCALL;
    }
    shader_ = handle;
    return D3D_OK;
}

HRESULT SoftwareDevice::GetVertexShader(DWORD* handle) {
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = shader_;
    return D3D_OK;
}

HRESULT SoftwareDevice::DeleteVertexShader(DWORD handle) {
    if (shaders_.erase(handle) == 0) return D3DERR_INVALIDCALL;
    // Keeps shader_ from naming a shader that is gone.
    if (shader_ == handle) shader_ = 0;
    return D3D_OK;
}

HRESULT SoftwareDevice::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
    // Testing reg first keeps the subtraction from wrapping. Register 90 with count 6 just fits,
    // and 96 is allowed only with count 0.
    if (!data || reg > kVertexShaderConstants || count > kVertexShaderConstants - reg) {
        return D3DERR_INVALIDCALL;
    }
    std::memcpy(constants_.data() + reg * 4, data, static_cast<size_t>(count) * 16);
    return D3D_OK;
}

HRESULT SoftwareDevice::GetVertexShaderConstant(DWORD reg, void* data, DWORD count) {
    if (!data || reg > kVertexShaderConstants || count > kVertexShaderConstants - reg) {
        return D3DERR_INVALIDCALL;
    }
    std::memcpy(data, constants_.data() + reg * 4, static_cast<size_t>(count) * 16);
    return D3D_OK;
}

HRESULT SoftwareDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    // There is only stream 0; clearing another stream is harmless and succeeds, setting one fails.
    if (stream != 0) return buffer ? D3DERR_INVALIDCALL : D3D_OK;
    Assign(stream_, static_cast<SoftwareVertexBuffer*>(buffer));
    streamStride_ = stride;
    return D3D_OK;
}

HRESULT SoftwareDevice::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
    Assign(indices_, static_cast<SoftwareIndexBuffer*>(buffer));
    // Added to each index by DrawIndexedPrimitive; the user-memory variant does not use it.
    baseVertex_ = baseVertexIndex;
    return D3D_OK;
}

}  // namespace platform::d3d8
