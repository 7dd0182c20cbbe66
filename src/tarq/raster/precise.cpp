// The centre-sampling span filler (see precise.h for its arithmetic).
#include "precise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "../caps.h"
#include "../numeric.h"
#include "raster_state.h"

namespace tq::raster {

precise_end *precise_left = nullptr;
precise_end *precise_right = nullptr;

namespace {

constexpr unsigned p_persp = 1, p_smooth = 2, p_phong = 4, p_texture = 8;
constexpr int f_q = 0, f_z = 1, f_u = 2, f_v = 3, f_r = 4, f_g = 5, f_b = 6, f_a = 7, f_n = 8, f_e = 11;

// A vertex's attributes in the order of precise_end::at, divided by w with
// perspective correction.
void vertex_fields(const raster_vertex &v, bool persp, float (&at)[precise_fields]) {
    const float q = !persp ? 1.0f : (v.w != 0 ? 65536.0f / static_cast<float>(v.w) : 0.0f);
    const fixed in[precise_fields] = {0, v.z, v.u, v.v, v.r, v.g, v.b, v.a, v.nx, v.ny, v.nz, v.ex, v.ey, v.ez};
    at[f_q] = q;
    at[f_z] = static_cast<float>(v.z);
    for (int k = f_u; k < precise_fields; ++k) at[k] = static_cast<float>(in[k]) * q;
}

// Rows [first, last) of a polygon as whole numbers: centres from
// ceil(top - 0.5) to before ceil(bottom - 0.5), within 0..limit.
int first_centre(double y, int limit) {
    const double r = std::ceil(y - 0.5);
    return r < 0 ? 0 : (r > limit ? limit : static_cast<int>(r));
}

// Walks one edge, top to bottom, storing rows [first, last) only.
void walk_edge(precise_end *table, const raster_vertex &top, const raster_vertex &bottom, bool persp, int first,
               int last) {
    const double yt = top.y / 65536.0, yb = bottom.y / 65536.0;
    if (!(yt < yb)) return;
    const int begin = std::max(first, first_centre(yt, last));
    const int end = std::min(last, first_centre(yb, last));
    if (begin >= end) return;
    const double xt = top.x / 65536.0, xb = bottom.x / 65536.0;
    float at[precise_fields], ab[precise_fields];
    vertex_fields(top, persp, at);
    vertex_fields(bottom, persp, ab);
    float delta[precise_fields];
    for (int k = 0; k < precise_fields; ++k) delta[k] = ab[k] - at[k];
    const double height = yb - yt;
    for (int y = begin; y < end; ++y) {
        const double s = ((y + 0.5) - yt) / height;
        precise_end &e = table[y];
        e.x = xt + s * (xb - xt);
        const float fs = static_cast<float>(s);
        for (int k = 0; k < precise_fields; ++k) e.at[k] = at[k] + fs * delta[k];
    }
}

// The same texel as sample() for a position with 16 fraction bits.
inline uint32_t sample_centre(const texture_object &t, fixed u, fixed v) {
    const int32_t tx = static_cast<int32_t>((static_cast<int64_t>(u) * t.width) >> 16) & t.width_mask;
    const int32_t ty = static_cast<int32_t>((static_cast<int64_t>(v) * t.height) >> 16) & t.height_mask;
    return t.pixels[tx + (ty << t.width_shift)];
}

template <unsigned Key>
void fill_rows(const precise_polygon &p, int first, int last) {
    constexpr bool persp = Key & p_persp, smooth = Key & p_smooth, phong = Key & p_phong,
                   textured = Key & p_texture;
    const bool depth_test = p.depth_test, depth_write = p.depth_write, blend = p.blend;
    const int32_t xres = rs.xres;
    const color_bytes flat = to_bytes(p.setup.flat[0], p.setup.flat[1], p.setup.flat[2], p.setup.flat[3]);
    const texture_object *tex = p.setup.tex;
    const blend_pair blending = p.setup.blend;

    for (int y = first; y < last; ++y) {
        const precise_end &l = precise_left[y];
        const precise_end &r = precise_right[y];
        if (!(l.x < r.x)) continue;
        const int c0 = first_centre(l.x, xres), c1 = first_centre(r.x, xres);
        if (c0 >= c1) continue;
        const double inv = 1.0 / (r.x - l.x);
        float step[precise_fields];
        for (int k = 0; k < precise_fields; ++k)
            step[k] = static_cast<float>((static_cast<double>(r.at[k]) - l.at[k]) * inv);

        const int32_t index = rs.scanline_offset[y] + c0;
        uint32_t *pixel = rs.fb->pixels + index;
        fixed *depth = rs.fb->zbuffer + index;
        for (int c = c0; c < c1; ++c, ++pixel, ++depth) {
            const float d = static_cast<float>((c + 0.5) - l.x);
            auto at = [&](int k) { return l.at[k] + d * step[k]; };
            const fixed z = trunc_i32(at(f_z));
            if (depth_test && !(static_cast<uint32_t>(z) < static_cast<uint32_t>(*depth))) continue;
            float rq = 1.0f;
            if constexpr (persp) {
                const float q = at(f_q);
                rq = q != 0.0f ? 1.0f / q : 0.0f;
            }
            auto value = [&](int k) { return trunc_i32(at(k) * rq); };
            color_bytes colour;
            if constexpr (phong) {
                fixed lr, lg, lb, la;
                tq_phong_shade(value(f_n), value(f_n + 1), value(f_n + 2), value(f_e), value(f_e + 1),
                               value(f_e + 2), &lr, &lg, &lb, &la);
                colour = to_bytes(lr, lg, lb, la);
            } else if constexpr (smooth) {
                colour = to_bytes(value(f_r), value(f_g), value(f_b), value(f_a));
            } else {
                colour = flat;
            }
            if constexpr (textured) colour = modulate(colour, sample_centre(*tex, value(f_u), value(f_v)));
            if (blend) colour = blend_bytes(blending, colour, *pixel);
            *pixel = pack(colour);
            if (depth_write) *depth = z;
        }
    }
}

using row_filler = void (*)(const precise_polygon &, int, int);
template <unsigned... Keys>
constexpr auto make_fillers(std::integer_sequence<unsigned, Keys...>) {
    return std::array<row_filler, sizeof...(Keys)>{&fill_rows<Keys>...};
}
constexpr auto row_fillers = make_fillers(std::make_integer_sequence<unsigned, 16>{});

}  // namespace

bool precise_begin(precise_polygon &p, const raster_vertex *v, int count, uint32_t flags, const polygon_setup &s,
                   bool smooth, bool phong, bool blend) {
    if (!precise_left || !precise_right) return false;
    p.v = v;
    p.count = count;
    p.setup = s;
    p.depth_test = flags & depth_test_bit;
    p.depth_write = flags & depth_write_bit;
    p.blend = blend;
    const bool uses_w = s.tex || smooth || phong;  // flat untextured spans have nothing to correct
    p.key = ((flags & perspective_bit) && uses_w ? p_persp : 0) | (smooth ? p_smooth : 0) | (phong ? p_phong : 0) |
            (s.tex ? p_texture : 0);
    fixed top = v[0].y, bottom = v[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, v[i].y);
        bottom = std::max(bottom, v[i].y);
    }
    p.first = first_centre(top / 65536.0, rs.yres);
    p.last = first_centre(bottom / 65536.0, rs.yres);
    return p.first < p.last;
}

// Rows of the band that no edge reaches are left empty (left end right of
// the right end), so that nothing from an earlier polygon is drawn.
void precise_draw_rows(const precise_polygon &p, int first, int last) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (int y = first; y < last; ++y) {
        precise_left[y].x = inf;
        precise_right[y].x = -inf;
    }
    const bool persp = p.key & p_persp;
    for (int i = 0; i < p.count; ++i) {
        const raster_vertex &a = p.v[i];
        const raster_vertex &b = p.v[i + 1 < p.count ? i + 1 : 0];
        if (a.y <= b.y) walk_edge(precise_right, a, b, persp, first, last);
        else walk_edge(precise_left, b, a, persp, first, last);
    }
    row_fillers[p.key](p, first, last);
}

}  // namespace tq::raster
