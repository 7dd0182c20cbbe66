// The reference's segments and points (the rule: see reference_lines.h and
// the library's raster/line.h), tested pixel by pixel over the whole
// buffer.
#include "reference_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numeric.h"
#include "reference_texture.h"

namespace {

using tq::fixed;

// floor(n / d), d != 0.
std::int64_t floored(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return (q * d != n && ((n < 0) != (d < 0))) ? q - 1 : q;
}

std::int32_t colour_byte(fixed c) { return tq::mul_fixed(c, 0xff0000) >> 16; }

// The values a fragment carries, in the order of the vertex's fields.
struct values {
    fixed z, u, v, r, g, b, a, nx, ny, nz, ex, ey, ez, w;
};

values of(const raster_vertex &p) {
    return {p.z, p.u, p.v, p.r, p.g, p.b, p.a, p.nx, p.ny, p.nz, p.ex, p.ey, p.ez, p.w};
}

fixed between(fixed from, fixed to, std::int64_t t) {
    const std::int64_t d = static_cast<std::int64_t>(to) - from;
    return static_cast<fixed>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(from + floored(d * t, 65536))));
}

// Depth at the screen fraction t; the rest at `s`, t corrected for
// perspective (or t again).
values between(const raster_vertex &a, const raster_vertex &b, std::int64_t t, std::int64_t s) {
    return {between(a.z, b.z, t), between(a.u, b.u, s), between(a.v, b.v, s), between(a.r, b.r, s),
            between(a.g, b.g, s), between(a.b, b.b, s), between(a.a, b.a, s), between(a.nx, b.nx, s),
            between(a.ny, b.ny, s), between(a.nz, b.nz, s), between(a.ex, b.ex, s), between(a.ey, b.ey, s),
            between(a.ez, b.ez, s), between(a.w, b.w, s)};
}

// The fraction t of the way along the screen as a fraction of the way along
// the segment before projection, from the ends' 1/w (65536 / w in floats).
std::int64_t in_space(std::int64_t t, fixed wa, fixed wb) {
    const float qa = wa == 0 ? 0.0f : 65536.0f / static_cast<float>(wa);
    const float qb = wb == 0 ? 0.0f : 65536.0f / static_cast<float>(wb);
    const float towards_b = static_cast<float>(t) * qb;
    const float total = static_cast<float>(65536 - t) * qa + towards_b;
    if (total == 0.0f) return t;
    const float share = towards_b / total;
    if (std::isnan(share) || share <= 0.0f) return 0;
    if (share >= 1.0f) return 65536;
    return static_cast<std::int64_t>(share * 65536.0f);
}

// One fragment at (x, y): scissor and depth test, colour (per-pixel
// lighting, smooth, or `flat`'s colour), texture, fog and alpha test,
// blending, colour mask and store, depth write.
//
// `linear`: the texture, if it takes the full stage, is filtered linearly.
void shade(const ref_target &t, int x, int y, const values &f, const raster_vertex &flat, bool linear) {
    const std::uint32_t flags = *t.flags;
    std::uint32_t &pixel = t.pixels[static_cast<std::ptrdiff_t>(y) * t.width + x];
    fixed &depth = t.zbuffer[static_cast<std::ptrdiff_t>(y) * t.width + x];
    if (!ref_inside_scissor(t, x, y) || !ref_depth_passes(t, f.z, depth)) return;
    fixed cr = flat.r, cg = flat.g, cb = flat.b, ca = flat.a;
    if ((flags & (1u << TQ_PHONG)) && (flags & (1u << TQ_LIGHTING)))
        tq_phong_shade(f.nx, f.ny, f.nz, f.ex, f.ey, f.ez, &cr, &cg, &cb, &ca);
    else if (flags & (1u << TQ_SMOOTH))
        cr = f.r, cg = f.g, cb = f.b, ca = f.a;
    std::int32_t A = colour_byte(ca), R = colour_byte(cr), G = colour_byte(cg), B = colour_byte(cb);
    const texture_object *tex = nullptr;
    if ((flags & (1u << TQ_TEXTURE_2D)) && *t.bound_tex > 0 && *t.bound_tex < TQ_MAX_TEXTURES)
        tex = t.textures[*t.bound_tex];
    if (tex && (!tex->pixels || tex->width <= 0 || tex->height <= 0)) tex = nullptr;
    const int env = t.tex_env ? *t.tex_env : TQ_MODULATE;
    if (tex && ref_full_texture(*tex, env)) {
        const bool coarse = !(flags & ((1u << TQ_PERSPECTIVE_CORRECTION) | (1u << TQ_SUBPIXEL_PRECISION)));
        ref_texture_pixel(*tex, env, linear, coarse, f.u, f.v, A, R, G, B);
    } else if (tex) {
        std::int32_t tx, ty;
        if (flags & ((1u << TQ_PERSPECTIVE_CORRECTION) | (1u << TQ_SUBPIXEL_PRECISION))) {
            tx = static_cast<std::int32_t>((static_cast<std::int64_t>(f.u) * tex->width) >> 16) & tex->width_mask;
            ty = static_cast<std::int32_t>((static_cast<std::int64_t>(f.v) * tex->height) >> 16) & tex->height_mask;
        } else {
            const std::int32_t tw = static_cast<std::int16_t>(tex->width & 0xffff);
            const std::int32_t th = static_cast<std::int16_t>(tex->height & 0xffff);
            tx = (tq::wrap_mul(f.u >> 8, tw << 8) >> 16) & tex->width_mask;
            ty = (tq::wrap_mul(f.v >> 8, th << 8) >> 16) & tex->height_mask;
        }
        const std::uint32_t texel = tex->pixels[tx + (ty << tex->width_shift)];
        A = static_cast<std::int32_t>(((texel >> 24) * static_cast<std::uint32_t>(A)) >> 8);
        R = static_cast<std::int32_t>((((texel >> 16) & 0xff) * static_cast<std::uint32_t>(R)) >> 8);
        G = static_cast<std::int32_t>((((texel >> 8) & 0xff) * static_cast<std::uint32_t>(G)) >> 8);
        B = static_cast<std::int32_t>(((texel & 0xff) * static_cast<std::uint32_t>(B)) >> 8);
    }
    if (!ref_fog_and_alpha(t, f.w, A, R, G, B)) return;
    reference_blend(t, A, R, G, B, pixel);
    const std::uint32_t word = (static_cast<std::uint32_t>(A) << 24) | ((static_cast<std::uint32_t>(R) & 0xff) << 16) |
                               ((static_cast<std::uint32_t>(G) & 0xff) << 8) | (static_cast<std::uint32_t>(B) & 0xff);
    pixel = ref_colour_mask(t, word, pixel);
    if (flags & (1u << 9)) depth = f.z;
}

int clamped_width(int w) { return std::clamp(w, 1, 64); }

// The texture bound for the line, if texturing is on and it has an image.
const texture_object *line_texture(const ref_target &t) {
    if (!(*t.flags & (1u << TQ_TEXTURE_2D)) || *t.bound_tex <= 0 || *t.bound_tex >= TQ_MAX_TEXTURES) return nullptr;
    const texture_object *tex = t.textures[*t.bound_tex];
    return tex && tex->pixels && tex->width > 0 && tex->height > 0 ? tex : nullptr;
}

// A segment is filtered by the minifying filter when it spans more texels
// than pixels (lengths squared, in doubles), else by the magnifying one.
bool segment_linear(const tq::drawn_line &l, const ref_target &t) {
    const texture_object *tex = line_texture(t);
    if (!tex) return false;
    const double dx = static_cast<double>(l.b.x) - l.a.x, dy = static_cast<double>(l.b.y) - l.a.y;
    const double du = (static_cast<double>(l.b.u) - l.a.u) * tex->width;
    const double dv = (static_cast<double>(l.b.v) - l.a.v) * tex->height;
    const bool minified = du * du + dv * dv > dx * dx + dy * dy;
    return (minified ? tex->min_filter : tex->mag_filter) == TQ_LINEAR;
}

// A point takes the magnifying filter.
bool point_linear(const ref_target &t) {
    const texture_object *tex = line_texture(t);
    return tex && tex->mag_filter == TQ_LINEAR;
}

void reference_point(const tq::drawn_line &l, const ref_target &t) {
    const std::int64_t w = clamped_width(l.width);
    const std::int64_t x0 = floored(l.a.x - (w - 1) * 32768, 65536), y0 = floored(l.a.y - (w - 1) * 32768, 65536);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + w) shade(t, x, y, of(l.a), l.a, point_linear(t));
}

void reference_segment(const tq::drawn_line &l, const ref_target &t) {
    const std::int64_t w = clamped_width(l.width);
    const std::int64_t dx = static_cast<std::int64_t>(l.b.x) - l.a.x, dy = static_cast<std::int64_t>(l.b.y) - l.a.y;
    const bool x_major = std::max(dx, -dx) >= std::max(dy, -dy);
    const std::int64_t pa = x_major ? l.a.x : l.a.y, pb = x_major ? l.b.x : l.b.y;
    const std::int64_t qa = x_major ? l.a.y : l.a.x, dp = pb - pa, dq = x_major ? dy : dx;
    if (dp == 0) return;
    const std::int64_t first = dp > 0 ? -floored(-(pa - 32768), 65536) : floored(pa - 32768, 65536);
    const int shift = (dp >= (std::int64_t{1} << 31) || dp <= -(std::int64_t{1} << 31)) ? 1 : 0;
    const std::int32_t factor = std::clamp(l.factor, 1, 256);
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            const std::int64_t c = x_major ? x : y, across = x_major ? y : x;
            const std::int64_t centre = c * 65536 + 32768;
            if (!(dp > 0 ? (pa <= centre && centre < pb) : (pb < centre && centre <= pa))) continue;
            const std::int64_t off = centre - pa;
            const std::int64_t q = qa + floored((off >> shift) * (dq >> shift), dp >> shift);
            const std::int64_t m = floored(q - (w - 1) * 32768, 65536);
            if (across < m || across >= m + w) continue;
            if (l.stippled) {
                const std::uint32_t step = static_cast<std::uint32_t>(c > first ? c - first : first - c);
                const std::uint32_t bit = ((l.stipple + step) / static_cast<std::uint32_t>(factor)) % 16;
                if (!((l.pattern >> bit) & 1u)) continue;
            }
            const std::int64_t screen = (off * 65536) / dp;
            const bool persp = *t.flags & (1u << TQ_PERSPECTIVE_CORRECTION);
            shade(t, x, y, between(l.a, l.b, screen, persp ? in_space(screen, l.a.w, l.b.w) : screen), l.b,
                  segment_linear(l, t));
        }
    }
}

}  // namespace

void reference_draw_line(const tq::drawn_line &l, const ref_target &t) {
    if (l.kind == 2) reference_point(l, t);
    else if (l.kind == 1) reference_segment(l, t);
}
