// The reference rasterizer's texture stage beyond the nearest-texel,
// repeating, modulating one of its span loops: filters, wraps, base formats
// and texture functions, one pixel at a time.
#ifndef TARQ_TESTS_REFERENCE_TEXTURE_H
#define TARQ_TESTS_REFERENCE_TEXTURE_H

#include <cstdint>

#include "numeric.h"
#include "raster/tarq_rasterizer.h"

// True when a texture's settings or the texture function `env` are not the
// defaults, so that ref_texture_pixel colours its pixels.
bool ref_full_texture(const texture_object &t, int env);

// Whether a polygon is filtered linearly: by the minifying filter when its
// area in texels is larger than its area in pixels, else the magnifying one.
bool ref_linear_filter(const raster_vertex *v, int count, const texture_object &t);

// The texel at (u, v), filtered, and the texture function applied to the
// colour bytes A, R, G, B. `coarse`: the 16.16 filler, whose nearest
// texel drops the low 8 bits of u and v.
void ref_texture_pixel(const texture_object &t, int env, bool linear, bool coarse, fixed u, fixed v, std::int32_t &A,
                       std::int32_t &R, std::int32_t &G, std::int32_t &B);

#endif
