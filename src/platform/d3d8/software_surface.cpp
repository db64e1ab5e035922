// Surface memory and locking: rows are 4-byte aligned, the first on a cache line, and start
// zeroed.
#include "platform/d3d8/software_surface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d8/pixel_formats.h"

namespace platform::d3d8 {
namespace {

// Has to stay a power of two, since the constructor uses kCacheLine - 1 as a bit mask.
constexpr std::uintptr_t kCacheLine = 64;

// Shared by all surfaces, which is what makes a content number unique across them. It is
// incremented before use, so the first number drawn is 1 and 0 stays free to mean "not drawn yet".
std::atomic<std::uint64_t> last_version{0};

}  // namespace

SoftwareSurface* SoftwareSurface::Create(std::shared_ptr<DeviceLink> link, UINT width, UINT height,
                                         D3DFORMAT format, DWORD usage, D3DPOOL pool,
                                         IUnknown* container, bool countInPool) {
    int bpp = BytesPerPixel(format);
    if (bpp == 0 || width == 0 || height == 0 || width > kMaxSurfaceSide ||
        height > kMaxSurfaceSide) {
        return nullptr;
    }
    // Rounds the row up to a multiple of 4: 5 pixels of 3 bytes are 15 bytes, (15 + 3) & ~3 gives
    // a pitch of 16.
    int pitch = static_cast<int>((width * bpp + 3) & ~3u);
    size_t size = static_cast<size_t>(pitch) * height;
    // The 63 spare bytes leave room to move the first row up to a cache line wherever the
    // allocation begins; the trailing parentheses zero the memory.
    std::unique_ptr<std::uint8_t[]> bits(new (std::nothrow) std::uint8_t[size + kCacheLine - 1]());
    if (!bits) return nullptr;
    SoftwareSurface* surface = new (std::nothrow)
        SoftwareSurface(std::move(link), width, height, format, usage, pool, container,
                        countInPool && !container, pitch, std::move(bits));
    // Zeroed bounds are exact here, because the depth rows start as zeros too.
    if (surface && IsDepthFormat(format)) {
        surface->floors_.reset(new (std::nothrow) std::uint16_t[height]());
        surface->ceilings_.reset(new (std::nothrow) std::uint16_t[height]());
        if (!surface->floors_ || !surface->ceilings_) {
            // Deleted directly, not released: with a container, Release would drop a reference of
            // the container instead.
            delete surface;
            return nullptr;
        }
    }
    return surface;
}

// A surface that must not be counted hands its ticket the managed pool, while pool_ keeps the real
// one for GetDesc. The negated address masked with 63 is the distance to the next cache line: an
// address ending in 0x10 moves up by 48 bytes, an aligned one by 0. first_ reads bits_, so it must
// stay declared after it.
SoftwareSurface::SoftwareSurface(std::shared_ptr<DeviceLink> link, UINT width, UINT height,
                                 D3DFORMAT format, DWORD usage, D3DPOOL pool, IUnknown* container,
                                 bool countInPool, int pitch, std::unique_ptr<std::uint8_t[]> bits)
    : ticket_(std::move(link), countInPool ? pool : D3DPOOL_MANAGED),
      width_(width),
      height_(height),
      format_(format),
      usage_(usage),
      pool_(pool),
      container_(container),
      pitch_(pitch),
      bits_(std::move(bits)),
      first_(bits_.get() + (-reinterpret_cast<std::uintptr_t>(bits_.get()) & (kCacheLine - 1))) {}

// The body runs before the members are destroyed, so BeforeSurfaceUse still gets a surface whose
// memory exists.
SoftwareSurface::~SoftwareSurface() {
    ticket_.BeforeSurfaceUse(*this);
}

// Drawn on demand, so a surface that is written often but never asked uses up no numbers.
std::uint64_t SoftwareSurface::ContentVersion() const {
    if (version_ == 0) version_ = ++last_version;
    return version_;
}

ULONG SoftwareSurface::AddRef() {
    if (container_) return container_->AddRef();
    return ++refs_;
}

// With a container this may destroy the container and this surface with it, so nothing may touch
// the object after the forwarded call. Without one, the count is kept in a local because refs_ is
// gone after the delete.
ULONG SoftwareSurface::Release() {
    if (container_) return container_->Release();
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT SoftwareSurface::GetDevice(IDirect3DDevice8** device) {
    return ticket_.GetDevice(device);
}

HRESULT SoftwareSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->Size = static_cast<UINT>(pitch_) * height_;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = width_;
    desc->Height = height_;
    return D3D_OK;
}

HRESULT SoftwareSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (!locked || locked_) return D3DERR_INVALIDCALL;
    ticket_.BeforeSurfaceUse(*this);
    opaqueKnown_ = false;
    LONG left = 0, top = 0;
    if (rect) {
        // The rectangle is half open: right may equal the width and bottom the height, but an
        // empty or inverted one is refused, leaving the surface unlocked.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
            rect->top >= rect->bottom || rect->right > static_cast<LONG>(width_) ||
            rect->bottom > static_cast<LONG>(height_)) {
            return D3DERR_INVALIDCALL;
        }
        left = rect->left;
        top = rect->top;
    }
    // The caller may write any depth through the lock.
    if (floors_) {
        // The widest possible bounds, 0 to 0xFFFF, claim nothing about a row, so no depth test is
        // skipped on outdated knowledge.
        std::fill(floors_.get(), floors_.get() + height_, std::uint16_t{0});
        std::fill(ceilings_.get(), ceilings_.get() + height_, std::uint16_t{0xFFFF});
    }
    locked->Pitch = pitch_;
    // The pointer is to the rectangle's top-left pixel, yet the pitch remains that of the whole
    // surface. Calling the writable Row also clears the content number.
    locked->pBits = Row(top) + left * BytesPerPixel(format_);
    locked_ = true;
    return D3D_OK;
}

HRESULT SoftwareSurface::UnlockRect() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    // Cleared again although locking did so already: a ContentVersion call during the lock would
    // have numbered unfinished pixels.
    version_ = 0;  // written through the lock
    return D3D_OK;
}

bool SoftwareSurface::AllOpaque() const {
    if (opaqueKnown_) return opaque_;
    // The bits of each format that hold alpha; formats without any are opaque.
    std::uint32_t mask;
    int bytes;
    switch (format_) {
        case D3DFMT_A8R8G8B8:
            mask = 0xFF000000u;
            bytes = 4;
            break;
        case D3DFMT_A1R5G5B5:
            mask = 0x8000u;
            bytes = 2;
            break;
        case D3DFMT_A4R4G4B4:
            mask = 0xF000u;
            bytes = 2;
            break;
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
            mask = 0;
            bytes = 0;
            break;
        // Formats not listed, depth formats among them, count as not opaque.
        default:
            opaqueKnown_ = true;
            return opaque_ = false;
    }
    bool opaque = true;
    // A mask of 0 skips the scan. The const Row is used here, so reading does not reset the cached
    // state.
    for (UINT y = 0; y < height_ && opaque && mask != 0; ++y) {
        const std::uint8_t* row = Row(static_cast<int>(y));
        for (UINT x = 0; x < width_; ++x) {
            std::uint32_t v = 0;
            std::memcpy(&v, row + x * bytes, bytes);
            // All alpha bits must be set: in A4R4G4B4, 0xE123 masks to 0xE000, not 0xF000, and
            // ends the scan.
            if ((v & mask) != mask) {
                opaque = false;
                break;
            }
        }
    }
    opaqueKnown_ = true;
    return opaque_ = opaque;
}

}  // namespace platform::d3d8
