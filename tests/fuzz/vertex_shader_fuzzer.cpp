// Vertex-shader files: a compiled token stream loaded by name and handed to the device with
// the declaration of a caller.
#include <cstdint>

#include "fuzz_support.h"
#include "graphics/vertex_shader_table.h"

namespace {

const DWORD kDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                              D3DVSD_REG(1, D3DVSDT_D3DCOLOR), D3DVSD_END()};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::UseScratchAsBaseDirectory();
    fuzz::WriteScratchFile("fuzz.vso", data, size);
    const int handle = VertexShaderTable::LoadFile("fuzz.vso", kDeclaration);
    if (handle >= 0) VertexShaderTable::Set(handle);
    VertexShaderTable::Set(-1);
    VertexShaderTable::Clear();
    return 0;
}
