// Vertex and index buffers of the software device: plain byte arrays with lock bounds checks.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "platform/d3d8.h"
#include "platform/d3d8/device_link.h"
#include "platform/d3d8/ref_counted.h"

namespace platform::d3d8 {

// Largest buffer the device makes.
constexpr UINT kMaxBufferBytes = 64u << 20;

// Holds what vertex and index buffers share. A concrete class allocates the bytes first and passes
// them to the constructor, so a buffer that exists has its length_ bytes, and neither the array
// nor its length changes afterwards. The ticket is built from the device link and the pool, and
// answers GetDevice.
template <typename Interface>
class SoftwareBuffer : public RefCounted<Interface> {
  public:
    HRESULT GetDevice(IDirect3DDevice8** device) override { return ticket_.GetDevice(device); }

    // size 0 means from offset to the end; a range past the end is refused.
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD) override {
        // Only one lock is held at a time: a second Lock fails until Unlock clears the flag. An
        // offset equal to length_ passes and leaves an empty range at the end.
        if (!data || locked_ || offset > length_) return D3DERR_INVALIDCALL;
        if (size == 0) size = length_ - offset;
        // The offset check above keeps length_ - offset from wrapping, and comparing with that
        // difference avoids the sum offset + size, which could overflow. With 100 bytes and offset
        // 40, size 0 becomes 60, while size 61 is refused.
        if (size > length_ - offset) return D3DERR_INVALIDCALL;
        *data = bytes_.get() + offset;
        locked_ = true;
        return D3D_OK;
    }
    HRESULT Unlock() override {
        if (!locked_) return D3DERR_INVALIDCALL;
        locked_ = false;
        return D3D_OK;
    }

    // The pointer holds for as long as the buffer lives, since the array is not reallocated.
    const std::uint8_t* Bytes() const { return bytes_.get(); }
    UINT Length() const { return length_; }

  protected:
    SoftwareBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DPOOL pool,
                   std::unique_ptr<std::uint8_t[]> bytes)
        : ticket_(std::move(link), pool),
          length_(length),
          usage_(usage),
          pool_(pool),
          bytes_(std::move(bytes)) {}

    // Returns null for a length of 0, for one above the cap and when memory runs out. The trailing
    // parentheses zero the array, so bytes nobody has written read as 0.
    static std::unique_ptr<std::uint8_t[]> Allocate(UINT length) {
        if (length == 0 || length > kMaxBufferBytes) return nullptr;
        return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[length]());
    }

    DefaultPoolTicket ticket_;
    UINT length_;
    DWORD usage_;
    D3DPOOL pool_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    bool locked_ = false;
};

class SoftwareVertexBuffer final : public SoftwareBuffer<IDirect3DVertexBuffer8> {
  public:
    static SoftwareVertexBuffer* Create(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage,
                                        DWORD fvf, D3DPOOL pool) {
        auto bytes = Allocate(length);
        if (!bytes) return nullptr;
        // The object starts with one reference, which belongs to the caller. If it cannot be
        // allocated the result is null and the unique_ptr frees the bytes.
        return new (std::nothrow)
            SoftwareVertexBuffer(std::move(link), length, usage, fvf, pool, std::move(bytes));
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, length_, fvf_};
        return D3D_OK;
    }

  private:
    SoftwareVertexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, DWORD fvf,
                         D3DPOOL pool, std::unique_ptr<std::uint8_t[]> bytes)
        : SoftwareBuffer(std::move(link), length, usage, pool, std::move(bytes)), fvf_(fvf) {}
    // Reported by GetDesc; draws decode vertices by the device's current FVF instead.
    DWORD fvf_;
};

class SoftwareIndexBuffer final : public SoftwareBuffer<IDirect3DIndexBuffer8> {
  public:
    static SoftwareIndexBuffer* Create(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage,
                                       D3DFORMAT format, D3DPOOL pool) {
        // Draw calls read every format other than INDEX32 as two-byte indices, so no third format
        // may get in here.
        if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return nullptr;
        auto bytes = Allocate(length);
        if (!bytes) return nullptr;
        return new (std::nothrow)
            SoftwareIndexBuffer(std::move(link), length, usage, format, pool, std::move(bytes));
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, length_};
        return D3D_OK;
    }
    D3DFORMAT Format() const { return format_; }

  private:
    SoftwareIndexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage,
                        D3DFORMAT format, D3DPOOL pool, std::unique_ptr<std::uint8_t[]> bytes)
        : SoftwareBuffer(std::move(link), length, usage, pool, std::move(bytes)), format_(format) {}
    D3DFORMAT format_;
};

}  // namespace platform::d3d8
