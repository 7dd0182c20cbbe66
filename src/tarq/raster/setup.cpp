// Rasterizer set-up: the bindings to the context and the per-row tables.
#include <cstdlib>

#include "precise.h"
#include "queue.h"
#include "rasterizer.h"

namespace tq::raster {
rasterizer rs;
}  // namespace tq::raster

using tq::raster::rs;

int tq_rasterizer_setup(frame_buffer *fb) {
    if (!fb) return -1;
    tq::raster::flush(tq::raster::flush_reason::buffers);
    rs.fb = fb;
    rs.xres = fb->width;
    rs.yres = fb->height;

    std::free(rs.left);
    std::free(rs.right);
    std::free(rs.scanline_offset);
    std::free(rs.centre_left);
    std::free(rs.centre_right);
    rs.left = rs.right = nullptr;
    rs.centre_left = rs.centre_right = nullptr;
    rs.scanline_offset = nullptr;
    if (rs.yres <= 0 || rs.xres <= 0 || rs.yres > TQ_MAX_SIZE || rs.xres > TQ_MAX_SIZE) return -1;

    // Zero-filled, so that even a first polygon that is not convex reads
    // defined values from rows it did not write.
    const auto rows = static_cast<std::size_t>(rs.yres);
    rs.left = static_cast<edge_entry *>(std::calloc(rows, sizeof(edge_entry)));
    rs.right = static_cast<edge_entry *>(std::calloc(rows, sizeof(edge_entry)));
    rs.scanline_offset = static_cast<int *>(std::calloc(rows, sizeof(int)));
    rs.centre_left = static_cast<tq::raster::precise_end *>(std::calloc(rows, sizeof(tq::raster::precise_end)));
    rs.centre_right = static_cast<tq::raster::precise_end *>(std::calloc(rows, sizeof(tq::raster::precise_end)));
    if (!rs.left || !rs.right || !rs.scanline_offset || !rs.centre_left || !rs.centre_right) return -1;

    int offset = 0;
    for (int y = 0; y < rs.yres; ++y) {
        rs.scanline_offset[y] = offset;
        offset += rs.xres;
    }
    return 0;
}

// The bindings are read only when a polygon is set up: queued polygons
// keep what they read then, so changing a binding needs no flush.
void tq_rstate_sptr(const uint32_t *flags) { rs.state = flags; }

void tq_rstate_tptr(texture_object *const *textures, const int *bound_tex) {
    rs.textures = textures;
    rs.btex = bound_tex;
}

void tq_rstate_blend_ptr(const int *src_blend, const int *dst_blend) {
    rs.src_blend = src_blend;
    rs.dst_blend = dst_blend;
}

void tq_draw_line(const raster_vertex * /*v*/) {}
