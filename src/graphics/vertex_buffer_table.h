// Vertex buffers by handle; the engine makes none, but a reset treats them like index buffers.
#pragma once

#include "platform/d3d8.h"

class VertexBuffer {
  public:
    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    virtual ~VertexBuffer();

    HRESULT Create(UINT vertexCount, UINT vertexSize, DWORD usage, DWORD fvf, D3DPOOL pool);
    void OnDeviceLost();
    // Default pool only: made again, empty.
    void OnDeviceReset();
    IDirect3DVertexBuffer8* Buffer() const { return buffer_; }

  private:
    UINT vertexCount_ = 0;
    UINT vertexSize_ = 0;
    DWORD usage_ = 0;
    DWORD fvf_ = 0;
    D3DPOOL pool_ = D3DPOOL_MANAGED;
    IDirect3DVertexBuffer8* buffer_ = nullptr;
};

namespace VertexBufferTable {

int Create(UINT vertexCount, UINT vertexSize, DWORD usage, DWORD fvf, D3DPOOL pool);
VertexBuffer* Get(int handle);
void OnDeviceLost();
void OnDeviceReset();
void Clear();

}  // namespace VertexBufferTable
