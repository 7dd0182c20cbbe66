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

// Everything the lighting equation reads, copied out of the context: the
// light flags (flags & shading_bits), the lights, the light-model ambient
// and the material. Drawing that happens later (a queued polygon lit per
// pixel) holds one of these instead of reading the context, so lighting
// and material calls never wait for it. Built zeroed, so two records of the
// same state compare equal byte for byte.
struct shading_state {
    uint32_t flags;
    float light_pos[4][4];
    float ambient[4];
    float mat_diffuse[4];
    float mat_specular[4];
    float mat_shininess;
};

// The context's lighting as it is now.
shading_state current_shading();

// The lighting equation for eye position p and normal n (neither is
// normalised here), under s.
vec4 shade(const shading_state &s, vec4 p, vec4 n);
// The same under the context's lighting as it is now.
vec4 shade(vec4 p, vec4 n);

// Per-pixel lighting, as tq_phong_shade: the normal (nx, ny, nz) is
// normalised, the colour comes back as fixed r, g, b, a.
void phong_shade(const shading_state &s, const fixed (&normal_eye)[6], fixed (&rgba)[4]);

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

// The settings of lines and points (tq_line_width, tq_point_size,
// tq_line_stipple), as tq_init leaves them. TQ_LINES segments are drawn
// only once tq_line_width has been called (`lines_drawn`).
struct line_settings {
    int width = 1;       // 1..64
    int point_size = 1;  // 1..64
    int factor = 1;      // 1..256
    uint32_t pattern = 0xffff;
    bool lines_drawn = false;
};
extern line_settings lines;

// tq_polygon_offset's factor and units, as tq_init leaves them.
struct offset_settings {
    float factor = 0.0f;
    float units = 0.0f;
};
extern offset_settings polygon_offset;

// The segment or point tq_vertex or tq_end last handed to the rasterizer
// (projected, clipped, with its flat colour on `b`, or `a` for a point) and
// how it was drawn; kind 0 when the last call drew none.
struct drawn_line {
    int kind;  // 0 none, 1 segment, 2 point
    raster_vertex a, b;
    int width;  // as set, before the rasterizer's clamp
    bool stippled;
    int factor;
    uint32_t pattern;
    uint32_t stipple;  // the stipple count at its first step
};
extern drawn_line last_line;

// The texture settings that belong to no texture object: the texture
// function (tq_tex_env) and the unpack alignment (tq_pixel_store), set to
// their defaults by tq_init.
struct texture_settings {
    int env = TQ_MODULATE;
    int unpack_alignment = 1;
};
extern texture_settings texture_env;

}  // namespace tq

#endif
