// The two fillers as the polygon set-up and the queue see them: an edge
// walk into the filler's tables and a table of span loops by key.
#ifndef TARQ_RASTER_FILLERS_H
#define TARQ_RASTER_FILLERS_H

#include "bands.h"
#include "span.h"

namespace tq::raster {

// The 16.16 filler (ramps.cpp): walks every edge into rs.left and rs.right,
// storing rows [lo, hi) only, x and the attributes the span loop of `key`
// reads.
using edge_walker = void (*)(const raster_vertex *v, int count, int lo, int hi);
edge_walker fixed_walker(unsigned key);
row_filler fixed_filler(unsigned key);  // key < fixed_keys

// The centre-sampling filler (precise.cpp): the rows whose centres the
// polygon covers, [first, last) within the buffer; a walk that resets and
// stores rows [first, last) of rs.centre_left and rs.centre_right: x, 1/w
// and the attributes of the groups `groups` (span_groups of the key), the
// only ones its spans read.
void centre_rows(const raster_vertex *v, int count, int &first, int &last);
void centre_walk(const raster_vertex *v, int count, bool persp, unsigned groups, int first, int last);
row_filler centre_filler(unsigned key);  // key < centre_keys

// One polygon set up on the calling thread, drawn at once or queued: it
// owns what it reads, but for `v` and `setup.shading`, which the queue
// copies into its arenas.
struct polygon_job {
    const raster_vertex *v;
    int count;
    polygon_setup setup;
    row_filler fill;
    edge_walker walk;   // null: the centre filler's walk
    bool persp;         // the centre walk divides by w
    bool tests;         // under key_tests: the 16.16 walk steps the eye distance
    unsigned groups;    // the attribute groups its spans read (span_groups), which the centre walk stores
    polygon_rows rows;  // the rows filled
    item_rows stored;   // the rows whose tables or pixels it writes
    int texture;        // the id it samples, 0 for none
    int64_t work;       // what drawing it costs, for the thread budget (bands.h)
};

// Draws rows [lo, hi) of a polygon, its 16.16 walk storing table rows
// [stored.lo, stored.hi) (the centre walk stores the rows it fills).
void draw_rows(const polygon_job &j, int lo, int hi, band_rows stored);

// The pixel pipeline's settings of a primitive drawn now under `flags`,
// flat-shaded in `colour`'s colour, its vertices v[0..count) (a point 1, a
// segment 2: they choose the texture filter): fills `setup` and `texture` (0 for
// none), and `shading` under per-pixel lighting (setup.shading then points
// to it); returns the span loop's key without key_persp.
unsigned resolve_pixels(uint32_t flags, const raster_vertex &colour, const raster_vertex *v, int count,
                        polygon_setup &setup, int &texture, shading_state &shading);

// Queues the polygon, or draws it at once (one thread, or more vertices
// than the arena holds).
void submit(const polygon_job &job);

}  // namespace tq::raster

#endif
