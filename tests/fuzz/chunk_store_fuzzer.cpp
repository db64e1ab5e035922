// Chunk-store images (save files, memory slots): the header alone, then the whole image; an
// image that parses is built again and must parse back to the same blocks.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "save/chunk_store.h"

namespace {

bool SameBlocks(const ChunkStore& a, const ChunkStore& b) {
    if (a.LooseBlockCount() != b.LooseBlockCount() || a.InfoSize() != b.InfoSize()) return false;
    for (std::size_t i = 0; i < a.LooseBlockCount(); ++i) {
        const DataChunk& x = a.LooseBlock(i);
        const DataChunk& y = b.LooseBlock(i);
        if (x.GetName() != y.GetName() || x.DataSize() != y.DataSize()) return false;
        if (x.DataSize() > 0 && std::memcmp(x.GetData(), y.GetData(), x.DataSize()) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto n = static_cast<std::uint32_t>(size);
    ChunkStore header;
    header.SetProgramKey();
    header.ReadHeader(data, n);

    ChunkStore store;
    store.SetProgramKey();
    if (store.Parse(data, n) != kStoreOk) return 0;
    std::uint32_t image_size = 0;
    if (store.Build(&image_size) != kStoreOk) return 0;
    ChunkStore again;
    again.SetProgramKey();
    if (again.Parse(store.Image(), image_size) != kStoreOk || !SameBlocks(store, again)) abort();
    return 0;
}
