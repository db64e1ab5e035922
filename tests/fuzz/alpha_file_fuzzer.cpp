// Alpha-channel files ("QUARLEN_ALPHA_LF") laid over a texture, loaded by name.
#include <cstdint>

#include "fuzz_support.h"
#include "graphics/texture_table.h"

// The textures made for each input need a device, which is started once for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::UseScratchAsBaseDirectory();
    fuzz::WriteScratchFile("fuzz.alp", data, size);
    const int handle = TextureTable::Create(2, 48, 30, 0, D3DPOOL_MANAGED);  // A8R8G8B8
    if (handle < 0) return 0;
    if (Texture* texture = TextureTable::Get(handle)) texture->LoadAlphaFile("fuzz.alp");
    // Frees the slot after every input, whether or not the alpha file loaded, so that textures do
    // not pile up.
    TextureTable::Delete(handle);
    return 0;
}
