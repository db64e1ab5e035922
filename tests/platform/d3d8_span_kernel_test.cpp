// The output loops against a plain per-pixel model of the same rules, on random spans of every
// length up to a few vector widths: the vector bodies and the scalar tails must agree with the
// model pixel for pixel and depth for depth. Modulation, fills and depth ramps likewise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/d3d8/span_kernels.h"

namespace {

using platform::d3d8::AlphaTestKind;
using platform::d3d8::BlendKind;
using platform::d3d8::DepthKind;
using platform::d3d8::OutputState;

// Adding 127 before the division rounds to nearest: 127 gives 254 / 255 = 0 and 128 gives 255 /
// 255 = 1. 255 is odd, so no value falls halfway. The largest input used here, 255 * 255, gives
// exactly 255, so a result always fits its byte.
std::uint32_t Div255(std::uint32_t x) {  // rounded x / 255
    return (x + 127) / 255;
}

// Works on one byte at a time, and the alpha byte goes through the same blend as the colours. The
// source alpha is read once from s, so a modulated pixel must be passed in already modulated.
std::uint32_t ModelPixel(const OutputState& st, std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
        std::uint32_t v = sc;
        // The two products are summed first and rounded once. With sc 200, a 128 and dc 100 that
        // is 25600 + 12700 = 38300, which gives 150. Rounding each product separately could differ
        // by one.
        if (st.blend == BlendKind::kOver) v = Div255(sc * a + dc * (255 - a));
        // Here just the source product is rounded, and the destination is added whole: sc 200, a
        // 128 and dc 100 give 100 + 100 = 200. The clamp keeps a bright sum from carrying into the
        // next byte.
        if (st.blend == BlendKind::kAdd) v = std::min<std::uint32_t>(255, dc + Div255(sc * a));
        out |= v << shift;
    }
    // A fill of 0xFF000000 forces the stored alpha to 255 whatever the blend gave; a fill of 0
    // leaves the blended alpha as it is.
    return out | st.alphaFill;
}

// One run of pixels: source colours, the target row, the depths stored for that row, and the
// incoming depths compared with them. The length of dest is the length of the run, as src keeps
// one element even when the run is empty.
struct Span {
    std::vector<std::uint32_t> src, dest;
    std::vector<std::uint16_t> depth, z;
};

// A factor byte of 255 leaves its channel unchanged and 0 clears it, so white colour bytes with a
// lower alpha scale alpha alone.
std::uint32_t ModelModulate(std::uint32_t c, std::uint32_t f) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= Div255(((c >> shift) & 255) * ((f >> shift) & 255)) << shift;
    }
    return out;
}

// Applies the model to a copy of the span; a modulated source is multiplied by st.modulate.
// With a ramp, the first ramp.split pixels take the depths of the first ramp, the others those
// of the second counted from the split.
Span Model(const OutputState& st, const Span& in, bool uniform, bool modulated,
           const platform::d3d8::DepthRamp& ramp, bool useRamp) {
    // Starting from a copy means a rejected pixel keeps its old colour and depth without further
    // work.
    Span out = in;
    for (std::size_t i = 0; i < in.dest.size(); ++i) {
        std::uint32_t s = uniform ? in.src[0] : in.src[i];
        if (modulated) s = ModelModulate(s, st.modulate);
        const int at = static_cast<int>(i);
        // The second ramp restarts at its own zero: with a split of 50, pixel 50 is step 0 of z1
        // and pixel 53 is step 3.
        const std::uint16_t z = !useRamp ? in.z[i]
                                : at < ramp.split
                                    ? platform::d3d8::RampDepth(ramp.z0, ramp.dz, at)
                                    : platform::d3d8::RampDepth(ramp.z1, ramp.dz1, at - ramp.split);
        // The test sees the alpha after modulation and is strict: with a reference of 0, alpha 0
        // is dropped and alpha 1 passes.
        bool pass = st.alphaTest != AlphaTestKind::kGreater || (s >> 24) > st.alphaRef;
        // Equal depths pass. The write-only mode makes no comparison, so there the alpha test
        // alone decides.
        if (st.depth == DepthKind::kLessEqual) pass = pass && z <= in.depth[i];
        if (!pass) continue;
        out.dest[i] = ModelPixel(st, s, in.dest[i]);
        // Reached just by pixels that passed, so one dropped by the alpha test leaves its stored
        // depth alone too.
        if (st.depth != DepthKind::kNone && st.depthWrite) out.depth[i] = z;
    }
    return out;
}

TEST(SpanKernelTest, EverySettingMatchesThePerPixelModel) {
    // The fixed seed makes the raw draws repeat from run to run. Adding or removing a draw below
    // shifts all the cases after it.
    std::mt19937 rng(27);
    const AlphaTestKind alphas[] = {AlphaTestKind::kNone, AlphaTestKind::kGreater};
    const BlendKind blends[] = {BlendKind::kNone, BlendKind::kOver, BlendKind::kAdd};
    const DepthKind depths[] = {DepthKind::kNone, DepthKind::kLessEqual, DepthKind::kWriteOnly};
    for (AlphaTestKind alpha : alphas) {
        for (BlendKind blend : blends) {
            for (DepthKind depth : depths) {
                for (int round = 0; round < 60; ++round) {
                    OutputState st;
                    st.alphaTest = alpha;
                    // About two rounds in three use reference 0, where the test comes down to
                    // whether alpha is zero; the rest take a random byte.
                    st.alphaRef = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : 0);
                    st.blend = blend;
                    st.depth = depth;
                    st.depthWrite = rng() % 4 != 0;
                    st.alphaFill = rng() % 2 ? 0xFF000000u : 0;
                    const bool uniform = rng() % 4 == 0;
                    // Up to three of the plain copy's 32-pixel groups, and the groups of eight
                    // after them.
                    const int count = static_cast<int>(rng() % 110);
                    Span in;
                    for (int i = 0; i < count; ++i) {
                        // Alpha 0 and 255 often: the edge cases of blending and the test.
                        std::uint32_t s = rng();
                        if (rng() % 4 == 0) s &= 0x00FFFFFFu;
                        if (rng() % 4 == 0) s |= 0xFF000000u;
                        in.src.push_back(s);
                        in.dest.push_back(rng());
                        in.depth.push_back(static_cast<std::uint16_t>(rng()));
                        in.z.push_back(static_cast<std::uint16_t>(rng()));
                    }
                    // Gives an empty run a source element to point at, so src.data() still refers
                    // to a real colour when the count is 0.
                    if (count == 0) in.src.push_back(0);
                    // Depths of one ramp, or of two triangles' ramps meeting anywhere in the
                    // span (the vector loops have a group that straddles the two).
                    auto z = std::uniform_real_distribution<float>(-0.2f, 1.2f);
                    auto dz = std::uniform_real_distribution<float>(-0.05f, 0.05f);
                    // The split ranges from 0, where the whole span belongs to the second ramp, to
                    // count, where the second is not used. The + 1 also keeps the modulus from
                    // being zero for an empty span.
                    const int split = rng() % 2 ? count : static_cast<int>(rng() % (count + 1));
                    platform::d3d8::DepthRamp ramp{z(rng), dz(rng), split, z(rng), dz(rng)};
                    // Leading depths of the first ramp left in z by the row before.
                    ramp.known = static_cast<int>(rng() % (split + 1));
                    st.modulate = rng() % 2 ? rng() : 0x80FFFFFFu;
                    // Faded sources: opaque colours under a white modulate of any alpha,
                    // which must give what modulating them gives.
                    Span opaque = in;
                    // Done on a copy, because the other paths still need the varied alphas in the
                    // original span.
                    for (std::uint32_t& c : opaque.src) c |= 0xFF000000u;
                    OutputState white = st;
                    white.modulate |= 0x00FFFFFFu;
                    for (int path = 0; path < 4; ++path) {
                        // Path 0 takes ready depths from z, path 1 computes them from the ramp,
                        // path 2 modulates the source and path 3 fades an opaque one.
                        const bool useRamp = path == 1, modulated = path >= 2, faded = path == 3;
                        if (useRamp && depth == DepthKind::kNone) continue;
                        // The picked writers are called without a uniform flag and get one source
                        // colour per pixel, so uniform spans are left out.
                        if (modulated && (uniform || count == 0)) continue;
                        const OutputState& used = faded ? white : st;
                        const Span& input = faded ? opaque : in;
                        // The expected result comes from the untouched input; the kernels then
                        // write in place into a separate copy.
                        const Span want = Model(used, input, uniform, modulated, ramp, useRamp);
                        Span got = input;
                        if (modulated) {
                            const auto source = faded ? platform::d3d8::SourceKind::kFaded
                                                      : platform::d3d8::SourceKind::kModulated;
                            platform::d3d8::PickSpanWriter(used, source)(
                                used, got.src.data(), count, got.dest.data(), got.depth.data(),
                                got.z.data());
                        } else if (useRamp) {
                            // Just the known leading depths are filled in. With split 50 and known
                            // 20, entries 0 to 19 are right and the others still hold random
                            // values, so the check below fails if the writer leaves one of them
                            // uncomputed.
                            for (int k = 0; k < ramp.known; ++k) {
                                got.z[k] = platform::d3d8::RampDepth(ramp.z0, ramp.dz, k);
                            }
                            platform::d3d8::WriteRampSpan(st, got.src.data(), uniform, count,
                                                          got.dest.data(), got.depth.data(),
                                                          got.z.data(), ramp);
                            // z then holds the whole span's depths, for the next row.
                            for (int k = 0; k < count; ++k) {
                                const std::uint16_t d =
                                    k < split
                                        ? platform::d3d8::RampDepth(ramp.z0, ramp.dz, k)
                                        : platform::d3d8::RampDepth(ramp.z1, ramp.dz1, k - split);
                                // Depths are checked for rejected pixels as well, since z must be
                                // complete whatever the tests decided.
                                ASSERT_EQ(got.z[k], d) << "depth " << k << " of " << count;
                            }
                        } else {
                            platform::d3d8::WriteSpan(st, got.src.data(), uniform, count,
                                                      got.dest.data(), got.depth.data(),
                                                      got.z.data());
                        }
                        SCOPED_TRACE(testing::Message()
                                     << "alpha " << static_cast<int>(alpha) << " blend "
                                     << static_cast<int>(blend) << " depth "
                                     << static_cast<int>(depth) << " count " << count << " uniform "
                                     << uniform << " ramp " << useRamp << " split " << split
                                     << " known " << ramp.known << " faded " << faded);
                        ASSERT_EQ(got.dest, want.dest);
                        ASSERT_EQ(got.depth, want.depth);
                    }
                }
            }
        }
    }
}

TEST(SpanKernelTest, DepthRampsMatchTheirQuantisedValues) {
    struct Case {
        float z0, dz;
        int count;
    };
    // In range, crossing both clamps, flat, and a NaN step.
    const Case cases[] = {{0.0f, 1.0f / 640, 640},
                          {1.2f, -0.01f, 200},
                          {-0.3f, 0.004f, 333},
                          {0.5f, 0.0f, 17},
                          {0.25f, NAN, 40}};
    for (const Case& c : cases) {
        std::vector<std::uint16_t> out(c.count);
        platform::d3d8::FillDepthSpan(out.data(), c.count, c.z0, c.dz);
        for (int i = 0; i < c.count; ++i) {
            // Each depth is computed from its index, not by repeated adding, which would gather
            // rounding error along the span. The added 0.5 turns the later truncation into
            // rounding: 0.5 gives 32767.5 + 0.5 = 32768.
            float v = (c.z0 + c.dz * static_cast<float>(i)) * 65535.0f + 0.5f;
            // The negated comparison sends NaN to 0 along with negative values. Both limits come
            // before the cast because converting an out-of-range float to an integer is undefined.
            const std::uint16_t want =
                !(v >= 0.0f) ? 0 : (v > 65535.0f ? 65535 : static_cast<std::uint16_t>(v));
            ASSERT_EQ(out[i], want) << "z0 " << c.z0 << " dz " << c.dz << " at " << i;
        }
    }
}

TEST(SpanKernelTest, ModulateMatchesTheChannelProducts) {
    std::mt19937 rng(64);
    // In order: no change, alpha roughly halved, alpha cleared, a different factor in each byte so
    // that swapped channels show, and everything cleared.
    const std::uint32_t factors[] = {0xFFFFFFFFu, 0x80FFFFFFu, 0x00FFFFFFu, 0xC0408020u, 0};
    for (std::uint32_t factor : factors) {
        for (int count = 0; count < 40; ++count) {
            std::vector<std::uint32_t> colors(count);
            for (auto& c : colors) c = rng();
            // The expected values are worked out from a copy, since ModulateSpan overwrites the
            // colours it is given.
            std::vector<std::uint32_t> want = colors;
            for (auto& c : want) {
                std::uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    out |= Div255(((c >> shift) & 255) * ((factor >> shift) & 255)) << shift;
                }
                c = out;
            }
            platform::d3d8::ModulateSpan(colors.data(), count, factor);
            ASSERT_EQ(colors, want) << "factor " << factor << " count " << count;
        }
    }
}

TEST(SpanKernelTest, FillsWriteTheValueExactlyOverTheRun) {
    // Values with equal bytes take another road than the rest.
    const std::uint32_t colors[] = {0, 0xFFFFFFFFu, 0xFF203040u, 0x01010100u};
    const std::uint16_t depths[] = {0, 0xFFFF, 0x6666, 0x00FF};
    for (int count = 0; count < 40; ++count) {
        for (int i = 0; i < 4; ++i) {
            // One extra element on each side holds a guard pattern that is not among the fill
            // values, so a write before or past the run shows up in the comparison. With count 0
            // the two guards are all there is.
            std::vector<std::uint32_t> c(count + 2, 0x5A5A5A5Au);
            std::vector<std::uint16_t> d(count + 2, 0x5A5A);
            platform::d3d8::FillSpan(c.data() + 1, count, colors[i]);
            platform::d3d8::FillSpan(d.data() + 1, count, depths[i]);
            std::vector<std::uint32_t> wantC(count + 2, colors[i]);
            std::vector<std::uint16_t> wantD(count + 2, depths[i]);
            // The guards are put back after filling the whole expected vector, which leaves the
            // value in exactly the count elements between them.
            wantC.front() = wantC.back() = 0x5A5A5A5Au;
            wantD.front() = wantD.back() = 0x5A5A;
            ASSERT_EQ(c, wantC) << "count " << count << " value " << colors[i];
            ASSERT_EQ(d, wantD) << "count " << count << " value " << depths[i];
        }
    }
}

}  // namespace
