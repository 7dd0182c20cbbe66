// The centre-sampling span filler, used while perspective correction or
// sub-pixel precision is on.
//
// Coverage: a row y is inside an edge running from top (yt) to bottom (yb)
// when its centre y + 0.5 lies in [yt, yb); a pixel x of the row is drawn
// when its centre x + 0.5 lies in [left, right). Two polygons sharing an
// edge compute its crossing from the same two vertices in the same order,
// so every pixel along it goes to exactly one of them.
//
// Attributes are linear on the screen divided by w (with perspective
// correction) or as they are: each edge takes them at row centres, each
// span at pixel centres, and with perspective correction each pixel divides
// by the interpolated 1/w. The arithmetic, step for step:
//   vertex:  X = x / 65536.0, Y = y / 65536.0 (double); q = 65536.0f /
//            float(w) with perspective (0 for a w of 0), else 1; each attribute a as
//            float(a) * q, z as float(z), and q itself.
//   edge:    s = ((row + 0.5) - Yt) / (Yb - Yt); x = Xt + s (Xb - Xt) in
//            double; each attribute At + float(s) * (Ab - At) in float.
//   span:    inv = 1.0 / (right - left); step = float((double(Ar) - Al) *
//            inv); at the first column c0, d = float((c0 + 0.5) - left) and
//            A0 = Al + d * step; at column c, A = A0 + float(c - c0) * step,
//            all in float; with perspective r = 1.0f / Q (0 for a Q of 0)
//            and each attribute is A * r, z is not divided.
//   fixed:   every value is truncated to 32 bits, saturating, NaN 0.
//   texel:   column ((int64(u) * width) >> 16) & width_mask, row likewise.
#ifndef TARQ_RASTER_PRECISE_H
#define TARQ_RASTER_PRECISE_H

#include "attributes.h"

namespace tq::raster {

// The attributes of a row end: 1/w, then each attribute of the table
// (attributes.h) in its order, padded to whole blocks of four floats so that
// the walk and the span start move them four at a time (the padding is
// written, never read). A row end stays 72 bytes.
constexpr int precise_fields = attribute_count + 1;
constexpr int precise_blocks = (precise_fields + 3) / 4, precise_width = precise_blocks * 4;
constexpr int field_q = 0;
constexpr int field_of(int attribute) { return attribute + 1; }

struct precise_end {
    double x;
    float at[precise_width];
};

}  // namespace tq::raster

#endif
