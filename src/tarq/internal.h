// Functions shared between the library's own source files.
#ifndef TARQ_INTERNAL_H
#define TARQ_INTERNAL_H

#include <tarq/tarq.h>

namespace tq {

// dst := a x b for row-major 4x4 matrices; dst may alias a or b.
void mult_matrix(float *dst, const float *a, const float *b);

// dst := plane x inverse(m), the row vector (a, b, c, d) times the inverse
// of the row-major 4x4 m, in double and rounded to float; (0, 0, 0, 0)
// when m has no inverse (a determinant of 0, or one that is not finite).
// dst may not alias plane.
void plane_times_inverse(float *dst, const float *plane, const float *m);

struct vec4 {
    float x, y, z, w;
};

// The lighting equation for eye position p and normal n (neither is
// normalised here). Reads the context, writes nothing.
vec4 shade(vec4 p, vec4 n);

// v * (1.0 / |v|) with the length in single precision; a zero-length
// vector gives the zero vector instead of dividing by zero. Infinite or NaN
// parts give NaN parts, which the conversions to fixed turn into defined
// values.
void normalise3(float &x, float &y, float &z);

// The polygon tq_vertex last handed to tq_draw_polygon (the clipped one
// when clipping is on), or {null, 0} when the last primitive drew nothing.
struct drawn_polygon {
    const raster_vertex *v;
    int count;
};
extern drawn_polygon last_polygon;

}  // namespace tq

#endif
