// Vectorised spans for the commonest textured case: flat colour, no depth
// test, no blending (the demo's floor), without the pixel tests and under
// them (fog, the alpha test, the colour mask). Four pixels at a time with
// SSE2, giving exactly the words of the scalar pipeline.
#ifndef TARQ_RASTER_SPAN_SIMD_H
#define TARQ_RASTER_SPAN_SIMD_H

#include <type_traits>

#include "span.h"

#if TQ_HAVE_SSE2
#include <emmintrin.h>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif
#endif

namespace tq::raster {

// The running values of a span: value and per-pixel step.
struct ramp {
    fixed value, step;
};

#if TQ_HAVE_SSE2

// Low 32 bits of the lane-wise products, i.e. the wrapping 32-bit product.
inline __m128i mul_lo32(__m128i a, __m128i b) {
#if defined(__wasm_simd128__)
    return wasm_i32x4_mul(a, b);  // WebAssembly has the lane-wise product itself
#else
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
#endif
}

// Each lane shifted by n, 0 <= n < 32, left or right with the sign (the
// counts here are all in that range, where WebAssembly's shifts and SSE2's
// agree). emscripten's header takes the count as a vector, which the
// compiler turns into four scalar shifts; WebAssembly's own shift takes it
// as a number. The empty asm keeps that number beside the shift: a count
// that the compiler hoists out of a loop reaches the shift as a vector of
// another block, which it shifts lane by lane again.
inline __m128i shift_left(__m128i x, int n) {
#if defined(__wasm_simd128__)
    __asm__ volatile(""
                     : "+r"(n));
    return wasm_i32x4_shl(x, n);
#else
    return _mm_sll_epi32(x, _mm_cvtsi32_si128(n));
#endif
}
inline __m128i shift_right(__m128i x, int n) {
#if defined(__wasm_simd128__)
    __asm__ volatile(""
                     : "+r"(n));
    return wasm_i32x4_shr(x, n);
#else
    return _mm_sra_epi32(x, _mm_cvtsi32_si128(n));
#endif
}

// n for a positive m = 2^n, else -1.
inline int power_of_two_shift(int32_t m) {
    if (m <= 0 || (m & (m - 1)) != 0) return -1;
    int n = 0;
    while ((1 << n) != m) ++n;
    return n;
}

// Lanes value, value + step, value + 2 step, value + 3 step (wrapping).
inline __m128i lanes(ramp r) {
    return _mm_set_epi32(wrap_add(r.value, wrap_mul(r.step, 3)), wrap_add(r.value, wrap_mul(r.step, 2)),
                         wrap_add(r.value, r.step), r.value);
}

#endif

// Fills n pixels from `pixel` (and their depths when DepthWrite) with the
// cache's flat colour c modulated by the nearest texel; u, v and z are advanced
// past the span.
//
// Only the low 8 bits of each modulated byte reach the stored word, and
// those bits of (texel byte * c) >> 8 depend on c only modulo 2^16, so the
// products are formed in 16-bit lanes: exact for colour bytes of any range.
template <bool DepthWrite>
void flat_textured_span(uint32_t *pixel, fixed *depth, int32_t n, ramp &u, ramp &v, ramp &z, const sampler &t,
                        texel_cache &cache) {
#if TQ_HAVE_SSE2
    if (n >= 8) {
        __m128i uu = lanes(u), vv = lanes(v), zz = lanes(z);
        const __m128i du = _mm_set1_epi32(wrap_mul(u.step, 4)), dv = _mm_set1_epi32(wrap_mul(v.step, 4));
        const __m128i dz = _mm_set1_epi32(wrap_mul(z.step, 4));
        const __m128i w8 = _mm_set1_epi32(t.w8), h8 = _mm_set1_epi32(t.h8);
        const __m128i wmask = _mm_set1_epi32(t.width_mask), hmask = _mm_set1_epi32(t.height_mask);
        // A power-of-two side 2^k makes the product with (side << 8) a shift
        // by k + 8, the same wrapping result without a multiplication.
        const int ushift = power_of_two_shift(t.w8), vshift = power_of_two_shift(t.h8), row_shift = t.width_shift;
        const auto scale = [](__m128i x, __m128i m, int sh) {
#if defined(__wasm_simd128__)
            // One i32x4.mul: the choice compiles to a select, which would
            // compute the shift and the product both.
            (void)sh;
            return mul_lo32(x, m);
#else
            return sh >= 0 ? shift_left(x, sh) : mul_lo32(x, m);
#endif
        };
        const auto lane16 = [](int32_t b) { return static_cast<short>(static_cast<uint16_t>(b)); };
        const color_bytes c = cache.colour();
        const __m128i colour = _mm_set_epi16(lane16(c.a), lane16(c.r), lane16(c.g), lane16(c.b), lane16(c.a),
                                             lane16(c.r), lane16(c.g), lane16(c.b));
        const __m128i zero = _mm_setzero_si128();
        const int32_t blocks = n / 4;
        for (int32_t i = 0; i < blocks; ++i) {
            const __m128i tx = _mm_and_si128(_mm_srai_epi32(scale(_mm_srai_epi32(uu, 8), w8, ushift), 16), wmask);
            const __m128i ty = _mm_and_si128(_mm_srai_epi32(scale(_mm_srai_epi32(vv, 8), h8, vshift), 16), hmask);
            alignas(16) int32_t index[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(index), _mm_add_epi32(tx, shift_left(ty, row_shift)));
            const __m128i texels =
                _mm_set_epi32(static_cast<int>(t.texels[index[3]]), static_cast<int>(t.texels[index[2]]),
                              static_cast<int>(t.texels[index[1]]), static_cast<int>(t.texels[index[0]]));
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), colour), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(texels, zero), colour), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pixel), _mm_packus_epi16(lo, hi));
            if constexpr (DepthWrite) _mm_storeu_si128(reinterpret_cast<__m128i *>(depth), zz);
            uu = _mm_add_epi32(uu, du);
            vv = _mm_add_epi32(vv, dv);
            zz = _mm_add_epi32(zz, dz);
            pixel += 4;
            depth += 4;
        }
        const int32_t done = blocks * 4;
        u.value = wrap_add(u.value, wrap_mul(u.step, done));
        v.value = wrap_add(v.value, wrap_mul(v.step, done));
        z.value = wrap_add(z.value, wrap_mul(z.step, done));
        n -= done;
    }
#endif
    for (; n > 0; --n, ++pixel, ++depth) {
        *pixel = cache.word(sample(t, u.value, v.value));
        if constexpr (DepthWrite) *depth = z.value;
        u.value = wrap_add(u.value, u.step);
        v.value = wrap_add(v.value, v.step);
        z.value = wrap_add(z.value, z.step);
    }
}

// True when flat_filtered_span draws a stage: linear, repeating powers of
// two both ways, modulating a texture of colour and alpha or of colour
// alone, its width addressed by width_shift.
inline bool fast_filtered(const sampler &t, const texture_stage &st) {
    return st.linear && st.mask_s >= 0 && st.mask_t >= 0 && st.function == tex_function::modulate && st.has_colour &&
           (1 << t.width_shift) == t.width && t.width <= 16384 && t.height <= 16384;
}

#if TQ_HAVE_SSE2

// The flat colour modulating the bilinear texels at four positions u, v
// (16.16 lanes), for a stage fast_filtered accepts: the words the pipeline
// stores. Along an axis of 2^k texels the low 32 bits of u * 2^k - 0.5
// hold the index (masked) and the weight, and each byte's four products
// (at most 255 * 65536 together) are summed in single precision, where
// every integer below 2^24 is exact.
class filtered_lanes {
public:
    filtered_lanes(const sampler &t, const texture_stage &st, color_bytes c)
        : t_(t), ms_(_mm_set1_epi32(st.mask_s)), mt_(_mm_set1_epi32(st.mask_t)), sks_(_mm_cvtsi32_si128(power_of_two_shift(t.width))), skt_(_mm_cvtsi32_si128(power_of_two_shift(t.height))), row_(_mm_cvtsi32_si128(t.width_shift)), colour_(_mm_set_epi16(lane16(c.a), lane16(c.r), lane16(c.g), lane16(c.b), lane16(c.a), lane16(c.r), lane16(c.g), lane16(c.b))), colour_mask_(_mm_set1_epi32(st.has_alpha ? -1 : 0x00ffffff)), alpha_(_mm_set1_epi32(st.has_alpha ? 0 : static_cast<int>(static_cast<uint32_t>(c.a) << 24))) {}

    __m128i words(__m128i uu, __m128i vv) const {
        const __m128i half = _mm_set1_epi32(0x8000), byte = _mm_set1_epi32(0xff), full = _mm_set1_epi32(256);
        const __m128i one = _mm_set1_epi32(1), zero = _mm_setzero_si128();
        const __m128i qx = _mm_sub_epi32(_mm_sll_epi32(uu, sks_), half);
        const __m128i qy = _mm_sub_epi32(_mm_sll_epi32(vv, skt_), half);
        const __m128i x0 = _mm_and_si128(_mm_srai_epi32(qx, 16), ms_), y0 = _mm_and_si128(_mm_srai_epi32(qy, 16), mt_);
        const __m128i x1 = _mm_and_si128(_mm_add_epi32(x0, one), ms_), y1 = _mm_and_si128(_mm_add_epi32(y0, one), mt_);
        const __m128i fx = _mm_and_si128(_mm_srai_epi32(qx, 8), byte), fy = _mm_and_si128(_mm_srai_epi32(qy, 8), byte);
        const __m128i r0 = _mm_sll_epi32(y0, row_), r1 = _mm_sll_epi32(y1, row_);
        alignas(16) int32_t i00[4], i10[4], i01[4], i11[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(i00), _mm_add_epi32(r0, x0));
        _mm_store_si128(reinterpret_cast<__m128i *>(i10), _mm_add_epi32(r0, x1));
        _mm_store_si128(reinterpret_cast<__m128i *>(i01), _mm_add_epi32(r1, x0));
        _mm_store_si128(reinterpret_cast<__m128i *>(i11), _mm_add_epi32(r1, x1));
        auto gather = [&](const int32_t *i) {
            return _mm_set_epi32(static_cast<int>(t_.texels[i[3]]), static_cast<int>(t_.texels[i[2]]),
                                 static_cast<int>(t_.texels[i[1]]), static_cast<int>(t_.texels[i[0]]));
        };
        const __m128i t00 = gather(i00), t10 = gather(i10), t01 = gather(i01), t11 = gather(i11);
        // The weights (256 - fx)(256 - fy), fx (256 - fy), (256 - fx) fy and
        // fx fy: 16-bit products formed by madd, exact in floats.
        const __m128i gx = _mm_sub_epi32(full, fx), gy = _mm_sub_epi32(full, fy);
        const __m128 w00 = _mm_cvtepi32_ps(_mm_madd_epi16(gx, gy)), w10 = _mm_cvtepi32_ps(_mm_madd_epi16(fx, gy));
        const __m128 w01 = _mm_cvtepi32_ps(_mm_madd_epi16(gx, fy)), w11 = _mm_cvtepi32_ps(_mm_madd_epi16(fx, fy));
        __m128i texel = zero;
        for (int shift = 0; shift < 32; shift += 8) {
            const __m128i sh = _mm_cvtsi32_si128(shift);
            auto ch = [&](__m128i w) { return _mm_cvtepi32_ps(_mm_and_si128(_mm_srl_epi32(w, sh), byte)); };
            const __m128 sum = _mm_add_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(ch(t00), w00), _mm_mul_ps(ch(t10), w10)), _mm_mul_ps(ch(t01), w01)),
                _mm_mul_ps(ch(t11), w11));
            const __m128i rounded = _mm_srli_epi32(_mm_add_epi32(_mm_cvttps_epi32(sum), half), 16);
            texel = _mm_or_si128(texel, _mm_sll_epi32(rounded, sh));
        }
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(texel, zero), colour_), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(texel, zero), colour_), 8);
        return _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), colour_mask_), alpha_);
    }

private:
    static short lane16(int32_t b) { return static_cast<short>(static_cast<uint16_t>(b)); }
    const sampler &t_;
    __m128i ms_, mt_, sks_, skt_, row_, colour_, colour_mask_, alpha_;
};

#endif

// The flat colour of `cache` modulating the bilinear texel, n pixels from
// `pixel` (and their depths when DepthWrite), four at a time where SSE2 is
// there, for a stage fast_filtered accepts; u, v and z are advanced past
// the span.
template <bool DepthWrite>
void flat_filtered_span(uint32_t *pixel, fixed *depth, int32_t n, ramp &u, ramp &v, ramp &z, const sampler &t,
                        const texture_stage &st, texel_cache &cache) {
#if TQ_HAVE_SSE2
    if (n >= 8) {
        const filtered_lanes f(t, st, cache.colour());
        __m128i uu = lanes(u), vv = lanes(v), zz = lanes(z);
        const __m128i du = _mm_set1_epi32(wrap_mul(u.step, 4)), dv = _mm_set1_epi32(wrap_mul(v.step, 4));
        const __m128i dz = _mm_set1_epi32(wrap_mul(z.step, 4));
        const int32_t blocks = n / 4;
        for (int32_t b = 0; b < blocks; ++b) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pixel), f.words(uu, vv));
            if constexpr (DepthWrite) _mm_storeu_si128(reinterpret_cast<__m128i *>(depth), zz);
            uu = _mm_add_epi32(uu, du);
            vv = _mm_add_epi32(vv, dv);
            zz = _mm_add_epi32(zz, dz);
            pixel += 4;
            depth += 4;
        }
        const int32_t done = blocks * 4;
        u.value = wrap_add(u.value, wrap_mul(u.step, done));
        v.value = wrap_add(v.value, wrap_mul(v.step, done));
        z.value = wrap_add(z.value, wrap_mul(z.step, done));
        n -= done;
    }
#endif
    const color_bytes c = cache.colour();
    for (; n > 0; --n, ++pixel, ++depth) {
        *pixel = pack(apply_texture(st, c, filtered_texel(t, st, u.value, v.value)));
        if constexpr (DepthWrite) *depth = z.value;
        u.value = wrap_add(u.value, u.step);
        v.value = wrap_add(v.value, v.step);
        z.value = wrap_add(z.value, z.step);
    }
}

// True when tested_span draws a polygon's spans under the pixel tests: its
// flat colour bytes lie in 0..255, so that every byte of the textured
// colour is the byte its packed word holds.
inline bool flat_in_range(color_bytes c) {
    auto in = [](int32_t b) { return b >= 0 && b <= 255; };
    return in(c.r) && in(c.g) && in(c.b) && in(c.a);
}

enum class span_texture { none,
                          nearest,
                          filtered };

#if TQ_HAVE_SSE2

// apply_fog on four words whose bytes lie in 0..255, with the lanes'
// factors (0..65536): each of red, green and blue is (fog * 65536 +
// (c - fog) * f + 32768) >> 16, the same integer as (c * f + fog * (65536 -
// f) + 32768) >> 16 without overflow, and again a byte; alpha is kept.
inline __m128i fog_words(__m128i words, __m128i factor, const fog_params &f) {
    const __m128i byte = _mm_set1_epi32(0xff);
    auto mix = [&](int shift, int32_t fog) {
        const __m128i sh = _mm_cvtsi32_si128(shift);
        const __m128i c = _mm_and_si128(_mm_srl_epi32(words, sh), byte);
        const __m128i base = _mm_set1_epi32(fog * 65536 + 32768);
        const __m128i v = _mm_srai_epi32(_mm_add_epi32(base, mul_lo32(_mm_sub_epi32(c, _mm_set1_epi32(fog)), factor)), 16);
        return _mm_sll_epi32(v, sh);
    };
    const __m128i alpha = _mm_and_si128(words, _mm_set1_epi32(static_cast<int>(0xff000000u)));
    return _mm_or_si128(_mm_or_si128(alpha, mix(16, f.r)), _mm_or_si128(mix(8, f.g), mix(0, f.b)));
}

#endif

// The pipeline under the pixel tests for a flat colour, no depth test and
// no blending, with the 16.16 ramps u, v, z and w (the eye distance):
// untextured, the nearest texel, or a filtered stage fast_filtered accepts.
// The colour words of four pixels are formed at a time (filtered: by
// filtered_lanes where SSE2 is there), then fog, the alpha test, the
// colour mask, the store and the depth write run per pixel, in the order
// and with the arithmetic of shade_pixels; for a flat colour that
// flat_in_range accepts, unpacking a word gives the bytes shade_pixels
// holds.
template <bool DepthWrite, span_texture Texture>
void tested_span(const polygon_setup &p, uint32_t *pixel, fixed *depth, int32_t n, ramp u, ramp v, ramp z, ramp w) {
    const pixel_tests t = p.tests;
    const sampler tex = p.tex;
    const color_bytes flat = p.flat;
    texel_cache cache(flat);
#if TQ_HAVE_SSE2
    struct no_lanes {
        no_lanes(const sampler &, const texture_stage &, color_bytes) {}
    };
    using lanes_type = std::conditional_t<Texture == span_texture::filtered, filtered_lanes, no_lanes>;
    [[maybe_unused]] const lanes_type lanes4(tex, p.stage, flat);
#endif
    const bool alpha = t.alpha_func != TQ_ALWAYS;
    alignas(16) uint32_t words[4];
    while (n > 0) {
        const int32_t m = n < 4 ? n : 4;
        if constexpr (Texture == span_texture::filtered) {
#if TQ_HAVE_SSE2
            if (m == 4) {
                _mm_store_si128(reinterpret_cast<__m128i *>(words), lanes4.words(lanes(u), lanes(v)));
                u.value = wrap_add(u.value, wrap_mul(u.step, 4));
                v.value = wrap_add(v.value, wrap_mul(v.step, 4));
            } else
#endif
            {
                for (int32_t j = 0; j < m; ++j) {
                    words[j] = pack(apply_texture(p.stage, flat, filtered_texel(tex, p.stage, u.value, v.value)));
                    u.value = wrap_add(u.value, u.step);
                    v.value = wrap_add(v.value, v.step);
                }
            }
        } else if constexpr (Texture == span_texture::nearest) {
            for (int32_t j = 0; j < m; ++j) {
                words[j] = cache.word(sample(tex, u.value, v.value));
                u.value = wrap_add(u.value, u.step);
                v.value = wrap_add(v.value, v.step);
            }
        } else {
            for (int32_t j = 0; j < m; ++j) words[j] = pack(flat);
        }
#if TQ_HAVE_SSE2
        if (m == 4) {
            alignas(16) int32_t factor[4], zs[4], pass[4];
            for (int32_t j = 0; j < 4; ++j) {
                factor[j] = t.fog ? fog_factor(t.fog_p, w.value) : 65536;
                zs[j] = z.value;
                pass[j] = !alpha || alpha_passes(t.alpha_func, static_cast<int32_t>(words[j] >> 24), t.alpha_ref)
                              ? -1
                              : 0;
                w.value = wrap_add(w.value, w.step);
                z.value = wrap_add(z.value, z.step);
            }
            __m128i word = _mm_load_si128(reinterpret_cast<const __m128i *>(words));
            if (t.fog) word = fog_words(word, _mm_load_si128(reinterpret_cast<const __m128i *>(factor)), t.fog_p);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixel));
            const __m128i keep = _mm_set1_epi32(static_cast<int>(t.keep));
            word = _mm_or_si128(_mm_andnot_si128(keep, word), _mm_and_si128(old, keep));
            const __m128i passed = _mm_load_si128(reinterpret_cast<const __m128i *>(pass));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pixel),
                             _mm_or_si128(_mm_and_si128(passed, word), _mm_andnot_si128(passed, old)));
            if constexpr (DepthWrite) {
                const __m128i old_z = _mm_loadu_si128(reinterpret_cast<const __m128i *>(depth));
                const __m128i zz = _mm_load_si128(reinterpret_cast<const __m128i *>(zs));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(depth),
                                 _mm_or_si128(_mm_and_si128(passed, zz), _mm_andnot_si128(passed, old_z)));
            }
            pixel += 4;
            depth += 4;
            n -= 4;
            continue;
        }
#endif
        for (int32_t j = 0; j < m; ++j, ++pixel, ++depth) {
            color_bytes c = unpack(words[j]);
            const fixed d = w.value, zv = z.value;
            w.value = wrap_add(w.value, w.step);
            z.value = wrap_add(z.value, z.step);
            if (t.fog) c = apply_fog(t.fog_p, c, fog_factor(t.fog_p, d));
            if (alpha && !alpha_passes(t.alpha_func, c.a, t.alpha_ref)) continue;
            uint32_t word = pack(c);
            if (t.keep) word = (word & ~t.keep) | (*pixel & t.keep);
            *pixel = word;
            if constexpr (DepthWrite) *depth = zv;
        }
        n -= m;
    }
}

}  // namespace tq::raster

#endif
