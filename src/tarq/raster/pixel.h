// The per-pixel operations of the span filler: colour bytes, the texel
// lookup and modulation, blending and packing.
//
// Colour bytes are 32-bit signed values that normally lie in 0..255 but may
// leave it for colours outside 0.0..1.0; every product wraps as 32-bit
// two's complement arithmetic would, and packing keeps the low 8 bits of
// red, green and blue.
#ifndef TARQ_RASTER_PIXEL_H
#define TARQ_RASTER_PIXEL_H

#include <array>
#include <cstdint>

#include "../numeric.h"
#include <tarq/tarq.h>

namespace tq::raster {

struct color_bytes {
    int32_t r, g, b, a;
};

// fixed colour to byte: fixed_mul(c, 255.0) >> 16; 1.0 gives 255, 0.5 127,
// no clamping.
constexpr int32_t to_byte(fixed c) { return mul_fixed(c, 0xff0000) >> 16; }

constexpr color_bytes to_bytes(fixed r, fixed g, fixed b, fixed a) {
    return {to_byte(r), to_byte(g), to_byte(b), to_byte(a)};
}

constexpr uint32_t pack(color_bytes c) {
    return static_cast<uint32_t>(c.a) << 24 | (static_cast<uint32_t>(c.r) & 0xffu) << 16 |
           (static_cast<uint32_t>(c.g) & 0xffu) << 8 | (static_cast<uint32_t>(c.b) & 0xffu);
}

constexpr color_bytes unpack(uint32_t w) {
    return {static_cast<int32_t>(w >> 16 & 0xff), static_cast<int32_t>(w >> 8 & 0xff),
            static_cast<int32_t>(w & 0xff), static_cast<int32_t>(w >> 24)};
}

// A texture's lookup parameters, copied out of the object so that the span
// loop keeps them in registers (its stores could otherwise alias them).
// Made when a polygon is set up, so a queued polygon samples the image it
// was given whatever happens to the texture object later (the texels
// themselves live until the queue is drawn: see flush_reason::texels).
struct sampler {
    const uint32_t *texels;  // null: untextured
    int32_t w8, h8;          // low 16 bits of width and height as signed numbers, << 8
    int32_t width_mask, height_mask, width_shift;
    int32_t width, height;
};

inline sampler make_sampler(const texture_object &t) {
    return {t.pixels, wrap_shl(static_cast<int16_t>(t.width), 8), wrap_shl(static_cast<int16_t>(t.height), 8),
            t.width_mask, t.height_mask,
            t.width_shift, t.width,
            t.height};
}

// Nearest texel, wrapping in both directions: column ((u >> 8) * (W << 8))
// >> 16 masked by width_mask, with W the low 16 bits of the width as a
// signed number; the row likewise. The masks keep the index below
// width * height for every size, power of two or not.
inline uint32_t sample(const sampler &t, fixed u, fixed v) {
    const int32_t tx = (wrap_mul(u >> 8, t.w8) >> 16) & t.width_mask;
    const int32_t ty = (wrap_mul(v >> 8, t.h8) >> 16) & t.height_mask;
    return t.texels[tx + (ty << t.width_shift)];
}

// The same texel for a position with 16 fraction bits taken at a pixel
// centre: column ((int64(u) * width) >> 16) & width_mask, row likewise.
inline uint32_t sample_centre(const sampler &t, fixed u, fixed v) {
    const int32_t tx = static_cast<int32_t>((static_cast<int64_t>(u) * t.width) >> 16) & t.width_mask;
    const int32_t ty = static_cast<int32_t>((static_cast<int64_t>(v) * t.height) >> 16) & t.height_mask;
    return t.texels[tx + (ty << t.width_shift)];
}

// Each byte times the texel's byte, the 32-bit product shifted right by 8
// as an unsigned number: a white texel turns 255 into 254.
constexpr int32_t modulate_byte(uint32_t texel_byte, int32_t c) {
    return static_cast<int32_t>((texel_byte * static_cast<uint32_t>(c)) >> 8);
}

constexpr color_bytes modulate(color_bytes c, uint32_t texel) {
    return {modulate_byte(texel >> 16 & 0xff, c.r), modulate_byte(texel >> 8 & 0xff, c.g),
            modulate_byte(texel & 0xff, c.b), modulate_byte(texel >> 24, c.a)};
}

// The ten blend factors, indexed by code - 500; a code outside 500..509
// acts as TQ_ZERO. s is the source (after texturing), d the destination.
using factor_fn = color_bytes (*)(color_bytes s, color_bytes d);
inline constexpr std::array<factor_fn, 10> blend_factors = {
    [](color_bytes, color_bytes) { return color_bytes{0, 0, 0, 0}; },
    [](color_bytes, color_bytes) { return color_bytes{255, 255, 255, 0}; },
    [](color_bytes s, color_bytes) { return color_bytes{s.r, s.g, s.b, 0}; },
    [](color_bytes s, color_bytes) {
        return color_bytes{wrap_sub(255, s.r), wrap_sub(255, s.g), wrap_sub(255, s.b), 0};
    },
    [](color_bytes, color_bytes d) { return color_bytes{d.r, d.g, d.b, 0}; },
    [](color_bytes, color_bytes d) { return color_bytes{255 - d.r, 255 - d.g, 255 - d.b, 0}; },
    [](color_bytes s, color_bytes) { return color_bytes{s.a, s.a, s.a, 0}; },
    [](color_bytes s, color_bytes) {
        const int32_t f = wrap_sub(255, s.a);
        return color_bytes{f, f, f, 0};
    },
    [](color_bytes, color_bytes d) { return color_bytes{d.a, d.a, d.a, 0}; },
    [](color_bytes, color_bytes d) {
        const int32_t f = 255 - d.a;
        return color_bytes{f, f, f, 0};
    },
};

struct blend_pair {
    factor_fn src, dst;
    bool is_replace;               // (TQ_ONE, TQ_ZERO): the source is stored exactly
    uint8_t src_index, dst_index;  // the factors' indices into blend_factors
};

inline blend_pair resolve_blend(int src, int dst) {
    auto index = [](int code) {
        const unsigned i = static_cast<unsigned>(code) - TQ_ZERO;
        return static_cast<uint8_t>(i < blend_factors.size() ? i : 0);
    };
    const uint8_t s = index(src), d = index(dst);
    return {blend_factors[s], blend_factors[d], src == TQ_ONE && dst == TQ_ZERO, s, d};
}

// (source * source factor + destination * destination factor) >> 8 per
// channel, in wrapping 32-bit arithmetic, clamped to 0..255; alpha is the
// source alpha.
inline color_bytes blend_bytes(const blend_pair &p, color_bytes s, uint32_t dst_word) {
    const color_bytes d = unpack(dst_word);
    const color_bytes fs = p.src(s, d), fd = p.dst(s, d);
    auto channel = [](int32_t sv, int32_t sf, int32_t dv, int32_t df) {
        const int32_t v = wrap_add(wrap_mul(sv, sf), wrap_mul(dv, df)) >> 8;
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    return {channel(s.r, fs.r, d.r, fd.r), channel(s.g, fs.g, d.g, fd.g), channel(s.b, fs.b, d.b, fd.b), s.a};
}

}  // namespace tq::raster

#endif
