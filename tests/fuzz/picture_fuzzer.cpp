// Pictures (PNG, JPEG, BMP, TGA, PPM) through the D3DX loaders: the header read, then a
// texture made from the file in two of the engine's formats.
#include <cstdint>

#include "fuzz_support.h"
#include "graphics/texture_table.h"
#include "platform/d3dx8.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    D3DXIMAGE_INFO info{};
    D3DXGetImageInfoFromFileInMemory(data, static_cast<UINT>(size), &info);
    for (int type : {2, 4}) {  // A8R8G8B8, R5G6B5
        const int handle =
            TextureTable::CreateFromMemory(type, data, static_cast<UINT>(size), D3DPOOL_MANAGED);
        if (handle >= 0) TextureTable::Delete(handle);
    }
    return 0;
}
