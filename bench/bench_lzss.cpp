// LZSS throughput on the data it meets: save-like images (names, counters, sparse flag arrays),
// long runs, and random bytes; memcpy of the same size runs alongside for scale.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/lzss_codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSize = 256 * 1024;

Bytes SaveLike() {
    std::mt19937 random(11);
    Bytes out;
    while (out.size() < kSize) {
        const std::string name = "Chunk" + std::to_string(random() % 40);
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        // A block of mostly small 32-bit counters and zeros, like game variables.
        for (int i = 0; i < 512 && out.size() < kSize; ++i) {
            const std::uint32_t v = random() % 8 == 0 ? random() % 1000 : 0;
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
        }
        // A read-flag bit array, sparse.
        for (int i = 0; i < 1024 && out.size() < kSize; ++i) {
            out.push_back(random() % 16 == 0 ? static_cast<std::uint8_t>(1u << (random() % 8)) : 0);
        }
    }
    out.resize(kSize);
    return out;
}

Bytes Runs() {
    Bytes out;
    for (std::size_t i = 0; out.size() < kSize; ++i) out.insert(out.end(), 700, "AB\0Z"[i % 4]);
    out.resize(kSize);
    return out;
}

Bytes Random() {
    std::mt19937 random(5);
    Bytes out(kSize);
    for (auto& b : out) b = static_cast<std::uint8_t>(random());
    return out;
}

Bytes Pack(const Bytes& plain) {
    auto codec = std::make_unique<LzssCodec>();
    std::uint8_t* packed = nullptr;
    std::uint32_t size = 0;
    if (codec->Encode(plain.data(), &packed, static_cast<std::uint32_t>(plain.size()), &size,
                      true) != 0) {
        return {};
    }
    Bytes out(packed, packed + size);
    delete[] packed;
    return out;
}

// Incompressible data as a stream of literal groups: the decoder's slowest-per-byte input.
Bytes LiteralStream(const Bytes& plain) {
    Bytes out;
    for (std::size_t i = 0; i < plain.size(); i += 8) {
        out.push_back(0xFF);
        for (std::size_t k = i; k < i + 8 && k < plain.size(); ++k) out.push_back(plain[k]);
    }
    return out;
}

enum Data { kSaveLike, kRuns, kRandom };

Bytes Make(Data data) {
    switch (data) {
        case kSaveLike:
            return SaveLike();
        case kRuns:
            return Runs();
        default:
            return Random();
    }
}

void BM_Decode(benchmark::State& state) {
    const Bytes plain = Make(static_cast<Data>(state.range(0)));
    Bytes packed = Pack(plain);
    if (packed.empty()) packed = LiteralStream(plain);
    Bytes out(plain.size());
    auto codec = std::make_unique<LzssCodec>();
    for (auto _ : state) {
        std::uint8_t* destination = out.data();
        const int result =
            codec->Decode(packed.data(), static_cast<std::uint32_t>(packed.size()), &destination,
                          static_cast<std::uint32_t>(out.size()), false);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    if (out != plain) state.SkipWithError("decode mismatch");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
    state.counters["ratio"] = static_cast<double>(packed.size()) / plain.size();
}

void BM_Encode(benchmark::State& state) {
    const Bytes plain = Make(static_cast<Data>(state.range(0)));
    auto codec = std::make_unique<LzssCodec>();
    for (auto _ : state) {
        std::uint8_t* packed = nullptr;
        std::uint32_t size = 0;
        const int result = codec->Encode(plain.data(), &packed,
                                         static_cast<std::uint32_t>(plain.size()), &size, true);
        benchmark::DoNotOptimize(result);
        delete[] packed;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}

void BM_Memcpy(benchmark::State& state) {
    const Bytes plain = Make(static_cast<Data>(state.range(0)));
    Bytes out(plain.size());
    for (auto _ : state) {
        std::memcpy(out.data(), plain.data(), plain.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}

void DataArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("data");
    for (int d : {kSaveLike, kRuns, kRandom}) b->Arg(d);
}

BENCHMARK(BM_Decode)->Apply(DataArgs);
BENCHMARK(BM_Encode)->Apply(DataArgs);
BENCHMARK(BM_Memcpy)->Apply(DataArgs);

}  // namespace

BENCHMARK_MAIN();
