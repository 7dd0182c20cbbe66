// The reference's texture stage for textures with settings beyond the
// defaults: filters, wraps, base formats and texture functions, written
// out one texel and one channel at a time.
#include "reference_texture.h"

#include <cmath>
#include <cstdint>

namespace {

int base_of(const texture_object &t) { return t.format == 0 ? TQ_RGBA : t.format; }

// Channel c (0 blue, 1 green, 2 red, 3 alpha) of a word.
std::int32_t channel(std::uint32_t word, int c) { return static_cast<std::int32_t>((word >> (8 * c)) & 0xff); }

// The border colour as a texture of base format `base` holds it.
std::uint32_t border_word(const texture_object &t) {
    const std::uint32_t r = (t.border >> 16) & 0xff, g = (t.border >> 8) & 0xff, b = t.border & 0xff,
                        a = t.border >> 24;
    switch (base_of(t)) {
    case TQ_RGB: return 0xff000000u | (r << 16) | (g << 8) | b;
    case TQ_LUMINANCE: return 0xff000000u | (r << 16) | (r << 8) | r;
    case TQ_ALPHA: return (a << 24) | 0xffffffu;
    case TQ_LUMINANCE_ALPHA: return (a << 24) | (r << 16) | (r << 8) | r;
    default: return t.border;
    }
}

// Index i along an axis of n texels under wrap `mode`; -1 is the border.
std::int64_t wrapped(std::int64_t i, std::int64_t n, int mode) {
    if (mode == TQ_CLAMP_TO_EDGE) return std::max<std::int64_t>(0, std::min<std::int64_t>(i, n - 1));
    if (mode == TQ_CLAMP) return (i < 0 || i >= n) ? -1 : i;
    std::int64_t m = i % n;  // TQ_REPEAT
    if (m < 0) m += n;
    return m;
}

std::uint32_t fetch(const texture_object &t, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0) return border_word(t);
    return t.pixels[y * t.width + x];
}

}  // namespace

bool ref_full_texture(const texture_object &t, int env) {
    const bool default_format = t.format == 0 || t.format == TQ_RGBA;
    const bool nearest = t.min_filter != TQ_LINEAR && t.mag_filter != TQ_LINEAR;
    const bool repeat = (t.wrap_s == 0 || t.wrap_s == TQ_REPEAT) && (t.wrap_t == 0 || t.wrap_t == TQ_REPEAT);
    return !(default_format && nearest && repeat && env == TQ_MODULATE);
}

bool ref_linear_filter(const raster_vertex *v, int count, const texture_object &t) {
    const bool min_linear = t.min_filter == TQ_LINEAR, mag_linear = t.mag_filter == TQ_LINEAR;
    if (min_linear == mag_linear) return mag_linear;
    // Twice the signed areas, on the screen and in texture coordinates.
    double screen = 0, coords = 0;
    for (int i = 0; i < count; ++i) {
        const raster_vertex &a = v[i];
        const raster_vertex &b = v[(i + 1) % count];
        screen += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        coords += static_cast<double>(a.u) * b.v - static_cast<double>(b.u) * a.v;
    }
    const bool minified = std::fabs(coords) * t.width * t.height > std::fabs(screen);
    return (minified ? t.min_filter : t.mag_filter) == TQ_LINEAR;
}

void ref_texture_pixel(const texture_object &t, int env, bool linear, bool coarse, fixed u, fixed v, std::int32_t &A,
                       std::int32_t &R, std::int32_t &G, std::int32_t &B) {
    const int ws = t.wrap_s == 0 ? TQ_REPEAT : t.wrap_s, wt = t.wrap_t == 0 ? TQ_REPEAT : t.wrap_t;
    // Positions in texels, 16 fraction bits.
    std::int64_t pu = static_cast<std::int64_t>(u) * t.width, pv = static_cast<std::int64_t>(v) * t.height;
    if (coarse && !linear) {
        pu = static_cast<std::int64_t>(u >> 8) * t.width * 256;
        pv = static_cast<std::int64_t>(v >> 8) * t.height * 256;
    }
    if (ws == TQ_CLAMP) pu = std::max<std::int64_t>(0, std::min<std::int64_t>(pu, std::int64_t{t.width} * 65536));
    if (wt == TQ_CLAMP) pv = std::max<std::int64_t>(0, std::min<std::int64_t>(pv, std::int64_t{t.height} * 65536));

    std::uint32_t texel = 0;
    if (!linear) {
        const int ns = ws == TQ_CLAMP ? TQ_CLAMP_TO_EDGE : ws, nt = wt == TQ_CLAMP ? TQ_CLAMP_TO_EDGE : wt;
        texel = fetch(t, wrapped(pu >> 16, t.width, ns), wrapped(pv >> 16, t.height, nt));
    } else {
        const std::int64_t su = pu - 32768, sv = pv - 32768;
        const std::int64_t i = su >> 16, j = sv >> 16;
        const std::int64_t fu = (su >> 8) & 255, fv = (sv >> 8) & 255;
        const std::uint32_t t00 = fetch(t, wrapped(i, t.width, ws), wrapped(j, t.height, wt));
        const std::uint32_t t10 = fetch(t, wrapped(i + 1, t.width, ws), wrapped(j, t.height, wt));
        const std::uint32_t t01 = fetch(t, wrapped(i, t.width, ws), wrapped(j + 1, t.height, wt));
        const std::uint32_t t11 = fetch(t, wrapped(i + 1, t.width, ws), wrapped(j + 1, t.height, wt));
        for (int c = 0; c < 4; ++c) {
            const std::int64_t top = channel(t00, c) * (256 - fu) + channel(t10, c) * fu;
            const std::int64_t bottom = channel(t01, c) * (256 - fu) + channel(t11, c) * fu;
            const std::int64_t sum = top * (256 - fv) + bottom * fv;
            texel |= static_cast<std::uint32_t>((sum + 32768) / 65536) << (8 * c);
        }
    }

    const int base = base_of(t);
    const bool colour = base != TQ_ALPHA;
    const bool alpha = base == TQ_RGBA || base == TQ_ALPHA || base == TQ_LUMINANCE_ALPHA;
    const std::int32_t tr = channel(texel, 2), tg = channel(texel, 1), tb = channel(texel, 0), ta = channel(texel, 3);
    auto times = [](std::int32_t t_byte, std::int32_t c) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(t_byte) * static_cast<std::uint32_t>(c)) >> 8);
    };
    if (env == TQ_REPLACE) {
        if (colour) R = tr, G = tg, B = tb;
        if (alpha) A = ta;
    } else if (env == TQ_DECAL) {
        if (colour) {
            const std::int32_t w = ta < 128 ? ta : ta + 1;  // 0..255 onto 0..256
            R = tq::wrap_add(R, tq::wrap_mul(tq::wrap_sub(tr, R), w) >> 8);
            G = tq::wrap_add(G, tq::wrap_mul(tq::wrap_sub(tg, G), w) >> 8);
            B = tq::wrap_add(B, tq::wrap_mul(tq::wrap_sub(tb, B), w) >> 8);
        }
    } else {
        if (colour) R = times(tr, R), G = times(tg, G), B = times(tb, B);
        if (alpha) A = times(ta, A);
    }
}
