/*
 * Creates vertex shaders on the device and keeps them under integer handles. LoadFile copies the
 * file's bytes into aligned words and joins the path of Create, which adds a shader to the table
 * only once the device has accepted it. Each VertexShader owns its device handle and deletes it in
 * its destructor.
 */
#include "graphics/vertex_shader_table.h"

#include <cstring>
#include <memory>
#include <new>

#include "archive/file_data.h"
#include "graphics/graphics.h"
#include "graphics/handle_table.h"

namespace {

HandleTable<VertexShader>& Table() {
    static HandleTable<VertexShader> table;
    return table;
}

}  // namespace

VertexShader::~VertexShader() {
    if (handle_ != kNone) Graphics::DeleteVertexShader(handle_);
    handle_ = kNone;
}

HRESULT VertexShader::Create(const DWORD* function, UINT size, const DWORD* declaration) {
    // Without hardware vertex shaders the shader must be created for software vertex processing.
    const DWORD usage = Graphics::HasHardwareVertexShaders() ? 0 : D3DUSAGE_SOFTWAREPROCESSING;
    DWORD handle = kNone;
    HRESULT hr = Graphics::CreateVertexShader(declaration, function, size, &handle, usage);
    if (SUCCEEDED(hr)) handle_ = handle;
    return hr;
}

void VertexShader::Set() {
    if (IDirect3DDevice8* device = Graphics::Device()) device->SetVertexShader(handle_);
}

namespace VertexShaderTable {

int LoadFile(const std::string& name, const DWORD* declaration) {
    FileData file;
    const std::uint8_t* data = file.Load(name);
    if (!data) return -1;
    // The tokens are read as 32-bit words: copy them to aligned memory.
    const UINT size = file.GetSize();
    // Division rounds down, so one word is added: 10 bytes get 3 words, and an empty file still
    // gets one.
    std::unique_ptr<DWORD[]> tokens(new (std::nothrow) DWORD[size / 4 + 1]);
    if (!tokens) return -1;
    std::memcpy(tokens.get(), data, size);
    return Create(tokens.get(), size, declaration);
}

int Create(const DWORD* function, UINT size, const DWORD* declaration) {
    auto* shader = new (std::nothrow) VertexShader();
    if (!shader) return -1;
    if (FAILED(shader->Create(function, size, declaration))) {
        delete shader;
        return -1;
    }
    return Table().Add(shader);
}

VertexShader* Get(int handle) {
    return Table().Get(handle);
}

void Set(int handle) {
    // With an invalid handle the device keeps the shader it had.
    if (VertexShader* shader = Get(handle)) shader->Set();
}

void Clear() {
    Table().Clear();
}

}  // namespace VertexShaderTable
