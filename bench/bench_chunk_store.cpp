// Building and parsing chunk-store images the size of a save file (the story stack's 512 game
// variables plus some frames and scene state, about 10 KB) and of a cfg.cfg with many flags.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "save/chunk_store.h"

namespace {

void FillSaveLikeStore(ChunkStore* store, std::uint32_t bytes) {
    store->SetProgramKey();
    std::mt19937 random(3);
    // Mostly zero words with some small values, as game variables and contexts are.
    std::uint8_t* data = store->GetOrCreateBlock("NovelFileMgrInfo", bytes);
    for (std::uint32_t i = 0; i < bytes; i += 16) data[i] = static_cast<std::uint8_t>(random() % 8);
    store->GetOrCreateBlock("AVGVCPManager", 2048);
    store->AllocInfo(16);
}

void BM_BuildImage(benchmark::State& state) {
    ChunkStore store;
    FillSaveLikeStore(&store, static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        std::uint32_t size = 0;
        benchmark::DoNotOptimize(store.Build(&size));
        store.FreeImage();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildImage)->Arg(10 * 1024)->Arg(64 * 1024);

void BM_ParseImage(benchmark::State& state) {
    ChunkStore source;
    FillSaveLikeStore(&source, static_cast<std::uint32_t>(state.range(0)));
    std::uint32_t size = 0;
    source.Build(&size);
    std::vector<std::uint8_t> image(source.Image(), source.Image() + size);
    ChunkStore target;
    target.SetProgramKey();
    for (auto _ : state) {
        benchmark::DoNotOptimize(target.Parse(image.data(), size));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseImage)->Arg(10 * 1024)->Arg(64 * 1024);

}  // namespace

BENCHMARK_MAIN();
