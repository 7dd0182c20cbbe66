// The demo's scene set up without a display, for the benchmarks. The
// animation clock and the two passes (floor_pass, cube_pass) come from the
// demo itself.
#ifndef OMBRIX_BENCH_SCENE_CLOCK_H
#define OMBRIX_BENCH_SCENE_CLOCK_H

#include "demo.h"
#include <tarq/tarq.h>

namespace bench {

// The demo's scene set-up for a window of w x h, without a display: band
// geometry, slime ring (when asked for), rendering context and floor
// texture. May be called again for another size; the previous texture is
// released first. precise: the demo's -p (clipping, perspective correction
// and sub-pixel precision).
inline void tarq_set_up(int w, int h, bool with_slime, bool precise = false) {
    xres = w;
    yres = h;
    precision = precise ? 1 : 0;
    set_geometry();
    if (with_slime) alloc_slime();
    if (floor_tex != 0) tq_delete_textures(1, &floor_tex);
    setup_context();
    make_floor_texture();
}

// Exp fog (density 0.02, grey) and the alpha test GREATER 0.1 on top of
// the scene, or both off again: the frame that runs the pixel tests' stage.
inline void use_fog_alpha(bool on) {
    if (!on) {
        tq_disable(TQ_FOG);
        tq_disable(TQ_ALPHA_TEST);
        return;
    }
    tq_enable(TQ_FOG);
    tq_fog_mode(TQ_FOG_EXP);
    tq_fog_density(0.02f);
    tq_fog_color(0.5f, 0.5f, 0.55f, 1.0f);
    tq_enable(TQ_ALPHA_TEST);
    tq_alpha_func(TQ_GREATER, 0.1f);
}

}  // namespace bench

#endif
