// Eight-lane spans of the centre evaluator: the lane pipeline of
// span_lanes.h over AVX2, compiled in a translation unit of its own
// (wide_centres.cpp) with that instruction set, and chosen once at
// start-up when the CPU has it. Their words are the four-lane spans' words: every lane runs the same
// integer and single-precision operations, which do not depend on the
// width (no fused multiply-add, no approximate reciprocals).
//
// Nothing compiled for AVX2 is shared with the rest of the library: the
// eight-lane instantiations take the AVX2 operations' type as a template
// argument, so that the linker cannot merge them with the four-lane ones,
// and the only way into them is the table here, read when wide_lanes is
// set.
#ifndef TARQ_RASTER_LANES_WIDE_H
#define TARQ_RASTER_LANES_WIDE_H

#include <array>
#include <cstdint>

#include "span.h"
#include "span_simd.h"

// x86-64 builds with GCC or clang (TQ_WIDE_LANES from the build, which
// compiles the AVX2 units there).
#if TQ_HAVE_SSE2 && defined(TQ_WIDE_LANES) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TQ_HAVE_WIDE_LANES 1
#else
#define TQ_HAVE_WIDE_LANES 0
#endif

namespace tq::raster {

#if TQ_HAVE_WIDE_LANES

// True when the spans take eight lanes: set at start-up from the CPU's
// features; the tests clear it to draw with four lanes on the same
// machine. Only changed while nothing is drawn.
extern bool wide_lanes;

// True when this CPU (and its operating system) runs AVX2 code.
bool cpu_has_avx2();

// A centre evaluator's span of n pixels (the first values and steps a0 and
// st, from its pixel i0 on) through the eight-lane pipeline of one key;
// null for the keys of per-pixel lighting, which have no lane span.
using wide_centre_span = void (*)(const polygon_setup &p, const float *a0, const float *st, int32_t i0,
                                  uint32_t *pixel, fixed *depth, int32_t n);

// Indexed by key.
extern const std::array<wide_centre_span, centre_keys> wide_centre_spans;

#endif

}  // namespace tq::raster

#endif
