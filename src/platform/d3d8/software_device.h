// The software Direct3D 8 device: state, resources, drawing through the rasteriser, presenting
// and the lost-device cycle of the test hooks.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8/device_link.h"
#include "platform/d3d8/draw_list.h"
#include "platform/d3d8/rasterizer.h"
#include "platform/d3d8/ref_counted.h"
#include "platform/d3d8/software_buffer.h"
#include "platform/d3d8/software_surface.h"
#include "platform/d3d8/software_texture.h"
#include "platform/d3d8/vertex_pipeline.h"

namespace platform::d3d8 {

// Checks the parameters a device can be made or reset with.
HRESULT ValidatePresentParameters(const D3DPRESENT_PARAMETERS& params, D3DFORMAT desktop);

// Clears and draws are put off until something looks: a present, a lock or copy of a surface
// they use, a change of render target, a reset. A present whose frame is the frame drawn last,
// over a target and depth buffer untouched since, draws nothing: the back buffer holds it.
class SoftwareDevice final : public RefCounted<IDirect3DDevice8>, private SurfaceUseListener {
  public:
    // Null when the parameters are refused or memory is short (*result says which).
    static SoftwareDevice* Create(HWND window, DWORD behavior, const D3DPRESENT_PARAMETERS& params,
                                  const D3DCAPS8& caps, HRESULT* result);
    ~SoftwareDevice() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window,
                    const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface8** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                               IDirect3DSurface8** surface) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                      IDirect3DSurface8* dest, const POINT* destPoints) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** target) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** depth) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride) override;
    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, UINT functionSize,
                               DWORD* handle, DWORD usage) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT DeleteVertexShader(DWORD handle) override;
    HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
    HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;

  private:
    enum class Condition { kOperational, kLost, kNotReset };
    struct LightSlot {
        D3DLIGHT8 light{};
        bool enabled = false;
    };

    SoftwareDevice(HWND window, DWORD behavior, const D3DCAPS8& caps);
    HRESULT MakeSwapChain(const D3DPRESENT_PARAMETERS& params);
    void SetDefaultStates();
    void SyncLoss();
    bool CanDraw();
    DrawInputs CaptureDrawInputs(const FvfLayout& layout);
    void ClearNow(const ClearInputs& in, const D3DRECT* rects);
    void Draw(const DrawList& list);
    // Draws what was put off, mid-frame: that frame is then not one to recognise.
    void DrawPending();
    // At a present: draws the frame unless it is the one the target holds.
    void FinishFrame();
    // Whether an entry of this many bytes may be put off; what was put off is drawn first when
    // the list would grow too large, or when the entry is too large to copy (drawn at once).
    bool RoomToPutOff(std::uint64_t bytes);
    void BeforeSurfaceUse(const SoftwareSurface& surface) override;
    // Draws triangles; index(i) gives the vertex number of corner i, or -1 to skip a triangle.
    template <typename IndexFn>
    void DrawTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount, const std::uint8_t* vertices,
                       UINT stride, UINT vertexLimit, IndexFn index);

    std::shared_ptr<DeviceLink> link_;
    HWND window_;
    DWORD behavior_;
    D3DCAPS8 caps_;
    D3DPRESENT_PARAMETERS params_{};
    Condition condition_ = Condition::kOperational;
    unsigned lossGeneration_ = 0;
    unsigned lostChecksLeft_ = 0;

    SoftwareSurface* backBuffer_ = nullptr;
    SoftwareSurface* autoDepth_ = nullptr;
    SoftwareSurface* target_ = nullptr;
    SoftwareSurface* depth_ = nullptr;
    bool inScene_ = false;

    DWORD renderStates_[D3DRS_TABLE_SIZE] = {};
    DWORD stageStates_[D3D_MAX_TEXTURE_STAGES][D3DTSS_TABLE_SIZE] = {};
    IDirect3DBaseTexture8* textures_[D3D_MAX_TEXTURE_STAGES] = {};
    D3DMATRIX world_{}, view_{}, projection_{};
    D3DVIEWPORT8 viewport_{};
    D3DMATERIAL8 material_{};
    std::map<DWORD, LightSlot> lights_;

    DWORD shader_ = 0;
    std::map<DWORD, std::vector<DWORD>> shaders_;
    DWORD nextShader_ = 0x10001;
    std::vector<float> constants_;
    SoftwareVertexBuffer* stream_ = nullptr;
    UINT streamStride_ = 0;
    SoftwareIndexBuffer* indices_ = nullptr;
    UINT baseVertex_ = 0;

    Rasterizer rasterizer_;

    // Most bytes of clears and draws put off at a time.
    static constexpr std::uint64_t kMaxPutOffBytes = 4u << 20;
    DrawList pending_;
    // The last frame drawn whole, and the contents' numbers its target and depth had after.
    DrawList drawn_;
    std::uint64_t drawnTarget_ = 0, drawnDepth_ = 0;
    bool partOfFrameDrawn_ = false;
};

}  // namespace platform::d3d8
