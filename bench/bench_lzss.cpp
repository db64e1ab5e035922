// LZSS throughput on the data it meets (save-like images of names, counters and sparse flag
// arrays, script text, zeros, random bytes), each timed beside a plain implementation of the
// classic coder carried here as the reference, in the same run. Both must give the same bytes.
// Random data does not shrink: its encode is a give-up, timed on its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/lzss_codec.h"
#include "reference_ratio.h"
#include "support/classic_lzss.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::ClassicLzss;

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

// Script-like text: lines of words from a small vocabulary, as story sources and string pools.
Bytes Text() {
    static const char* const kWords[] = {"the",    "cat",  "sat",  "on",    "mat",   "and",
                                         "looked", "at",   "moon", "while", "night", "fell",
                                         "slowly", "over", "town", "said",  "she",   "\n"};
    std::mt19937 random(3);
    Bytes out;
    while (out.size() < kSize) {
        const std::string word = kWords[random() % 18];
        out.insert(out.end(), word.begin(), word.end());
        out.push_back(' ');
    }
    out.resize(kSize);
    return out;
}

Bytes Zeros() {
    return Bytes(kSize, 0);
}

Bytes Random() {
    std::mt19937 random(5);
    Bytes out(kSize);
    for (auto& b : out) b = static_cast<std::uint8_t>(random());
    return out;
}

enum Data { kSaveLike, kText, kZeros, kRandom };

Bytes Make(Data data) {
    switch (data) {
        case kSaveLike:
            return SaveLike();
        case kText:
            return Text();
        case kZeros:
            return Zeros();
        default:
            return Random();
    }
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

void BM_DecodeVsClassic(benchmark::State& state) {
    const Bytes plain = Make(static_cast<Data>(state.range(0)));
    Bytes packed = Pack(plain);
    if (packed.empty()) packed = LiteralStream(plain);
    Bytes ours(plain.size()), theirs(plain.size());
    auto codec = std::make_unique<LzssCodec>();
    auto classic = std::make_unique<ClassicLzss>();
    bench::CompareWithReference(
        state,
        [&] {
            std::uint8_t* destination = ours.data();
            benchmark::DoNotOptimize(
                codec->Decode(packed.data(), static_cast<std::uint32_t>(packed.size()),
                              &destination, static_cast<std::uint32_t>(ours.size()), false));
        },
        [&] { benchmark::DoNotOptimize(classic->Decode(packed, theirs.data(), theirs.size())); });
    if (ours != plain || theirs != plain) state.SkipWithError("decode mismatch");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
    state.counters["packed"] = static_cast<double>(packed.size()) / plain.size();
}

// A full encode of data that shrinks, or with random data a give-up, beside the classic coder.
void BM_EncodeVsClassic(benchmark::State& state) {
    const Bytes plain = Make(static_cast<Data>(state.range(0)));
    auto codec = std::make_unique<LzssCodec>();
    auto classic = std::make_unique<ClassicLzss>();
    Bytes ours, theirs;
    bench::CompareWithReference(
        state,
        [&] {
            std::uint8_t* packed = nullptr;
            std::uint32_t size = 0;
            const int result = codec->Encode(plain.data(), &packed,
                                             static_cast<std::uint32_t>(plain.size()), &size, true);
            ours = result == 0 ? Bytes(packed, packed + size) : Bytes();
            delete[] packed;
        },
        [&] { theirs = classic->Encode(plain.data(), plain.size()); });
    if (ours != theirs) state.SkipWithError("packed bytes differ from the classic coder's");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}

void CompressibleArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("data")->UseManualTime();
    for (int d : {kSaveLike, kText, kZeros}) b->Arg(d);
}

void AllArgs(benchmark::internal::Benchmark* b) {
    CompressibleArgs(b);
    b->Arg(kRandom);
}

BENCHMARK(BM_DecodeVsClassic)->Apply(AllArgs);
BENCHMARK(BM_EncodeVsClassic)->Apply(CompressibleArgs);
BENCHMARK(BM_EncodeVsClassic)
    ->Name("BM_GiveUpVsClassic")
    ->ArgName("data")
    ->Arg(kRandom)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
