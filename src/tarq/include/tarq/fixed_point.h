/*
 * 16.16 fixed point: the shared constants, the library's product and a
 * table-driven sine and cosine.
 */
#ifndef TARQ_FIXED_POINT_H
#define TARQ_FIXED_POINT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t fixed; /* 16.16 fixed point, 1.0 = 65536 */

extern const fixed fixed_one;   /* 65536, 1.0 */
extern const fixed fixed_half;  /* 32768, 0.5 */
extern const fixed fixed_tenth; /* 6553, 0.1 truncated */

/* (a >> 8) * (b >> 8): each operand keeps 8 fractional bits, arithmetic
 * shifts, and the 32-bit product wraps. Exact for small operands only. */
fixed fixed_mul(fixed a, fixed b);

/* Sine and cosine of an angle in 16.16 radians, any sign and magnitude:
 * the table entry at or below the angle, one of 256 steps per turn, with no
 * interpolation. Results lie in -65536..65536. */
fixed fixed_sin(fixed angle);
fixed fixed_cos(fixed angle);

#ifdef __cplusplus
}
#endif

#endif
