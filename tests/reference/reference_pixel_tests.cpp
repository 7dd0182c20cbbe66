// The reference's pixel tests and fog, written out from their description
// in tarq.h: each reads the stored settings and the flags at the pixel and
// converts them there, sharing nothing with the library but the exp table.
#include <cstdint>

#include "raster/pixel_tests.h"
#include "reference_raster.h"

namespace {

constexpr std::uint32_t bit_depth_test = 1u << 8;
constexpr std::uint32_t bit_alpha_test = 1u << 26;
constexpr std::uint32_t bit_scissor = 1u << 27;
constexpr std::uint32_t bit_fog = 1u << 28;

bool passes(int func, std::uint32_t a, std::uint32_t b) {
    if (func == 600) return false;
    if (func == 601) return a < b;
    if (func == 602) return a == b;
    if (func == 603) return a <= b;
    if (func == 604) return a > b;
    if (func == 605) return a != b;
    if (func == 606) return a >= b;
    return true;
}

// A colour or reference clamped to 0..1 (NaN 0), times scale, rounded.
std::int32_t rounded(float c, double scale) {
    double v = 0.0;
    if (c >= 1.0f) v = 1.0;
    else if (c > 0.0f) v = c;
    return tq::trunc_i32(v * scale + 0.5);
}

std::int32_t clamp_byte(std::int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// exp(-x) for x in 16.16 from the table of 1/16 steps.
std::int64_t table_exp(std::int64_t x) {
    if (x <= 0) return 65536;
    if (x >= 12 * 65536) return 0;
    const std::int64_t i = x / 4096, f = x % 4096;
    const std::int64_t lo = tq::raster::fog_exp_table[i], hi = tq::raster::fog_exp_table[i + 1];
    const std::int64_t d = (hi - lo) * f;  // <= 0: the floor of d / 4096
    return lo + (d >= 0 ? d / 4096 : -((-d + 4095) / 4096));
}

std::int64_t fog_factor(const tq::pixel_settings &s, fixed d) {
    const std::int64_t start = tq::to_fixed(s.fog_start), end = tq::to_fixed(s.fog_end);
    if (s.fog_mode == TQ_FOG_LINEAR) {
        if (start == end) {
            const std::int64_t n = end - d;
            return n < 0 ? 0 : (n > 65536 ? 65536 : n);
        }
        std::int64_t n = end - d, range = end - start;
        if (range < 0) n = -n, range = -range;
        if (n <= 0) return 0;
        if (n >= range) return 65536;
        return (n * ((std::int64_t{1} << 32) / range)) / 65536;
    }
    const std::int64_t density = tq::to_fixed(s.fog_density);
    const std::int64_t p = density * d;
    std::int64_t x = p >= 0 ? p / 65536 : -((-p + 65535) / 65536);  // the floor
    if (s.fog_mode == TQ_FOG_EXP) return table_exp(x);
    if (x < 0) x = -x;
    if (x >= 16 * 65536) return 0;
    return table_exp(x * x / 65536);
}

// A target made without settings reads the defaults.
const tq::pixel_settings &settings(const ref_target &t) {
    static const tq::pixel_settings defaults;
    return t.tests ? *t.tests : defaults;
}

}  // namespace

bool ref_depth_passes(const ref_target &t, fixed z, fixed stored) {
    if (!(*t.flags & bit_depth_test)) return true;
    return passes(settings(t).depth_func, static_cast<std::uint32_t>(z), static_cast<std::uint32_t>(stored));
}

bool ref_inside_scissor(const ref_target &t, int x, int y) {
    if (!(*t.flags & bit_scissor)) return true;
    const int *r = settings(t).scissor;
    return x >= r[0] && y >= r[1] && static_cast<std::int64_t>(x) < static_cast<std::int64_t>(r[0]) + r[2] &&
           static_cast<std::int64_t>(y) < static_cast<std::int64_t>(r[1]) + r[3];
}

bool ref_fog_and_alpha(const ref_target &t, fixed w, std::int32_t A, std::int32_t &R, std::int32_t &G,
                       std::int32_t &B) {
    const tq::pixel_settings &s = settings(t);
    if (*t.flags & bit_fog) {
        const std::int64_t f = fog_factor(s, w);
        auto mix = [f](std::int32_t c, float fog) {
            const std::int64_t v = clamp_byte(c) * f + rounded(fog, 255.0) * (65536 - f) + 32768;
            return static_cast<std::int32_t>(v / 65536);
        };
        R = mix(R, s.fog_colour[0]);
        G = mix(G, s.fog_colour[1]);
        B = mix(B, s.fog_colour[2]);
    }
    if (!(*t.flags & bit_alpha_test)) return true;
    return passes(s.alpha_func, static_cast<std::uint32_t>(clamp_byte(A) * 256),
                  static_cast<std::uint32_t>(rounded(s.alpha_ref, 255.0 * 256.0)));
}

std::uint32_t ref_colour_mask(const ref_target &t, std::uint32_t word, std::uint32_t old) {
    const std::uint32_t keep = settings(t).colour_keep;
    return (word & ~keep) | (old & keep);
}
