// The pixel pipeline a block of pixels at a time (four with SSE2, eight
// with AVX2 where the CPU has it: lanes_wide.h), over either filler's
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
#include <bit>
#include <type_traits>

#include "lanes_wide.h"
#include "precise.h"
#include "span_simd.h"

#if TQ_HAVE_SSE2

namespace tq::raster {

// trunc_i32 for four floats: the conversion gives 0x80000000 for NaN and
// values out of range, which is right below the range only.
[[gnu::always_inline]] inline __m128i to_int4(__m128 f) {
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

// fog_factor of linear fog for four eye distances, in double lanes: every
// quantity is an integer below 2^53 (the end and the distances are 32-bit,
// the range below 2^33, the scale at most 2^32, and inside the range the
// product n * scale is below 2^32), so each step is exact and the factor
// is the integer of the 64-bit arithmetic.
// Linear fog's settings as the doubles its lanes work in, converted once
// for a span rather than for each block. The shift of the product by 16
// is folded into the scale: `step` is scale * 2^-16, exact (the scale is
// an integer of at most 2^32), and as a product by a power of two is
// exact and commutes with rounding (no product here comes near overflow
// or the subnormals), n * step is (n * scale) * 2^-16 bit for bit, for
// every n.
struct linear_fog_terms {
    double end, sign, range, step;
    bool equal;  // start and end equal: the factor is n itself, clamped
    explicit linear_fog_terms(const fog_params &f)
        : end(static_cast<double>(f.end)), sign(static_cast<double>(f.sign)), range(static_cast<double>(f.range)), step(static_cast<double>(f.scale) * (1.0 / 65536.0)), equal(f.range == 0) {}
};

[[gnu::always_inline]] inline __m128i linear_fog4(const linear_fog_terms &f, __m128i d) {
    const __m128d end = _mm_set1_pd(f.end), sign = _mm_set1_pd(f.sign);
    const __m128d range = _mm_set1_pd(f.range), step = _mm_set1_pd(f.step);
    const __m128d zero = _mm_setzero_pd(), full = _mm_set1_pd(65536.0);
    auto two = [&](__m128i lanes) __attribute__((always_inline)) {
        const __m128d n = _mm_mul_pd(sign, _mm_sub_pd(end, _mm_cvtepi32_pd(lanes)));
        __m128d v;
        if (f.equal) {
            v = _mm_min_pd(_mm_max_pd(n, zero), full);
        } else {
            const __m128d inside = _mm_mul_pd(n, step);
            const __m128d above = _mm_cmpge_pd(n, range), positive = _mm_cmpgt_pd(n, zero);
            v = _mm_or_pd(_mm_and_pd(above, full), _mm_andnot_pd(above, inside));
            v = _mm_and_pd(positive, v);
        }
        return _mm_cvttpd_epi32(v);
    };
    return _mm_unpacklo_epi64(two(d), two(_mm_shuffle_epi32(d, _MM_SHUFFLE(3, 2, 3, 2))));
}
[[gnu::always_inline]] inline __m128i linear_fog4(const fog_params &f, __m128i d) {
    return linear_fog4(linear_fog_terms(f), d);
}

// The first m words (0 < m < 4) at p in the low lanes, the others 0, and
// the store of the low m lanes: only those words are read or written, in
// vector loads and stores where they fit, so that a span's last block
// needs no copy of its pixels (whose word-by-word stores a wide load of
// the copy would wait for).
[[gnu::always_inline]] inline __m128i load_first4(const void *p, int32_t m) {
    const auto *w = static_cast<const int32_t *>(p);
    if (m == 1) return _mm_cvtsi32_si128(w[0]);
    const __m128i lo = _mm_loadl_epi64(static_cast<const __m128i *>(p));
    if (m == 2) return lo;
    return _mm_unpacklo_epi64(lo, _mm_cvtsi32_si128(w[2]));
}
[[gnu::always_inline]] inline void store_first4(void *p, __m128i x, int32_t m) {
    auto *w = static_cast<int32_t *>(p);
    if (m == 1) {
        w[0] = _mm_cvtsi128_si32(x);
        return;
    }
    _mm_storel_epi64(static_cast<__m128i *>(p), x);
    if (m == 3) w[2] = _mm_cvtsi128_si32(_mm_unpackhi_epi64(x, x));
}

// The lane pipeline is written once over a set of lane operations: V::vi
// holds V::width 32-bit integers, V::vf as many floats, and each operation
// is the one of its name on every lane. sse_lanes is four lanes of SSE2;
// an eight-lane set (AVX2) lives in its own translation unit, compiled for
// that instruction set alone.
struct sse_lanes {
    using vi = __m128i;
    using vf = __m128;
    static constexpr int width = 4;

    static vi set1(int32_t x) { return _mm_set1_epi32(x); }
    static vi zero() { return _mm_setzero_si128(); }
    static vi index() { return _mm_set_epi32(3, 2, 1, 0); }
    // The lanes f(0), ..., f(3), for an f without side effects: built in
    // registers, as a load of words just stored one by one waits for them.
    template <class F>
    static vi make(F f) {
        return _mm_set_epi32(static_cast<int>(f(3)), static_cast<int>(f(2)), static_cast<int>(f(1)),
                             static_cast<int>(f(0)));
    }
    static vi load(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
    static void store(void *p, vi x) { _mm_storeu_si128(static_cast<__m128i *>(p), x); }
    // The first m < width words only (optional: a lane set without them
    // has its last block go through a copy).
    static vi load_first(const void *p, int32_t m) { return load_first4(p, m); }
    static void store_first(void *p, vi x, int32_t m) { store_first4(p, x, m); }
    static vi add(vi a, vi b) { return _mm_add_epi32(a, b); }
    static vi sub(vi a, vi b) { return _mm_sub_epi32(a, b); }
    static vi mul(vi a, vi b) { return mul_lo32(a, b); }
    static vi madd16(vi a, vi b) { return _mm_madd_epi16(a, b); }
    // The low 16 bits of the products of 16-bit halves.
    static vi mullo16(vi a, vi b) { return _mm_mullo_epi16(a, b); }
    // The words base[index] of each lane, the indices in range.
    static vi gather(const uint32_t *base, vi index) {
        alignas(16) int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(k), index);
        return _mm_set_epi32(static_cast<int>(base[k[3]]), static_cast<int>(base[k[2]]), static_cast<int>(base[k[1]]),
                             static_cast<int>(base[k[0]]));
    }
    // Shifts by a count known at run time, 0 <= n < 32.
    static vi shl(vi a, int n) { return shift_left(a, n); }
    static vi sar(vi a, int n) { return shift_right(a, n); }
    static vi and_(vi a, vi b) { return _mm_and_si128(a, b); }
    static vi or_(vi a, vi b) { return _mm_or_si128(a, b); }
    static vi xor_(vi a, vi b) { return _mm_xor_si128(a, b); }
    static vi andnot(vi a, vi b) { return _mm_andnot_si128(a, b); }  // ~a & b
    static vi srai(vi a, int n) { return _mm_srai_epi32(a, n); }
    static vi srli(vi a, int n) { return _mm_srli_epi32(a, n); }
    static vi slli(vi a, int n) { return _mm_slli_epi32(a, n); }
    static vi eq(vi a, vi b) { return _mm_cmpeq_epi32(a, b); }
    static vi lt(vi a, vi b) { return _mm_cmplt_epi32(a, b); }
    static vi gt(vi a, vi b) { return _mm_cmpgt_epi32(a, b); }
    // No lane of the mask set; every byte of it set.
    static bool none(vi m) { return _mm_movemask_ps(_mm_castsi128_ps(m)) == 0; }
    static bool all(vi m) { return _mm_movemask_epi8(m) == 0xffff; }

    static vf fset1(float x) { return _mm_set1_ps(x); }
    static vf fadd(vf a, vf b) { return _mm_add_ps(a, b); }
    static vf fmul(vf a, vf b) { return _mm_mul_ps(a, b); }
    static vf fdiv(vf a, vf b) { return _mm_div_ps(a, b); }
    // a where b != 0 (NaN counting as not 0), else 0.
    static vf where_nonzero(vf a, vf b) { return _mm_and_ps(a, _mm_cmpneq_ps(b, _mm_setzero_ps())); }
    static vf to_float(vi a) { return _mm_cvtepi32_ps(a); }
    static vi to_int(vf a) { return to_int4(a); }
    [[gnu::always_inline]] static vi linear_fog(const fog_params &f, vi d) { return linear_fog4(f, d); }
    // The same from the settings converted once (optional: without it a
    // span converts them for each block).
    [[gnu::always_inline]] static vi linear_fog(const linear_fog_terms &f, vi d) { return linear_fog4(f, d); }
};

// to_byte lane-wise: wrap_mul(c >> 8, 0xff00) >> 16, the product formed
// as (x << 16) - (x << 8), which is x * 0xff00 modulo 2^32.
template <class V>
inline typename V::vi to_byte_lanes(typename V::vi c) {
    const auto x = V::srai(c, 8);
    return V::srai(V::sub(V::slli(x, 16), V::slli(x, 8)), 16);
}

// modulate_byte lane-wise: (texel byte * c) >> 8, the 32-bit product
// shifted as an unsigned number.
template <class V>
inline typename V::vi modulate_lanes(typename V::vi texel_byte, typename V::vi c) {
    return V::srli(V::mul(texel_byte, c), 8);
}

// Where mask is set a, else b.
template <class V>
inline typename V::vi select_lanes(typename V::vi mask, typename V::vi a, typename V::vi b) {
    return V::or_(V::and_(mask, a), V::andnot(mask, b));
}

// Each lane clamped to 0..255.
template <class V>
inline typename V::vi clamp_byte_lanes(typename V::vi v) {
    const auto top = V::set1(255);
    v = V::andnot(V::lt(v, V::zero()), v);
    return select_lanes<V>(V::gt(v, top), top, v);
}

// a < b as unsigned 32-bit numbers, lane-wise.
template <class V>
inline typename V::vi less_unsigned(typename V::vi a, typename V::vi b) {
    const auto sign = V::set1(static_cast<int32_t>(0x80000000u));
    return V::lt(V::xor_(a, sign), V::xor_(b, sign));
}

// compare(func, z, old) lane-wise: all ones where it holds.
template <class V>
[[gnu::always_inline]] inline typename V::vi compare_lanes(int func, typename V::vi z, typename V::vi old) {
    const auto ones = V::set1(-1);
    switch (func) {
    case TQ_NEVER: return V::zero();
    case TQ_LESS: return less_unsigned<V>(z, old);
    case TQ_EQUAL: return V::eq(z, old);
    case TQ_LEQUAL: return V::xor_(less_unsigned<V>(old, z), ones);
    case TQ_GREATER: return less_unsigned<V>(old, z);
    case TQ_NOTEQUAL: return V::xor_(V::eq(z, old), ones);
    case TQ_GEQUAL: return V::xor_(less_unsigned<V>(z, old), ones);
    default: return ones;
    }
}

// The factor of blend_factors[index] for one channel, lane-wise: s and d
// are the source's and destination's bytes of the channel, sa and da
// their alphas.
template <class V>
[[gnu::always_inline]] inline typename V::vi factor_lanes(int index, typename V::vi s, typename V::vi d,
                                                          typename V::vi sa, typename V::vi da) {
    const auto top = V::set1(255);
    switch (index) {
    case 1: return top;
    case 2: return s;
    case 3: return V::sub(top, s);
    case 4: return d;
    case 5: return V::sub(top, d);
    case 6: return sa;
    case 7: return V::sub(top, sa);
    case 8: return da;
    case 9: return V::sub(top, da);
    default: return V::zero();
    }
}

// blend_bytes lane-wise, packed: each channel (s * fs + d * fd) >> 8 in
// wrapping 32-bit arithmetic, clamped to 0..255; alpha the source's. Src
// and Dst are the factors' indices, or -1 for the run-time ones src, dst.
template <class V, int Src, int Dst>
inline typename V::vi blend_lanes(int src, int dst, typename V::vi r, typename V::vi g, typename V::vi b,
                                  typename V::vi a, typename V::vi old) {
    using vi = typename V::vi;
    const vi byte = V::set1(0xff);
    const vi dr = V::and_(V::srli(old, 16), byte), dg = V::and_(V::srli(old, 8), byte);
    const vi db = V::and_(old, byte), da = V::srli(old, 24);
    // With every source byte in 0..255 the factors are too, and each sum
    // s * fs + d * fd is one multiply-add of 16-bit pairs; else the
    // wrapping 32-bit products.
    const vi any = V::or_(V::or_(r, g), V::or_(b, a));
    const bool bytes = V::all(V::eq(V::and_(any, V::set1(~0xff)), V::zero()));
    auto channel = [&](vi s, vi d) {
        const vi fs = factor_lanes<V>(Src >= 0 ? Src : src, s, d, a, da);
        const vi fd = factor_lanes<V>(Dst >= 0 ? Dst : dst, s, d, a, da);
        const vi sum = bytes ? V::madd16(V::or_(s, V::slli(d, 16)), V::or_(fs, V::slli(fd, 16)))
                             : V::add(V::mul(s, fs), V::mul(d, fd));
        return clamp_byte_lanes<V>(V::srai(sum, 8));
    };
    return V::or_(V::or_(V::slli(a, 24), V::slli(channel(r, dr), 16)),
                  V::or_(V::slli(channel(g, dg), 8), channel(b, db)));
}

// Source alpha and one minus it on source bytes all in 0..255: each
// channel's s * a + d * (255 - a) is at most 255 * 255, which 16 unsigned
// bits hold, and shifted by 8 it is at most 254, which needs no clamp. So
// red and blue share the 16-bit halves of one product, green (beside the
// alpha, which is masked off) those of another: the same bytes as the
// 32-bit sums.
template <class V>
[[gnu::always_inline]] inline typename V::vi blend_alpha_bytes(typename V::vi r, typename V::vi g,
                                                               typename V::vi b, typename V::vi a,
                                                               typename V::vi old) {
    using vi = typename V::vi;
    const vi pairs = V::set1(0x00ff00ff);
    const vi a2 = V::or_(a, V::slli(a, 16)), inverse = V::sub(pairs, a2);
    const vi s_rb = V::or_(V::slli(r, 16), b), s_g = g;
    const vi d_rb = V::and_(old, pairs), d_g = V::and_(V::srli(old, 8), pairs);
    const vi rb = V::add(V::mullo16(s_rb, a2), V::mullo16(d_rb, inverse));
    const vi gg = V::add(V::mullo16(s_g, a2), V::mullo16(d_g, inverse));
    return V::or_(V::or_(V::slli(a, 24), V::and_(V::srli(rb, 8), pairs)), V::and_(gg, V::set1(0xff00)));
}

// The commonest pairs compiled for their factors, any other through the
// factors' run-time indices.
template <class V>
[[gnu::always_inline]] inline typename V::vi blend_lanes(int src, int dst, typename V::vi r, typename V::vi g,
                                                         typename V::vi b, typename V::vi a, typename V::vi old) {
    if (src == 6 && dst == 7) {  // source alpha, one minus it
        const typename V::vi any = V::or_(V::or_(r, g), V::or_(b, a));
        if (V::all(V::eq(V::and_(any, V::set1(~0xff)), V::zero()))) return blend_alpha_bytes<V>(r, g, b, a, old);
        return blend_lanes<V, 6, 7>(src, dst, r, g, b, a, old);
    }
    if (src == 1 && dst == 1) return blend_lanes<V, 1, 1>(src, dst, r, g, b, a, old);  // additive
    return blend_lanes<V, -1, -1>(src, dst, r, g, b, a, old);
}

// apply_texture lane-wise on the colour bytes r, g, b, a and the texels'
// words.
template <class V>
inline void texture_lanes(const texture_stage &st, typename V::vi texels, typename V::vi &r, typename V::vi &g,
                          typename V::vi &b, typename V::vi &a) {
    using vi = typename V::vi;
    const vi byte = V::set1(0xff);
    const vi xr = V::and_(V::srli(texels, 16), byte), xg = V::and_(V::srli(texels, 8), byte);
    const vi xb = V::and_(texels, byte), xa = V::srli(texels, 24);
    switch (st.function) {
    case tex_function::modulate:
        if (st.has_colour) r = modulate_lanes<V>(xr, r), g = modulate_lanes<V>(xg, g), b = modulate_lanes<V>(xb, b);
        if (st.has_alpha) a = modulate_lanes<V>(xa, a);
        break;
    case tex_function::replace:
        if (st.has_colour) r = xr, g = xg, b = xb;
        if (st.has_alpha) a = xa;
        break;
    case tex_function::decal:
        if (st.has_colour) {
            const vi k = V::add(xa, V::srli(xa, 7));
            auto mix = [&](vi f, vi t) { return V::add(f, V::srai(V::mul(V::sub(t, f), k), 8)); };
            r = mix(r, xr), g = mix(g, xg), b = mix(b, xb);
        }
        break;
    }
}

// The nearest texels of a stage that repeats both axes over power-of-two
// sides 2^k, lane-wise. The index along an axis is the position
// (int64(u) << k) >> 16, or for the 16.16 filler's coarse positions
// ((u >> 8) << k + 8) >> 16, masked by 2^k - 1: that is the coordinate
// shifted left by k - 16 (k - 8), or right by the opposite, exactly (the
// sides are below 2^15, and only the low k bits are kept, which a shift
// in wrapping 32 bits gives).
struct repeat_nearest {
    int coarse_shift;  // 8 for coarse positions, else 0
    int left_u, right_u, left_v, right_v, row_shift;
    int32_t mask_u, mask_v;

    static bool applies(const texture_stage &st) { return !st.linear && st.mask_s >= 0 && st.mask_t >= 0; }
    repeat_nearest(const sampler &t, const texture_stage &st) {
        const int ku = std::countr_zero(static_cast<uint32_t>(st.mask_s + 1));
        const int kv = std::countr_zero(static_cast<uint32_t>(st.mask_t + 1));
        coarse_shift = st.coarse ? 8 : 0;
        const int base = st.coarse ? 8 : 16;
        left_u = std::max(ku - base, 0), right_u = std::max(base - ku, 0);
        left_v = std::max(kv - base, 0), right_v = std::max(base - kv, 0);
        row_shift = std::countr_zero(static_cast<uint32_t>(t.width));
        mask_u = st.mask_s, mask_v = st.mask_t;
    }
    template <class V>
    typename V::vi texels(const uint32_t *words, typename V::vi u, typename V::vi v) const {
        const auto x = V::and_(V::sar(V::shl(V::sar(u, coarse_shift), left_u), right_u), V::set1(mask_u));
        const auto y = V::and_(V::sar(V::shl(V::sar(v, coarse_shift), left_v), right_v), V::set1(mask_v));
        return V::gather(words, V::or_(V::shl(y, row_shift), x));
    }
};

// The bilinear texels of a stage that repeats both axes over power-of-two
// sides 2^k, lane-wise: the low 32 bits of u * 2^k - 0.5 hold the index
// (masked) and the weight along each axis, the neighbour's index is the
// next one masked, and each byte's four products (at most 255 * 65536
// together) are summed in single precision, where every integer below
// 2^24 is exact: filtered_texel's bytes.
struct repeat_linear {
    int shift_u, shift_v, row_shift;
    int32_t mask_u, mask_v;

    static bool applies(const texture_stage &st) { return st.linear && st.mask_s >= 0 && st.mask_t >= 0; }
    repeat_linear(const sampler &t, const texture_stage &st)
        : shift_u(std::countr_zero(static_cast<uint32_t>(st.mask_s + 1)) & 31),
          shift_v(std::countr_zero(static_cast<uint32_t>(st.mask_t + 1)) & 31),
          row_shift(std::countr_zero(static_cast<uint32_t>(t.width)) & 31),
          mask_u(st.mask_s),
          mask_v(st.mask_t) {}
    template <class V>
    typename V::vi texels(const uint32_t *words, typename V::vi u, typename V::vi v) const {
        using vi = typename V::vi;
        using vf = typename V::vf;
        const vi half = V::set1(0x8000), byte = V::set1(0xff), full = V::set1(256), one = V::set1(1);
        const vi mu = V::set1(mask_u), mv = V::set1(mask_v);
        const vi qx = V::sub(V::shl(u, shift_u), half), qy = V::sub(V::shl(v, shift_v), half);
        const vi x0 = V::and_(V::srai(qx, 16), mu), y0 = V::and_(V::srai(qy, 16), mv);
        const vi x1 = V::and_(V::add(x0, one), mu), y1 = V::and_(V::add(y0, one), mv);
        const vi fx = V::and_(V::srai(qx, 8), byte), fy = V::and_(V::srai(qy, 8), byte);
        const vi r0 = V::shl(y0, row_shift), r1 = V::shl(y1, row_shift);
        const vi t00 = V::gather(words, V::or_(r0, x0)), t10 = V::gather(words, V::or_(r0, x1));
        const vi t01 = V::gather(words, V::or_(r1, x0)), t11 = V::gather(words, V::or_(r1, x1));
        // The weights (256 - fx)(256 - fy), fx (256 - fy), (256 - fx) fy and
        // fx fy: products of 16-bit numbers, exact in floats.
        const vi gx = V::sub(full, fx), gy = V::sub(full, fy);
        const vf w00 = V::to_float(V::madd16(gx, gy)), w10 = V::to_float(V::madd16(fx, gy));
        const vf w01 = V::to_float(V::madd16(gx, fy)), w11 = V::to_float(V::madd16(fx, fy));
        auto channel = [&](auto byte_shift) {
            constexpr int shift = decltype(byte_shift)::value;
            auto ch = [&](vi w) { return V::to_float(V::and_(V::srli(w, shift), byte)); };
            const vf sum = V::fadd(V::fadd(V::fadd(V::fmul(ch(t00), w00), V::fmul(ch(t10), w10)), V::fmul(ch(t01), w01)),
                                   V::fmul(ch(t11), w11));
            // Below 2^24: to_int's conversion is exact, nothing saturates.
            return V::slli(V::srli(V::add(V::to_int(sum), half), 16), shift);
        };
        return V::or_(V::or_(channel(std::integral_constant<int, 0>{}), channel(std::integral_constant<int, 8>{})),
                      V::or_(channel(std::integral_constant<int, 16>{}), channel(std::integral_constant<int, 24>{})));
    }
};

// Spans shorter than these are drawn pixel by pixel, where setting the
// lanes up costs more than it saves (the pixels are the same either way):
// a pixel of the 16.16 evaluator is a few additions, one of the centre
// evaluator a division and its conversions, so the latter pays sooner:
// with a span's last block loaded and stored in place (load_first), from
// two pixels on. The centre evaluator's spans of at least wide_lanes_min
// pixels take eight lanes where the CPU has them (lanes_wide.h): from two
// pixels too, as their last block is loaded and stored under a lane mask,
// without the branches on its length that the short spans of small
// polygons mispredict.
constexpr int32_t ramp_lanes_min = 8, centre_lanes_min = 2, wide_lanes_min = 2;

// The centre evaluator's lanes: the first values and steps a0 and st
// (precise_fields each) of a span, from its pixel i0 on.
template <unsigned Key, class V = sse_lanes>
class centre_lanes {
public:
    using ops = V;
    using vi = typename V::vi;
    using vf = typename V::vf;

    centre_lanes(const float *a0, const float *st, int32_t i0) {
        auto field = [&](int k) {
            base_[k] = V::fset1(a0[k]);
            step_[k] = V::fset1(st[k]);
        };
        if constexpr (persp) field(field_q);
        each_index<used>([&](auto a) { field(field_of(a)); });
        k_ = V::to_float(V::add(V::set1(i0), V::index()));
    }
    vi depth() const { return V::to_int(at(field_of(attr_z))); }
    // 1/Q for the block's lanes, before their attributes.
    void prepare() {
        if constexpr (persp) {
            const vf q = at(field_q);
            r_ = V::where_nonzero(V::fdiv(V::fset1(1.0f), q), q);
        }
    }
    vi value(int a) const {
        if constexpr (persp) return V::to_int(V::fmul(at(field_of(a)), r_));
        else return V::to_int(at(field_of(a)));
    }
    static uint32_t texel(const sampler &t, fixed u, fixed v) { return sample_centre(t, u, v); }
    // The lanes' columns as floats: exact, as spans are far shorter than 2^24.
    void next() { k_ = V::fadd(k_, V::fset1(static_cast<float>(V::width))); }

private:
    static constexpr bool persp = Key & key_persp;
    static constexpr auto used = attributes_in<span_groups(Key)>();
    vf at(int f) const { return V::fadd(base_[f], V::fmul(k_, step_[f])); }
    vf base_[precise_fields], step_[precise_fields], k_, r_ = V::fset1(1.0f);
};

// The 16.16 evaluator's lanes: each used attribute's value and step at the
// span's first pixel, stepped a block of lanes at a time in wrapping
// integers.
template <unsigned Key, class V = sse_lanes>
class ramp_lanes {
public:
    using ops = V;
    using vi = typename V::vi;

    explicit ramp_lanes(const ramp *at) {
        each_index<used>([&](auto a) {
            v_[a] = V::make([&](int j) { return wrap_add(at[a].value, wrap_mul(at[a].step, j)); });
            d_[a] = V::set1(wrap_mul(at[a].step, V::width));
        });
    }
    vi depth() const { return v_[attr_z]; }
    void prepare() {}
    vi value(int a) const { return v_[a]; }
    static uint32_t texel(const sampler &t, fixed u, fixed v) { return sample(t, u, v); }
    void next() {
        each_index<used>([&](auto a) { v_[a] = V::add(v_[a], d_[a]); });
    }

private:
    static constexpr auto used = attributes_in<span_groups(Key)>();
    vi v_[attribute_count], d_[attribute_count];
};

// n pixels of a span from `pixel` and `depth` through the pipeline of key
// `Key`, their depths and attributes from the evaluator e, a block of
// Lanes::ops::width pixels at a time.
template <unsigned Key, class Lanes>
void lane_span(const polygon_setup &p, Lanes &e, uint32_t *pixel, fixed *depth, int32_t n) {
    static_assert(!(Key & key_phong), "per-pixel lighting runs through shade_pixels");
    using V = typename Lanes::ops;
    using vi = typename V::vi;
    constexpr int W = V::width;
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
    const vi keep = V::set1(tests ? static_cast<int32_t>(p.tests.keep) : 0);
    const bool keeping = tests && p.tests.keep != 0;  // a colour mask
    [[maybe_unused]] const fog_params fog_p = tests ? p.tests.fog_p : fog_params{};
    [[maybe_unused]] const linear_fog_terms fog_terms(fog_p);
    [[maybe_unused]] const sampler tex = p.tex;
    const color_bytes flat = p.flat;
    // The lanes' own texel paths, set up for the full stage only.
    struct no_texels {
        no_texels(const sampler &, const texture_stage &) {}
    };
    [[maybe_unused]] const bool lane_nearest = full_texture && repeat_nearest::applies(p.stage);
    [[maybe_unused]] const std::conditional_t<full_texture, repeat_nearest, no_texels> nearest(tex, p.stage);
    [[maybe_unused]] const bool lane_linear = full_texture && repeat_linear::applies(p.stage);
    [[maybe_unused]] const std::conditional_t<full_texture, repeat_linear, no_texels> linear(tex, p.stage);
    [[maybe_unused]] const int blend_src = p.blend.src_index, blend_dst = p.blend.dst_index;

    const vi byte = V::set1(0xff);
    const vi lane = V::index();
    // A lane set that loads and stores a block's first m words itself
    // touches those only; with another the last block works on a copy.
    constexpr bool partial = requires(uint32_t * q, vi x) {
        V::load_first(q, 1);
        V::store_first(q, x, 1);
    };
    [[maybe_unused]] alignas(sizeof(vi)) uint32_t tail_pixels[W] = {};
    [[maybe_unused]] alignas(sizeof(vi)) fixed tail_depths[W] = {};

    for (int32_t i = 0; i < n; i += W, e.next()) {
        const int32_t m = std::min<int32_t>(W, n - i);
        uint32_t *px = pixel + i;
        fixed *dp = depth + i;
        auto load = [m](const void *q) {
            if constexpr (partial) return m < W ? V::load_first(q, m) : V::load(q);
            else return V::load(q);
        };
        auto store = [m](void *q, vi x) {
            if constexpr (partial) {
                if (m < W) V::store_first(q, x, m);
                else V::store(q, x);
            } else {
                V::store(q, x);
            }
        };
        if (!partial && m < W) {
            for (int32_t j = 0; j < m; ++j) tail_pixels[j] = px[j];
            if constexpr (depths)
                for (int32_t j = 0; j < m; ++j) tail_depths[j] = dp[j];
            px = tail_pixels;
            dp = tail_depths;
        }
        vi pass = V::lt(lane, V::set1(m));

        vi z = V::zero(), old_z = V::zero();
        if constexpr (depths) {
            z = e.depth();
            old_z = load(dp);
        }
        if constexpr (depth_test) {
            pass = V::and_(pass, compare_lanes<V>(depth_func, z, old_z));
            if (V::none(pass)) continue;  // nothing drawn, nothing written
        }
        e.prepare();

        vi cr, cg, cb, ca;
        if constexpr (smooth) {
            cr = to_byte_lanes<V>(e.value(attr_r));
            cg = to_byte_lanes<V>(e.value(attr_g));
            cb = to_byte_lanes<V>(e.value(attr_b));
            ca = to_byte_lanes<V>(e.value(attr_a));
        } else {
            cr = V::set1(flat.r), cg = V::set1(flat.g), cb = V::set1(flat.b), ca = V::set1(flat.a);
        }
        const vi old = load(px);

        [[maybe_unused]] alignas(sizeof(vi)) int32_t us[W], vs[W];
        if constexpr (textured) {
            if (!(full_texture && (lane_nearest || lane_linear))) {
                V::store(us, e.value(attr_u));
                V::store(vs, e.value(attr_v));
            }
        }
        if constexpr (textured && !full_texture) {
            // The nearest texel's index is masked into the image for any
            // position, so every lane may fetch.
            const vi texels = V::make([&](int j) { return e.texel(tex, us[j], vs[j]); });
            cr = modulate_lanes<V>(V::and_(V::srli(texels, 16), byte), cr);
            cg = modulate_lanes<V>(V::and_(V::srli(texels, 8), byte), cg);
            cb = modulate_lanes<V>(V::and_(texels, byte), cb);
            ca = modulate_lanes<V>(V::srli(texels, 24), ca);
        }
        if constexpr (full_texture) {
            // The filtered texel lane by lane (its positions and wraps are
            // 64-bit; every lane may fetch, as the wraps keep each index in
            // the image or at the border), the texture function on all the
            // lanes at once.
            // A texel that repeats over power-of-two sides is found and
            // filtered in the lanes themselves.
            vi texels;
            if (lane_nearest) texels = nearest.template texels<V>(tex.texels, e.value(attr_u), e.value(attr_v));
            else if (lane_linear) texels = linear.template texels<V>(tex.texels, e.value(attr_u), e.value(attr_v));
            else texels = V::make([&](int j) { return filtered_texel(tex, p.stage, us[j], vs[j]); });
            texture_lanes<V>(p.stage, texels, cr, cg, cb, ca);
        }
        if constexpr (tests) {
            if (fog) {
                // The factor (linear: in double lanes; else lane by lane, in
                // 64-bit arithmetic), the mix on all the lanes: every term
                // is below 2^24, so 32 bits hold it.
                vi f;
                if (fog_p.mode == TQ_FOG_LINEAR) {
                    if constexpr (requires(vi d) { V::linear_fog(fog_terms, d); })
                        f = V::linear_fog(fog_terms, e.value(attr_w));
                    else
                        f = V::linear_fog(fog_p, e.value(attr_w));
                } else {
                    alignas(sizeof(vi)) int32_t ws[W], factors[W];
                    V::store(ws, e.value(attr_w));
                    for (int j = 0; j < W; ++j) factors[j] = fog_factor(fog_p, ws[j]);
                    f = V::load(factors);
                }
                // c * f + fog * (65536 - f) + 32768 taken as
                // (c - fog) * f + (fog * 65536 + 32768): the same sum
                // modulo 2^32, with one product a channel.
                auto mix = [&](vi v, int32_t fog_byte) {
                    const vi base = V::set1(wrap_add(wrap_mul(fog_byte, 65536), 32768));
                    return V::srai(V::add(V::mul(V::sub(clamp_byte_lanes<V>(v), V::set1(fog_byte)), f), base), 16);
                };
                cr = mix(cr, fog_p.r), cg = mix(cg, fog_p.g), cb = mix(cb, fog_p.b);
            }
            if (alpha_func != TQ_ALWAYS) {
                pass = V::and_(pass, compare_lanes<V>(alpha_func, V::slli(clamp_byte_lanes<V>(ca), 8), V::set1(alpha_ref)));
                if (V::none(pass)) continue;  // nothing drawn, nothing written
            }
        }
        vi word;
        if constexpr (blend) {
            word = blend_lanes<V>(blend_src, blend_dst, cr, cg, cb, ca, old);
        } else {
            word = V::or_(V::or_(V::slli(ca, 24), V::slli(V::and_(cr, byte), 16)),
                          V::or_(V::slli(V::and_(cg, byte), 8), V::and_(cb, byte)));
        }
        if constexpr (tests)
            if (keeping) word = select_lanes<V>(keep, old, word);
        store(px, select_lanes<V>(pass, word, old));
        if constexpr (depth_write) store(dp, select_lanes<V>(pass, z, old_z));
        if (!partial && m < W) {
            for (int32_t j = 0; j < m; ++j) pixel[i + j] = tail_pixels[j];
            if constexpr (depth_write)
                for (int32_t j = 0; j < m; ++j) depth[i + j] = tail_depths[j];
        }
    }
}

// A centre evaluator's span through the lane pipeline: eight lanes where
// the CPU has them and the span is long enough, else four. The 16.16
// evaluator's spans keep four lanes: its spans are mostly short (small
// polygons), and a call to the eight-lane span in its row loop costs those
// more than the wide lanes save on the long ones.
template <unsigned Key>
inline void centre_lane_span(const polygon_setup &p, const float *a0, const float *st, int32_t i0, uint32_t *pixel,
                             fixed *depth, int32_t n) {
#if TQ_HAVE_WIDE_LANES
    if (wide_lanes && n >= wide_lanes_min) {
        wide_centre_spans[Key](p, a0, st, i0, pixel, depth, n);
        return;
    }
#endif
    centre_lanes<Key> lanes(a0, st, i0);
    lane_span<Key>(p, lanes, pixel, depth, n);
}

}  // namespace tq::raster

#endif

#endif
