// Deferred drawing on the worker threads.
//
// With more than one thread, tq_draw_polygon resolves a polygon's settings
// on the calling thread and appends it, with a copy of its vertices, to a
// queue; tq_clear may append a clear. flush() draws the queue: the buffer's
// rows are cut into fixed bands, and each band takes every queued item in
// submission order, walking its edges but storing only the band's own rows
// of the edge tables, then filling its spans in those rows. Per pixel the
// order is the submission order, so the buffers and the tables end exactly
// as one thread leaves them.
//
// Everything that reads or frees what a queued item uses, or reads what it
// draws, flushes first.
#ifndef TARQ_RASTER_QUEUE_H
#define TARQ_RASTER_QUEUE_H

#include <cstddef>
#include <cstdint>

namespace tq::raster {

// Fixed capacities, allocated once: items, and vertices of all of them.
// A full queue is flushed before the next item; a polygon of more vertices
// than the arena holds is drawn at once, after a flush.
constexpr int queue_items = 1024;
constexpr int queue_vertices = 4096;

// Allocates the queue if it is not there yet; false if that failed (the
// polygons are then drawn at once, as with one thread).
bool reserve_queue();

// Draws everything queued, and returns when it is in the buffers.
void flush();

// Flushes if a queued polygon is lit per pixel: its spans read the lights,
// the material and the light flags while they are filled.
void flush_if_lit();

// Queues a clear of whole buffers of `words` words (colour and depth, each
// null when it is not cleared); false if it must be done at once instead
// (one thread, or buffers the rasterizer does not draw into), after a
// flush().
bool queue_clear(uint32_t *colour, uint32_t *depth, uint32_t colour_word, uint32_t depth_word, std::size_t words);

}  // namespace tq::raster

#endif
