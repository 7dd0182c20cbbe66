/*
 * 16.16 fixed point: the shared constants, the library's product and a
 * table-driven sine and cosine.
 */
#ifndef TARQ_FIXED_POINT_H
#define TARQ_FIXED_POINT_H

#include <stdint.h>

/* TQ_API marks the names the library exports. The shared library is built
 * with hidden visibility, so only the names declared in these two headers
 * leave it; everything else stays inside the library. A Windows DLL exports
 * them (TARQ_BUILDING_DLL, set by its build) and its users import them
 * (TARQ_DLL, which the CMake package gives them); a static library on
 * Windows needs neither. */
#if defined(_WIN32) && defined(TARQ_BUILDING_DLL)
#define TQ_API __declspec(dllexport)
#elif defined(_WIN32) && defined(TARQ_DLL)
#define TQ_API __declspec(dllimport)
#elif defined(_WIN32)
#define TQ_API
#elif defined(__GNUC__) || defined(__clang__)
#define TQ_API __attribute__((visibility("default")))
#else
#define TQ_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t fixed; /* 16.16 fixed point, 1.0 = 65536 */

TQ_API extern const fixed fixed_one;   /* 65536, 1.0 */
TQ_API extern const fixed fixed_half;  /* 32768, 0.5 */
TQ_API extern const fixed fixed_tenth; /* 6553, 0.1 truncated */

/* (a >> 8) * (b >> 8): each operand keeps 8 fractional bits, arithmetic
 * shifts, and the 32-bit product wraps. Exact for small operands only. */
TQ_API fixed fixed_mul(fixed a, fixed b);

/* Sine and cosine of an angle in 16.16 radians, any sign and magnitude:
 * the table entry at or below the angle, one of 256 steps per turn, with no
 * interpolation. Results lie in -65536..65536. */
TQ_API fixed fixed_sin(fixed angle);
TQ_API fixed fixed_cos(fixed angle);

#ifdef __cplusplus
}
#endif

#endif
