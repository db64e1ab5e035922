// A rectangle of pixels in one of the device's formats: a texture level, an image surface, a
// back buffer or a depth buffer. A texture's levels share the texture's reference count.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/d3d8.h"
#include "platform/d3d8/device_link.h"

namespace platform::d3d8 {

class SoftwareSurface final : public IDirect3DSurface8 {
  public:
    // Null when the size is 0, too large or the memory cannot be had. A surface with a
    // container forwards its reference counting to it and is deleted by it. Only surfaces that
    // the application owns on their own count among the device's default-pool resources, not
    // texture levels nor the swap chain's buffers.
    static SoftwareSurface* Create(std::shared_ptr<DeviceLink> link, UINT width, UINT height,
                                   D3DFORMAT format, DWORD usage, D3DPOOL pool, IUnknown* container,
                                   bool countInPool = true);
    ~SoftwareSurface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    D3DFORMAT Format() const { return format_; }
    int Pitch() const { return pitch_; }
    // Writable rows and locks forget whether the surface is opaque, and its contents' number.
    std::uint8_t* Row(int y) {
        opaqueKnown_ = false;
        version_ = 0;
        return first_ + static_cast<size_t>(y) * pitch_;
    }
    const std::uint8_t* Row(int y) const { return first_ + static_cast<size_t>(y) * pitch_; }
    bool IsLocked() const { return locked_; }

    // True when every pixel has alpha 255 (always for formats without alpha). Worked out on the
    // first call after a write; a scan stops at the first pixel that is not opaque.
    bool AllOpaque() const;

    // A number that no other contents of any surface have had, drawn afresh after each writable
    // row or lock: the same number twice means the same pixels.
    std::uint64_t ContentVersion() const;

    // Depth surfaces only (null otherwise): for each row, bounds of the depths stored in it.
    // A constant depth at or below the floor passes a LESSEQUAL test on the whole row without
    // reading it; when floor and ceiling both equal it, writing it changes nothing.
    std::uint16_t* DepthFloors() { return floors_.get(); }
    std::uint16_t* DepthCeilings() { return ceilings_.get(); }

  private:
    SoftwareSurface(std::shared_ptr<DeviceLink> link, UINT width, UINT height, D3DFORMAT format,
                    DWORD usage, D3DPOOL pool, IUnknown* container, bool countInPool, int pitch,
                    std::unique_ptr<std::uint8_t[]> bits);

    DefaultPoolTicket ticket_;
    UINT width_;
    UINT height_;
    D3DFORMAT format_;
    DWORD usage_;
    D3DPOOL pool_;
    IUnknown* container_;
    int pitch_;
    std::unique_ptr<std::uint8_t[]> bits_;
    // The first row, on a cache line inside bits_: the span loops' 32-byte stores along a row
    // then never straddle two lines when the pitch is a multiple of the line. (Aligned
    // operator new goes through memalign, which fragments the heap as surfaces come and go.)
    std::uint8_t* first_;
    std::unique_ptr<std::uint16_t[]> floors_;
    std::unique_ptr<std::uint16_t[]> ceilings_;
    std::atomic<ULONG> refs_{1};
    bool locked_ = false;
    mutable bool opaqueKnown_ = false;
    mutable bool opaque_ = false;
    mutable std::uint64_t version_ = 0;  // 0: not drawn yet since the last write
};

// Largest surface side the device makes (image surfaces may exceed the texture limit).
constexpr UINT kMaxSurfaceSide = 16384;

}  // namespace platform::d3d8
