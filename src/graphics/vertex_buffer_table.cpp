/*
 * Keeps vertex buffers under integer handles and carries them across a device reset. Create stores
 * the size, usage, format and pool with the buffer, because OnDeviceReset makes a default-pool
 * buffer again from those fields alone. OnDeviceLost has to run before the reset, as Direct3D 8
 * refuses to reset while default-pool resources are held.
 */
#include "graphics/vertex_buffer_table.h"

#include <new>

#include "graphics/graphics.h"
#include "graphics/handle_table.h"

namespace {

HandleTable<VertexBuffer>& Table() {
    static HandleTable<VertexBuffer> table;
    return table;
}

}  // namespace

VertexBuffer::~VertexBuffer() {
    if (buffer_) buffer_->Release();
}

HRESULT VertexBuffer::Create(UINT vertexCount, UINT vertexSize, DWORD usage, DWORD fvf,
                             D3DPOOL pool) {
    // Multiplied in 64 bits: 65536 vertices of 65536 bytes would wrap to 0 in 32 bits.
    const unsigned long long length = static_cast<unsigned long long>(vertexCount) * vertexSize;
    if (length == 0 || length > 0xFFFFFFFFu) return D3DERR_INVALIDCALL;
    IDirect3DVertexBuffer8* buffer = nullptr;
    HRESULT hr = Graphics::CreateVertexBuffer(static_cast<UINT>(length), usage, fvf, pool, &buffer);
    if (FAILED(hr)) return hr;
    // The old buffer goes only after the new one exists, so a failed Create leaves the object as
    // it was.
    if (buffer_) buffer_->Release();
    buffer_ = buffer;
    vertexCount_ = vertexCount;
    vertexSize_ = vertexSize;
    usage_ = usage;
    fvf_ = fvf;
    pool_ = pool;
    return hr;
}

void VertexBuffer::OnDeviceLost() {
    if (pool_ != D3DPOOL_DEFAULT || !buffer_) return;
    buffer_->Release();
    buffer_ = nullptr;
}

void VertexBuffer::OnDeviceReset() {
    if (pool_ != D3DPOOL_DEFAULT || buffer_) return;
    // The product fits in 32 bits because Create refused larger ones, and pool_ becomes default
    // only through Create.
    if (FAILED(Graphics::CreateVertexBuffer(vertexCount_ * vertexSize_, usage_, fvf_,
                                            D3DPOOL_DEFAULT, &buffer_))) {
        buffer_ = nullptr;
    }
}

namespace VertexBufferTable {

int Create(UINT vertexCount, UINT vertexSize, DWORD usage, DWORD fvf, D3DPOOL pool) {
    auto* buffer = new (std::nothrow) VertexBuffer();
    if (!buffer) return -1;
    if (FAILED(buffer->Create(vertexCount, vertexSize, usage, fvf, pool))) {
        delete buffer;
        return -1;
    }
    return Table().Add(buffer);
}

VertexBuffer* Get(int handle) {
    return Table().Get(handle);
}

void OnDeviceLost() {
    Table().ForEach([](VertexBuffer& b) { b.OnDeviceLost(); });
}

void OnDeviceReset() {
    Table().ForEach([](VertexBuffer& b) { b.OnDeviceReset(); });
}

void Clear() {
    Table().Clear();
}

}  // namespace VertexBufferTable
