// The rasterizer's one record: the bindings to the context, the per-row
// tables, the queue of deferred drawing and the band limits. Every source
// file of the rasterizer reaches its state through `rs`; the worker pool is
// the mechanism underneath (pool.h) and holds no rasterizer state.
#ifndef TARQ_RASTER_RASTERIZER_H
#define TARQ_RASTER_RASTERIZER_H

#include <cstdint>

#include "../internal.h"
#include "tarq_rasterizer.h"

namespace tq::raster {

struct precise_end;
struct queued_item;

// Rows [lo, hi) whose tables or pixels an item writes, or more: a band
// outside them skips the item.
struct item_rows {
    int lo, hi;
};

// Fixed capacities, allocated once: items, and vertices of all of them
// (about 3.6 MiB in all, twice that with workers: see draw_queue::spare). A full queue is drawn before the next item; a
// polygon of more vertices than the arena holds is drawn at once, after the
// queue. Room for a frame of a few thousand small triangles, or of fewer
// polygons of many vertices, so that such a frame is drawn by one or two
// flushes, each worth waking every thread for, rather than by many small
// ones.
constexpr int queue_items = 4096;
constexpr int queue_vertices = 32768;

// Every run of group_items consecutive items also keeps the rows of all of
// them together, so that a band skips a run its rows miss with one test
// instead of one for each item: a frame's polygons come mostly in strips
// and meshes whose neighbours in the queue are neighbours on the screen,
// and each band would otherwise test every item of the queue.
constexpr int group_items = 32;
constexpr int queue_groups = queue_items / group_items;
static_assert(queue_items % group_items == 0);

// The items of one flush, as its bands read them.
struct queued_batch {
    const queued_item *items = nullptr;
    const item_rows *rows = nullptr;
    const item_rows *groups = nullptr;  // the rows of items [k, k + group_items) at k / group_items
    int size = 0;
};

// The arrays one queue fills: items, their rows and their groups' rows,
// their vertices and lighting records.
struct queue_arrays {
    queued_item *items = nullptr;
    item_rows *rows = nullptr;
    item_rows *groups = nullptr;
    raster_vertex *vertices = nullptr;
    shading_state *shadings = nullptr;  // at most one per item
};

struct draw_queue {
    queued_item *items = nullptr;
    item_rows *rows = nullptr;
    item_rows *groups = nullptr;
    raster_vertex *vertices = nullptr;
    shading_state *shadings = nullptr;  // at most one per item
    // With more than one thread a full queue is handed to the workers, who
    // draw it while the calling thread fills the spare arrays, swapped in;
    // `handed` is joined before anything else is drawn, so each band still
    // takes the items in submission order. Without spare arrays (one
    // thread, or their allocation failed) a full queue is drawn at once.
    queue_arrays spare;
    queued_batch handed;  // size 0: none out
    uint64_t handed_textures[(TQ_MAX_TEXTURES + 63) / 64] = {};
    int size = 0;
    int used_vertices = 0;
    int used_shadings = 0;
    int64_t work = 0;  // pixels, about
    // The work drawn since the last read-back, queued or at once; how many
    // read-backs in a row found a frame worth one thread only; and whether
    // that has lasted long enough to draw everything at once, as with one
    // thread, the workers asleep, since a queue drawn on the calling thread
    // alone would only add the cost of keeping it.
    int64_t frame_work = 0;
    int small_frames = 0;
    bool at_once = false;
    // Queued at one thread too: the program has set a thread count.
    bool queued = false;
    uint64_t textures[(TQ_MAX_TEXTURES + 63) / 64] = {};  // ids a queued item samples
};

// A band costs a wake-up and a walk of every edge, so a polygon is cut into
// no more bands than keep each one at least this large, and a small one is
// drawn on the calling thread alone. The tests lower the limits so that
// the small polygons of their scenes are cut too.
// On one thread the same bands are drawn one after the other when the
// buffers hold more than frame_pixels pixels (32 MiB of colour and depth,
// more than a desktop processor's last cache): each band's clear and what
// is drawn over it stay in the cache, where one pass over whole buffers
// sends the clear to memory and reads it back. A smaller frame, which the
// last cache holds, is drawn as one band (and, worth one thread, at once):
// there the bands cost more than they save (1920x1080 was 2 to 11% slower
// in bands, 3840x2160 16 to 43% faster).
struct band_limits {
    int rows = 8;
    int64_t pixels = 16384;
    int64_t frame_pixels = int64_t{1} << 22;
};

struct rasterizer {
    // Bindings, read when a polygon is set up (never while it is drawn).
    const uint32_t *state = nullptr;            // the context's flags word
    texture_object *const *textures = nullptr;  // the texture table
    const int *btex = nullptr;                  // the bound texture id
    const int *src_blend = nullptr;
    const int *dst_blend = nullptr;
    frame_buffer *fb = nullptr;

    // Tables sized by the last setup.
    int xres = 0;
    int yres = 0;
    int *scanline_offset = nullptr;  // y * xres for each row
    // Per-row left and right span ends of the polygon being drawn, `yres`
    // entries each, for the 16.16 filler and the centre-sampling one; rows
    // a polygon does not cover keep older values.
    edge_entry *left = nullptr, *right = nullptr;
    precise_end *centre_left = nullptr, *centre_right = nullptr;

    draw_queue queue;
    band_limits band_limit;
    // Whether the spans may ask for the next row's lines ahead (large
    // frames only): off with more than one thread, whose bands the caches
    // keep. Set with the thread count, while nothing is drawn.
    bool row_hints = true;
};

extern rasterizer rs;

// True once set up with every table present and a colour buffer: the
// queue draws only then.
inline bool tables_ready() {
    return rs.fb && rs.fb->pixels && rs.fb->zbuffer && rs.left && rs.right && rs.centre_left && rs.centre_right &&
           rs.scanline_offset && rs.xres > 0 && rs.yres > 0;
}

// True once bound as well: drawing before that, or after a failed setup,
// draws nothing.
inline bool ready() {
    return rs.state && rs.textures && rs.btex && rs.src_blend && rs.dst_blend && tables_ready();
}

}  // namespace tq::raster

#endif
