// The pixel pipeline four pixels at a time, over either filler's
// evaluator, for every key but per-pixel lighting: the spans of smooth,
// depth-tested, blended, textured and fogged polygons.
//
// Each lane is one pixel and runs exactly the arithmetic of shade_pixels:
// an evaluator gives the lanes' depths and attributes as the scalar one
// gives them pixel by pixel (the 16.16 ramps stepped in wrapping integers,
// whose sums do not depend on the order; the centre evaluator's floats
// A0 + float(c - c0) * step times 1.0f / Q, truncated to 32 bits). The
// depth test, the colour bytes, the nearest texel's modulation, the texture
// functions, fog's mix, the alpha test, blending, the packing, the colour
// mask and the stores are lane-wise; the texel fetches and the factors of
// exp and exp2 fog, whose arithmetic is 64-bit or goes through a table,
// run per lane on the same integers. A lane that fails a test keeps its
// old words, which the block writes back unchanged; a block that would run
// past the span works on a copy of its pixels, so nothing outside the span
// is read or written.
#ifndef TARQ_RASTER_SPAN_LANES_H
#define TARQ_RASTER_SPAN_LANES_H

#include <algorithm>

#include "precise.h"
#include "span_simd.h"

#if TQ_HAVE_SSE2

namespace tq::raster {

// trunc_i32 for four floats: the conversion gives 0x80000000 for NaN and
// values out of range, which is right below the range only.
inline __m128i to_int4(__m128 f) {
#if defined(__wasm_simd128__)
    // WebAssembly's saturating conversion is trunc_i32 itself (NaN to 0);
    // the SSE2 header's emulation of the x86 one goes lane by lane.
    return wasm_i32x4_trunc_sat_f32x4(f);
#else
    const __m128i t = _mm_cvttps_epi32(f);
    // No lane at 0x80000000: every one was in range, nothing to correct.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(t, _mm_set1_epi32(static_cast<int>(0x80000000u)))) == 0) return t;
    const __m128i high = _mm_castps_si128(_mm_cmpge_ps(f, _mm_set1_ps(2147483648.0f)));
    const __m128i nan = _mm_castps_si128(_mm_cmpunord_ps(f, f));
    const __m128i sat = _mm_or_si128(_mm_andnot_si128(high, t), _mm_and_si128(high, _mm_set1_epi32(0x7fffffff)));
    return _mm_andnot_si128(nan, sat);
#endif
}

// to_byte lane-wise: wrap_mul(c >> 8, 0xff00) >> 16, the product formed
// as (x << 16) - (x << 8), which is x * 0xff00 modulo 2^32.
inline __m128i to_byte4(__m128i c) {
    const __m128i x = _mm_srai_epi32(c, 8);
    return _mm_srai_epi32(_mm_sub_epi32(_mm_slli_epi32(x, 16), _mm_slli_epi32(x, 8)), 16);
}

// modulate_byte lane-wise: (texel byte * c) >> 8, the 32-bit product
// shifted as an unsigned number.
inline __m128i modulate4(__m128i texel_byte, __m128i c) { return _mm_srli_epi32(mul_lo32(texel_byte, c), 8); }

// Where mask is set a, else b.
inline __m128i select4(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Each lane clamped to 0..255.
inline __m128i clamp_byte4(__m128i v) {
    const __m128i top = _mm_set1_epi32(255);
    v = _mm_andnot_si128(_mm_cmplt_epi32(v, _mm_setzero_si128()), v);
    return select4(_mm_cmpgt_epi32(v, top), top, v);
}

// a < b as unsigned 32-bit numbers, lane-wise.
inline __m128i less_unsigned(__m128i a, __m128i b) {
    const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));
    return _mm_cmplt_epi32(_mm_xor_si128(a, sign), _mm_xor_si128(b, sign));
}

// compare(func, z, old) lane-wise: all ones where it holds.
inline __m128i compare4(int func, __m128i z, __m128i old) {
    const __m128i ones = _mm_set1_epi32(-1);
    switch (func) {
    case TQ_NEVER: return _mm_setzero_si128();
    case TQ_LESS: return less_unsigned(z, old);
    case TQ_EQUAL: return _mm_cmpeq_epi32(z, old);
    case TQ_LEQUAL: return _mm_xor_si128(less_unsigned(old, z), ones);
    case TQ_GREATER: return less_unsigned(old, z);
    case TQ_NOTEQUAL: return _mm_xor_si128(_mm_cmpeq_epi32(z, old), ones);
    case TQ_GEQUAL: return _mm_xor_si128(less_unsigned(z, old), ones);
    default: return ones;
    }
}

// The factor of blend_factors[index] for one channel, lane-wise: s and d
// are the source's and destination's bytes of the channel, sa and da
// their alphas.
[[gnu::always_inline]] inline __m128i factor4(int index, __m128i s, __m128i d, __m128i sa, __m128i da) {
    const __m128i top = _mm_set1_epi32(255);
    switch (index) {
    case 1: return top;
    case 2: return s;
    case 3: return _mm_sub_epi32(top, s);
    case 4: return d;
    case 5: return _mm_sub_epi32(top, d);
    case 6: return sa;
    case 7: return _mm_sub_epi32(top, sa);
    case 8: return da;
    case 9: return _mm_sub_epi32(top, da);
    default: return _mm_setzero_si128();
    }
}

// blend_bytes lane-wise, packed: each channel (s * fs + d * fd) >> 8 in
// wrapping 32-bit arithmetic, clamped to 0..255; alpha the source's. Src
// and Dst are the factors' indices, or -1 for the run-time ones src, dst.
template <int Src, int Dst>
inline __m128i blend4(int src, int dst, __m128i r, __m128i g, __m128i b, __m128i a, __m128i old) {
    const __m128i byte = _mm_set1_epi32(0xff);
    const __m128i dr = _mm_and_si128(_mm_srli_epi32(old, 16), byte), dg = _mm_and_si128(_mm_srli_epi32(old, 8), byte);
    const __m128i db = _mm_and_si128(old, byte), da = _mm_srli_epi32(old, 24);
    // With every source byte in 0..255 the factors are too, and each sum
    // s * fs + d * fd is one multiply-add of 16-bit pairs; else the
    // wrapping 32-bit products.
    const __m128i any = _mm_or_si128(_mm_or_si128(r, g), _mm_or_si128(b, a));
    const bool bytes = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, _mm_set1_epi32(~0xff)),
                                                         _mm_setzero_si128())) == 0xffff;
    auto channel = [&](__m128i s, __m128i d) {
        const __m128i fs = factor4(Src >= 0 ? Src : src, s, d, a, da), fd = factor4(Dst >= 0 ? Dst : dst, s, d, a, da);
        const __m128i sum = bytes ? _mm_madd_epi16(_mm_or_si128(s, _mm_slli_epi32(d, 16)),
                                                   _mm_or_si128(fs, _mm_slli_epi32(fd, 16)))
                                  : _mm_add_epi32(mul_lo32(s, fs), mul_lo32(d, fd));
        return clamp_byte4(_mm_srai_epi32(sum, 8));
    };
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(channel(r, dr), 16)),
                        _mm_or_si128(_mm_slli_epi32(channel(g, dg), 8), channel(b, db)));
}

// The commonest pairs compiled for their factors, any other through the
// factors' run-time indices.
inline __m128i blend4(int src, int dst, __m128i r, __m128i g, __m128i b, __m128i a, __m128i old) {
    if (src == 6 && dst == 7) return blend4<6, 7>(src, dst, r, g, b, a, old);  // source alpha, one minus it
    if (src == 1 && dst == 1) return blend4<1, 1>(src, dst, r, g, b, a, old);  // additive
    return blend4<-1, -1>(src, dst, r, g, b, a, old);
}

// apply_texture lane-wise on the colour bytes r, g, b, a and the texels'
// words.
inline void texture4(const texture_stage &st, __m128i texels, __m128i &r, __m128i &g, __m128i &b, __m128i &a) {
    const __m128i byte = _mm_set1_epi32(0xff);
    const __m128i xr = _mm_and_si128(_mm_srli_epi32(texels, 16), byte), xg = _mm_and_si128(_mm_srli_epi32(texels, 8), byte);
    const __m128i xb = _mm_and_si128(texels, byte), xa = _mm_srli_epi32(texels, 24);
    switch (st.function) {
    case tex_function::modulate:
        if (st.has_colour) r = modulate4(xr, r), g = modulate4(xg, g), b = modulate4(xb, b);
        if (st.has_alpha) a = modulate4(xa, a);
        break;
    case tex_function::replace:
        if (st.has_colour) r = xr, g = xg, b = xb;
        if (st.has_alpha) a = xa;
        break;
    case tex_function::decal:
        if (st.has_colour) {
            const __m128i k = _mm_add_epi32(xa, _mm_srli_epi32(xa, 7));
            auto mix = [&](__m128i f, __m128i t) { return _mm_add_epi32(f, _mm_srai_epi32(mul_lo32(_mm_sub_epi32(t, f), k), 8)); };
            r = mix(r, xr), g = mix(g, xg), b = mix(b, xb);
        }
        break;
    }
}

// fog_factor of linear fog for four eye distances, in double lanes: every
// quantity is an integer below 2^53 (the end and the distances are 32-bit,
// the range below 2^33, the scale at most 2^32, and inside the range the
// product n * scale is below 2^32), so each step is exact and the factor
// is the integer of the 64-bit arithmetic.
inline __m128i linear_fog4(const fog_params &f, __m128i d) {
    const __m128d end = _mm_set1_pd(static_cast<double>(f.end)), sign = _mm_set1_pd(static_cast<double>(f.sign));
    const __m128d range = _mm_set1_pd(static_cast<double>(f.range)), scale = _mm_set1_pd(static_cast<double>(f.scale));
    const __m128d zero = _mm_setzero_pd(), full = _mm_set1_pd(65536.0), unit = _mm_set1_pd(1.0 / 65536.0);
    auto two = [&](__m128i lanes) {
        const __m128d n = _mm_mul_pd(sign, _mm_sub_pd(end, _mm_cvtepi32_pd(lanes)));
        __m128d v;
        if (f.range == 0) {
            v = _mm_min_pd(_mm_max_pd(n, zero), full);
        } else {
            const __m128d inside = _mm_mul_pd(_mm_mul_pd(n, scale), unit);
            const __m128d above = _mm_cmpge_pd(n, range), positive = _mm_cmpgt_pd(n, zero);
            v = _mm_or_pd(_mm_and_pd(above, full), _mm_andnot_pd(above, inside));
            v = _mm_and_pd(positive, v);
        }
        return _mm_cvttpd_epi32(v);
    };
    return _mm_unpacklo_epi64(two(d), two(_mm_shuffle_epi32(d, _MM_SHUFFLE(3, 2, 3, 2))));
}

// Spans shorter than these are drawn pixel by pixel, where setting the
// lanes up costs more than it saves (the pixels are the same either way):
// a pixel of the 16.16 evaluator is a few additions, one of the centre
// evaluator a division and its conversions, so the latter pays sooner.
constexpr int32_t ramp_lanes_min = 8, centre_lanes_min = 4;

// The centre evaluator's lanes: the first values and steps a0 and st
// (precise_fields each) of a span, from its pixel i0 on.
template <unsigned Key>
class centre_lanes {
public:
    centre_lanes(const float *a0, const float *st, int32_t i0) {
        auto field = [&](int k) {
            base_[k] = _mm_set1_ps(a0[k]);
            step_[k] = _mm_set1_ps(st[k]);
        };
        if constexpr (persp) field(field_q);
        each_index<used>([&](auto a) { field(field_of(a)); });
        k_ = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i0), _mm_set_epi32(3, 2, 1, 0)));
    }
    __m128i depth() const { return to_int4(at(field_of(attr_z))); }
    // 1/Q for the block's lanes, before their attributes.
    void prepare() {
        if constexpr (persp) {
            const __m128 q = at(field_q), one = _mm_set1_ps(1.0f);
            r_ = _mm_and_ps(_mm_div_ps(one, q), _mm_cmpneq_ps(q, _mm_setzero_ps()));
        }
    }
    __m128i value(int a) const {
        if constexpr (persp) return to_int4(_mm_mul_ps(at(field_of(a)), r_));
        else return to_int4(at(field_of(a)));
    }
    static uint32_t texel(const sampler &t, fixed u, fixed v) { return sample_centre(t, u, v); }
    // The lanes' columns as floats: exact, as spans are far shorter than 2^24.
    void next() { k_ = _mm_add_ps(k_, _mm_set1_ps(4.0f)); }

private:
    static constexpr bool persp = Key & key_persp;
    static constexpr auto used = attributes_in<span_groups(Key)>();
    __m128 at(int f) const { return _mm_add_ps(base_[f], _mm_mul_ps(k_, step_[f])); }
    __m128 base_[precise_fields], step_[precise_fields], k_, r_ = _mm_set1_ps(1.0f);
};

// The 16.16 evaluator's lanes: each used attribute's value and step at the
// span's first pixel, stepped four pixels a block in wrapping integers.
template <unsigned Key>
class ramp_lanes {
public:
    explicit ramp_lanes(const ramp *at) {
        each_index<used>([&](auto a) {
            v_[a] = lanes(at[a]);
            d_[a] = _mm_set1_epi32(wrap_mul(at[a].step, 4));
        });
    }
    __m128i depth() const { return v_[attr_z]; }
    void prepare() {}
    __m128i value(int a) const { return v_[a]; }
    static uint32_t texel(const sampler &t, fixed u, fixed v) { return sample(t, u, v); }
    void next() {
        each_index<used>([&](auto a) { v_[a] = _mm_add_epi32(v_[a], d_[a]); });
    }

private:
    static constexpr auto used = attributes_in<span_groups(Key)>();
    __m128i v_[attribute_count], d_[attribute_count];
};

// n pixels of a span from `pixel` and `depth` through the pipeline of key
// `Key`, their depths and attributes from the evaluator e.
template <unsigned Key, class Lanes>
void lane_span(const polygon_setup &p, Lanes &e, uint32_t *pixel, fixed *depth, int32_t n) {
    static_assert(!(Key & key_phong), "per-pixel lighting runs through shade_pixels");
    constexpr bool smooth = Key & key_smooth, textured = Key & key_texture;
    constexpr bool full_texture = textured && (Key & key_texture_full);
    constexpr bool depth_test = Key & key_depth_test, depth_write = Key & key_depth_write, blend = Key & key_blend;
    constexpr bool tests = Key & key_tests;
    constexpr bool depths = depth_test || depth_write;

    // The settings as locals, which the stores cannot alias.
    const int depth_func = tests ? p.tests.depth_func : TQ_LESS;
    const bool fog = tests && p.tests.fog;
    const int alpha_func = tests ? p.tests.alpha_func : TQ_ALWAYS;
    const int32_t alpha_ref = tests ? p.tests.alpha_ref : 0;
    const __m128i keep = _mm_set1_epi32(tests ? static_cast<int>(p.tests.keep) : 0);
    [[maybe_unused]] const fog_params fog_p = tests ? p.tests.fog_p : fog_params{};
    [[maybe_unused]] const sampler tex = p.tex;
    const color_bytes flat = p.flat;
    [[maybe_unused]] const int blend_src = p.blend.src_index, blend_dst = p.blend.dst_index;

    const __m128i byte = _mm_set1_epi32(0xff);
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    alignas(16) uint32_t tail_pixels[4] = {};
    alignas(16) fixed tail_depths[4] = {};

    for (int32_t i = 0; i < n; i += 4, e.next()) {
        const int32_t m = std::min<int32_t>(4, n - i);
        uint32_t *px = pixel + i;
        fixed *dp = depth + i;
        if (m < 4) {
            for (int32_t j = 0; j < m; ++j) tail_pixels[j] = px[j];
            if constexpr (depths)
                for (int32_t j = 0; j < m; ++j) tail_depths[j] = dp[j];
            px = tail_pixels;
            dp = tail_depths;
        }
        __m128i pass = _mm_cmplt_epi32(lane, _mm_set1_epi32(m));

        __m128i z = _mm_setzero_si128(), old_z = _mm_setzero_si128();
        if constexpr (depths) {
            z = e.depth();
            old_z = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dp));
        }
        if constexpr (depth_test) {
            pass = _mm_and_si128(pass, compare4(depth_func, z, old_z));
            if (_mm_movemask_ps(_mm_castsi128_ps(pass)) == 0) continue;  // nothing drawn, nothing written
        }
        e.prepare();

        __m128i cr, cg, cb, ca;
        if constexpr (smooth) {
            cr = to_byte4(e.value(attr_r));
            cg = to_byte4(e.value(attr_g));
            cb = to_byte4(e.value(attr_b));
            ca = to_byte4(e.value(attr_a));
        } else {
            cr = _mm_set1_epi32(flat.r), cg = _mm_set1_epi32(flat.g), cb = _mm_set1_epi32(flat.b),
            ca = _mm_set1_epi32(flat.a);
        }
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i *>(px));

        [[maybe_unused]] alignas(16) int32_t us[4], vs[4];
        if constexpr (textured) {
            _mm_store_si128(reinterpret_cast<__m128i *>(us), e.value(attr_u));
            _mm_store_si128(reinterpret_cast<__m128i *>(vs), e.value(attr_v));
        }
        if constexpr (textured && !full_texture) {
            // The nearest texel's index is masked into the image for any
            // position, so every lane may fetch.
            const __m128i texels = _mm_set_epi32(
                static_cast<int>(e.texel(tex, us[3], vs[3])), static_cast<int>(e.texel(tex, us[2], vs[2])),
                static_cast<int>(e.texel(tex, us[1], vs[1])), static_cast<int>(e.texel(tex, us[0], vs[0])));
            cr = modulate4(_mm_and_si128(_mm_srli_epi32(texels, 16), byte), cr);
            cg = modulate4(_mm_and_si128(_mm_srli_epi32(texels, 8), byte), cg);
            cb = modulate4(_mm_and_si128(texels, byte), cb);
            ca = modulate4(_mm_srli_epi32(texels, 24), ca);
        }
        if constexpr (full_texture) {
            // The filtered texel lane by lane (its positions and wraps are
            // 64-bit; every lane may fetch, as the wraps keep each index in
            // the image or at the border), the texture function four at a
            // time.
            const __m128i texels = _mm_set_epi32(static_cast<int>(filtered_texel(tex, p.stage, us[3], vs[3])),
                                                 static_cast<int>(filtered_texel(tex, p.stage, us[2], vs[2])),
                                                 static_cast<int>(filtered_texel(tex, p.stage, us[1], vs[1])),
                                                 static_cast<int>(filtered_texel(tex, p.stage, us[0], vs[0])));
            texture4(p.stage, texels, cr, cg, cb, ca);
        }
        if constexpr (tests) {
            if (fog) {
                // The factor (linear: in double lanes; else lane by lane, in
                // 64-bit arithmetic), the mix four at a time: every term is
                // below 2^24, so 32 bits hold it.
                __m128i f;
                if (fog_p.mode == TQ_FOG_LINEAR) {
                    f = linear_fog4(fog_p, e.value(attr_w));
                } else {
                    alignas(16) int32_t ws[4], factors[4];
                    _mm_store_si128(reinterpret_cast<__m128i *>(ws), e.value(attr_w));
                    for (int j = 0; j < 4; ++j) factors[j] = fog_factor(fog_p, ws[j]);
                    f = _mm_load_si128(reinterpret_cast<const __m128i *>(factors));
                }
                const __m128i g = _mm_sub_epi32(_mm_set1_epi32(65536), f), half = _mm_set1_epi32(32768);
                auto mix = [&](__m128i v, int32_t fog_byte) {
                    return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(mul_lo32(clamp_byte4(v), f),
                                                                      mul_lo32(_mm_set1_epi32(fog_byte), g)),
                                                        half),
                                          16);
                };
                cr = mix(cr, fog_p.r), cg = mix(cg, fog_p.g), cb = mix(cb, fog_p.b);
            }
            if (alpha_func != TQ_ALWAYS) {
                pass = _mm_and_si128(pass, compare4(alpha_func, _mm_slli_epi32(clamp_byte4(ca), 8),
                                                    _mm_set1_epi32(alpha_ref)));
                if (_mm_movemask_ps(_mm_castsi128_ps(pass)) == 0) continue;  // nothing drawn, nothing written
            }
        }
        __m128i word;
        if constexpr (blend) {
            word = blend4(blend_src, blend_dst, cr, cg, cb, ca, old);
        } else {
            word = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(ca, 24), _mm_slli_epi32(_mm_and_si128(cr, byte), 16)),
                                _mm_or_si128(_mm_slli_epi32(_mm_and_si128(cg, byte), 8), _mm_and_si128(cb, byte)));
        }
        if constexpr (tests) word = select4(keep, old, word);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(px), select4(pass, word, old));
        if constexpr (depth_write) _mm_storeu_si128(reinterpret_cast<__m128i *>(dp), select4(pass, z, old_z));
        if (m < 4) {
            for (int32_t j = 0; j < m; ++j) pixel[i + j] = tail_pixels[j];
            if constexpr (depth_write)
                for (int32_t j = 0; j < m; ++j) depth[i + j] = tail_depths[j];
        }
    }
}

}  // namespace tq::raster

#endif

#endif
