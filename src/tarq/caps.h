// The capability bits of the context's flags word, named once for every
// source file of the library. A public capability code is its bit number;
// depth write has no public code (tq_depth_mask switches it).
#ifndef TARQ_CAPS_H
#define TARQ_CAPS_H

#include <cstdint>

#include <tarq/tarq.h>

namespace tq {

constexpr int depth_write_cap = 9;

constexpr uint32_t cap_bit(int cap) { return 1u << cap; }

constexpr uint32_t smooth_bit = cap_bit(TQ_SMOOTH);
constexpr uint32_t lighting_bit = cap_bit(TQ_LIGHTING);
constexpr uint32_t texture_bit = cap_bit(TQ_TEXTURE_2D);
constexpr uint32_t depth_test_bit = cap_bit(TQ_DEPTH_TEST);
constexpr uint32_t depth_write_bit = cap_bit(depth_write_cap);
constexpr uint32_t blend_bit = cap_bit(TQ_BLEND);
constexpr uint32_t local_viewer_bit = cap_bit(TQ_LIGHT_MODEL_LOCAL_VIEWER);
constexpr uint32_t normalize_bit = cap_bit(TQ_NORMALIZE);
constexpr uint32_t phong_bit = cap_bit(TQ_PHONG);
constexpr uint32_t clipping_bit = cap_bit(TQ_CLIPPING);
constexpr uint32_t perspective_bit = cap_bit(TQ_PERSPECTIVE_CORRECTION);
constexpr uint32_t subpixel_bit = cap_bit(TQ_SUBPIXEL_PRECISION);
constexpr uint32_t cull_bit = cap_bit(TQ_CULL_FACE);
// The user clip planes' bits, TQ_CLIP_PLANE0 upwards.
constexpr uint32_t user_plane_bits = ((1u << TQ_MAX_CLIP_PLANES) - 1) << TQ_CLIP_PLANE0;
constexpr uint32_t alpha_test_bit = cap_bit(TQ_ALPHA_TEST);
constexpr uint32_t scissor_bit = cap_bit(TQ_SCISSOR_TEST);
constexpr uint32_t fog_bit = cap_bit(TQ_FOG);
constexpr uint32_t offset_bit = cap_bit(TQ_POLYGON_OFFSET_FILL);
// The bits the lighting equation reads: lighting, the four lights and the
// local viewer.
constexpr uint32_t shading_bits = lighting_bit | cap_bit(TQ_LIGHT0) | cap_bit(TQ_LIGHT1) | cap_bit(TQ_LIGHT2) |
                                  cap_bit(TQ_LIGHT3) | local_viewer_bit;
// The capabilities that draw through the centre-sampling span filler.
constexpr uint32_t precise_raster_bits = perspective_bit | subpixel_bit;

// The flags word after tq_init: smooth shading, the depth test, depth
// writes and face culling.
constexpr uint32_t default_flags = smooth_bit | depth_test_bit | depth_write_bit | cull_bit;
static_assert(default_flags == 0x80301);

}  // namespace tq

#endif
