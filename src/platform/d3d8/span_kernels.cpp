// Output loops, compiled for plain x86-64 and for AVX2, picked once by what the processor has.
// Source-over blending works on two channels at once in 16-bit lanes of a 32-bit word
// (red/blue, then alpha/green); every product stays below 2^16, and the division by 255 is the
// exact rounded one, so results do not depend on the lane trick.
#include "platform/d3d8/span_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <limits>

#pragma GCC optimize("O3")

namespace platform::d3d8 {
namespace {

namespace generic {
// Without AVX2 the compiler's own vectorisation of the scalar loops does all the work.
template <SourceKind Source, AlphaTestKind Alpha, BlendKind Blend, DepthKind Depth>
int VectorPart(const OutputState&, const std::uint32_t*, int, std::uint32_t*, std::uint16_t*,
               const std::uint16_t*) {
    return 0;
}
int VectorDepth(std::uint16_t*, int, float, float) {
    return 0;
}
int VectorModulate(std::uint32_t*, int, std::uint32_t) {
    return 0;
}
template <SourceKind Source, AlphaTestKind Alpha, BlendKind Blend>
int VectorRampPart(const OutputState&, const std::uint32_t*, int, std::uint32_t*, std::uint16_t*,
                   std::uint16_t*, const DepthRamp&) {
    return 0;
}
#include "platform/d3d8/span_loops.inc"
}  // namespace generic

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#include "platform/d3d8/span_vector_avx2.inc"
// The vector bodies first: the loops call them.
#include "platform/d3d8/span_loops.inc"
}  // namespace avx2
#pragma GCC pop_options

}  // namespace

namespace {

template <SourceKind Source>
SpanWriter PickFor(const OutputState& state) {
    static const bool kAvx2 = __builtin_cpu_supports("avx2");
    return kAvx2 ? avx2::PickAlpha<Source>(state) : generic::PickAlpha<Source>(state);
}

}  // namespace

SpanWriter PickSpanWriter(const OutputState& state, SourceKind source) {
    switch (source) {
        case SourceKind::kRow:
            return PickFor<SourceKind::kRow>(state);
        case SourceKind::kUniform:
            return PickFor<SourceKind::kUniform>(state);
        case SourceKind::kFaded:
            return PickFor<SourceKind::kFaded>(state);
        default:
            return PickFor<SourceKind::kModulated>(state);
    }
}

void WriteSpan(const OutputState& state, const std::uint32_t* src, bool uniform, int count,
               std::uint32_t* dest, std::uint16_t* depthRow, const std::uint16_t* z) {
    if (count <= 0) return;
    PickSpanWriter(state, uniform ? SourceKind::kUniform : SourceKind::kRow)(state, src, count,
                                                                             dest, depthRow, z);
}

namespace {

// Depth tests other than LESSEQUAL quantise the ramp first and take the plain loops.
template <bool Uniform>
void QuantisedRampSpan(const OutputState& state, const std::uint32_t* src, int count,
                       std::uint32_t* dest, std::uint16_t* depthRow, std::uint16_t* z,
                       const DepthRamp& ramp) {
    const int split = ramp.split < count ? ramp.split : count;
    FillDepthSpan(z, split, ramp.z0, ramp.dz);
    FillDepthSpan(z + split, count - split, ramp.z1, ramp.dz1);
    WriteSpan(state, src, Uniform, count, dest, depthRow, z);
}

}  // namespace

RampWriter PickRampWriter(const OutputState& state, bool uniform) {
    if (state.depth != DepthKind::kLessEqual) {
        return uniform ? QuantisedRampSpan<true> : QuantisedRampSpan<false>;
    }
    static const bool kAvx2 = __builtin_cpu_supports("avx2");
    constexpr SourceKind kUniform = SourceKind::kUniform, kRow = SourceKind::kRow;
    return kAvx2 ? (uniform ? avx2::PickRamp<kUniform>(state) : avx2::PickRamp<kRow>(state))
                 : (uniform ? generic::PickRamp<kUniform>(state) : generic::PickRamp<kRow>(state));
}

void WriteRampSpan(const OutputState& state, const std::uint32_t* src, bool uniform, int count,
                   std::uint32_t* dest, std::uint16_t* depthRow, std::uint16_t* z,
                   const DepthRamp& ramp) {
    if (count > 0) PickRampWriter(state, uniform)(state, src, count, dest, depthRow, z, ramp);
}

void ModulateSpan(std::uint32_t* colors, int count, std::uint32_t factor) {
    static const bool kAvx2 = __builtin_cpu_supports("avx2");
    if (kAvx2) {
        avx2::ModulateLoop(colors, count, factor);
    } else {
        generic::ModulateLoop(colors, count, factor);
    }
}

namespace {

// A value whose bytes are all equal (black, white, the far depth) is a memset, which the C
// library does with the widest stores the processor has.
template <class T>
void Fill(T* out, std::size_t count, T value) {
    const auto byte = static_cast<std::uint8_t>(value);
    if (value == static_cast<T>(byte * (std::numeric_limits<T>::max() / 255))) {
        std::memset(out, byte, count * sizeof(T));
        return;
    }
    static const bool kAvx2 = __builtin_cpu_supports("avx2");
    if (kAvx2) {
        avx2::FillLoop(out, count, value);
    } else {
        generic::FillLoop(out, count, value);
    }
}

}  // namespace

void FillSpan(std::uint32_t* out, std::size_t count, std::uint32_t value) {
    Fill(out, count, value);
}

void FillSpan(std::uint16_t* out, std::size_t count, std::uint16_t value) {
    Fill(out, count, value);
}

void FillDepthSpan(std::uint16_t* out, int count, float z0, float dz) {
    static const bool kAvx2 = __builtin_cpu_supports("avx2");
    if (kAvx2) {
        avx2::DepthLoop(out, count, z0, dz);
    } else {
        generic::DepthLoop(out, count, z0, dz);
    }
}

}  // namespace platform::d3d8
