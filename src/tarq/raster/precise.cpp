// The centre-sampling span filler (see precise.h for its arithmetic).
#include "precise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "../caps.h"
#include "../numeric.h"
#include "raster_state.h"

namespace tq::raster {

// Draws a polygon by sampling at pixel centres. precise_begin works out the rows it can touch and
// packs its features into a small key; precise_draw_rows then empties its band of the two row-end
// tables below, walks the polygon's edges into them and runs the filler that the key selects. That
// filler interpolates between the left and right end of each row and writes colour and depth. The
// tables are shared by all polygons, so a band's rows must be filled before another polygon reuses
// them, while bands with separate rows touch separate entries.
precise_end *precise_left = nullptr;
precise_end *precise_right = nullptr;

namespace {

constexpr unsigned p_persp = 1, p_smooth = 2, p_phong = 4, p_texture = 8;
// Normals take three slots from f_n (8 to 10) and eye positions three from f_e (11 to 13); both
// are reached as f_n + 1, f_e + 2 and so on.
constexpr int f_q = 0, f_z = 1, f_u = 2, f_v = 3, f_r = 4, f_g = 5, f_b = 6, f_a = 7, f_n = 8, f_e = 11;

// A vertex's attributes in the order of precise_end::at, divided by w with
// perspective correction.
void vertex_fields(const raster_vertex &v, bool persp, float (&at)[precise_fields]) {
    // w has 16 fraction bits, so a w of 65536 gives q = 1. A w of 0 gives q = 0, which also zeroes
    // every attribute multiplied by it.
    const float q = !persp ? 1.0f : (v.w != 0 ? 65536.0f / static_cast<float>(v.w) : 0.0f);
    // The leading 0 only holds the place of q, so that the indices here match the f_ constants.
    const fixed in[precise_fields] = {0, v.z, v.u, v.v, v.r, v.g, v.b, v.a, v.nx, v.ny, v.nz, v.ex, v.ey, v.ez};
    at[f_q] = q;
    at[f_z] = static_cast<float>(v.z);
    for (int k = f_u; k < precise_fields; ++k) at[k] = static_cast<float>(in[k]) * q;
}

// Rows [first, last) of a polygon as whole numbers: centres from
// ceil(top - 0.5) to before ceil(bottom - 0.5), within 0..limit.
int first_centre(double y, int limit) {
    // A centre exactly on the boundary counts as inside at the start and outside at the end: 2.5
    // gives ceil(2.0) = 2, while 2.6 gives 3.
    const double r = std::ceil(y - 0.5);
    // Clamping happens while r is still a double, so a coordinate far outside the buffer never
    // reaches the cast to int.
    return r < 0 ? 0 : (r > limit ? limit : static_cast<int>(r));
}

// Walks one edge, top to bottom, storing rows [first, last) only.
void walk_edge(precise_end *table, const raster_vertex &top, const raster_vertex &bottom, bool persp, int first,
               int last) {
    const double yt = top.y / 65536.0, yb = bottom.y / 65536.0;
    // Horizontal edges cross no row centre and are dropped here, which also keeps height above
    // zero for the division below.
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
        // s comes from the row number instead of being accumulated, so a band starting halfway
        // down an edge gets the same values as one walking it from the top.
        const double s = ((y + 0.5) - yt) / height;
        precise_end &e = table[y];
        e.x = xt + s * (xb - xt);
        const float fs = static_cast<float>(s);
        for (int k = 0; k < precise_fields; ++k) e.at[k] = at[k] + fs * delta[k];
    }
}

// The same texel as sample() for a position with 16 fraction bits.
inline uint32_t sample_centre(const texture_object &t, fixed u, fixed v) {
    // The product needs 64 bits, and the mask makes the coordinate repeat. With width 64 and mask
    // 63, u = 81920 (1.25) gives column 80, which wraps to 16; u = -1 shifts down to -1 and wraps
    // to 63.
    const int32_t tx = static_cast<int32_t>((static_cast<int64_t>(u) * t.width) >> 16) & t.width_mask;
    const int32_t ty = static_cast<int32_t>((static_cast<int64_t>(v) * t.height) >> 16) & t.height_mask;
    return t.pixels[tx + (ty << t.width_shift)];
}

// trunc_i32 for a float, without the detour through double.
inline int32_t to_int(float f) {
    // 2^31 is the bound because the largest int32_t has no exact float. NaN fails both comparisons
    // and ends at the last line, where f == f is false and gives 0.
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (f > -2147483648.0f) return static_cast<int32_t>(f);
    return f == f ? std::numeric_limits<int32_t>::min() : 0;
}

// The attributes a filler reads, as bits of precise_end::at indices.
constexpr unsigned used_fields(unsigned key) {
    unsigned m = 1u << f_z;
    if (key & p_persp) m |= 1u << f_q;
    if (key & p_texture) m |= 1u << f_u | 1u << f_v;
    // Phong wins over smooth: it needs the six normal and eye fields (bits 8 to 13), and the
    // vertex colours are then not interpolated.
    if (key & p_phong) m |= 0x3fu << f_n;
    else if (key & p_smooth) m |= 0xfu << f_r;
    return m;
}

#if defined(__SSE2__)
// trunc_i32 for four floats: the conversion gives 0x80000000 for NaN and
// values out of range, which is right below the range only.
inline __m128i to_int4(__m128 f) {
    const __m128i t = _mm_cvttps_epi32(f);
    const __m128i high = _mm_castps_si128(_mm_cmpge_ps(f, _mm_set1_ps(2147483648.0f)));
    const __m128i nan = _mm_castps_si128(_mm_cmpunord_ps(f, f));
    // Lanes at or above 2^31 swap the conversion's 0x80000000 for the largest integer. NaN lanes
    // still hold 0x80000000 here and are cleared to 0 by the return.
    const __m128i sat = _mm_or_si128(_mm_andnot_si128(high, t), _mm_and_si128(high, _mm_set1_epi32(0x7fffffff)));
    return _mm_andnot_si128(nan, sat);
}
#endif

// A textured, flat-coloured span without depth test or blending (a floor),
// four pixels at a time where SSE2 is there: exactly the words and depths
// of the scalar loop, lane for lane.
template <bool Persp>
void flat_textured_centres(uint32_t *pixel, fixed *depth, int32_t n, bool depth_write, const float *a0,
                           const float *st, const texture_object &t, color_bytes flat) noexcept {
    // Remembers the last texel and its finished word, so runs of equal texels are modulated once.
    // The starting pair is already valid for texel 0, so a first texel of 0 needs no special case.
    uint32_t last_texel = 0, last_word = pack(modulate(flat, 0));
    auto store = [&](int32_t i, uint32_t texel) {
        if (texel != last_texel) {
            last_texel = texel;
            last_word = pack(modulate(flat, texel));
        }
        pixel[i] = last_word;
    };
    int32_t i = 0;
#if defined(__SSE2__)
    // Only power-of-two sides can replace the 64-bit multiplication of sample_centre by a 32-bit
    // shift; other sizes go through the scalar loop.
    const bool pot = (t.width & (t.width - 1)) == 0 && (t.height & (t.height - 1)) == 0;
    if (pot && n >= 4) {
        int wlog = 0, hlog = 0;
        while ((1 << wlog) < t.width) ++wlog;
        while ((1 << hlog) < t.height) ++hlog;
        // For a width of 64, wlog is 6 and the shift is 10: u = 32768 gives column 32, the same as
        // (32768 * 64) >> 16.
        const __m128i ushift = _mm_cvtsi32_si128(16 - wlog), vshift = _mm_cvtsi32_si128(16 - hlog);
        const __m128i wmask = _mm_set1_epi32(t.width_mask), hmask = _mm_set1_epi32(t.height_mask);
        const __m128i rowshift = _mm_cvtsi32_si128(t.width_shift);
        const __m128 q0 = _mm_set1_ps(a0[f_q]), dq = _mm_set1_ps(st[f_q]);
        const __m128 u0 = _mm_set1_ps(a0[f_u]), du = _mm_set1_ps(st[f_u]);
        const __m128 v0 = _mm_set1_ps(a0[f_v]), dv = _mm_set1_ps(st[f_v]);
        const __m128 z0 = _mm_set1_ps(a0[f_z]), dz = _mm_set1_ps(st[f_z]);
        // _mm_set_ps takes the highest lane first, so lane 0 holds pixel 0 and the lanes match
        // memory order.
        __m128 k = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
        const __m128 four = _mm_set1_ps(4.0f), one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        for (; i + 4 <= n; i += 4, k = _mm_add_ps(k, four)) {
            __m128 u = _mm_add_ps(u0, _mm_mul_ps(k, du)), v = _mm_add_ps(v0, _mm_mul_ps(k, dv));
            if constexpr (Persp) {
                const __m128 q = _mm_add_ps(q0, _mm_mul_ps(k, dq));
                // Dividing by a q of 0 gives infinity; the mask turns that lane into 0, matching
                // the scalar loop's test.
                const __m128 r = _mm_and_ps(_mm_div_ps(one, q), _mm_cmpneq_ps(q, zero));
                u = _mm_mul_ps(u, r);
                v = _mm_mul_ps(v, r);
            }
            // A power-of-two side 2^k: (x * 2^k) >> 16 is x >> (16 - k).
            const __m128i tx = _mm_and_si128(_mm_sra_epi32(to_int4(u), ushift), wmask);
            const __m128i ty = _mm_and_si128(_mm_sra_epi32(to_int4(v), vshift), hmask);
            alignas(16) int32_t index[4];
            // SSE2 cannot load from four separate addresses, so the indices go through memory and
            // the texels are fetched one by one.
            _mm_store_si128(reinterpret_cast<__m128i *>(index), _mm_add_epi32(tx, _mm_sll_epi32(ty, rowshift)));
            for (int j = 0; j < 4; ++j) store(i + j, t.pixels[index[j]]);
            if (depth_write)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(depth + i), to_int4(_mm_add_ps(z0, _mm_mul_ps(k, dz))));
        }
    }
#endif
    // Finishes the up to three pixels left by the vector loop, or draws the whole span when that
    // loop did not run; i carries on from where it stopped.
    for (; i < n; ++i) {
        const float k = static_cast<float>(i);
        float r = 1.0f;
        if constexpr (Persp) {
            const float q = a0[f_q] + k * st[f_q];
            r = q != 0.0f ? 1.0f / q : 0.0f;
        }
        store(i, sample_centre(t, to_int((a0[f_u] + k * st[f_u]) * r), to_int((a0[f_v] + k * st[f_v]) * r)));
        if (depth_write) depth[i] = to_int(a0[f_z] + k * st[f_z]);
    }
}

// A flat untextured span without depth test or blending: one word, and the
// depths when they are written, four at a time where SSE2 is there.
void flat_centres(uint32_t *pixel, fixed *depth, int32_t n, bool depth_write, float z0, float dz, uint32_t word) noexcept {
    std::fill_n(pixel, n, word);
    if (!depth_write) return;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 z0v = _mm_set1_ps(z0), dzv = _mm_set1_ps(dz), four = _mm_set1_ps(4.0f);
    __m128 k = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    for (; i + 4 <= n; i += 4, k = _mm_add_ps(k, four))
        _mm_storeu_si128(reinterpret_cast<__m128i *>(depth + i), to_int4(_mm_add_ps(z0v, _mm_mul_ps(k, dzv))));
#endif
    for (; i < n; ++i) depth[i] = to_int(z0 + static_cast<float>(i) * dz);
}

// One copy is compiled for each key, so the choice of attributes costs nothing per pixel. The rows
// first to last of both tables must already be filled for this polygon.
template <unsigned Key>
void fill_rows(const precise_polygon &p, int first, int last) {
    constexpr bool persp = Key & p_persp, smooth = Key & p_smooth, phong = Key & p_phong,
                   textured = Key & p_texture;
    constexpr unsigned used = used_fields(Key);
    const bool depth_test = p.depth_test, depth_write = p.depth_write, blend = p.blend;
    const int32_t xres = rs.xres;
    const color_bytes flat = to_bytes(p.setup.flat[0], p.setup.flat[1], p.setup.flat[2], p.setup.flat[3]);
    const texture_object *tex = p.setup.tex;
    const blend_pair blending = p.setup.blend;

    // Fields outside the used set stay 0 and are never stepped.
    float st[precise_fields] = {}, a0[precise_fields] = {};  // steps and first values of a span
    for (int y = first; y < last; ++y) {
        const precise_end &l = precise_left[y];
        const precise_end &r = precise_right[y];
        // Skips rows still holding the infinite empty markers as well as rows whose ends are
        // crossed, and guarantees a positive width for inv.
        if (!(l.x < r.x)) continue;
        // Ends at 10.2 and 13.5 give c0 = 10 and c1 = 13, so pixels 10, 11 and 12 are drawn. Ends
        // at 10.6 and 11.4 both give 11 and the row is skipped.
        const int c0 = first_centre(l.x, xres), c1 = first_centre(r.x, xres);
        if (c0 >= c1) continue;
        const double inv = 1.0 / (r.x - l.x);
        // Distance from the true left end to the first drawn centre. It also covers clipping: a
        // left end at -5.0 starts at column 0 with d0 = 5.5, so the attributes are already
        // advanced to the visible part.
        const float d0 = static_cast<float>((c0 + 0.5) - l.x);
        for (int k = 0; k < precise_fields; ++k) {
            if (!(used & 1u << k)) continue;
            st[k] = static_cast<float>((static_cast<double>(r.at[k]) - l.at[k]) * inv);
            a0[k] = l.at[k] + d0 * st[k];
        }

        const int32_t index = rs.scanline_offset[y] + c0;
        uint32_t *pixel = rs.fb->pixels + index;
        fixed *depth = rs.fb->zbuffer + index;
        if constexpr (!smooth && !phong) {
            // With a constant colour and no need to read the old depth or pixel, the whole span
            // can go to the simpler fillers.
            if (!depth_test && !blend) {
                if constexpr (textured) flat_textured_centres<persp>(pixel, depth, c1 - c0, depth_write, a0, st, *tex, flat);
                else flat_centres(pixel, depth, c1 - c0, depth_write, a0[f_z], st[f_z], pack(flat));
                continue;
            }
        }
        for (int c = c0; c < c1; ++c, ++pixel, ++depth) {
            const float i = static_cast<float>(c - c0);
            auto at = [&](int k) { return a0[k] + i * st[k]; };
            const fixed z = to_int(at(f_z));
            // The comparison is unsigned and strict: equal depth keeps the old pixel, and a
            // negative z counts as farther than any positive one. Testing before shading saves the
            // work for hidden pixels, and the loop header still advances both pointers.
            if (depth_test && !(static_cast<uint32_t>(z) < static_cast<uint32_t>(*depth))) continue;
            float rq = 1.0f;
            if constexpr (persp) {
                const float q = at(f_q);
                rq = q != 0.0f ? 1.0f / q : 0.0f;
            }
            auto value = [&](int k) { return to_int(at(k) * rq); };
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
            // The order matters: the texture modulates the lit or interpolated colour first, and
            // only that result is blended with the pixel already there.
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
    // Entry i of the array is fill_rows<i>, which is what lets the key serve directly as the
    // index.
    return std::array<row_filler, sizeof...(Keys)>{&fill_rows<Keys>...};
}
// Four feature bits give keys 0 to 15, so 16 entries cover every key precise_begin can build.
constexpr auto row_fillers = make_fillers(std::make_integer_sequence<unsigned, 16>{});

}  // namespace

// Needs at least one vertex, since v[0] is read unconditionally. Only the pointer to the vertices
// is kept, so they must stay alive and unchanged until the last band is drawn.
bool precise_begin(precise_polygon &p, const raster_vertex *v, int count, uint32_t flags, const polygon_setup &s,
                   bool smooth, bool phong, bool blend) {
    // precise_draw_rows does not check the tables itself, so a false here must stop the caller
    // from drawing.
    if (!precise_left || !precise_right) return false;
    p.v = v;
    p.count = count;
    p.setup = s;
    p.depth_test = flags & depth_test_bit;
    p.depth_write = flags & depth_write_bit;
    p.blend = blend;
    const bool uses_w = s.tex || smooth || phong;  // flat untextured spans have nothing to correct
    // A perspective textured polygon without shading gets 1 + 8 = 9. Perspective on a flat
    // untextured one is left out, so it uses the cheaper filler with key 0.
    p.key = ((flags & perspective_bit) && uses_w ? p_persp : 0) | (smooth ? p_smooth : 0) | (phong ? p_phong : 0) |
            (s.tex ? p_texture : 0);
    fixed top = v[0].y, bottom = v[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, v[i].y);
        bottom = std::max(bottom, v[i].y);
    }
    // Uses the same rounding as walk_edge, so no edge can reach a row outside this range within
    // the buffer.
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
        // The last vertex connects back to vertex 0 to close the outline.
        const raster_vertex &b = p.v[i + 1 < p.count ? i + 1 : 0];
        // An edge's direction decides its side: going down the screen it is a right end, going up
        // a left end. Upward edges are passed with their vertices swapped, so walk_edge gets the
        // top one first. A convex polygon wound the other way has its ends crossed and draws
        // nothing.
        if (a.y <= b.y) walk_edge(precise_right, a, b, persp, first, last);
        else walk_edge(precise_left, b, a, persp, first, last);
    }
    // Runs only after every edge is walked, because a row's two ends usually come from different
    // edges.
    row_fillers[p.key](p, first, last);
}

}  // namespace tq::raster
