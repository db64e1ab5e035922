// Index buffers by handle. The engine makes one, the managed quad index buffer.
#pragma once

#include "platform/d3d8.h"

class IndexBuffer {
  public:
    IndexBuffer() = default;
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;
    virtual ~IndexBuffer();

    // Keeps the parameters only on success, for re-creation after a reset.
    HRESULT Create(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    void OnDeviceLost();
    // Default pool only: made again, empty.
    void OnDeviceReset();
    IDirect3DIndexBuffer8* Buffer() const { return buffer_; }

  private:
    UINT length_ = 0;
    DWORD usage_ = 0;
    D3DFORMAT format_ = D3DFMT_INDEX16;
    D3DPOOL pool_ = D3DPOOL_MANAGED;
    IDirect3DIndexBuffer8* buffer_ = nullptr;
};

namespace IndexBufferTable {

int Create(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
IndexBuffer* Get(int handle);
// size 0 locks the whole buffer; null for an invalid handle or a failed lock.
BYTE* Lock(int handle, DWORD flags, UINT offset, UINT size);
// D3DERR_INVALIDCALL for an invalid handle.
HRESULT Unlock(int handle);
void OnDeviceLost();
void OnDeviceReset();
void Clear();

}  // namespace IndexBufferTable
