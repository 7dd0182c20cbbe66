// The centre-sampling filler (see precise.h for its arithmetic): edges
// walked at row centres into the float tables, spans evaluated at pixel
// centres.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "../numeric.h"
#include "fillers.h"
#include "precise.h"
#include "span_lanes.h"
#include "span_simd.h"

#if TQ_HAVE_SSE2
#include <emmintrin.h>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif
#endif

namespace tq::raster {
namespace {

constexpr int f_q = field_q, f_z = field_of(attr_z), f_u = field_of(attr_u), f_v = field_of(attr_v);

// The pairs of fields (0 and 1, 2 and 3, ...) holding 1/w, when `q`, or
// one of the attributes `used`, as a bit set: a pair is one lane pair of
// doubles, and the attributes' groups fill whole pairs (1/w and depth, the
// texture coordinates, two of colour, three of lighting, the eye distance
// with the padding).
template <std::size_t N>
constexpr unsigned pairs_of(const std::array<int, N> &used, bool q) {
    unsigned p = q ? 1u : 0u;
    for (const int a : used) p |= 1u << (field_of(a) / 2);
    return p;
}

// The blocks of four fields (precise_end) holding one of the pairs.
constexpr unsigned blocks_of(unsigned pairs) {
    unsigned b = 0;
    for (int k = 0; k < precise_blocks; ++k)
        if ((pairs >> (2 * k)) & 3u) b |= 1u << k;
    return b;
}

// Calls f(b) for each block b of the set Blocks, unrolled.
template <unsigned Blocks, class F, int... B>
inline void each_block(F &&f, std::integer_sequence<int, B...>) {
    (
        [&] {
            if constexpr (((Blocks >> B) & 1u) != 0) f(B);
        }(),
        ...);
}
template <unsigned Blocks, class F>
inline void each_block(F &&f) {
    each_block<Blocks>(f, std::make_integer_sequence<int, precise_blocks>{});
}

// A vertex's record for the walk: 1/w, then every attribute of the table,
// divided by w with perspective correction (depth is not divided); only
// the fields of the blocks Blocks, whole (the padding 0).
template <unsigned Blocks>
void vertex_fields(const raster_vertex &v, bool persp, float (&at)[precise_width]) {
    const float q = !persp ? 1.0f : (v.w != 0 ? 65536.0f / static_cast<float>(v.w) : 0.0f);
    at[f_q] = q;
    for (int k = 0; k < attribute_count; ++k) {
        if (((Blocks >> (field_of(k) / 4)) & 1u) == 0) continue;
        const float a = static_cast<float>(v.*attributes[k].vertex);
        at[field_of(k)] = attributes[k].g == group::depth ? a : a * q;
    }
    for (int f = precise_fields; f < precise_width; ++f) at[f] = 0.0f;
}

// Rows [first, last) of a polygon as whole numbers: centres from
// ceil(top - 0.5) to before ceil(bottom - 0.5), within 0..limit.
// ceil(y - 0.5) clamped to 0..limit, the ceiling taken from the truncation
// (exact for every value in range, and cheaper than std::ceil without
// SSE4.1's rounding instruction).
int first_centre(double y, int limit) {
    const double r = y - 0.5;
    if (!(r > -1.0)) return 0;
    if (r > limit) return limit;
    const int t = static_cast<int>(r);
    return t < r ? t + 1 : t;
}

// Walks one edge, top to bottom, storing rows [first, last) only, and of
// each x, 1/w and the attributes of the groups Groups. With SSE2 two rows
// go through each division and product (the same IEEE operations as the
// scalar loop, lane for lane), and the fields four at a time: the whole
// blocks holding the stored ones.
template <unsigned Groups>
void walk_edge(precise_end *table, const raster_vertex &top, const raster_vertex &bottom, bool persp, int first,
               int last) {
    static constexpr auto used = attributes_in<Groups>();
    constexpr unsigned blocks = blocks_of(pairs_of(used, true));
    const double yt = top.y / 65536.0, yb = bottom.y / 65536.0;
    if (!(yt < yb)) return;
    const int begin = std::max(first, first_centre(yt, last));
    const int end = std::min(last, first_centre(yb, last));
    if (begin >= end) return;
    const double xt = top.x / 65536.0, xb = bottom.x / 65536.0;
    alignas(16) float at[precise_width], ab[precise_width];
    vertex_fields<blocks>(top, persp, at);
    vertex_fields<blocks>(bottom, persp, ab);
    const double height = yb - yt;
#if TQ_HAVE_SSE2
    __m128 a[precise_blocks], d[precise_blocks];
    each_block<blocks>([&](int b) {
        a[b] = _mm_load_ps(at + 4 * b);
        d[b] = _mm_sub_ps(_mm_load_ps(ab + 4 * b), a[b]);
    });
    auto store = [&](precise_end &e, __m128 fs) {
        each_block<blocks>([&](int b) { _mm_storeu_ps(e.at + 4 * b, _mm_add_ps(a[b], _mm_mul_ps(fs, d[b]))); });
    };
    const __m128d t = _mm_set1_pd(yt), h = _mm_set1_pd(height), x0 = _mm_set1_pd(xt), dx = _mm_set1_pd(xb - xt);
    // The rows' centres y + 0.5 and y + 1.5, exact in double.
    __m128d c = _mm_add_pd(_mm_set_pd(begin + 1, begin), _mm_set1_pd(0.5));
    for (int y = begin;; y += 2, c = _mm_add_pd(c, _mm_set1_pd(2.0))) {
        const __m128d s = _mm_div_pd(_mm_sub_pd(c, t), h);
        const __m128d x = _mm_add_pd(x0, _mm_mul_pd(s, dx));
        const __m128 fs = _mm_cvtpd_ps(s);
        _mm_storel_pd(&table[y].x, x);
        store(table[y], _mm_shuffle_ps(fs, fs, 0x00));
        if (y + 1 >= end) break;
        _mm_storeh_pd(&table[y + 1].x, x);
        store(table[y + 1], _mm_shuffle_ps(fs, fs, 0x55));
        if (y + 2 >= end) break;
    }
#else
    float delta[precise_fields];
    delta[f_q] = ab[f_q] - at[f_q];
    each_index<used>([&](auto a) { delta[field_of(a)] = ab[field_of(a)] - at[field_of(a)]; });
    for (int y = begin; y < end; ++y) {
        const double s = ((y + 0.5) - yt) / height;
        precise_end &e = table[y];
        e.x = xt + s * (xb - xt);
        const float fs = static_cast<float>(s);
        e.at[f_q] = at[f_q] + fs * delta[f_q];
        each_index<used>([&](auto a) {
            constexpr int k = field_of(a);
            e.at[k] = at[k] + fs * delta[k];
        });
    }
#endif
}

using edge_walk = void (*)(precise_end *, const raster_vertex &, const raster_vertex &, bool, int, int);

template <unsigned... Groups>
constexpr std::array<edge_walk, sizeof...(Groups)> make_walks(std::integer_sequence<unsigned, Groups...>) {
    return {&walk_edge<Groups>...};
}

// The walks by group set, one for each of the 2^5 sets.
constexpr auto edge_walks = make_walks(std::make_integer_sequence<unsigned, all_groups + 1>{});

// trunc_i32 for a float, without the detour through double.
inline int32_t to_int(float f) {
    // 2^31 is the bound because the largest int32_t has no exact float. NaN fails both comparisons
    // and ends at the last line, where f == f is false and gives 0.
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (f > -2147483648.0f) return static_cast<int32_t>(f);
    return f == f ? std::numeric_limits<int32_t>::min() : 0;
}

// A textured, flat-coloured span without depth test or blending (a floor),
// four pixels at a time where SSE2 is there: exactly the words and depths
// of the scalar loop, lane for lane.
template <bool Persp>
void flat_textured_centres(uint32_t *pixel, fixed *depth, int32_t n, bool depth_write, const float *a0,
                           const float *st, const sampler &t, texel_cache &cache) noexcept {
    auto store = [&](int32_t i, uint32_t texel) { pixel[i] = cache.word(texel); };
    int32_t i = 0;
#if TQ_HAVE_SSE2
    const bool pot = (t.width & (t.width - 1)) == 0 && (t.height & (t.height - 1)) == 0;
    if (pot && n >= 4) {
        int wlog = 0, hlog = 0;
        while ((1 << wlog) < t.width) ++wlog;
        while ((1 << hlog) < t.height) ++hlog;
        const int ushift = 16 - wlog, vshift = 16 - hlog, row_shift = t.width_shift;
        const __m128i wmask = _mm_set1_epi32(t.width_mask), hmask = _mm_set1_epi32(t.height_mask);
        const __m128 q0 = _mm_set1_ps(a0[f_q]), dq = _mm_set1_ps(st[f_q]);
        const __m128 u0 = _mm_set1_ps(a0[f_u]), du = _mm_set1_ps(st[f_u]);
        const __m128 v0 = _mm_set1_ps(a0[f_v]), dv = _mm_set1_ps(st[f_v]);
        const __m128 z0 = _mm_set1_ps(a0[f_z]), dz = _mm_set1_ps(st[f_z]);
        __m128 k = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
        const __m128 four = _mm_set1_ps(4.0f), one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        for (; i + 4 <= n; i += 4, k = _mm_add_ps(k, four)) {
            __m128 u = _mm_add_ps(u0, _mm_mul_ps(k, du)), v = _mm_add_ps(v0, _mm_mul_ps(k, dv));
            if constexpr (Persp) {
                const __m128 q = _mm_add_ps(q0, _mm_mul_ps(k, dq));
                const __m128 r = _mm_and_ps(_mm_div_ps(one, q), _mm_cmpneq_ps(q, zero));
                u = _mm_mul_ps(u, r);
                v = _mm_mul_ps(v, r);
            }
            // A power-of-two side 2^k: (x * 2^k) >> 16 is x >> (16 - k).
            const __m128i tx = _mm_and_si128(shift_right(to_int4(u), ushift), wmask);
            const __m128i ty = _mm_and_si128(shift_right(to_int4(v), vshift), hmask);
            alignas(16) int32_t index[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(index), _mm_add_epi32(tx, shift_left(ty, row_shift)));
            for (int j = 0; j < 4; ++j) store(i + j, t.texels[index[j]]);
            if (depth_write)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(depth + i), to_int4(_mm_add_ps(z0, _mm_mul_ps(k, dz))));
        }
    }
#endif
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

// The same span through the full texture stage, for a stage fast_filtered
// accepts: the bilinear texel modulating the flat colour c, four pixels at
// a time where SSE2 is there, from the same positions as the scalar loop.
template <bool Persp>
void flat_filtered_centres(uint32_t *pixel, fixed *depth, int32_t n, bool depth_write, const float *a0,
                           const float *st, const sampler &t, const texture_stage &stage, color_bytes c) noexcept {
    int32_t i = 0;
#if TQ_HAVE_SSE2
    const filtered_lanes f(t, stage, c);
    const __m128 q0 = _mm_set1_ps(a0[f_q]), dq = _mm_set1_ps(st[f_q]);
    const __m128 u0 = _mm_set1_ps(a0[f_u]), du = _mm_set1_ps(st[f_u]);
    const __m128 v0 = _mm_set1_ps(a0[f_v]), dv = _mm_set1_ps(st[f_v]);
    const __m128 z0 = _mm_set1_ps(a0[f_z]), dz = _mm_set1_ps(st[f_z]);
    __m128 k = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    const __m128 four = _mm_set1_ps(4.0f), one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4, k = _mm_add_ps(k, four)) {
        __m128 u = _mm_add_ps(u0, _mm_mul_ps(k, du)), v = _mm_add_ps(v0, _mm_mul_ps(k, dv));
        if constexpr (Persp) {
            const __m128 q = _mm_add_ps(q0, _mm_mul_ps(k, dq));
            const __m128 r = _mm_and_ps(_mm_div_ps(one, q), _mm_cmpneq_ps(q, zero));
            u = _mm_mul_ps(u, r);
            v = _mm_mul_ps(v, r);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixel + i), f.words(to_int4(u), to_int4(v)));
        if (depth_write)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(depth + i), to_int4(_mm_add_ps(z0, _mm_mul_ps(k, dz))));
    }
#endif
    for (; i < n; ++i) {
        const float k = static_cast<float>(i);
        float r = 1.0f;
        if constexpr (Persp) {
            const float q = a0[f_q] + k * st[f_q];
            r = q != 0.0f ? 1.0f / q : 0.0f;
        }
        const fixed u = to_int((a0[f_u] + k * st[f_u]) * r), v = to_int((a0[f_v] + k * st[f_v]) * r);
        pixel[i] = pack(apply_texture(stage, c, filtered_texel(t, stage, u, v)));
        if (depth_write) depth[i] = to_int(a0[f_z] + k * st[f_z]);
    }
}

// A flat untextured span without depth test or blending: one word, and the
// depths when they are written, four at a time where SSE2 is there.
void flat_centres(uint32_t *pixel, fixed *depth, int32_t n, bool depth_write, float z0, float dz, uint32_t word) noexcept {
    std::fill_n(pixel, n, word);
    if (!depth_write) return;
    int32_t i = 0;
#if TQ_HAVE_SSE2
    const __m128 z0v = _mm_set1_ps(z0), dzv = _mm_set1_ps(dz), four = _mm_set1_ps(4.0f);
    __m128 k = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    for (; i + 4 <= n; i += 4, k = _mm_add_ps(k, four))
        _mm_storeu_si128(reinterpret_cast<__m128i *>(depth + i), to_int4(_mm_add_ps(z0v, _mm_mul_ps(k, dzv))));
#endif
    for (; i < n; ++i) depth[i] = to_int(z0 + static_cast<float>(i) * dz);
}

// The centre evaluator of a row: each used attribute A at the first centre
// c0 and its step, A at column c being A0 + float(c - c0) * step; with
// perspective correction each pixel that passed the depth test divides by
// the interpolated 1/w once, and every attribute but depth is multiplied
// by that.
template <unsigned Key>
class centres {
public:
    static constexpr bool persp = Key & key_persp;
    // With SSE2 every key but per-pixel lighting has a span four pixels at
    // a time; without it the flat keys keep their own loops.
    static constexpr bool vectorised = simd_key(Key) || (TQ_HAVE_SSE2 && !(Key & key_phong));
    static constexpr bool starts_ahead = true;  // start reads the tables only, and restarts the evaluator

    int32_t start(int y, int32_t &col) {
        i_ = 0;
        const precise_end &l = rs.centre_left[y];
        const precise_end &r = rs.centre_right[y];
        if (!(l.x < r.x)) return 0;
        const int c0 = first_centre(l.x, rs.xres), c1 = first_centre(r.x, rs.xres);
        if (c0 >= c1) return 0;
        const double inv = 1.0 / (r.x - l.x);
        const float d0 = static_cast<float>((c0 + 0.5) - l.x);
#if TQ_HAVE_SSE2
        // The steps two a product, the first values of a block's pairs in
        // one sum.
        const __m128d iv = _mm_set1_pd(inv);
        const __m128 dv = _mm_set1_ps(d0);
        auto steps = [&](const float *lf, const float *rf) {
            const __m128d ld = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(lf))));
            const __m128d rd = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(rf))));
            return _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(rd, ld), iv));
        };
        each_block<blocks>([&](int b) {
            const int k = 4 * b;
            const unsigned in = (pairs >> (2 * b)) & 3u;
            if (in == 3u) {
                const __m128 st = _mm_movelh_ps(steps(l.at + k, r.at + k), steps(l.at + k + 2, r.at + k + 2));
                _mm_store_ps(st_ + k, st);
                _mm_store_ps(a0_ + k, _mm_add_ps(_mm_loadu_ps(l.at + k), _mm_mul_ps(dv, st)));
                return;
            }
            const int j = in == 1u ? k : k + 2;
            const __m128 st = steps(l.at + j, r.at + j);
            const __m128 lf = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(l.at + j)));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(st_ + j), _mm_castps_si128(st));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(a0_ + j), _mm_castps_si128(_mm_add_ps(lf, _mm_mul_ps(dv, st))));
        });
#else
        auto set = [&](int k) {
            st_[k] = static_cast<float>((static_cast<double>(r.at[k]) - l.at[k]) * inv);
            a0_[k] = l.at[k] + d0 * st_[k];
        };
        if constexpr (persp) set(f_q);
        each_index<used>([&](auto a) { set(field_of(a)); });
#endif
        col = c0;
        return c1 - c0;
    }

    fixed depth() const { return to_int(at(f_z)); }
    void at_pixel() {
        if constexpr (persp) {
            const float q = at(f_q);
            rq_ = q != 0.0f ? 1.0f / q : 0.0f;
        }
    }
    fixed value(int a) const { return to_int(at(field_of(a)) * rq_); }
    uint32_t texel(const sampler &t) const { return sample_centre(t, value(attr_u), value(attr_v)); }
    void next() { ++i_; }
    void skip(int32_t k) { i_ += k; }

    void simd(const polygon_setup &p, uint32_t *pixel, fixed *depth, int32_t n) {
        constexpr bool depth_write = Key & key_depth_write;
#if TQ_HAVE_SSE2
        if constexpr ((Key & key_tests) || !simd_key(Key)) {
            if (n < centre_lanes_min) {
                shade_pixels<Key>(p, *this, pixel, depth, n);
                return;
            }
            // The columns may start past c0 (the scissor): the lanes start at i_.
            centre_lane_span<Key>(p, a0_, st_, i_, pixel, depth, n);
            return;
        }
#endif
        if constexpr (Key & key_tests) {
            shade_pixels<Key>(p, *this, pixel, depth, n);  // the columns may start past c0 (the scissor)
        } else if constexpr (Key & key_texture_full) {
            if (fast_filtered(p.tex, p.stage))
                flat_filtered_centres<persp>(pixel, depth, n, depth_write, a0_, st_, p.tex, p.stage, p.flat);
            else
                shade_pixels<Key>(p, *this, pixel, depth, n);
        } else if constexpr (Key & key_texture) {
            texel_cache cache(p.flat);
            flat_textured_centres<persp>(pixel, depth, n, depth_write, a0_, st_, p.tex, cache);
        } else {
            if constexpr (depth_write) flat_centres(pixel, depth, n, true, a0_[f_z], st_[f_z], pack(p.flat));
            else flat_centres(pixel, depth, n, false, 0.0f, 0.0f, pack(p.flat));
        }
    }

private:
    static constexpr auto used = attributes_in<span_groups(Key)>();
    [[maybe_unused]] static constexpr unsigned pairs = pairs_of(used, persp), blocks = blocks_of(pairs);
    float at(int k) const { return a0_[k] + static_cast<float>(i_) * st_[k]; }

    // The steps and first values, set by start for the used fields (and
    // the rest of their pairs) only: a row's evaluator is made for every
    // row, so the others are left as they are. The scalar build fills them
    // with zeros, as GCC does not see there that start sets each field read.
#if TQ_HAVE_SSE2
    alignas(16) float st_[precise_width], a0_[precise_width];
#else
    float st_[precise_width] = {}, a0_[precise_width] = {};
#endif
    int32_t i_ = 0;  // the pixel: column - c0
    float rq_ = 1.0f;
};

constexpr auto &centre_fillers = fillers<centres, centre_keys>;

}  // namespace

void centre_rows(const raster_vertex *v, int count, int &first, int &last) {
    fixed top = v[0].y, bottom = v[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, v[i].y);
        bottom = std::max(bottom, v[i].y);
    }
    first = first_centre(top / 65536.0, rs.yres);
    last = first_centre(bottom / 65536.0, rs.yres);
}

// Every row of [first, last) is stored in both tables, so nothing from an
// earlier polygon is drawn: [first, last) lies within the rows whose
// centres c the polygon spans (top <= c < bottom), and the closed outline
// crosses each such centre going down (an edge with yt <= c < yb, stored
// right) and coming back up (stored left), whatever its shape.
void centre_walk(const raster_vertex *v, int count, bool persp, unsigned groups, int first, int last) {
    const edge_walk walk = edge_walks[groups & all_groups];
    for (int i = 0; i < count; ++i) {
        const raster_vertex &a = v[i];
        const raster_vertex &b = v[i + 1 < count ? i + 1 : 0];
        if (a.y <= b.y) walk(rs.centre_right, a, b, persp, first, last);
        else walk(rs.centre_left, b, a, persp, first, last);
    }
}

row_filler centre_filler(unsigned key) { return centre_fillers[key % centre_keys]; }

}  // namespace tq::raster
