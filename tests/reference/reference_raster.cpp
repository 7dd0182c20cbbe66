// The literal rasterizer: edge walk, span filler and pixel pipeline written
// out step by step, every 32-bit step through the wrapping helpers.
#include "reference_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "internal.h"
#include "numeric.h"
#include "reference_texture.h"
#include "raster/pixel_tests.h"

namespace {

using tq::fixed;

constexpr std::uint32_t bit_smooth = 1u << 0;
constexpr std::uint32_t bit_lighting = 1u << 1;
constexpr std::uint32_t bit_texture = 1u << 6;
constexpr std::uint32_t bit_depth_test = 1u << 8;
constexpr std::uint32_t bit_depth_write = 1u << 9;
constexpr std::uint32_t bit_blend = 1u << 10;
constexpr std::uint32_t bit_phong = 1u << 14;
constexpr std::uint32_t bit_perspective = 1u << 17;
constexpr std::uint32_t bit_subpixel = 1u << 18;
constexpr std::uint32_t bit_fog = 1u << 28;

// 255.0 in 16.16, so a colour of 1.0 becomes byte 255.
constexpr fixed fixed_255 = 0xff0000;

// One entry per buffer row: edges running up the screen fill the left table, edges running down
// the right one. Entries are not cleared between polygons, so only the rows and fields walked for
// the current polygon are meaningful.
std::vector<edge_entry> left_table;
std::vector<edge_entry> right_table;

// Colour value (16.16, 1.0 = full) to a byte value, unclamped.
std::int32_t colour_byte(fixed c) { return tq::mul_fixed(c, fixed_255) >> 16; }

// R, G and B are masked so that an out-of-range value cannot spill into its neighbour: 510, from a
// colour of 2.0, is stored as 254. Alpha needs no mask, since the shift drops its upper bits.
std::uint32_t pack(std::int32_t a, std::int32_t r, std::int32_t g, std::int32_t b) {
    return (static_cast<std::uint32_t>(a) << 24) | ((static_cast<std::uint32_t>(r) & 0xff) << 16) |
           ((static_cast<std::uint32_t>(g) & 0xff) << 8) | (static_cast<std::uint32_t>(b) & 0xff);
}

// One blend factor channel; `s` is the source byte of the channel, `d` the
// destination byte. Codes outside 500..509 give no factor, taken as zero.
std::int32_t factor(int code, std::int32_t s, std::int32_t sa, std::int32_t d, std::int32_t da) {
    // Source bytes may lie outside 0..255, so their complements use wrapping subtraction.
    // Destination bytes come from a packed pixel and stay in range, so plain subtraction cannot
    // overflow.
    switch (code) {
    case 500: return 0;
    case 501: return 255;
    case 502: return s;
    case 503: return tq::wrap_sub(255, s);
    case 504: return d;
    case 505: return 255 - d;
    case 506: return sa;
    case 507: return tq::wrap_sub(255, sa);
    case 508: return da;
    case 509: return 255 - da;
    default: return 0;
    }
}

// Blending, when it is on and not (TQ_ONE, TQ_ZERO): R, G and B become the
// blended source and destination bytes.
void blend(const ref_target &t, std::int32_t A, std::int32_t &R, std::int32_t &G, std::int32_t &B,
           std::uint32_t dst) {
    // This shortcut changes results as well as saving work: through the formula below, a source
    // byte of 255 with factor 255 would come out as 255 * 255 >> 8 = 254. Values left alone here
    // also stay unclamped.
    if (!(*t.flags & bit_blend) || (*t.src_blend == 501 && *t.dst_blend == 500)) return;
    const std::int32_t dA = static_cast<std::int32_t>(dst >> 24);
    const std::int32_t dR = static_cast<std::int32_t>((dst >> 16) & 0xff);
    const std::int32_t dG = static_cast<std::int32_t>((dst >> 8) & 0xff);
    const std::int32_t dB = static_cast<std::int32_t>(dst & 0xff);
    const int sc = *t.src_blend, dc = *t.dst_blend;
    auto mix = [&](std::int32_t s, std::int32_t dd) {
        // The shift by 8 divides by 256, not 255. With s = 200, A = 128, dd = 100 and codes 506
        // and 507: 200 * 128 + 100 * 127 = 38300, and 38300 >> 8 = 149.
        const std::int32_t value =
            tq::wrap_add(tq::wrap_mul(s, factor(sc, s, A, dd, dA)), tq::wrap_mul(dd, factor(dc, s, A, dd, dA))) >> 8;
        return std::clamp(value, 0, 255);
    };
    // Alpha is not blended: A came by value, so the caller packs the source alpha it already
    // holds.
    const std::int32_t nr = mix(R, dR), ng = mix(G, dG), nb = mix(B, dB);
    R = nr, G = ng, B = nb;
}

// Walks one attribute of an edge from its top row down, `rows` rows for x and
// one more for every other attribute. Rows above the buffer are stepped
// through but not stored; the walk ends at the bottom of the buffer.
template <class Store>
void walk(fixed top, fixed bottom, std::int32_t d, int first_row, int rows, bool is_x, int yres, Store store) {
    // The step uses the exact 16.16 height d, while the walk begins at the rounded row with the
    // vertex's own value. An edge starting at y = 10.25 therefore gives row 10 the value of the
    // vertex, without correcting for the quarter row.
    const fixed step = tq::gradient(top, bottom, static_cast<std::int64_t>(d));
    fixed value = top;
    // An edge with first_row 10 and rows 4 stores x in rows 10 to 13 and other attributes in 10 to
    // 14. Where two edges of one side meet, the edge walked later decides the shared row's
    // attributes, so the order of edges affects the output.
    for (int k = 0; is_x ? k < rows : k <= rows; ++k) {
        const int row = first_row + k;
        if (row >= yres) break;
        if (row >= 0) store(row, value);
        value = tq::wrap_add(value, step);
    }
}

// ---- Centre sampling ------------------------------------------------------
//
// With perspective correction or sub-pixel precision on: a row is inside an
// edge when its centre y + 0.5 lies in [top, bottom), a pixel when its
// centre lies in [left, right); attributes are taken at those centres,
// divided by w with perspective correction and divided back per pixel.

struct centre_end {
    double x;
    float q, z, u, v, r, g, b, a, nx, ny, nz, ex, ey, ez;
    float w;  // the eye distance, for fog
};
std::vector<centre_end> centre_left, centre_right;

// The attributes of one vertex, divided by w with perspective correction.
centre_end centre_values(const raster_vertex &p, bool persp) {
    float q = 1.0f;
    if (persp) q = p.w == 0 ? 0.0f : 65536.0f / static_cast<float>(p.w);
    centre_end e;
    e.x = p.x / 65536.0;
    e.q = q;
    e.z = static_cast<float>(p.z);
    e.u = static_cast<float>(p.u) * q;
    e.v = static_cast<float>(p.v) * q;
    e.r = static_cast<float>(p.r) * q;
    e.g = static_cast<float>(p.g) * q;
    e.b = static_cast<float>(p.b) * q;
    e.a = static_cast<float>(p.a) * q;
    e.nx = static_cast<float>(p.nx) * q;
    e.ny = static_cast<float>(p.ny) * q;
    e.nz = static_cast<float>(p.nz) * q;
    e.ex = static_cast<float>(p.ex) * q;
    e.ey = static_cast<float>(p.ey) * q;
    e.ez = static_cast<float>(p.ez) * q;
    e.w = static_cast<float>(p.w) * q;
    return e;
}

// The first whole row or column whose centre is at or after c.
int centre_at_or_after(double c) { return static_cast<int>(std::ceil(c - 0.5)); }

void reference_draw_centred(const raster_vertex *v, int count, const ref_target &t) {
    const int xres = t.width, yres = t.height;
    const std::uint32_t flags = *t.flags;
    const bool phong = (flags & bit_phong) && (flags & bit_lighting);
    const bool gouraud = (flags & bit_smooth) != 0;
    const bool persp = (flags & bit_perspective) != 0;
    const texture_object *tex = nullptr;
    if ((flags & bit_texture) && *t.bound_tex != 0) tex = t.textures[*t.bound_tex];
    if (tex && !tex->pixels) tex = nullptr;
    const int env = t.tex_env ? *t.tex_env : TQ_MODULATE;
    const bool full_tex = tex && ref_full_texture(*tex, env);
    const bool linear = full_tex && ref_linear_filter(v, count, *tex);

    centre_left.assign(static_cast<std::size_t>(yres), centre_end{});
    centre_right.assign(static_cast<std::size_t>(yres), centre_end{});
    for (int y = 0; y < yres; ++y) {
        centre_left[static_cast<std::size_t>(y)].x = 1e300;
        centre_right[static_cast<std::size_t>(y)].x = -1e300;
    }

    for (int e = 0; e < count; ++e) {
        const raster_vertex &a = v[e];
        const raster_vertex &b = v[e < count - 1 ? e + 1 : 0];
        const bool down = a.y <= b.y;
        std::vector<centre_end> &table = down ? centre_right : centre_left;
        const raster_vertex &top = down ? a : b;
        const raster_vertex &bottom = down ? b : a;
        const double yt = top.y / 65536.0, yb = bottom.y / 65536.0;
        if (yt == yb) continue;
        const centre_end T = centre_values(top, persp), B = centre_values(bottom, persp);
        for (int y = std::max(0, centre_at_or_after(yt)); y < std::min(yres, centre_at_or_after(yb)); ++y) {
            const double s = ((y + 0.5) - yt) / (yb - yt);
            const float fs = static_cast<float>(s);
            centre_end &o = table[static_cast<std::size_t>(y)];
            o.x = T.x + s * (B.x - T.x);
            o.q = T.q + fs * (B.q - T.q);
            o.z = T.z + fs * (B.z - T.z);
            o.u = T.u + fs * (B.u - T.u);
            o.v = T.v + fs * (B.v - T.v);
            o.r = T.r + fs * (B.r - T.r);
            o.g = T.g + fs * (B.g - T.g);
            o.b = T.b + fs * (B.b - T.b);
            o.a = T.a + fs * (B.a - T.a);
            o.nx = T.nx + fs * (B.nx - T.nx);
            o.ny = T.ny + fs * (B.ny - T.ny);
            o.nz = T.nz + fs * (B.nz - T.nz);
            o.ex = T.ex + fs * (B.ex - T.ex);
            o.ey = T.ey + fs * (B.ey - T.ey);
            o.ez = T.ez + fs * (B.ez - T.ez);
            o.w = T.w + fs * (B.w - T.w);
        }
    }

    for (int y = 0; y < yres; ++y) {
        const centre_end &l = centre_left[static_cast<std::size_t>(y)];
        const centre_end &r = centre_right[static_cast<std::size_t>(y)];
        if (!(l.x < r.x)) continue;
        const double inv = 1.0 / (r.x - l.x);
        auto step = [inv](float from, float to) {
            return static_cast<float>((static_cast<double>(to) - from) * inv);
        };
        const float dq = step(l.q, r.q), dz = step(l.z, r.z), du = step(l.u, r.u), dv = step(l.v, r.v);
        const float dr = step(l.r, r.r), dg = step(l.g, r.g), db = step(l.b, r.b), da = step(l.a, r.a);
        const float dnx = step(l.nx, r.nx), dny = step(l.ny, r.ny), dnz = step(l.nz, r.nz);
        const float dex = step(l.ex, r.ex), dey = step(l.ey, r.ey), dez = step(l.ez, r.ez);
        const float dw = step(l.w, r.w);
        // Values at the first centre of the span, then whole steps from it.
        const int first = std::max(0, centre_at_or_after(l.x));
        const float d0 = static_cast<float>((first + 0.5) - l.x);
        centre_end s = l;
        s.q = l.q + d0 * dq, s.z = l.z + d0 * dz, s.u = l.u + d0 * du, s.v = l.v + d0 * dv;
        s.r = l.r + d0 * dr, s.g = l.g + d0 * dg, s.b = l.b + d0 * db, s.a = l.a + d0 * da;
        s.nx = l.nx + d0 * dnx, s.ny = l.ny + d0 * dny, s.nz = l.nz + d0 * dnz;
        s.ex = l.ex + d0 * dex, s.ey = l.ey + d0 * dey, s.ez = l.ez + d0 * dez;
        s.w = l.w + d0 * dw;
        for (int x = first; x < std::min(xres, centre_at_or_after(r.x)); ++x) {
            const float d = static_cast<float>(x - first);
            std::uint32_t &pixel = t.pixels[static_cast<std::ptrdiff_t>(y) * xres + x];
            fixed &depth = t.zbuffer[static_cast<std::ptrdiff_t>(y) * xres + x];
            const fixed z = tq::trunc_i32(s.z + d * dz);
            if (!ref_inside_scissor(t, x, y) || !ref_depth_passes(t, z, depth)) continue;
            float rw = 1.0f;
            if (persp) {
                const float q = s.q + d * dq;
                rw = q == 0.0f ? 0.0f : 1.0f / q;
            }
            auto at = [&](float from, float grad) { return tq::trunc_i32((from + d * grad) * rw); };
            fixed cr = v[0].r, cg = v[0].g, cb = v[0].b, ca = v[0].a;
            if (phong) {
                tq_phong_shade(at(s.nx, dnx), at(s.ny, dny), at(s.nz, dnz), at(s.ex, dex), at(s.ey, dey),
                               at(s.ez, dez), &cr, &cg, &cb, &ca);
            } else if (gouraud) {
                cr = at(s.r, dr), cg = at(s.g, dg), cb = at(s.b, db), ca = at(s.a, da);
            }
            std::int32_t A = colour_byte(ca), R = colour_byte(cr), G = colour_byte(cg), B = colour_byte(cb);
            if (full_tex) {
                ref_texture_pixel(*tex, env, linear, false, at(s.u, du), at(s.v, dv), A, R, G, B);
            } else if (tex) {
                const std::int64_t u = at(s.u, du), tv = at(s.v, dv);
                const std::int32_t tx = static_cast<std::int32_t>((u * tex->width) >> 16) & tex->width_mask;
                const std::int32_t ty = static_cast<std::int32_t>((tv * tex->height) >> 16) & tex->height_mask;
                const std::uint32_t texel = tex->pixels[tx + (ty << tex->width_shift)];
                A = static_cast<std::int32_t>(((texel >> 24) * static_cast<std::uint32_t>(A)) >> 8);
                R = static_cast<std::int32_t>((((texel >> 16) & 0xff) * static_cast<std::uint32_t>(R)) >> 8);
                G = static_cast<std::int32_t>((((texel >> 8) & 0xff) * static_cast<std::uint32_t>(G)) >> 8);
                B = static_cast<std::int32_t>(((texel & 0xff) * static_cast<std::uint32_t>(B)) >> 8);
            }
            if (!ref_fog_and_alpha(t, at(s.w, dw), A, R, G, B)) continue;
            blend(t, A, R, G, B, pixel);
            pixel = ref_colour_mask(t, pack(A, R, G, B), pixel);
            if (flags & bit_depth_write) depth = z;
        }
    }
}

}  // namespace

void reference_blend(const ref_target &t, std::int32_t A, std::int32_t &R, std::int32_t &G, std::int32_t &B,
                     std::uint32_t dst) {
    blend(t, A, R, G, B, dst);
}

// The tables hold the last polygon drawn without perspective or sub-pixel mode; the centred path
// does not touch them. They are empty before the first such polygon, and a change of buffer height
// can invalidate the pointer.
const edge_entry *ref_left_edge() { return left_table.data(); }
const edge_entry *ref_right_edge() { return right_table.data(); }

ref_target ref_target_for_state(std::uint32_t *pixels, fixed *zbuffer, int width, int height) {
    ref_target t;
    t.pixels = pixels;
    t.zbuffer = zbuffer;
    t.width = width;
    t.height = height;
    t.flags = &state.flags;
    t.textures = state.textures;
    t.bound_tex = &state.bound_tex;
    t.src_blend = &state.src_blend;
    t.dst_blend = &state.dst_blend;
    t.tex_env = &tq::texture_env.env;
    t.tests = &tq::pixel_state;
    return t;
}

void reference_draw_polygon(const raster_vertex *v, int count, const ref_target &t) {
    if (*t.flags & (bit_perspective | bit_subpixel)) {
        reference_draw_centred(v, count, t);
        return;
    }
    const int xres = t.width;
    const int yres = t.height;
    if (left_table.size() != static_cast<std::size_t>(yres)) {
        left_table.assign(static_cast<std::size_t>(yres), edge_entry{});
        right_table.assign(static_cast<std::size_t>(yres), edge_entry{});
    }

    // Per-polygon settings.
    const std::uint32_t flags_at_start = *t.flags;
    const bool phong = (flags_at_start & bit_phong) && (flags_at_start & bit_lighting);
    const bool gouraud = (flags_at_start & bit_smooth) != 0;
    fixed flat_r = 0, flat_g = 0, flat_b = 0, flat_a = 0;
    if (!gouraud) {
        flat_r = v[0].r;
        flat_g = v[0].g;
        flat_b = v[0].b;
        flat_a = v[0].a;
    }

    // Edge walk.
    int low = yres, high = 0;
    for (int e = 0; e < count; ++e) {
        const raster_vertex &a = v[e];  // edges 0-1, 1-2, ..., then count-1 back to 0
        const raster_vertex &b = v[e < count - 1 ? e + 1 : 0];
        const int start_row = tq::round_fixed(a.y);
        low = std::min(low, start_row);
        high = std::max(high, start_row);

        const bool down = a.y <= b.y;
        std::vector<edge_entry> &table = down ? right_table : left_table;
        const raster_vertex &top = down ? a : b;
        const raster_vertex &bottom = down ? b : a;
        const int f = tq::round_fixed(top.y);
        const int n = tq::round_fixed(bottom.y) - f;
        if (n == 0) continue;
        const std::int32_t d = tq::wrap_sub(bottom.y, top.y);

        auto field = [&](fixed raster_vertex::*src, fixed edge_entry::*dst) {
            walk(top.*src, bottom.*src, d, f, n, false, yres,
                 [&](int row, fixed value) { table[static_cast<std::size_t>(row)].*dst = value; });
        };
        walk(top.x, bottom.x, d, f, n, true, yres,
             [&](int row, fixed value) { table[static_cast<std::size_t>(row)].x = tq::round_fixed(value); });
        field(&raster_vertex::z, &edge_entry::z);
        if (gouraud) {
            field(&raster_vertex::a, &edge_entry::a);
            field(&raster_vertex::r, &edge_entry::r);
            field(&raster_vertex::g, &edge_entry::g);
            field(&raster_vertex::b, &edge_entry::b);
        }
        field(&raster_vertex::u, &edge_entry::u);
        field(&raster_vertex::v, &edge_entry::v);
        if (phong) {
            field(&raster_vertex::nx, &edge_entry::nx);
            field(&raster_vertex::ny, &edge_entry::ny);
            field(&raster_vertex::nz, &edge_entry::nz);
            field(&raster_vertex::ex, &edge_entry::ex);
            field(&raster_vertex::ey, &edge_entry::ey);
            field(&raster_vertex::ez, &edge_entry::ez);
        }
        if (flags_at_start & bit_fog) field(&raster_vertex::w, &edge_entry::w);
    }

    // The polygon's texture, chosen once.
    const texture_object *tex = nullptr;
    if ((*t.flags & bit_texture) && *t.bound_tex != 0) tex = t.textures[*t.bound_tex];
    if (tex && !tex->pixels) tex = nullptr;  // no image yet: drawn untextured
    const int env = t.tex_env ? *t.tex_env : TQ_MODULATE;
    const bool full_tex = tex && ref_full_texture(*tex, env);
    const bool linear = full_tex && ref_linear_filter(v, count, *tex);

    // Span filler.
    const int first_row = std::max(low, 0);
    const int end_row = std::min(high, yres);
    for (int y = first_row; y < end_row; ++y) {
        const edge_entry &l = left_table[static_cast<std::size_t>(y)];
        const edge_entry &r = right_table[static_cast<std::size_t>(y)];
        const std::int32_t w = tq::wrap_sub(r.x, l.x);

        fixed z = l.z, u = l.u, tv = l.v;
        fixed cr, cg, cb, ca;
        if (gouraud) {
            cr = l.r, cg = l.g, cb = l.b, ca = l.a;
        } else {
            cr = flat_r, cg = flat_g, cb = flat_b, ca = flat_a;
        }
        fixed nx = 0, ny = 0, nz = 0, ex = 0, ey = 0, ez = 0;
        if (phong) nx = l.nx, ny = l.ny, nz = l.nz, ex = l.ex, ey = l.ey, ez = l.ez;

        fixed dz = 0, du = 0, dv = 0, dr = 0, dg = 0, db = 0, da = 0;
        fixed dnx = 0, dny = 0, dnz = 0, dex = 0, dey = 0, dez = 0;
        const bool fog = (flags_at_start & bit_fog) != 0;
        fixed fw = fog ? l.w : 0, dfw = 0;
        if (w > 0) {
            if (fog) dfw = tq::gradient(l.w, r.w, tq::wrap_mul(w, 65536));
            const std::int64_t span = tq::wrap_mul(w, 65536);
            dz = tq::gradient(l.z, r.z, span);
            du = tq::gradient(l.u, r.u, span);
            dv = tq::gradient(l.v, r.v, span);
            if (gouraud) {
                dr = tq::gradient(l.r, r.r, span);
                dg = tq::gradient(l.g, r.g, span);
                db = tq::gradient(l.b, r.b, span);
                da = tq::gradient(l.a, r.a, span);
            }
            if (phong) {
                dnx = tq::gradient(l.nx, r.nx, span);
                dny = tq::gradient(l.ny, r.ny, span);
                dnz = tq::gradient(l.nz, r.nz, span);
                dex = tq::gradient(l.ex, r.ex, span);
                dey = tq::gradient(l.ey, r.ey, span);
                dez = tq::gradient(l.ez, r.ez, span);
            }
        }

        const int first = std::max(l.x, 0);
        const int end = std::min(xres, r.x);
        if (first >= end) continue;
        if (l.x < 0) {
            const std::int32_t skip = tq::wrap_neg(l.x);
            auto advance = [skip](fixed &value, fixed grad) { value = tq::wrap_add(value, tq::wrap_mul(grad, skip)); };
            advance(z, dz);
            advance(u, du);
            advance(tv, dv);
            advance(fw, dfw);
            if (gouraud) advance(cr, dr), advance(cg, dg), advance(cb, db), advance(ca, da);
            if (phong) {
                advance(nx, dnx), advance(ny, dny), advance(nz, dnz);
                advance(ex, dex), advance(ey, dey), advance(ez, dez);
            }
        }

        std::uint32_t *pixel = t.pixels + static_cast<std::ptrdiff_t>(y) * xres + first;
        fixed *depth = t.zbuffer + static_cast<std::ptrdiff_t>(y) * xres + first;
        for (int x = first; x < end; ++x, ++pixel, ++depth) {
            bool pass = true;
            if (*t.flags & bit_depth_test) pass = ref_depth_passes(t, z, *depth);
            if (!ref_inside_scissor(t, x, y)) pass = false;
            if (pass) {
                std::int32_t A = colour_byte(ca), R = colour_byte(cr), G = colour_byte(cg), B = colour_byte(cb);
                if (phong) {
                    tq_phong_shade(nx, ny, nz, ex, ey, ez, &cr, &cg, &cb, &ca);
                    A = colour_byte(ca), R = colour_byte(cr), G = colour_byte(cg), B = colour_byte(cb);
                }
                if (full_tex) {
                    ref_texture_pixel(*tex, env, linear, true, u, tv, A, R, G, B);
                } else if (tex) {
                    const std::int32_t tw = static_cast<std::int16_t>(tex->width & 0xffff);
                    const std::int32_t th = static_cast<std::int16_t>(tex->height & 0xffff);
                    std::int32_t tx = tq::wrap_mul(u >> 8, tw << 8) >> 16;
                    tx &= tex->width_mask;
                    std::int32_t ty = tq::wrap_mul(tv >> 8, th << 8) >> 16;
                    ty &= tex->height_mask;
                    const std::uint32_t texel = tex->pixels[tx + (ty << tex->width_shift)];
                    const std::uint32_t ta = texel >> 24, tr = (texel >> 16) & 0xff, tg = (texel >> 8) & 0xff,
                                        tb = texel & 0xff;
                    A = static_cast<std::int32_t>((ta * static_cast<std::uint32_t>(A)) >> 8);
                    R = static_cast<std::int32_t>((tr * static_cast<std::uint32_t>(R)) >> 8);
                    G = static_cast<std::int32_t>((tg * static_cast<std::uint32_t>(G)) >> 8);
                    B = static_cast<std::int32_t>((tb * static_cast<std::uint32_t>(B)) >> 8);
                }
                if (ref_fog_and_alpha(t, fw, A, R, G, B)) {
                    blend(t, A, R, G, B, *pixel);
                    *pixel = ref_colour_mask(t, pack(A, R, G, B), *pixel);
                    if (*t.flags & bit_depth_write) *depth = z;
                }
            }
            z = tq::wrap_add(z, dz);
            u = tq::wrap_add(u, du);
            tv = tq::wrap_add(tv, dv);
            fw = tq::wrap_add(fw, dfw);
            if (gouraud) {
                cr = tq::wrap_add(cr, dr), cg = tq::wrap_add(cg, dg);
                cb = tq::wrap_add(cb, db), ca = tq::wrap_add(ca, da);
            }
            if (phong) {
                nx = tq::wrap_add(nx, dnx), ny = tq::wrap_add(ny, dny), nz = tq::wrap_add(nz, dnz);
                ex = tq::wrap_add(ex, dex), ey = tq::wrap_add(ey, dey), ez = tq::wrap_add(ez, dez);
            }
        }
    }
}
