// Module state shared by the rasterizer's source files.
#ifndef TARQ_RASTER_RASTER_STATE_H
#define TARQ_RASTER_RASTER_STATE_H

#include "precise.h"
#include "tarq_rasterizer.h"

namespace tq::raster {

struct module_state {
    const uint32_t *state = nullptr;            // the context's flags word
    texture_object *const *textures = nullptr;  // the texture table
    const int *btex = nullptr;                  // the bound texture id
    const int *src_blend = nullptr;
    const int *dst_blend = nullptr;
    frame_buffer *fb = nullptr;
    int xres = 0;  // sides taken by the last setup
    int yres = 0;
    int *scanline_offset = nullptr;  // y * xres for each row
};

extern module_state rs;

// True once bound and set up with every table present and a colour buffer:
// drawing before that, or after a failed setup, draws nothing.
inline bool ready() {
    return rs.state && rs.textures && rs.btex && rs.src_blend && rs.dst_blend && rs.fb && rs.fb->pixels &&
           rs.fb->zbuffer && left_edge && right_edge && precise_left && precise_right && rs.scanline_offset && rs.xres > 0 && rs.yres > 0;
}

}  // namespace tq::raster

#endif
