// The queue of deferred drawing, its flush, and the library's one clear.
#include "queue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "../fill.h"
#include "../pool.h"
#include "../prefetch.h"
#include "fillers.h"
#include "line.h"

namespace tq::raster {

struct clear_item {
    uint32_t *colour, *depth;  // null: not cleared
    uint32_t colour_word, depth_word;
    bool streaming;  // buffers too large for the cache
};

enum class item_kind : uint8_t { polygon,
                                 clear,
                                 line };

// A line item is no larger than a polygon one, so lines cost the queue
// nothing in size.
static_assert(sizeof(line_job) <= sizeof(polygon_job));

struct queued_item {
    item_kind kind;
    union {
        polygon_job polygon;
        clear_item clear;
        line_job line;  // a segment or a point
    };
};

namespace {

draw_queue &queue = rs.queue;

bool deferring() { return (thread_count() > 1 || queue.queued) && rs.queue.items && !queue.at_once; }

// Bands drawn one after the other on the calling thread pay when the
// buffers are larger than the caches (rs.band_limit.frame_pixels).
bool bands_pay_alone() { return int64_t{rs.xres} * rs.yres > rs.band_limit.frame_pixels; }

// Counts work drawn at once towards the frame's (saturating: a program may
// draw for ever without reading back).
void drawn_at_once(int64_t work) {
    constexpr int64_t most = int64_t{1} << 62;
    queue.frame_work = std::min(most, queue.frame_work + std::min(most, work));
}

// One set of the queue's arrays, all or none.
queue_arrays allocate_arrays() {
    queue_arrays a{static_cast<queued_item *>(std::calloc(queue_items, sizeof(queued_item))),
                   static_cast<item_rows *>(std::calloc(queue_items, sizeof(item_rows))),
                   static_cast<item_rows *>(std::calloc(queue_groups, sizeof(item_rows))),
                   static_cast<raster_vertex *>(std::calloc(queue_vertices, sizeof(raster_vertex))),
                   static_cast<shading_state *>(std::calloc(queue_items, sizeof(shading_state)))};
    if (!a.items || !a.rows || !a.groups || !a.vertices || !a.shadings) {
        std::free(a.items);
        std::free(a.rows);
        std::free(a.groups);
        std::free(a.vertices);
        std::free(a.shadings);
        return {};
    }
    return a;
}

void allocate_queue() {
    if (queue.items) return;
    const queue_arrays a = allocate_arrays();
    queue.items = a.items;
    queue.rows = a.rows;
    queue.groups = a.groups;
    queue.vertices = a.vertices;
    queue.shadings = a.shadings;
}

// The arrays filled while a full queue is drawn: only worth having with
// workers to draw it.
void allocate_spare() {
    if (queue.spare.items || !queue.items || thread_count() <= 1) return;
    queue.spare = allocate_arrays();
}

void swap_spare() {
    std::swap(queue.items, queue.spare.items);
    std::swap(queue.rows, queue.spare.rows);
    std::swap(queue.groups, queue.spare.groups);
    std::swap(queue.vertices, queue.spare.vertices);
    std::swap(queue.shadings, queue.spare.shadings);
}

void empty_queue() {
    queue.size = 0;
    queue.used_vertices = 0;
    queue.used_shadings = 0;
    queue.work = 0;
    std::fill(std::begin(queue.textures), std::end(queue.textures), 0);
}

// Waits for the queue handed to the workers, if any, taking its bands
// still unclaimed: everything drawn from here on comes after it.
void join_handed() {
    if (queue.handed.size == 0) return;
    join_rows();
    queue.handed.size = 0;
    std::fill(std::begin(queue.handed_textures), std::end(queue.handed_textures), 0);
}

// How far ahead of the queue's end the lines are asked for (own_lines: the
// workers read the queue's arrays last, and vertex capture and lighting
// would stall behind a store waiting for its line): a few items.
constexpr int prepared_items = 4;
constexpr int prepared_vertices = 16;

// The queue has room for one more item when this is called.
queued_item &append(item_kind kind, item_rows rows, int64_t work) {
    if (queue.size + prepared_items < queue_items) {
        own_lines(&queue.items[queue.size + prepared_items], sizeof(queued_item));
        own_lines(&queue.rows[queue.size + prepared_items], sizeof(item_rows));
    }
    queued_item &it = queue.items[queue.size];
    queue.rows[queue.size] = rows;
    item_rows &group = queue.groups[queue.size / group_items];
    if (queue.size % group_items == 0) group = rows;
    else group = {std::min(group.lo, rows.lo), std::max(group.hi, rows.hi)};
    ++queue.size;
    it.kind = kind;
    queue.work += work;
    return it;
}

// A copy of the vertices in the arena, flushing first when they or the
// item do not fit; null when they never would.
const raster_vertex *keep_vertices(const raster_vertex *v, int count) {
    if (count > queue_vertices) return nullptr;
    if (queue.size == queue_items || queue.used_vertices + count > queue_vertices) flush(flush_reason::room);
    raster_vertex *copy = queue.vertices + queue.used_vertices;
    if (const int ahead = queue.used_vertices + prepared_vertices; ahead + count <= queue_vertices)
        own_lines(queue.vertices + ahead, static_cast<std::size_t>(count) * sizeof(raster_vertex));
    std::memcpy(copy, v, static_cast<std::size_t>(count) * sizeof(raster_vertex));
    queue.used_vertices += count;
    return copy;
}

// The lighting record in the arena: the last one stored while it is the
// same, else a new one (at most one per item, so there is always room).
const shading_state *keep_shading(const shading_state &s) {
    if (queue.used_shadings > 0 &&
        std::memcmp(&queue.shadings[queue.used_shadings - 1], &s, sizeof(shading_state)) == 0)
        return &queue.shadings[queue.used_shadings - 1];
    queue.shadings[queue.used_shadings] = s;
    return &queue.shadings[queue.used_shadings++];
}

void mark_texture(int id) { queue.textures[id / 64] |= uint64_t{1} << (id % 64); }

bool marked_texture(const uint64_t *textures, int id) {
    return id >= 0 && id < TQ_MAX_TEXTURES && (textures[id / 64] >> (id % 64) & 1u) != 0;
}

// Words [begin, end) of a clear's buffers. Streaming stores skip reading
// the lines they overwrite but leave them out of the cache, so a queued
// clear uses them only on rows that no other item draws into or clears:
// the others find the lines in the cache.
void clear_words(const clear_item &c, std::size_t begin, std::size_t end, bool streaming) {
    if (c.colour) fill_words(c.colour + begin, end - begin, c.colour_word, streaming);
    if (c.depth) fill_words(c.depth + begin, end - begin, c.depth_word, streaming);
}

bool alone_on_rows(const queued_batch &b, int index, int lo, int hi) {
    for (int i = 0; i < b.size; ++i)
        if (i != index && b.rows[i].hi > lo && b.rows[i].lo < hi) return false;
    return true;
}

void clear_rows(const queued_batch &b, int index, int lo, int hi) {
    const clear_item &c = b.items[index].clear;
    const std::size_t begin = static_cast<std::size_t>(rs.scanline_offset[lo]);
    const std::size_t end = hi < rs.yres ? static_cast<std::size_t>(rs.scanline_offset[hi])
                                         : static_cast<std::size_t>(rs.xres) * static_cast<std::size_t>(rs.yres);
    clear_words(c, begin, end, c.streaming && alone_on_rows(b, index, lo, hi));
}

// One band of a flush of batch `ctx`: every item in submission order, the
// tables stored and the spans filled on rows [lo, hi) only.
void flush_band(void *ctx, int lo, int hi) {
    const queued_batch &b = *static_cast<const queued_batch *>(ctx);
    for (int start = 0; start < b.size; start += group_items) {
        const item_rows g = b.groups[start / group_items];
        if (g.hi <= lo || g.lo >= hi) continue;
        const int end = std::min(start + group_items, b.size);
        for (int i = start; i < end; ++i) {
            const item_rows r = b.rows[i];
            if (r.hi <= lo || r.lo >= hi) continue;
            const queued_item &it = b.items[i];
            switch (it.kind) {
            case item_kind::polygon: draw_rows(it.polygon, lo, hi, {lo, hi}); break;
            case item_kind::clear: clear_rows(b, i, lo, hi); break;
            case item_kind::line: it.line.fill(it.line, lo, hi); break;
            }
        }
    }
}

void draw_band(void *ctx, int lo, int hi) {
    const polygon_job &j = *static_cast<const polygon_job *>(ctx);
    draw_rows(j, lo, hi, stored_rows(j.rows, lo, hi));
}

void draw_now(const polygon_job &job) {
    join_handed();
    const int threads = threads_for(job.work);
    const int bands = polygon_bands(job.rows, threads);
    if (bands <= 1) draw_band(const_cast<polygon_job *>(&job), job.rows.first, job.rows.last);
    else run_rows(job.rows.first, job.rows.last, bands, threads, &draw_band, const_cast<polygon_job *>(&job));
}

// Hands the full queue to at most threads - 1 workers, in `bands` bands,
// and swaps the spare arrays in, so that the calling thread goes on
// filling the queue (vertices, lighting, clipping, set-up) while they draw
// instead of drawing a share of the bands itself; false when there are no
// spare arrays or no worker takes the job, and the queue is drawn at once.
bool hand_off(int bands, int threads) {
    if (!queue.spare.items) return false;
    join_handed();
    queue.handed = {queue.items, queue.rows, queue.groups, queue.size};
    if (!start_rows(0, rs.yres, bands, threads - 1, &flush_band, &queue.handed)) {
        queue.handed.size = 0;
        return false;
    }
    std::copy(std::begin(queue.textures), std::end(queue.textures), std::begin(queue.handed_textures));
    swap_spare();
    empty_queue();
    return true;
}

// A clear done at once is cut into blocks of this many words, shared out
// among the threads in runs of at least blocks_per_band whole blocks (1 MiB,
// worth a wake-up); a smaller buffer is filled in place.
constexpr std::size_t clear_block = 16384;
constexpr std::size_t blocks_per_band = 16;

struct clear_job {
    clear_item c;
    std::size_t words;
};

void clear_blocks(void *ctx, int lo, int hi) {
    const clear_job &j = *static_cast<const clear_job *>(ctx);
    const std::size_t begin = static_cast<std::size_t>(lo) * clear_block;
    clear_words(j.c, begin, std::min(j.words, static_cast<std::size_t>(hi) * clear_block), j.c.streaming);
}

}  // namespace

void draw_rows(const polygon_job &j, int lo, int hi, band_rows stored) {
    const int first = std::max(j.rows.first, lo), last = std::min(j.rows.last, hi);
    if (j.walk) j.walk(j.v, j.count, stored.lo, stored.hi);
    else if (first < last) centre_walk(j.v, j.count, j.persp, j.groups, first, last);
    if (first < last) j.fill(j.setup, first, last);
}

void submit(const polygon_job &job) {
    if (job.stored.lo >= job.stored.hi) return;
    if (deferring()) {
        if (const raster_vertex *kept = keep_vertices(job.v, job.count)) {
            queued_item &it = append(item_kind::polygon, job.stored, job.work);
            it.polygon = job;
            it.polygon.v = kept;
            if (job.setup.shading) it.polygon.setup.shading = keep_shading(*job.setup.shading);
            if (job.texture) mark_texture(job.texture);
            return;
        }
        flush(flush_reason::room);
    }
    drawn_at_once(job.work);
    draw_now(job);
}

// A line's ends (a point's one vertex) go to the vertex arena as a
// polygon's vertices do. Drawn at once, it is one band of every row: it
// lights each pixel once, so the order of its rows changes nothing.
void submit_line(const line_job &job) {
    if (job.stored.lo >= job.stored.hi) return;
    if (deferring()) {
        const raster_vertex *kept = keep_vertices(job.ends, job.point ? 1 : 2);
        queued_item &it = append(item_kind::line, job.stored, job.pixels * pipeline_pixel_work + polygon_work);
        it.line = job;
        it.line.ends = kept;
        if (job.setup.shading) it.line.setup.shading = keep_shading(*job.setup.shading);
        if (job.texture) mark_texture(job.texture);
        return;
    }
    drawn_at_once(job.pixels * pipeline_pixel_work + polygon_work);
    join_handed();
    job.fill(job, job.stored.lo, job.stored.hi);
}

// The threads that draw a flush are as many as the queue's work pays for
// (threads_for); a queue worth one thread is drawn as one band on the
// calling thread. Otherwise the rows are cut into whole-row bands of at
// least band_limit.pixels pixels (small enough for a clear and what is
// drawn over it to stay in the cache), but no more than keep the set-ups
// to at most half the work, since every band sets up again each polygon
// that crosses into it (at most one per item), and at least
// flush_bands_per_thread for each thread to even out uneven rows. Any cut
// leaves the same words.
constexpr int flush_bands_per_thread = 4;

// Frames worth one thread in a row before the next ones are drawn at once:
// a program may read back more than once a frame, its pieces alternating
// between small and large, and a large piece must not be drawn at once
// because the piece before it was small.
constexpr int small_frames_at_once = 8;

void flush(flush_reason why) {
    // The frame's work so far; at a read-back after some drawing, the next
    // frame is drawn at once when this one and the ones before it were
    // worth one thread, and queued otherwise.
    drawn_at_once(queue.work);
    if (why == flush_reason::read_back && queue.frame_work > 0) {
        const bool small = threads_for(queue.frame_work) <= 1 && !bands_pay_alone();
        queue.small_frames = small ? std::min(queue.small_frames + 1, small_frames_at_once) : 0;
        queue.at_once = queue.small_frames >= small_frames_at_once;
        queue.frame_work = 0;
    }
    if (queue.size == 0 || !tables_ready()) {
        join_handed();
        empty_queue();
        return;
    }
    const int threads = threads_for(queue.work);
    const int64_t per_band = std::max<int64_t>(rs.band_limit.pixels, 1);
    const int band_rows = static_cast<int>(std::min<int64_t>((per_band + rs.xres - 1) / rs.xres, rs.yres));
    const int64_t by_setups = queue.work / (2 * int64_t{queue.size} * polygon_work);
    const int64_t by_rows = (rs.yres + band_rows - 1) / band_rows;
    if (threads > 1) {
        const int bands = static_cast<int>(
            std::min<int64_t>(by_rows, std::max<int64_t>(threads * flush_bands_per_thread, by_setups)));
        if (why == flush_reason::room && hand_off(bands, threads)) return;
        join_handed();
        queued_batch now{queue.items, queue.rows, queue.groups, queue.size};
        run_rows(0, rs.yres, bands, threads, &flush_band, &now);
    } else {
        join_handed();
        queued_batch now{queue.items, queue.rows, queue.groups, queue.size};
        if (bands_pay_alone()) {
            // One thread: bands one after the other, for the cache.
            const int64_t bands = std::min<int64_t>(by_rows, std::max<int64_t>(by_setups, 1));
            for (int64_t k = 0; k < bands; ++k)
                flush_band(&now, static_cast<int>(rs.yres * k / bands), static_cast<int>(rs.yres * (k + 1) / bands));
        } else {
            flush_band(&now, 0, rs.yres);
        }
    }
    empty_queue();
}

void release_texels(int id) {
    if (marked_texture(queue.textures, id)) flush(flush_reason::texels);
    else if (marked_texture(queue.handed_textures, id)) join_handed();
}

int queued_items() { return queue.size + queue.handed.size; }

void clear(uint32_t *colour, uint32_t *depth, uint32_t colour_word, uint32_t depth_word, std::size_t words) {
    if (!colour && !depth) return;
    const clear_item c{colour, depth, colour_word, depth_word, streaming_size(words)};
    // With several threads the clear joins the queued polygons: each band
    // of rows clears its own rows, in order, then draws what follows.
    const bool whole_buffers = ready() && (!colour || colour == rs.fb->pixels) &&
                               (!depth || depth == reinterpret_cast<uint32_t *>(rs.fb->zbuffer)) &&
                               words == static_cast<std::size_t>(rs.xres) * static_cast<std::size_t>(rs.yres);
    if (deferring() && whole_buffers) {
        if (queue.size == queue_items) flush(flush_reason::room);
        const int64_t buffers = (colour ? 1 : 0) + (depth ? 1 : 0);
        append(item_kind::clear, {0, rs.yres}, static_cast<int64_t>(words) * buffers / clear_words_per_work).clear = c;
        return;
    }
    flush(flush_reason::buffers);
    drawn_at_once(static_cast<int64_t>(words) * ((colour ? 1 : 0) + (depth ? 1 : 0)) / clear_words_per_work);
    clear_job job{c, words};
    const std::size_t blocks = (words + clear_block - 1) / clear_block;
    // Drawing at once because the frames are small, the clear stays on the
    // calling thread too, which then draws over lines in its own cache.
    const std::size_t threads = queue.at_once ? 1 : static_cast<std::size_t>(thread_count());
    const std::size_t bands = std::min<std::size_t>(threads, blocks / blocks_per_band);
    run_rows(0, static_cast<int>(blocks), static_cast<int>(bands), static_cast<int>(bands), &clear_blocks, &job);
}

void resize_pool(int count, bool queued) {
    flush(flush_reason::pool);
    resize_workers(count);
    rs.row_hints = thread_count() <= 1;  // nothing is drawn now: the workers read it only later
    queue.queued = queued;
    queue.frame_work = 0;
    queue.small_frames = 0;
    queue.at_once = false;  // the first frames are queued
    // The queue is allocated once, here rather than while drawing; without
    // it polygons are drawn at once.
    if (thread_count() > 1 || queued) allocate_queue();
    allocate_spare();
}

}  // namespace tq::raster

void tq_finish(void) { tq::raster::flush(tq::raster::flush_reason::read_back); }
