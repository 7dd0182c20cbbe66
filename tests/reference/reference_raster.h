// A plain, literal rasterizer kept beside the library's to check it.
//
// It walks every edge one attribute at a time and runs the per-pixel
// pipeline in its written order, reading the flags, the blend codes and the
// bound texture through pointers at each step, with no fast paths. The
// library's tq_draw_polygon must give the same colour and depth words for
// every polygon and every state, bit for bit.
#ifndef TARQ_TESTS_REFERENCE_RASTER_H
#define TARQ_TESTS_REFERENCE_RASTER_H

#include <cstdint>

#include "raster/tarq_rasterizer.h"

namespace tq {
struct pixel_settings;
}

// Where the reference draws and what it reads while it draws: a colour and a
// depth buffer of width x height words owned by the caller, and the parts of
// a context the rasterizer looks at.
struct ref_target {
    std::uint32_t *pixels = nullptr;
    fixed *zbuffer = nullptr;
    int width = 0;
    int height = 0;
    const std::uint32_t *flags = nullptr;
    texture_object *const *textures = nullptr;
    const int *bound_tex = nullptr;
    const int *src_blend = nullptr;
    const int *dst_blend = nullptr;
    const int *tex_env = nullptr;               // the texture function; null: TQ_MODULATE
    const tq::pixel_settings *tests = nullptr;  // the pixel tests' and fog's settings
};

// A target reading the global context `state` and drawing into the given
// buffers.
ref_target ref_target_for_state(std::uint32_t *pixels, fixed *zbuffer, int width, int height);

// Draws a convex polygon of `count` screen-space vertices into `t`.
void reference_draw_polygon(const raster_vertex *v, int count, const ref_target &t);

// Blending as the reference does it: R, G and B become the blended source
// and destination bytes when blending is on and not (TQ_ONE, TQ_ZERO).
void reference_blend(const ref_target &t, std::int32_t A, std::int32_t &R, std::int32_t &G, std::int32_t &B,
                     std::uint32_t dst);

// The pixel tests and fog (reference_pixel_tests.cpp), each reading the
// flags and settings of `t` as the pixel is drawn: the depth test (true
// with it off), the scissor rectangle, fog of eye distance w applied to
// R, G, B and then the alpha test of A, and the colour mask merging the new
// word with the old one.
bool ref_depth_passes(const ref_target &t, fixed z, fixed stored);
bool ref_inside_scissor(const ref_target &t, int x, int y);
bool ref_fog_and_alpha(const ref_target &t, fixed w, std::int32_t A, std::int32_t &R, std::int32_t &G,
                       std::int32_t &B);
std::uint32_t ref_colour_mask(const ref_target &t, std::uint32_t word, std::uint32_t old);

// The reference's own per-row tables, zero at start, resized (and zeroed)
// when the target height changes, otherwise kept from one call to the next.
const edge_entry *ref_left_edge();
const edge_entry *ref_right_edge();

#endif
