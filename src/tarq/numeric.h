// Defined integer and conversion arithmetic for the library (C++ only).
//
// The library's numbers are 32-bit two's complement values that wrap, right
// shifts that are arithmetic, 64-bit divisions that truncate toward zero and
// float-to-integer conversions that truncate. Plain C++ leaves signed
// overflow and out-of-range conversions undefined, so every such step goes
// through one of these helpers: they give the wrapped or saturated result
// that a two's complement machine would, and are safe under UBSan.
#ifndef TARQ_NUMERIC_H
#define TARQ_NUMERIC_H

#include <cfloat>
#include <cstdint>
#include <limits>

// The float steps are defined as single-precision operations, each rounded
// at once and none fused with another. A build that cannot promise that
// must not compile: its pictures would differ from every other machine's.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "tarq: this build keeps float intermediates in excess precision (FLT_EVAL_METHOD is not 0), which changes the library's results; on 32-bit x86 compile with -msse2 -mfpmath=sse (tarq's CMake build does)"
#endif
#if defined(__FAST_MATH__)
#error "tarq: -ffast-math (or -Ofast) changes the library's results; build it without"
#endif
// Fused multiply-adds round once where the library rounds twice. GCC
// ignores the standard pragma and contracts `a * b + c` by default wherever
// the target has the instruction (__FP_FAST_FMAF: aarch64, armhf with VFPv4,
// riscv64, ppc64el, s390x, x86 with -mfma). clang contracts within an
// expression by default and honours the pragma below, but only for the code
// after it, and -ffp-contract=fast overrides it; clang defines no macro for
// either, so it is held to the same rule on the targets where it is known to
// fuse. There the build must say that it passes -ffp-contract=off.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif
#if (defined(__GNUC__) || defined(__clang__)) && !defined(TARQ_FP_CONTRACT_OFF) &&                         \
    (defined(__FP_FAST_FMAF) || defined(__ARM_FEATURE_FMA) || defined(__FMA__) || defined(__riscv_flen) || \
     (defined(__powerpc__) && !defined(_SOFT_FLOAT)) || defined(__s390x__))
#error "tarq: the compiler fuses float multiply-adds on this target unless told not to; compile with -ffp-contract=off -DTARQ_FP_CONTRACT_OFF (tarq's CMake build does)"
#endif
// MSVC: /fp:fast and /fp:contract fuse (and /fp:fast reorders); before
// Visual Studio 2022 /fp:precise contracted too, which the pragma stops.
#if defined(_MSC_VER) && !defined(__clang__)
#if defined(_M_FP_FAST) || defined(_M_FP_CONTRACT)
#error "tarq: /fp:fast and /fp:contract change the library's results; build it with /fp:precise or /fp:strict"
#endif
#pragma fp_contract(off)
#endif

// The one switch for the SSE2 paths: every vectorised loop is written
// beside a scalar one giving the same words, and TQ_FORCE_SCALAR builds the
// scalar ones on a machine that has SSE2 too.
#if defined(__SSE2__) && !defined(TQ_FORCE_SCALAR)
#define TQ_HAVE_SSE2 1
#else
#define TQ_HAVE_SSE2 0
#endif

namespace tq {

using fixed = std::int32_t;

// Sums, differences and products modulo 2^32.
constexpr std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrap_neg(std::int32_t a) { return wrap_sub(0, a); }
// a << n modulo 2^32, for n in 0..31.
constexpr std::int32_t wrap_shl(std::int32_t a, int n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << n);
}

// The library's fixed-point product: (a >> 8) * (b >> 8), arithmetic shifts,
// 32-bit wrapping product. Exact while |a >> 8| * |b >> 8| < 2^31.
constexpr std::int32_t mul_fixed(std::int32_t a, std::int32_t b) { return wrap_mul(a >> 8, b >> 8); }

// Quotient of a 64-bit division truncated toward zero, low 32 bits kept.
// A zero divisor gives 0 (callers that must not divide by zero test first).
constexpr std::int32_t div_low32(std::int64_t num, std::int64_t den) {
    if (den == 0) return 0;
    if (den == -1) return static_cast<std::int32_t>(static_cast<std::uint32_t>(0u - static_cast<std::uint64_t>(num)));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(num / den)));
}

// Per-step gradient of a value going from `from` to `to` over `span`
// (16.16 or whole units times 65536): ((to - from) * 65536) / span, the
// difference wrapped in 32 bits, then the product and division in 64 bits.
// A value that does not change (an alpha of 1 at every vertex, say) has
// the gradient 0 whatever the span, without the division.
constexpr std::int32_t gradient(std::int32_t from, std::int32_t to, std::int64_t span) {
    if (from == to) return 0;
    return div_low32(static_cast<std::int64_t>(wrap_sub(to, from)) * 65536, span);
}

// Truncation toward zero to a 32-bit integer; values outside the range
// saturate to it and NaN gives 0.
constexpr std::int32_t trunc_i32(double d) {
    if (!(d == d)) return 0;
    if (d >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (d <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}
constexpr std::int32_t trunc_i32(float f) { return trunc_i32(static_cast<double>(f)); }

// float to 16.16: the product with 65536.0 rounded to single precision,
// then truncated toward zero (saturating, NaN gives 0).
constexpr fixed to_fixed(float f) { return trunc_i32(static_cast<float>(static_cast<double>(f) * 65536.0)); }

// 16.16 to float: times 1/65536.
constexpr float from_fixed(fixed x) { return static_cast<float>(x) * (1.0f / 65536.0f); }

// Integer to 16.16 (wrapping for values outside -32768..32767).
constexpr fixed int_to_fixed(std::int32_t i) { return wrap_shl(i, 16); }

// Nearest integer of a 16.16 value, halves rounded up: (x + 0.5) >> 16.
constexpr std::int32_t round_fixed(fixed x) { return wrap_add(x, 0x8000) >> 16; }

static_assert(to_fixed(1.0f) == 65536);
static_assert(to_fixed(0.3f) == 19660);
static_assert(to_fixed(-1.0f) == -65536);
static_assert(mul_fixed(0x10000, 0xff0000) >> 16 == 255, "1.0 gives byte 255");
static_assert(mul_fixed(0x8000, 0xff0000) >> 16 == 127, "0.5 gives byte 127");
static_assert(round_fixed(0x38000) == 4 && round_fixed(0x37fff) == 3);
static_assert(trunc_i32(1e30) == 2147483647 && trunc_i32(-1e30) == -2147483647 - 1);
static_assert(div_low32(-7, 2) == -3);

}  // namespace tq

#endif
