// Rasterizer set-up: the bindings to the context and the per-row tables.
#include <cstdlib>

#include "bands.h"
#include "precise.h"
#include "queue.h"
#include "raster_state.h"

namespace tq::raster {
edge_entry *left_edge = nullptr;
edge_entry *right_edge = nullptr;
module_state rs;
band_limits band_limit;
}  // namespace tq::raster

using tq::raster::left_edge;
using tq::raster::precise_left;
using tq::raster::precise_right;
using tq::raster::right_edge;
using tq::raster::rs;

int tq_rasterizer_setup(frame_buffer *fb) {
    if (!fb) return -1;
    tq::raster::flush();
    rs.fb = fb;
    rs.xres = fb->width;
    rs.yres = fb->height;

    std::free(left_edge);
    std::free(right_edge);
    std::free(rs.scanline_offset);
    std::free(precise_left);
    std::free(precise_right);
    left_edge = right_edge = nullptr;
    precise_left = precise_right = nullptr;
    rs.scanline_offset = nullptr;
    if (rs.yres <= 0 || rs.xres <= 0 || rs.yres > TQ_MAX_SIZE || rs.xres > TQ_MAX_SIZE) return -1;

    // Zero-filled, so that even a first polygon that is not convex reads
    // defined values from rows it did not write.
    const auto rows = static_cast<std::size_t>(rs.yres);
    left_edge = static_cast<edge_entry *>(std::calloc(rows, sizeof(edge_entry)));
    right_edge = static_cast<edge_entry *>(std::calloc(rows, sizeof(edge_entry)));
    rs.scanline_offset = static_cast<int *>(std::calloc(rows, sizeof(int)));
    precise_left = static_cast<tq::raster::precise_end *>(std::calloc(rows, sizeof(tq::raster::precise_end)));
    precise_right = static_cast<tq::raster::precise_end *>(std::calloc(rows, sizeof(tq::raster::precise_end)));
    if (!left_edge || !right_edge || !rs.scanline_offset || !precise_left || !precise_right) return -1;

    int offset = 0;
    for (int y = 0; y < rs.yres; ++y) {
        rs.scanline_offset[y] = offset;
        offset += rs.xres;
    }
    return 0;
}

// Queued polygons are drawn before a binding changes, under the bindings
// they were queued with.
void tq_rstate_sptr(const uint32_t *flags) {
    tq::raster::flush();
    rs.state = flags;
}

void tq_rstate_tptr(texture_object *const *textures, const int *bound_tex) {
    tq::raster::flush();
    rs.textures = textures;
    rs.btex = bound_tex;
}

void tq_rstate_blend_ptr(const int *src_blend, const int *dst_blend) {
    tq::raster::flush();
    rs.src_blend = src_blend;
    rs.dst_blend = dst_blend;
}

void tq_draw_line(const raster_vertex * /*v*/) {}
