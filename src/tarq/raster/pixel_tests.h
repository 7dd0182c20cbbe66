// The pixel tests and fog: what their calls store, what a polygon resolves
// from that when it is set up, and the per-pixel arithmetic of each stage.
//
// The stages run in shade_pixels (span.h) behind one key bit, key_tests,
// which a polygon takes only when one of them differs from its default, so
// the default span loops are the same code as before:
//   scissor:    a clamp of the rows and of each span's columns (fill_rows);
//   depth test: the comparison `depth_func` between the pixel's depth and
//               the stored one, both as unsigned words;
//   fog:        after texturing, the colour moves to the fog colour by the
//               factor of the pixel's eye distance;
//   alpha test: the colour's alpha against the reference; a pixel that
//               fails writes neither colour nor depth;
//   (blending), then the colour mask: the masked bytes of the old word are
//   kept.
#ifndef TARQ_RASTER_PIXEL_TESTS_H
#define TARQ_RASTER_PIXEL_TESTS_H

#include <cstdint>

#include "pixel.h"
#include <tarq/tarq.h>

namespace tq {

// The settings as the calls stored them (checked, not converted).
struct pixel_settings {
    int depth_func = TQ_LESS;
    int alpha_func = TQ_ALWAYS;
    float alpha_ref = 0.0f;
    int scissor[4] = {0, 0, TQ_MAX_SIZE, TQ_MAX_SIZE};  // x, y, width, height
    uint32_t colour_keep = 0;                           // bits of the old word a colour mask keeps
    int fog_mode = TQ_FOG_EXP;
    float fog_start = 0.0f, fog_end = 1.0f, fog_density = 1.0f;
    float fog_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

extern pixel_settings pixel_state;

}  // namespace tq

namespace tq::raster {

// exp(-i / 16) for i = 0 .. 192 in 0.16 fixed point, rounded to nearest.
inline constexpr int32_t fog_exp_table[193] = {
    65536, 61565, 57835, 54331, 51039, 47947, 45042, 42313, 39750, 37341, 35079, 32954, 30957, 29081, 27319,
    25664, 24109, 22649, 21276, 19987, 18776, 17639, 16570, 15566, 14623, 13737, 12905, 12123, 11388, 10698,
    10050, 9441, 8869, 8332, 7827, 7353, 6907, 6489, 6096, 5726, 5380, 5054, 4747, 4460, 4190, 3936, 3697,
    3473, 3263, 3065, 2879, 2705, 2541, 2387, 2243, 2107, 1979, 1859, 1746, 1641, 1541, 1448, 1360, 1278, 1200,
    1128, 1059, 995, 935, 878, 825, 775, 728, 684, 642, 604, 567, 533, 500, 470, 442, 415, 390, 366, 344, 323,
    303, 285, 268, 252, 236, 222, 209, 196, 184, 173, 162, 153, 143, 135, 127, 119, 112, 105, 99, 93, 87, 82,
    77, 72, 68, 64, 60, 56, 53, 50, 47, 44, 41, 39, 36, 34, 32, 30, 28, 27, 25, 23, 22, 21, 19, 18, 17, 16, 15,
    14, 13, 13, 12, 11, 10, 10, 9, 9, 8, 8, 7, 7, 6, 6, 6, 5, 5, 5, 4, 4, 4, 4, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2,
    2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};

// exp(-x) for x in 16.16, as a 0.16 factor: 1.0 for x <= 0, 0 from x = 12
// on, else the table's entries i = x >> 12 and i + 1 mixed by the low 12
// bits f: T[i] + (((T[i + 1] - T[i]) * f) >> 12), the shift arithmetic.
constexpr int32_t fog_exp(int64_t x) {
    if (x <= 0) return 65536;
    if (x >= int64_t{12} << 16) return 0;
    const int i = static_cast<int>(x >> 12);
    const int32_t f = static_cast<int32_t>(x & 4095);
    return fog_exp_table[i] + (((fog_exp_table[i + 1] - fog_exp_table[i]) * f) >> 12);
}
static_assert(fog_exp(0) == 65536 && fog_exp(65536) == 24109 && fog_exp(int64_t{12} << 16) == 0);

// Fog as a polygon resolved it, all in integers.
struct fog_params {
    int mode;         // TQ_FOG_LINEAR, TQ_FOG_EXP or TQ_FOG_EXP2
    int32_t r, g, b;  // the fog colour as bytes
    int64_t end;      // linear: the end distance in 16.16
    int64_t range;    // linear: |end - start| in 16.16 units, 0 when they are equal
    int64_t scale;    // linear: 2^32 / range
    int64_t density;  // exp, exp2: the density in 16.16
    int64_t sign;     // linear: 1, or -1 when end < start
};

// The fog factor of eye distance d (16.16), in 0 .. 65536:
//   linear: n = sign * (end - d); with end = start the factor is n itself,
//           else 0 for n <= 0, 1.0 for n >= range, else (n * scale) >> 16,
//           all in 64 bits;
//   exp:    fog_exp((density * d) >> 16);
//   exp2:   x = |(density * d) >> 16|, 0 from x = 16 on, else
//           fog_exp((x * x) >> 16).
constexpr int32_t fog_factor(const fog_params &f, fixed d) {
    if (f.mode == TQ_FOG_LINEAR) {
        const int64_t n = f.sign * (f.end - d);
        if (f.range == 0) return n <= 0 ? 0 : (n >= 65536 ? 65536 : static_cast<int32_t>(n));
        if (n <= 0) return 0;
        if (n >= f.range) return 65536;
        return static_cast<int32_t>((n * f.scale) >> 16);
    }
    int64_t x = (f.density * d) >> 16;
    if (f.mode == TQ_FOG_EXP) return fog_exp(x);
    if (x < 0) x = -x;
    if (x >= int64_t{16} << 16) return 0;
    return fog_exp((x * x) >> 16);
}

// Each of red, green and blue clamped to 0..255, then
// (c * f + fog * (65536 - f) + 32768) >> 16; alpha is kept.
constexpr color_bytes apply_fog(const fog_params &f, color_bytes c, int32_t factor) {
    auto mix = [factor](int32_t v, int32_t fog) {
        const int32_t c8 = v < 0 ? 0 : (v > 255 ? 255 : v);
        return (c8 * factor + fog * (65536 - factor) + 32768) >> 16;
    };
    return {mix(c.r, f.r), mix(c.g, f.g), mix(c.b, f.b), c.a};
}

// The comparison `func` (TQ_NEVER .. TQ_ALWAYS) of a with b; other codes
// are never stored.
constexpr bool compare(int func, uint32_t a, uint32_t b) {
    switch (func) {
    case TQ_NEVER: return false;
    case TQ_LESS: return a < b;
    case TQ_EQUAL: return a == b;
    case TQ_LEQUAL: return a <= b;
    case TQ_GREATER: return a > b;
    case TQ_NOTEQUAL: return a != b;
    case TQ_GEQUAL: return a >= b;
    default: return true;
    }
}

// The alpha test of an alpha byte (clamped to 0..255 first) against the
// reference, both in units of 1/256 of a byte step: byte << 8 against
// ref * 255 * 256 rounded, so that a reference between two bytes orders
// them as the real numbers do.
constexpr bool alpha_passes(int func, int32_t alpha, int32_t ref) {
    const int32_t a = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
    return compare(func, static_cast<uint32_t>(a << 8), static_cast<uint32_t>(ref));
}

// Everything the stages read, resolved when a polygon is set up.
struct pixel_tests {
    int depth_func;          // TQ_LESS when the depth test is the default
    int alpha_func;          // TQ_ALWAYS when the alpha test is off
    int32_t alpha_ref;       // 0 .. 255 * 256
    uint32_t keep;           // bits of the old colour word kept (the colour mask)
    int32_t x0, y0, x1, y1;  // columns [x0, x1) and rows [y0, y1) drawn
    bool fog;
    fog_params fog_p;
};

// The stages' settings for the buffer of xres x yres pixels under `flags`
// (defined in setup.cpp); `active` tells whether any stage differs from
// its default.
pixel_tests resolve_pixel_tests(uint32_t flags, int xres, int yres, bool &active);

}  // namespace tq::raster

#endif
