// Deferred drawing on the worker threads, as the rest of the library sees
// it.
//
// Once the program has set a thread count (tq_set_thread_count, one
// included), tq_draw_polygon sets a polygon up on the calling thread and
// appends it to a queue, and tq_clear may append a clear. A queued polygon owns everything it reads: a copy of its vertices,
// its resolved set-up (flags, blend factors), the sampler of its texture
// and, lit per pixel, a record of the lighting. So no state change has to
// wait for it. flush() draws the queue: the buffer's rows are cut into
// fixed bands, and each band takes every queued item in submission order,
// walking its edges but storing only the band's own rows of the edge
// tables, then filling its spans in those rows. Per pixel the order is the
// submission order, so the buffers and the tables end exactly as one
// thread leaves them. A full queue is handed to the workers instead, and
// the calling thread fills a second one meanwhile; whatever is drawn next
// waits for it first.
#ifndef TARQ_RASTER_QUEUE_H
#define TARQ_RASTER_QUEUE_H

#include <cstddef>
#include <cstdint>

namespace tq::raster {

// Why the queue is drawn before a call goes on: the whole list. Nothing
// else flushes; every other call of the library leaves the queue alone.
enum class flush_reason {
    read_back,  // tq_get_pixel_data, tq_finish: the program reads the buffers
    buffers,    // tq_viewport, tq_rasterizer_setup, tq_destroy, and tq_clear
                // when it cannot be queued: buffers or tables change or go
    pool,       // tq_set_thread_count, tq_init, tq_destroy: the threads change
    texels,     // tq_tex_image, tq_tex_image_format, tq_tex_sub_image,
                // tq_delete_textures of a texture a queued polygon
                // samples: its texels are freed or rewritten
    room,       // a full queue (with workers, handed to them and drawn
                // while the calling thread goes on), or a polygon larger
                // than the vertex arena
};

// Draws everything queued, and returns when it is in the buffers.
void flush(flush_reason why);

// Flushes if a queued polygon samples texture `id`, whose texels are about
// to be freed or rewritten.
void release_texels(int id);

// Items queued and not yet drawn (for the tests).
int queued_items();

// Clears whole buffers of `words` words (colour and depth, each null when
// it is not cleared): queued behind the polygons when it can be, else at
// once after a flush.
void clear(uint32_t *colour, uint32_t *depth, uint32_t colour_word, uint32_t depth_word, std::size_t words);

// Draws the queue, then makes the pool `count` threads (clamped to
// 1..256). `queued`: drawing is queued from now on at any count (the
// program has set a count, and so reads the buffers only after a flush),
// and the queue is allocated once; else only with more than one thread.
void resize_pool(int count, bool queued);

}  // namespace tq::raster

#endif
