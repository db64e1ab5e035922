/*
 * Keeps Direct3D index buffers in one handle table and carries them across a device reset. The
 * free functions turn a handle into its object and report failure when the handle or its buffer is
 * missing. OnDeviceLost must run before the reset and OnDeviceReset after it; in between, a
 * default-pool entry keeps its handle and parameters but has no buffer.
 */
#include "graphics/index_buffer_table.h"

#include <new>

#include "graphics/graphics.h"
#include "graphics/handle_table.h"

namespace {

HandleTable<IndexBuffer>& Table() {
    static HandleTable<IndexBuffer> table;
    return table;
}

}  // namespace

IndexBuffer::~IndexBuffer() {
    if (buffer_) buffer_->Release();
}

HRESULT IndexBuffer::Create(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    IDirect3DIndexBuffer8* buffer = nullptr;
    // The new buffer is made before the old one is released, so a failure leaves the object as it
    // was.
    HRESULT hr = Graphics::CreateIndexBuffer(length, usage, format, pool, &buffer);
    if (FAILED(hr)) return hr;
    if (buffer_) buffer_->Release();
    buffer_ = buffer;
    length_ = length;
    usage_ = usage;
    format_ = format;
    pool_ = pool;
    return hr;
}

void IndexBuffer::OnDeviceLost() {
    if (pool_ != D3DPOOL_DEFAULT || !buffer_) return;
    buffer_->Release();
    buffer_ = nullptr;
}

void IndexBuffer::OnDeviceReset() {
    if (pool_ != D3DPOOL_DEFAULT || buffer_) return;
    if (FAILED(Graphics::CreateIndexBuffer(length_, usage_, format_, pool_, &buffer_))) {
        // Stays null after a failure, so Lock gives null and the next reset tries again.
        buffer_ = nullptr;
    }
}

namespace IndexBufferTable {

int Create(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    auto* buffer = new (std::nothrow) IndexBuffer();
    if (!buffer) return -1;
    // Only a working buffer gets a handle; a failed one is deleted before it reaches the table.
    if (FAILED(buffer->Create(length, usage, format, pool))) {
        delete buffer;
        return -1;
    }
    return Table().Add(buffer);
}

IndexBuffer* Get(int handle) {
    return Table().Get(handle);
}

BYTE* Lock(int handle, DWORD flags, UINT offset, UINT size) {
    IndexBuffer* buffer = Get(handle);
    BYTE* data = nullptr;
    if (!buffer || !buffer->Buffer() ||
        FAILED(buffer->Buffer()->Lock(offset, size, &data, flags))) {
        return nullptr;
    }
    return data;
}

HRESULT Unlock(int handle) {
    IndexBuffer* buffer = Get(handle);
    if (!buffer || !buffer->Buffer()) return D3DERR_INVALIDCALL;
    return buffer->Buffer()->Unlock();
}

void OnDeviceLost() {
    Table().ForEach([](IndexBuffer& b) { b.OnDeviceLost(); });
}

void OnDeviceReset() {
    Table().ForEach([](IndexBuffer& b) { b.OnDeviceReset(); });
}

void Clear() {
    Table().Clear();
}

}  // namespace IndexBufferTable
