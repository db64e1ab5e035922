#include "archive/lzss_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/classic_lzss.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Decodes with the allocate flag; empty optional-like result when decoding fails.
bool DecodeAll(const Bytes& packed, std::uint32_t size, Bytes* out) {
    LzssCodec codec;
    std::uint8_t* buffer = nullptr;
    const int result =
        codec.Decode(packed.data(), static_cast<std::uint32_t>(packed.size()), &buffer, size, true);
    std::unique_ptr<std::uint8_t[]> owner(buffer);
    if (result != 0) {
        EXPECT_EQ(buffer, nullptr);
        return false;
    }
    out->assign(buffer, buffer + size);
    return true;
}

bool EncodeAll(const Bytes& source, Bytes* packed) {
    auto codec = std::make_unique<LzssCodec>();
    std::uint8_t* buffer = nullptr;
    std::uint32_t size = 0;
    const int result = codec->Encode(source.data(), &buffer,
                                     static_cast<std::uint32_t>(source.size()), &size, true);
    std::unique_ptr<std::uint8_t[]> owner(buffer);
    if (result != 0) {
        EXPECT_EQ(buffer, nullptr);
        return false;
    }
    EXPECT_LT(size, source.size() - 8);
    packed->assign(buffer, buffer + size);
    return true;
}

TEST(LzssDecode, HandMadeStreams) {
    struct Case {
        const char* what;
        Bytes packed;
        std::uint32_t size;
        Bytes expected;
    };
    const Case cases[] = {
        {"match from the zero-filled ring", {0x00, 0x00, 0x0F}, 18, Bytes(18, 0)},
        {"match that copies what it writes", {0x01, 0x61, 0xEE, 0xF3}, 7, Bytes(7, 0x61)},
        {"match cut at the unpacked size", {0x01, 0x61, 0xEE, 0xF3}, 4, Bytes(4, 0x61)},
        {"literals only", {0x07, 'a', 'b', 'c'}, 3, {'a', 'b', 'c'}},
        {"rest of the source ignored", {0x03, 'x', 'y', 0xFF, 0xFF}, 2, {'x', 'y'}},
        {"second group",
         {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'},
         9,
         {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
    };
    for (const Case& c : cases) {
        Bytes out;
        ASSERT_TRUE(DecodeAll(c.packed, c.size, &out)) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(LzssDecode, StreamsThatEndEarlyFail) {
    const Bytes cases[] = {
        {},                  // nothing at all
        {0x01},              // flag byte, no literal
        {0x00, 0x00},        // half a match
        {0x01, 'a'},         // one byte where two are wanted
        {0x00, 0x00, 0x0F},  // a full match that gives 18 where 20 are wanted
    };
    const std::uint32_t sizes[] = {1, 1, 3, 2, 20};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Bytes out;
        EXPECT_FALSE(DecodeAll(cases[i], sizes[i], &out)) << i;
    }
}

TEST(LzssDecode, ZeroSizeTouchesNothing) {
    LzssCodec codec;
    std::uint8_t byte = 0x42;
    std::uint8_t* destination = &byte;
    const std::uint8_t packed[] = {0x01, 0x61};
    EXPECT_EQ(codec.Decode(packed, 2, &destination, 0, true), 1);
    EXPECT_EQ(destination, &byte);
    EXPECT_EQ(byte, 0x42);
}

TEST(LzssDecode, IntoCallersBuffer) {
    LzssCodec codec;
    std::uint8_t buffer[8] = {};
    std::uint8_t* destination = buffer;
    const std::uint8_t packed[] = {0x01, 0x61, 0xEE, 0xF3};
    ASSERT_EQ(codec.Decode(packed, 4, &destination, 7, false), 0);
    EXPECT_EQ(destination, buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 7), "aaaaaaa");
    EXPECT_EQ(buffer[7], 0);
}

TEST(LzssEncode, GivesUpOnShortOrIncompressibleInput) {
    Bytes packed;
    EXPECT_FALSE(EncodeAll(Bytes(16, 'a'), &packed));
    EXPECT_FALSE(EncodeAll(Bytes(1, 'a'), &packed));
    std::mt19937 random(7);
    Bytes noise(5000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    EXPECT_FALSE(EncodeAll(noise, &packed));

    // Without the allocate flag only the size is worked out.
    LzssCodec codec;
    std::uint8_t* destination = nullptr;
    std::uint32_t size = 0;
    const Bytes runs(100, 'z');
    EXPECT_EQ(codec.Encode(runs.data(), &destination, 100, &size, false), 0);
    EXPECT_EQ(destination, nullptr);
    EXPECT_GT(size, 0u);
    EXPECT_LT(size, 92u);
}

TEST(LzssEncode, EqualBytesJustPastTheLimit) {
    for (std::uint32_t n : {17u, 18u}) {
        const Bytes source(n, 'q');
        Bytes packed, back;
        ASSERT_TRUE(EncodeAll(source, &packed)) << n;
        ASSERT_TRUE(DecodeAll(packed, n, &back)) << n;
        EXPECT_EQ(back, source) << n;
    }
}

Bytes VariedData(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out;
    const std::string text =
        "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD The quick brown fox jumps over the lazy dog. ";
    while (out.size() < size) {
        switch (random() % 4) {
            case 0:
                out.insert(out.end(), text.begin(), text.end());
                break;
            case 1:
                out.insert(out.end(), random() % 300, static_cast<std::uint8_t>(random()));
                break;
            case 2:
                for (int i = random() % 200; i > 0; --i)
                    out.push_back(static_cast<std::uint8_t>(random()));
                break;
            default:  // a copy from far back, often beyond the ring
                if (out.size() > 100) {
                    const std::size_t from = random() % (out.size() - 50);
                    out.insert(out.end(), out.begin() + from, out.begin() + from + 50);
                }
        }
    }
    out.resize(size);
    return out;
}

TEST(LzssCodec, RoundTripsLargeVariedData) {
    const std::size_t sizes[] = {17, 19, 100, 4095, 4096, 4097, 4113, 20000, 300000};
    int packed_count = 0;
    for (std::size_t size : sizes) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const Bytes source = VariedData(size, seed);
            Bytes packed, back;
            if (!EncodeAll(source, &packed)) continue;  // too random to pack
            ++packed_count;
            ASSERT_TRUE(DecodeAll(packed, static_cast<std::uint32_t>(size), &back)) << size;
            EXPECT_EQ(back, source) << size << " seed " << seed;
        }
    }
    EXPECT_GE(packed_count, 20);
    // Long runs and zeros wrap the ring many times.
    const Bytes zeros(100000, 0);
    Bytes packed, back;
    ASSERT_TRUE(EncodeAll(zeros, &packed));
    EXPECT_LT(packed.size(), 100000u / 8);
    ASSERT_TRUE(DecodeAll(packed, 100000, &back));
    EXPECT_EQ(back, zeros);
}

TEST(LzssCodec, OneObjectServesSeveralCalls) {
    auto codec = std::make_unique<LzssCodec>();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const Bytes source = VariedData(6000, seed);
        std::uint8_t* packed = nullptr;
        std::uint32_t packed_size = 0;
        ASSERT_EQ(codec->Encode(source.data(), &packed, 6000, &packed_size, true), 0);
        std::unique_ptr<std::uint8_t[]> packed_owner(packed);
        std::uint8_t* back = nullptr;
        ASSERT_EQ(codec->Decode(packed, packed_size, &back, 6000, true), 0);
        std::unique_ptr<std::uint8_t[]> back_owner(back);
        EXPECT_EQ(Bytes(back, back + 6000), source);
    }
}

// Arbitrary streams, not only the encoder's: runs of literals, matches reaching back before the
// first byte into the ring's zeros, overlapping and wrapped matches, streams that end early.
TEST(LzssDecode, AnyStreamUnpacksAsTheClassicRingDecoderDoes) {
    std::mt19937 rng(2102);
    for (int round = 0; round < 3000; ++round) {
        const bool large = round % 10 == 0;  // outputs that wrap the ring several times
        Bytes packed(rng() % (large ? 4000 : 300));
        for (auto& b : packed) {
            // Flag bytes of all literals or all matches often, and near positions.
            const unsigned kind = rng() % 4;
            b = static_cast<std::uint8_t>(kind == 0 ? 0xFF : kind == 1 ? 0x00 : rng());
        }
        const std::uint32_t size = 1 + rng() % (large ? 20000 : 700);
        Bytes want(size, 0xEE), got(size, 0xEE);
        test_support::ClassicLzss classic;
        const int wantResult = classic.Decode(packed, want.data(), size);
        LzssCodec codec;
        std::uint8_t* destination = got.data();
        const int gotResult = codec.Decode(packed.data(), static_cast<std::uint32_t>(packed.size()),
                                           &destination, size, false);
        ASSERT_EQ(gotResult, wantResult) << "round " << round;
        if (wantResult == 0) {
            ASSERT_EQ(got, want) << "round " << round;
        }
    }
}

// The packed bytes are a stored format: they must be the classic coder's exactly.
TEST(LzssEncode, PacksTheClassicCodersBytes) {
    std::mt19937 rng(1824);
    for (int round = 0; round < 60; ++round) {
        Bytes source(17 + rng() % 30000);
        const unsigned alphabet = 1 + rng() % 12;
        for (std::size_t i = 0; i < source.size(); ++i) {
            // Runs, small alphabets, repeats from far back, and now and then noise.
            if (i > 5000 && rng() % 3 == 0) {
                source[i] = source[i - 4096 + rng() % 8];
            } else {
                source[i] = static_cast<std::uint8_t>(rng() % 50 == 0 ? rng() : rng() % alphabet);
            }
        }
        Bytes ours;
        const bool packed = EncodeAll(source, &ours);
        test_support::ClassicLzss classic;
        const Bytes theirs = classic.Encode(source.data(), source.size());
        ASSERT_EQ(packed, !theirs.empty()) << "round " << round;
        ASSERT_EQ(ours, theirs) << "round " << round;
    }
}

// The kinds of data the packer meets, each at sizes around the match limit (18) and the ring
// (4096, with the first write at 4078), against the classic coder. The walks of the tree differ
// by kind: runs of zeros only turn one way, text and noise turn both ways at random.
Bytes KindOfData(int kind, std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size + 64);
    std::size_t next_full_run = 3000;
    static const char* const kWords[] = {"the", "cat",  "sat",   "on", "mat",  "and",
                                         "at",  "moon", "while", "\n", "said", "she"};
    while (out.size() < size) {
        switch (kind) {
            case 0: {  // words from a small vocabulary
                const std::string word = kWords[rng() % std::size(kWords)];
                out.insert(out.end(), word.begin(), word.end());
                out.push_back(' ');
                break;
            }
            case 1: {  // runs of one byte, often just below, at or above the longest match
                const std::size_t lengths[] = {1, 2, 3, 17, 18, 19, 35, 36, 37, 300};
                const std::uint8_t byte = rng() % 3 == 0 ? 0 : static_cast<std::uint8_t>(rng());
                out.insert(out.end(), lengths[rng() % std::size(lengths)], byte);
                break;
            }
            case 2: {  // save-like: zeros with sparse small counters and flag bits
                const std::uint32_t v = rng() % 6 == 0 ? rng() % 1000 : 0;
                for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
                if (rng() % 40 == 0) out.insert(out.end(), rng() % 64, 0);
                break;
            }
            case 3:  // noise
                out.push_back(static_cast<std::uint8_t>(rng()));
                break;
            case 4: {  // zero runs short of a full match, and a full one more than a ring
                       // apart after a byte seen rarely, so that it starts an item
                const std::size_t longest[] = {16, 17, 8};
                if (out.size() >= next_full_run) {
                    out.push_back(static_cast<std::uint8_t>(128 + rng() % 128));
                    out.insert(out.end(), 18 + rng() % 3, 0);
                    next_full_run += 5000 + rng() % 2000;
                } else {
                    out.insert(out.end(), 1 + rng() % longest[(out.size() / 5000 + seed) % 3], 0);
                }
                out.push_back(static_cast<std::uint8_t>(1 + rng() % 3));
                break;
            }
            case 5: {  // a short pattern repeated, so most strings have an equal earlier one
                const std::size_t period = 1 + seed % 20;
                out.push_back(out.size() < period ? static_cast<std::uint8_t>(rng() % 4)
                                                  : out[out.size() - period]);
                break;
            }
            default:  // copies from about one ring back, some just inside and some just past
                if (out.size() > 4200 && rng() % 4 != 0) {
                    const std::size_t back = 4078 + rng() % 40;
                    out.insert(out.end(), out.end() - back, out.end() - back + 20);
                } else {
                    out.push_back(static_cast<std::uint8_t>(rng() % 5));
                }
        }
    }
    out.resize(size);
    return out;
}

TEST(LzssEncode, PacksTheClassicCodersBytesOnEveryKindOfData) {
    const char* const kinds[] = {
        "words", "runs", "save-like", "noise", "near-full zero runs", "pattern", "ring copies"};
    const std::size_t sizes[] = {17,   18,   19,   35,   36,   37,   4077,  4078,
                                 4095, 4096, 4097, 4113, 4114, 8210, 20000, 70000};
    for (int kind = 0; kind < static_cast<int>(std::size(kinds)); ++kind) {
        for (std::size_t size : sizes) {
            for (unsigned seed = 1; seed <= (size < 5000 ? 4u : 2u); ++seed) {
                const Bytes source = KindOfData(kind, size, seed);
                Bytes ours;
                const bool packed = EncodeAll(source, &ours);
                test_support::ClassicLzss classic;
                const Bytes theirs = classic.Encode(source.data(), source.size());
                ASSERT_EQ(packed, !theirs.empty()) << kinds[kind] << " " << size << " " << seed;
                ASSERT_EQ(ours, theirs) << kinds[kind] << " " << size << " " << seed;
            }
        }
    }
}

// Noise with sparse repeats packs to about its own size, so whether the packer gives up hangs
// on every match length. Some repeats reach back to the edge of the ring, some are full
// matches, and some match the zeros and first bytes that sat before the first write while
// those leave the ring. Without the allocate flag the packed size alone is worked out, and it
// must be the classic coder's too.
TEST(LzssEncode, GivesUpExactlyWhereTheClassicCoderDoes) {
    int gave_up = 0, packed = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::mt19937 rng(seed);
        const std::size_t size = 17 + rng() % (seed % 3 == 0 ? 200 : 9000);
        const unsigned repeats_per_mille = 40 + seed % 80;
        Bytes source;
        bool planted = seed % 2 == 1;
        while (source.size() < size) {
            if (!planted && source.size() >= 4058 + seed % 24) {
                planted = true;  // the string that sat just before the first write
                source.push_back(0);
                source.insert(source.end(), source.begin(), source.begin() + 5);
            } else if (source.size() > 40 && rng() % 1000 < repeats_per_mille) {
                const std::size_t back =
                    rng() % 4 == 0 ? 4070 + rng() % 16 : 1 + rng() % source.size();
                const std::size_t length = rng() % 8 == 0 ? 15 + rng() % 6 : 3 + rng() % 4;
                for (std::size_t k = 0; k < length; ++k) {
                    source.push_back(back <= source.size() ? source[source.size() - back]
                                                           : static_cast<std::uint8_t>(rng()));
                }
            } else {
                source.push_back(static_cast<std::uint8_t>(rng()));
            }
        }
        source.resize(size);
        test_support::ClassicLzss classic;
        const Bytes theirs = classic.Encode(source.data(), source.size());
        Bytes ours;
        ASSERT_EQ(EncodeAll(source, &ours), !theirs.empty()) << "seed " << seed;
        ASSERT_EQ(ours, theirs) << "seed " << seed;

        LzssCodec codec;
        std::uint8_t* destination = nullptr;
        std::uint32_t size_only = 0;
        const int result = codec.Encode(source.data(), &destination,
                                        static_cast<std::uint32_t>(size), &size_only, false);
        ASSERT_EQ(result, theirs.empty() ? 1 : 0) << "seed " << seed;
        if (result == 0) {
            EXPECT_EQ(size_only, theirs.size()) << "seed " << seed;
        }
        (theirs.empty() ? gave_up : packed)++;
    }
    // Both sides of the edge are met.
    EXPECT_GE(gave_up, 30);
    EXPECT_GE(packed, 30);
}

}  // namespace
