// The eight-lane operations of the lane pipeline, for the translation
// unit compiled with AVX2 only (wide_centres.cpp): each
// is its four-lane namesake in sse_lanes on twice the lanes, giving the
// same bits lane by lane.
#ifndef TARQ_RASTER_AVX2_LANES_H
#define TARQ_RASTER_AVX2_LANES_H

#include "lanes_wide.h"
#include "span_lanes.h"

#if TQ_HAVE_WIDE_LANES

#if !defined(__AVX2__)
#error "avx2_lanes.h is for the unit compiled with -mavx2"
#endif
#if defined(__FMA__)
#error "the AVX2 unit is compiled without fused multiply-add"
#endif

#include <immintrin.h>

namespace tq::raster::wide {

struct avx2_lanes {
    using vi = __m256i;
    using vf = __m256;
    static constexpr int width = 8;

    static vi set1(int32_t x) { return _mm256_set1_epi32(x); }
    static vi zero() { return _mm256_setzero_si256(); }
    static vi index() { return _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0); }
    template <class F>
    static vi make(F f) {
        return _mm256_set_epi32(static_cast<int>(f(7)), static_cast<int>(f(6)), static_cast<int>(f(5)),
                                static_cast<int>(f(4)), static_cast<int>(f(3)), static_cast<int>(f(2)),
                                static_cast<int>(f(1)), static_cast<int>(f(0)));
    }
    static vi load(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }
    static void store(void *p, vi x) { _mm256_storeu_si256(static_cast<__m256i *>(p), x); }
    // The first m < 8 words only: a whole half where it holds four, the
    // rest as the four-lane set loads and stores them.
    static vi load_first(const void *p, int32_t m) {
        const auto *w = static_cast<const int32_t *>(p);
        if (m < 4) return _mm256_zextsi128_si256(load_first4(p, m));
        const __m128i lo = _mm_loadu_si128(static_cast<const __m128i *>(p));
        const __m128i hi = m == 4 ? _mm_setzero_si128() : load_first4(w + 4, m - 4);
        return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    }
    static void store_first(void *p, vi x, int32_t m) {
        auto *w = static_cast<int32_t *>(p);
        const __m128i lo = _mm256_castsi256_si128(x);
        if (m < 4) {
            store_first4(p, lo, m);
            return;
        }
        _mm_storeu_si128(static_cast<__m128i *>(p), lo);
        if (m > 4) store_first4(w + 4, _mm256_extracti128_si256(x, 1), m - 4);
    }
    static vi add(vi a, vi b) { return _mm256_add_epi32(a, b); }
    static vi sub(vi a, vi b) { return _mm256_sub_epi32(a, b); }
    static vi mul(vi a, vi b) { return _mm256_mullo_epi32(a, b); }  // the low 32 bits: the wrapping product
    static vi madd16(vi a, vi b) { return _mm256_madd_epi16(a, b); }
    static vi mullo16(vi a, vi b) { return _mm256_mullo_epi16(a, b); }
    static vi gather(const uint32_t *base, vi index) {
        return _mm256_i32gather_epi32(reinterpret_cast<const int *>(base), index, 4);
    }
    static vi shl(vi a, int n) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(n)); }
    static vi sar(vi a, int n) { return _mm256_sra_epi32(a, _mm_cvtsi32_si128(n)); }
    static vi and_(vi a, vi b) { return _mm256_and_si256(a, b); }
    static vi or_(vi a, vi b) { return _mm256_or_si256(a, b); }
    static vi xor_(vi a, vi b) { return _mm256_xor_si256(a, b); }
    static vi andnot(vi a, vi b) { return _mm256_andnot_si256(a, b); }  // ~a & b
    static vi srai(vi a, int n) { return _mm256_srai_epi32(a, n); }
    static vi srli(vi a, int n) { return _mm256_srli_epi32(a, n); }
    static vi slli(vi a, int n) { return _mm256_slli_epi32(a, n); }
    static vi eq(vi a, vi b) { return _mm256_cmpeq_epi32(a, b); }
    static vi lt(vi a, vi b) { return _mm256_cmpgt_epi32(b, a); }
    static vi gt(vi a, vi b) { return _mm256_cmpgt_epi32(a, b); }
    static bool none(vi m) { return _mm256_movemask_ps(_mm256_castsi256_ps(m)) == 0; }
    static bool all(vi m) { return _mm256_movemask_epi8(m) == -1; }

    static vf fset1(float x) { return _mm256_set1_ps(x); }
    static vf fadd(vf a, vf b) { return _mm256_add_ps(a, b); }
    static vf fmul(vf a, vf b) { return _mm256_mul_ps(a, b); }
    static vf fdiv(vf a, vf b) { return _mm256_div_ps(a, b); }
    // a where b != 0 (unordered: NaN counts as not 0, as in SSE2's cmpneq).
    static vf where_nonzero(vf a, vf b) { return _mm256_and_ps(a, _mm256_cmp_ps(b, _mm256_setzero_ps(), _CMP_NEQ_UQ)); }
    static vf to_float(vi a) { return _mm256_cvtepi32_ps(a); }
    // trunc_i32: the conversion gives 0x80000000 for NaN and values out of
    // range, which is right below the range only.
    static vi to_int(vf f) {
        const vi t = _mm256_cvttps_epi32(f);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(t, set1(static_cast<int32_t>(0x80000000u)))) == 0) return t;
        const vi high = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_set1_ps(2147483648.0f), _CMP_GE_OQ));
        const vi nan = _mm256_castps_si256(_mm256_cmp_ps(f, f, _CMP_UNORD_Q));
        const vi sat = _mm256_or_si256(_mm256_andnot_si256(high, t), _mm256_and_si256(high, set1(0x7fffffff)));
        return _mm256_andnot_si256(nan, sat);
    }
    // The linear fog factors of each half's four lanes in double lanes.
    [[gnu::always_inline]] static vi linear_fog(const fog_params &f, vi d) { return linear_fog(linear_fog_terms(f), d); }
    // linear_fog4's steps on four double lanes at a time: the same exact
    // operations, so the same factors. Inlined into the span: a call
    // would spill every live vector register (none is kept across calls).
    [[gnu::always_inline]] static vi linear_fog(const linear_fog_terms &f, vi d) {
        const __m256d end = _mm256_set1_pd(f.end), sign = _mm256_set1_pd(f.sign);
        const __m256d range = _mm256_set1_pd(f.range), step = _mm256_set1_pd(f.step);
        const __m256d zero = _mm256_setzero_pd(), full = _mm256_set1_pd(65536.0);
        auto four = [&](__m128i lanes) __attribute__((always_inline)) {
            const __m256d n = _mm256_mul_pd(sign, _mm256_sub_pd(end, _mm256_cvtepi32_pd(lanes)));
            __m256d v;
            if (f.equal) {
                v = _mm256_min_pd(_mm256_max_pd(n, zero), full);
            } else {
                const __m256d inside = _mm256_mul_pd(n, step);
                const __m256d above = _mm256_cmp_pd(n, range, _CMP_GE_OS);
                const __m256d positive = _mm256_cmp_pd(n, zero, _CMP_GT_OS);
                v = _mm256_or_pd(_mm256_and_pd(above, full), _mm256_andnot_pd(above, inside));
                v = _mm256_and_pd(positive, v);
            }
            return _mm256_cvttpd_epi32(v);
        };
        return _mm256_inserti128_si256(_mm256_castsi128_si256(four(_mm256_castsi256_si128(d))),
                                       four(_mm256_extracti128_si256(d, 1)), 1);
    }
};

}  // namespace tq::raster::wide

#endif

#endif
