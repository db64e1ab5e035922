// Vertex shaders by handle: compiled Direct3D 8 token streams handed to the device with their
// size (the stream has no length of its own), with the caller's stream declaration.
#pragma once

#include <string>

#include "platform/d3d8.h"

class VertexShader {
  public:
    static constexpr DWORD kNone = 0xFFFFFFFFu;

    VertexShader() = default;
    VertexShader(const VertexShader&) = delete;
    VertexShader& operator=(const VertexShader&) = delete;
    // Deletes the shader on the device when there is one.
    virtual ~VertexShader();

    HRESULT Create(const DWORD* function, UINT size, const DWORD* declaration);
    void Set();
    DWORD Handle() const { return handle_; }

  private:
    DWORD handle_ = kNone;
};

namespace VertexShaderTable {

// Through FileData (archive entry, else the base directory); -1 when missing or refused.
int LoadFile(const std::string& name, const DWORD* declaration);
// size in bytes; -1 when the device refuses the tokens or the declaration.
int Create(const DWORD* function, UINT size, const DWORD* declaration);
VertexShader* Get(int handle);
void Set(int handle);
void Clear();

}  // namespace VertexShaderTable
