// The full texture stage: bilinear or nearest sampling with a wrap mode per
// axis, and the texture functions, for textures whose settings are not the
// defaults (those take the nearest-texel, repeat, modulate path of
// pixel.h). All of it is integer arithmetic, the same on every target.
#ifndef TARQ_RASTER_TEXTURE_STAGE_H
#define TARQ_RASTER_TEXTURE_STAGE_H

#include <cstdint>

#include "../numeric.h"
#include "../texels.h"
#include "pixel.h"

namespace tq::raster {

enum class wrap_mode : uint8_t { repeat,
                                 edge,
                                 border };
enum class tex_function : uint8_t { modulate,
                                    replace,
                                    decal };

// Resolved when the polygon is set up, from the texture object and the
// texture function then; owned by the polygon with its sampler.
struct texture_stage {
    bool linear;  // the filter chosen for this polygon (minified or not)
    bool coarse;  // nearest positions as the 16.16 filler's default path takes them
    wrap_mode wrap_s, wrap_t;
    tex_function function;
    bool has_colour, has_alpha;  // of the base format
    uint32_t border;             // the border colour as the base format stores it
    int32_t mask_s, mask_t;      // side - 1 of a power-of-two side that repeats, else -1
};

// True when a texture needs the full stage rather than the default path.
inline bool needs_full_stage(const texture_object &t, int env) {
    return (t.format && t.format != TQ_RGBA) || t.min_filter == TQ_LINEAR || t.mag_filter == TQ_LINEAR ||
           (t.wrap_s && t.wrap_s != TQ_REPEAT) || (t.wrap_t && t.wrap_t != TQ_REPEAT) || env != TQ_MODULATE;
}

inline wrap_mode wrap_of(int code) {
    return code == TQ_CLAMP_TO_EDGE ? wrap_mode::edge : (code == TQ_CLAMP ? wrap_mode::border : wrap_mode::repeat);
}

inline texture_stage make_stage(const texture_object &t, int env, bool minified, bool coarse) {
    const int base = t.format ? t.format : TQ_RGBA;
    return {(minified ? t.min_filter : t.mag_filter) == TQ_LINEAR,
            coarse,
            wrap_of(t.wrap_s),
            wrap_of(t.wrap_t),
            env == TQ_REPLACE ? tex_function::replace : (env == TQ_DECAL ? tex_function::decal : tex_function::modulate),
            format_has_colour(base),
            format_has_alpha(base),
            base_word(t.border, base),
            wrap_of(t.wrap_s) == wrap_mode::repeat && (t.width & (t.width - 1)) == 0 ? t.width - 1 : -1,
            wrap_of(t.wrap_t) == wrap_mode::repeat && (t.height & (t.height - 1)) == 0 ? t.height - 1 : -1};
}

// A texel index along an axis of `size` texels: the index modulo the size
// (a mask for a power of two), or clamped into the image, or -1 (the
// border) outside it.
inline int32_t wrap_index(int64_t i, int32_t size, wrap_mode mode, int32_t mask) {
    if (mask >= 0) return static_cast<int32_t>(i & mask);
    switch (mode) {
    case wrap_mode::repeat: {
        const int64_t m = i % size;
        return static_cast<int32_t>(m < 0 ? m + size : m);
    }
    case wrap_mode::edge: return i < 0 ? 0 : (i >= size ? size - 1 : static_cast<int32_t>(i));
    default: return i < 0 || i >= size ? -1 : static_cast<int32_t>(i);
    }
}

// The position along an axis in texels with 16 fraction bits: int64(u) *
// side, or for the 16.16 filler's nearest texel (u >> 8) * side << 8, the
// index its default path takes. TQ_CLAMP clamps it to 0..side first.
inline int64_t axis_position(fixed u, int32_t size, const texture_stage &st, wrap_mode mode) {
    int64_t p = st.coarse && !st.linear ? (static_cast<int64_t>(u >> 8) * size) << 8 : static_cast<int64_t>(u) * size;
    if (mode == wrap_mode::border) p = p < 0 ? 0 : (p > (int64_t{size} << 16) ? int64_t{size} << 16 : p);
    return p;
}

inline uint32_t texel_at(const sampler &t, const texture_stage &st, int32_t x, int32_t y) {
    return x < 0 || y < 0 ? st.border : t.texels[static_cast<int64_t>(y) * t.width + x];
}

// The filtered texel at (u, v). Nearest: index p >> 16 (TQ_CLAMP acting as
// TQ_CLAMP_TO_EDGE, as its coordinate is already clamped). Linear: p - 0.5
// gives i = p' >> 16 and weight f = (p' >> 8) & 255 per axis; each byte is
// (t00 (256 - fx) (256 - fy) + t10 fx (256 - fy) + t01 (256 - fx) fy +
// t11 fx fy + 32768) >> 16.
inline uint32_t filtered_texel(const sampler &t, const texture_stage &st, fixed u, fixed v) {
    const int64_t pu = axis_position(u, t.width, st, st.wrap_s), pv = axis_position(v, t.height, st, st.wrap_t);
    if (!st.linear) {
        const wrap_mode ms = st.wrap_s == wrap_mode::border ? wrap_mode::edge : st.wrap_s;
        const wrap_mode mt = st.wrap_t == wrap_mode::border ? wrap_mode::edge : st.wrap_t;
        return texel_at(t, st, wrap_index(pu >> 16, t.width, ms, st.mask_s),
                        wrap_index(pv >> 16, t.height, mt, st.mask_t));
    }
    const int64_t qu = pu - 0x8000, qv = pv - 0x8000;
    const int64_t iu = qu >> 16, iv = qv >> 16;
    const uint32_t fx = static_cast<uint32_t>(qu >> 8) & 255u, fy = static_cast<uint32_t>(qv >> 8) & 255u;
    const int32_t x0 = wrap_index(iu, t.width, st.wrap_s, st.mask_s), y0 = wrap_index(iv, t.height, st.wrap_t, st.mask_t);
    const int32_t x1 = st.wrap_s == wrap_mode::repeat ? (x0 + 1 == t.width ? 0 : x0 + 1)
                                                      : wrap_index(iu + 1, t.width, st.wrap_s, -1);
    const int32_t y1 = st.wrap_t == wrap_mode::repeat ? (y0 + 1 == t.height ? 0 : y0 + 1)
                                                      : wrap_index(iv + 1, t.height, st.wrap_t, -1);
    const uint32_t t00 = texel_at(t, st, x0, y0), t10 = texel_at(t, st, x1, y0);
    const uint32_t t01 = texel_at(t, st, x0, y1), t11 = texel_at(t, st, x1, y1);
    const uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    // Two bytes at a time, 32 bits apart in a 64-bit word: each sum is
    // below 2^24, so the lanes never carry into each other.
    auto lanes = [](uint32_t word, int shift) {
        const uint64_t x = word >> shift;
        return (x & 0xff) | (x & 0xff0000) << 16;
    };
    auto sum = [&](int shift) {
        const uint64_t total = lanes(t00, shift) * w00 + lanes(t10, shift) * w10 + lanes(t01, shift) * w01 +
                               lanes(t11, shift) * w11 + 0x0000800000008000u;
        return static_cast<uint32_t>(total >> 16 & 0xff) | static_cast<uint32_t>(total >> 32 & 0xff0000);
    };
    return sum(0) | sum(8) << 8;
}

// The texture function on colour bytes c and the texel's bytes.
inline color_bytes apply_texture(const texture_stage &st, color_bytes c, uint32_t texel) {
    const color_bytes x = unpack(texel);
    color_bytes o = c;
    switch (st.function) {
    case tex_function::modulate:
        if (st.has_colour)
            o.r = modulate_byte(texel >> 16 & 0xff, c.r), o.g = modulate_byte(texel >> 8 & 0xff, c.g),
            o.b = modulate_byte(texel & 0xff, c.b);
        if (st.has_alpha) o.a = modulate_byte(texel >> 24, c.a);
        break;
    case tex_function::replace:
        if (st.has_colour) o.r = x.r, o.g = x.g, o.b = x.b;
        if (st.has_alpha) o.a = x.a;
        break;
    case tex_function::decal:
        if (st.has_colour) {
            const int32_t a = x.a + (x.a >> 7);
            auto mix = [a](int32_t f, int32_t t) { return wrap_add(f, wrap_mul(wrap_sub(t, f), a) >> 8); };
            o.r = mix(c.r, x.r), o.g = mix(c.g, x.g), o.b = mix(c.b, x.b);
        }
        break;
    }
    return o;
}

}  // namespace tq::raster

#endif
