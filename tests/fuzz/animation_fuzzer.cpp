// Skeletal animation files ("QUARLEN_3D_ANIME"): loaded by name, then posed at and between
// frames, with the bone matrices and the palette built.
#include <cstdint>

#include "fuzz_support.h"
#include "scene3d/skin_anime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::UseScratchAsBaseDirectory();
    fuzz::WriteScratchFile("fuzz.anm", data, size);
    SkinAnime anime;
    if (anime.Load("fuzz.anm") != 1) return 0;
    const int frames = anime.FrameCount();
    for (int f : {-1, 0, frames - 1, frames}) {
        anime.SetFrame(f);
        anime.BuildBoneMatrices();
    }
    anime.BlendFrames(0, frames - 1, 0.25f);
    anime.BuildBoneMatrices();
    return 0;
}
