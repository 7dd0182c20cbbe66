// The demo's animation clock and the two passes of its frame, as separate
// calls, so that the benchmarks can time each pass on its own and draw the
// same scene with another renderer.
//
// The angles and the call sequences are those of render_frame; they are
// written out here because the demo runs both passes inside one function.
#ifndef OMBRIX_BENCH_SCENE_CLOCK_H
#define OMBRIX_BENCH_SCENE_CLOCK_H

#include <cmath>

#include "demo.h"
#include "tarq.h"

namespace bench {

constexpr unsigned frame_step_ms = 27; // the main loop's frame interval

// One clock unit is 9 ms.
inline float clock_units(unsigned t) { return static_cast<float>(t * (1.0 / 9.0)); }

// Floor: turns t / 36 degrees about the vertical axis.
inline float floor_angle(unsigned t) { return static_cast<float>(clock_units(t) * 0.25); }

// Cube: tilt about x between -45 and +45 degrees, swing about y between
// about -90 and +90 degrees with an unscaled one-degree wobble.
inline float cube_tilt(unsigned t) { return static_cast<float>(45 * std::cos(clock_units(t) / 150.0)); }
inline float cube_swing(unsigned t) {
    const float a = clock_units(t);
    return static_cast<float>(90 * std::cos(a * 0.005) + std::sin(double(a * 0.01f)));
}

// The floor pass without its clear: textured, unlit, 64 quads.
inline void tarq_floor_pass(unsigned t) {
    tq_load_identity();
    tq_translate(0.0, -1.0, -3.5);
    tq_rotate(floor_angle(t), 0.0, 1.0, 0.0);
    tq_disable(TQ_LIGHTING);
    tq_enable(TQ_TEXTURE_2D);
    draw_plane(4.5, 4.5, 7, 1.0, 1.0, 1.0);
    tq_disable(TQ_TEXTURE_2D);
    tq_enable(TQ_LIGHTING);
}

// The cube pass without its clear: lit, flat-shaded, 6 quads.
inline void tarq_cube_pass(unsigned t) {
    tq_load_identity();
    tq_translate(0.0, 0.0, -3.5);
    tq_rotate(cube_tilt(t), 1.0, 0.0, 0.0);
    tq_rotate(cube_swing(t), 0.0, 1.0, 0.0);
    draw_cube(1.0, 1.0, 0.6, 0.4, 20.0);
}

// The demo's scene set-up for a window of w x h, without a display: band
// geometry, slime ring (when asked for), rendering context and floor
// texture. May be called again for another size; the previous texture is
// released first.
inline void tarq_set_up(int w, int h, bool with_slime) {
    xres = w;
    yres = h;
    set_geometry();
    if (with_slime) alloc_slime();
    if (floor_tex != 0) tq_delete_textures(1, &floor_tex);
    setup_context();
    make_floor_texture();
}

}  // namespace bench

#endif
