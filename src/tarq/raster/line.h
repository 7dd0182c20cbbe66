// Line segments and points through the pixel pipeline.
//
// A segment lights fragments along its major axis (x when |dx| >= |dy|,
// else y), one step per pixel column (or row) whose centre it crosses, and
// a run of `width` pixels across it at each step; a point lights a square of
// width x width pixels. Both are set up on the calling thread into a job
// that owns what it reads, and drawn (at once or from the queue) one band
// of rows at a time, each band lighting exactly the pixels of its own rows.
//
// The rule, in 16.16 fixed point (positions P = (p, q): p along the major
// axis, q across it, from the first end A to the second B, d = B - A, all
// in 64 bits):
//   steps:  the major-axis pixels c whose centre C = c * 65536 + 32768 lies
//           in [pA, pB) when dp > 0, in (pB, pA] when dp < 0 (the second end
//           is left to the next segment of a strip); none when dp is 0.
//   across: at step c, q = qA + floor(((C - pA) * dq) / dp) (both factors
//           and the divisor shifted right by 1 first when |dp| >= 2^31, so
//           the product stays in 64 bits); the run is the pixels
//           [m, m + width) with m = floor((q - (width - 1) * 32768) / 65536),
//           the pixels whose centres lie within width/2 of q.
//   values: t = ((C - pA) * 65536) / dp, truncated (0 <= t < 65536); every
//           attribute a is aA + floor(((aB - aA) * t) / 65536), the
//           difference in 64 bits, the result's low 32 bits kept. Under
//           TQ_PERSPECTIVE_CORRECTION every attribute but depth takes t
//           back to the segment in space instead: with qA = 65536.0f /
//           float(wA) (0 for a w of 0), qB likewise, n = float(t) * qB and
//           s = float(65536 - t) * qA + n in single precision, t becomes
//           trunc((n / s) * 65536) kept within 0..65536 (0 for NaN; t
//           itself when s is 0). Depth stays linear on the screen.
//   stipple: step i (i = |c - first step|) is lit when bit
//           ((counter + i) / factor) % 16 of the pattern is set, counter
//           being the job's stipple count at its first step (32 bits,
//           wrapping).
//   point:  the square's first column is floor((x - (width - 1) * 32768) /
//           65536), its first row likewise from y; every attribute is the
//           vertex's.
// Along a strip whose segments keep their major axis and direction, each
// pixel is lit once, the shared ends included; where an x-major segment
// meets a y-major one (or one folds back), the joint's pixel may be lit by
// both.
// Every fragment goes through the polygons' pixel pipeline (span.h), the
// pixel tests and fog included, the scissor rectangle cutting each run.
// Texels are looked up as the polygons of the same settings do: the 16.16
// lookup, or the centre filler's under TQ_PERSPECTIVE_CORRECTION or
// TQ_SUBPIXEL_PRECISION, through the full texture stage when the texture
// needs it; a segment is minified when its length in texels exceeds its
// length in pixels, a point never. Flat-shaded segments take the second
// end's colour.
#ifndef TARQ_RASTER_LINE_H
#define TARQ_RASTER_LINE_H

#include <cstdint>

#include "fillers.h"

namespace tq::raster {

// The widest line and largest point; wider settings are clamped to it.
constexpr int max_line_width = 64;

struct line_style {
    int width;  // 1..max_line_width
    bool stippled;
    int factor;        // 1..256
    uint32_t pattern;  // low 16 bits
};

struct line_job;
using line_filler = void (*)(const line_job &, int lo, int hi);

struct line_job {
    const raster_vertex *ends;  // a, b; a point is a alone (the queue copies them)
    polygon_setup setup;
    line_filler fill;
    line_style style;
    uint32_t stipple;  // the stipple count at the first step
    bool point;
    bool persp;        // attributes but depth corrected for perspective
    item_rows stored;  // rows it may light
    int64_t pixels;    // about
    int texture;       // the id it samples, 0 for none
    const raster_vertex &a() const { return ends[0]; }
    const raster_vertex &b() const { return ends[point ? 0 : 1]; }
};

// Queues the job, or draws it at once (queue.cpp).
void submit_line(const line_job &job);

// Sets up and submits a segment from a to b (projected vertices) under the
// current settings; returns the steps along its major axis, whether or not
// any is in the buffer, by which a strip's stipple count advances.
uint32_t draw_segment(const raster_vertex &a, const raster_vertex &b, const line_style &style, uint32_t stipple);

// Sets up and submits a point of `size` pixels (clamped to
// 1..max_line_width) at v.
void draw_point(const raster_vertex &v, int size);

}  // namespace tq::raster

#endif
