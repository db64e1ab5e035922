// The per-row loops of the rasteriser: writing a span of source colours into a 32-bit render
// target with alpha test, depth test and blending. Each combination of the common settings is
// its own straight loop that the compiler vectorises; nothing here calls through a pointer per
// pixel or allocates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8.h"

namespace platform::d3d8 {

enum class AlphaTestKind { kNone, kGreater, kTable };
enum class BlendKind { kNone, kOver, kAdd, kGeneric };
// kWriteOnly: the test is known to pass; depth is written where the alpha test passes.
enum class DepthKind { kNone, kLessEqual, kGeneric, kWriteOnly };

// What the output stage does, decoded from the render states once per draw.
struct OutputState {
    AlphaTestKind alphaTest = AlphaTestKind::kNone;
    std::uint8_t alphaRef = 0;
    bool alphaPasses[256] = {};  // for kTable
    BlendKind blend = BlendKind::kNone;
    D3DBLEND srcBlend = D3DBLEND_ONE;
    D3DBLEND destBlend = D3DBLEND_ZERO;
    DepthKind depth = DepthKind::kNone;
    D3DCMPFUNC depthFunc = D3DCMP_LESSEQUAL;
    bool depthWrite = false;
    // ORed into every written pixel: 0xFF000000 for an X8R8G8B8 target.
    std::uint32_t alphaFill = 0;
    // What kModulated sources are multiplied by, channel by channel.
    std::uint32_t modulate = 0xFFFFFFFFu;
};

// Where a span's source colours come from: count colours, one colour for all, or count
// colours each multiplied by OutputState::modulate on the way (a texture row read in place).
// kFaded is kModulated for opaque colours and a white modulate of any alpha: each colour
// takes that alpha, unchanged otherwise.
enum class SourceKind { kRow, kUniform, kModulated, kFaded };

// Writes count pixels (at least 1). src holds count colours, or one colour for all when uniform
// is set. depthRow and z (count values) are used only when the state tests depth.
using SpanWriter = void (*)(const OutputState& state, const std::uint32_t* src, int count,
                            std::uint32_t* dest, std::uint16_t* depthRow, const std::uint16_t* z);

// The loop for these settings, picked once for a draw's spans.
SpanWriter PickSpanWriter(const OutputState& state, SourceKind source);

// The picked loop, for count 0 too.
void WriteSpan(const OutputState& state, const std::uint32_t* src, bool uniform, int count,
               std::uint32_t* dest, std::uint16_t* depthRow, const std::uint16_t* z);

// Depth i of a span from z0 by dz, quantised to 16 bits (clamped to 0..1; NaN gives 0).
inline std::uint16_t RampDepth(float z0, float dz, int i) {
    float v = (z0 + dz * static_cast<float>(i)) * 65535.0f + 0.5f;
    if (!(v >= 0.0f)) return 0;
    return static_cast<std::uint16_t>(v > 65535.0f ? 65535 : static_cast<int>(v));
}

// The depths of a span: the ramp of FillDepthSpan from z0 by dz for its first split pixels,
// then, counted again from 0, the ramp from z1 by dz1. Two triangles meeting on a row write it
// as one span, each part with its own triangle's depths.
struct DepthRamp {
    float z0, dz;
    int split;
    float z1 = 0, dz1 = 0;
    // How many of the first ramp's leading depths z holds already (from the row before).
    int known = 0;
    std::uint16_t At(int i) const {
        return i < split ? RampDepth(z0, dz, i) : RampDepth(z1, dz1, i - split);
    }
};

// A span writer (count at least 1) with the depths of a ramp. z (count values) holds them all
// afterwards, and must hold ramp.known of them before.
using RampWriter = void (*)(const OutputState& state, const std::uint32_t* src, int count,
                            std::uint32_t* dest, std::uint16_t* depthRow, std::uint16_t* z,
                            const DepthRamp& ramp);

// The ramp loop for these settings, picked once for a draw's spans.
RampWriter PickRampWriter(const OutputState& state, bool uniform);

// The picked ramp loop, for count 0 too.
void WriteRampSpan(const OutputState& state, const std::uint32_t* src, bool uniform, int count,
                   std::uint32_t* dest, std::uint16_t* depthRow, std::uint16_t* z,
                   const DepthRamp& ramp);

// Multiplies each colour's channels by those of a constant colour (Direct3D MODULATE).
void ModulateSpan(std::uint32_t* colors, int count, std::uint32_t factor);

// Depths z0 + dz * i quantised to 16 bits (clamped to 0..1), for i below count.
void FillDepthSpan(std::uint16_t* out, int count, float z0, float dz);

// Stores one value count times: the clears of target and depth rows.
void FillSpan(std::uint32_t* out, std::size_t count, std::uint32_t value);
void FillSpan(std::uint16_t* out, std::size_t count, std::uint16_t value);

// Rounded a * b / 255 for bytes.
inline std::uint32_t MulDiv255(std::uint32_t a, std::uint32_t b) {
    std::uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

// Channel-wise product of two 0xAARRGGBB colours.
inline std::uint32_t ModulateColor(std::uint32_t c, std::uint32_t f) {
    return (MulDiv255(c >> 24, f >> 24) << 24) |
           (MulDiv255((c >> 16) & 255, (f >> 16) & 255) << 16) |
           (MulDiv255((c >> 8) & 255, (f >> 8) & 255) << 8) | MulDiv255(c & 255, f & 255);
}

}  // namespace platform::d3d8
