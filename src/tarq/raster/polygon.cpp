// Convex polygons: edge walking into the per-row tables, then span filling
// through the pixel pipeline (depth test, colour, per-pixel lighting,
// texture, blending, store, depth write).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "../caps.h"
#include "../fill.h"
#include "../numeric.h"
#include "../pool.h"
#include "bands.h"
#include "pixel.h"
#include "precise.h"
#include "queue.h"
#include "raster_state.h"
#include "span_simd.h"

using tq::raster::rs;

namespace tq::raster {
namespace {

// An attribute the edge walk interpolates: where it comes from in a vertex
// and where it goes in a table row.
struct edge_field {
    fixed raster_vertex::*from;
    fixed edge_entry::*to;
};

// The attributes besides x that a polygon's settings need: z, u and v
// always, the colour under smooth shading, the normal and eye position
// under per-pixel lighting.
template <bool Smooth, bool Phong>
constexpr auto edge_fields() {
    constexpr edge_field always[] = {
        {&raster_vertex::z, &edge_entry::z}, {&raster_vertex::u, &edge_entry::u}, {&raster_vertex::v, &edge_entry::v}};
    constexpr edge_field colour[] = {{&raster_vertex::a, &edge_entry::a}, {&raster_vertex::r, &edge_entry::r}, {&raster_vertex::g, &edge_entry::g}, {&raster_vertex::b, &edge_entry::b}};
    constexpr edge_field lighting[] = {{&raster_vertex::nx, &edge_entry::nx}, {&raster_vertex::ny, &edge_entry::ny}, {&raster_vertex::nz, &edge_entry::nz}, {&raster_vertex::ex, &edge_entry::ex}, {&raster_vertex::ey, &edge_entry::ey}, {&raster_vertex::ez, &edge_entry::ez}};
    std::array<edge_field, 3 + (Smooth ? 4 : 0) + (Phong ? 6 : 0)> fields{};
    std::size_t n = 0;
    for (const edge_field &f : always) fields[n++] = f;
    if constexpr (Smooth)
        for (const edge_field &f : colour) fields[n++] = f;
    if constexpr (Phong)
        for (const edge_field &f : lighting) fields[n++] = f;
    return fields;
}

// Walks one edge from its upper end to its lower end into `table`. `x` is
// stored on rows F .. F+N-1 and every other attribute on rows F .. F+N (one
// row more), rows outside the buffer or outside [lo, hi) being stepped but
// not stored. Stepping k rows at once is k wrapping additions, so the walk
// starts at the first row it stores, and a band of rows gets exactly the
// words a walk over all rows would store there.
template <bool Smooth, bool Phong>
void walk_edge(edge_entry *table, const raster_vertex &top, const raster_vertex &bottom, int lo, int hi) {
    const int32_t first_row = round_fixed(top.y);
    const int32_t rows = round_fixed(bottom.y) - first_row;
    if (rows <= 0) return;
    const int64_t height = static_cast<int64_t>(bottom.y) - top.y;  // > 0 whenever rows > 0

    const int32_t k_begin = std::max<int32_t>(first_row < 0 ? -first_row : 0, lo - first_row);
    const int32_t k_last = std::min<int32_t>({rows, rs.yres - 1 - first_row, hi - 1 - first_row});
    if (k_begin > k_last) return;

    auto start = [&](fixed from, fixed to) {
        const fixed step = gradient(from, to, height);
        return ramp{wrap_add(from, wrap_mul(step, k_begin)), step};
    };
    static constexpr auto fields = edge_fields<Smooth, Phong>();
    ramp x = start(top.x, bottom.x);
    std::array<ramp, fields.size()> at;
    for (std::size_t f = 0; f < fields.size(); ++f) at[f] = start(top.*fields[f].from, bottom.*fields[f].from);

    for (int32_t k = k_begin; k <= k_last; ++k) {
        edge_entry &e = table[first_row + k];
        if (k < rows) e.x = round_fixed(x.value);
        x.value = wrap_add(x.value, x.step);
        for (std::size_t f = 0; f < fields.size(); ++f) {
            e.*fields[f].to = at[f].value;
            at[f].value = wrap_add(at[f].value, at[f].step);
        }
    }
}

// Walks every edge in vertex order (0 to 1, ..., count-1 back to 0),
// storing rows [lo, hi) only: an edge running down the screen bounds the
// span on the right, one running up on the left, so a counter-clockwise
// polygon gets empty spans.
template <bool Smooth, bool Phong>
void walk_edges(const raster_vertex *v, int count, int lo, int hi) {
    for (int i = 0; i < count; ++i) {
        const raster_vertex &a = v[i];
        const raster_vertex &b = v[i + 1 < count ? i + 1 : 0];
        if (a.y <= b.y) walk_edge<Smooth, Phong>(right_edge, a, b, lo, hi);
        else walk_edge<Smooth, Phong>(left_edge, b, a, lo, hi);
    }
}

using edge_walker = void (*)(const raster_vertex *, int, int, int);

// Feature bits of a span filler.
constexpr unsigned k_smooth = 1, k_phong = 2, k_texture = 4, k_depth_test = 8, k_depth_write = 16, k_blend = 32;
constexpr unsigned k_variants = 64;

// Fills rows [first, last). Per row: the running values start at the left
// entry, the gradients are ((right - left) * 65536) / (W * 65536) with the
// divisor in 32 bits, and a span that starts left of column 0 is advanced
// by whole gradients so that column 0 gets exactly its unclipped values.
// Each pixel then runs the pipeline; every pixel of the span advances,
// drawn or rejected. Attributes a variant does not use are neither loaded
// nor stepped, which changes no output.
template <unsigned Key>
void fill_spans(const polygon_setup &p, int first, int last) {
    constexpr bool smooth = Key & k_smooth, phong = Key & k_phong, textured = Key & k_texture;
    constexpr bool depth_test = Key & k_depth_test, depth_write = Key & k_depth_write, blend = Key & k_blend;
    constexpr bool need_z = depth_test || depth_write;
    const sampler tex = textured ? make_sampler(*p.tex) : sampler{};
    const blend_pair blending = p.blend;
    const int32_t xres = rs.xres;

    for (int y = first; y < last; ++y) {
        const edge_entry &l = left_edge[y];
        const edge_entry &r = right_edge[y];
        const int32_t col_begin = std::max(l.x, 0);
        const int32_t col_end = std::min(xres, r.x);
        if (col_begin >= col_end) continue;

        const int64_t span = wrap_shl(r.x - l.x, 16);
        const int32_t skip = l.x < 0 ? -l.x : 0;
        using attribute = ramp;
        auto start = [&](fixed from, fixed to) {
            const fixed step = gradient(from, to, span);
            return attribute{wrap_add(from, wrap_mul(step, skip)), step};
        };

        attribute z{}, u{}, v{}, cr{}, cg{}, cb{}, ca{};
        attribute nx{}, ny{}, nz{}, ex{}, ey{}, ez{};
        if constexpr (need_z) z = start(l.z, r.z);
        if constexpr (textured) {
            u = start(l.u, r.u);
            v = start(l.v, r.v);
        }
        if constexpr (phong) {
            nx = start(l.nx, r.nx);
            ny = start(l.ny, r.ny);
            nz = start(l.nz, r.nz);
            ex = start(l.ex, r.ex);
            ey = start(l.ey, r.ey);
            ez = start(l.ez, r.ez);
        } else if constexpr (smooth) {
            cr = start(l.r, r.r);
            cg = start(l.g, r.g);
            cb = start(l.b, r.b);
            ca = start(l.a, r.a);
        }
        color_bytes flat{};
        if constexpr (!smooth && !phong) flat = to_bytes(p.flat[0], p.flat[1], p.flat[2], p.flat[3]);

        const int32_t index = rs.scanline_offset[y] + col_begin;
        uint32_t *pixel = rs.fb->pixels + index;
        fixed *depth = rs.fb->zbuffer + index;
        auto next = [](attribute &at) { at.value = wrap_add(at.value, at.step); };

        // A flat colour modulated by a texel depends on the texel alone, and
        // magnified textures repeat a texel over many pixels: keep the last
        // result.
        constexpr bool flat_texture = textured && !smooth && !phong && !blend;
        uint32_t last_texel = 0, last_word = pack(modulate(flat, 0));

        if constexpr (flat_texture && !depth_test) {
            flat_textured_span<depth_write>(pixel, depth, col_end - col_begin, u, v, z, tex, flat, last_texel,
                                            last_word);
            continue;
        }

        for (int32_t n = col_end - col_begin; n > 0; --n, ++pixel, ++depth) {
            bool draw = true;
            if constexpr (depth_test) draw = static_cast<uint32_t>(z.value) < static_cast<uint32_t>(*depth);
            if constexpr (flat_texture) {
                if (draw) {
                    const uint32_t texel = sample(tex, u.value, v.value);
                    if (texel != last_texel) {
                        last_texel = texel;
                        last_word = pack(modulate(flat, texel));
                    }
                    *pixel = last_word;
                    if constexpr (depth_write) *depth = z.value;
                }
            } else if (draw) {
                color_bytes c;
                if constexpr (phong) {
                    fixed lr, lg, lb, la;
                    tq_phong_shade(nx.value, ny.value, nz.value, ex.value, ey.value, ez.value, &lr, &lg, &lb, &la);
                    c = to_bytes(lr, lg, lb, la);
                } else if constexpr (smooth) {
                    c = to_bytes(cr.value, cg.value, cb.value, ca.value);
                } else {
                    c = flat;
                }
                if constexpr (textured) c = modulate(c, sample(tex, u.value, v.value));
                if constexpr (blend) c = blend_bytes(blending, c, *pixel);
                *pixel = pack(c);
                if constexpr (depth_write) *depth = z.value;
            }
            if constexpr (need_z) next(z);
            if constexpr (textured) {
                next(u);
                next(v);
            }
            if constexpr (phong) {
                next(nx);
                next(ny);
                next(nz);
                next(ex);
                next(ey);
                next(ez);
            } else if constexpr (smooth) {
                next(cr);
                next(cg);
                next(cb);
                next(ca);
            }
        }
    }
}

using span_filler = void (*)(const polygon_setup &, int, int);

template <unsigned... Keys>
constexpr auto make_fillers(std::integer_sequence<unsigned, Keys...>) {
    return std::array<span_filler, sizeof...(Keys)>{&fill_spans<Keys>...};
}
constexpr auto span_fillers = make_fillers(std::make_integer_sequence<unsigned, k_variants>{});

// The bound texture when texturing is on and it has an image, else null.
const texture_object *polygon_texture(uint32_t flags) {
    if (!(flags & texture_bit)) return nullptr;
    const int id = *rs.btex;
    if (id <= 0 || id >= TQ_MAX_TEXTURES) return nullptr;
    const texture_object *t = rs.textures[id];
    if (!t || !t->pixels || t->width <= 0 || t->height <= 0) return nullptr;
    return t;
}

// One polygon as the bands see it, set up on the calling thread.
struct polygon_job {
    const raster_vertex *v;
    int count;
    edge_walker walk;
    span_filler fill;
    polygon_setup p;
    polygon_rows rows;
};

// Walks and fills one band of a polygon drawn at once: the edge-table rows
// the band owns (stored_rows), then its spans.
void draw_band(void *ctx, int lo, int hi) {
    const polygon_job &j = *static_cast<const polygon_job *>(ctx);
    const band_rows stored = stored_rows(j.rows, lo, hi);
    j.walk(j.v, j.count, stored.lo, stored.hi);
    if (lo < hi) j.fill(j.p, lo, hi);
}

// One band of a polygon for the centre-sampling filler.
void draw_precise_band(void *ctx, int lo, int hi) {
    precise_draw_rows(*static_cast<const precise_polygon *>(ctx), lo, hi);
}

void draw_now(polygon_job &job) {
    const int bands = polygon_bands(job.rows);
    if (bands <= 1) draw_band(&job, job.rows.first, job.rows.last);
    else run_rows(job.rows.first, job.rows.last, bands, &draw_band, &job);
}

void draw_precise_now(precise_polygon &pp, const raster_vertex *v, int count) {
    polygon_rows rows = find_polygon_rows(v, count);
    rows.first = pp.first;
    rows.last = pp.last;
    const int bands = polygon_bands(rows);
    if (bands <= 1) precise_draw_rows(pp, pp.first, pp.last);
    else run_rows(pp.first, pp.last, bands, &draw_precise_band, &pp);
}

// ---- The queue ------------------------------------------------------------

enum class item_kind : uint8_t { polygon,
                                 precise,
                                 clear };

struct clear_item {
    uint32_t *colour, *depth;  // null: not cleared
    uint32_t colour_word, depth_word;
    bool streaming;  // buffers too large for the cache
};

struct queued_item {
    item_kind kind;
    polygon_job job;     // polygon
    precise_polygon pp;  // precise
    clear_item clear;    // clear
};

// Rows [lo, hi) whose tables or pixels an item writes, or more: a band
// outside them skips the item.
struct item_rows {
    int lo, hi;
};

struct draw_queue {
    queued_item *items = nullptr;
    item_rows *rows = nullptr;
    raster_vertex *vertices = nullptr;
    int size = 0;
    int used_vertices = 0;
    int lit = 0;       // items lit per pixel
    int64_t work = 0;  // pixels, about
};
draw_queue queue;

bool deferring() { return thread_count() > 1 && reserve_queue(); }

// The queue is never empty of room when this is called.
queued_item &append(item_kind kind, item_rows rows, int64_t work, bool lit) {
    queued_item &it = queue.items[queue.size];
    queue.rows[queue.size] = rows;
    ++queue.size;
    it.kind = kind;
    queue.work += work;
    queue.lit += lit ? 1 : 0;
    return it;
}

// A copy of the vertices in the arena, flushing first when they or the
// item do not fit; null when they never would.
const raster_vertex *keep_vertices(const raster_vertex *v, int count) {
    if (count > queue_vertices) return nullptr;
    if (queue.size == queue_items || queue.used_vertices + count > queue_vertices) flush();
    raster_vertex *copy = queue.vertices + queue.used_vertices;
    std::memcpy(copy, v, static_cast<std::size_t>(count) * sizeof(raster_vertex));
    queue.used_vertices += count;
    return copy;
}

// Rows [lo, hi) of a queued clear. Streaming stores skip reading the lines
// they overwrite but leave them out of the cache, so they are used only on
// rows that no other item of the queue draws into or clears: others find
// the lines in the cache.
void clear_rows(int index, int lo, int hi) {
    const clear_item &c = queue.items[index].clear;
    bool streaming = c.streaming;
    for (int i = 0; streaming && i < queue.size; ++i)
        streaming = i == index || queue.rows[i].hi <= lo || queue.rows[i].lo >= hi;
    const std::size_t begin = static_cast<std::size_t>(rs.scanline_offset[lo]);
    const std::size_t end = hi < rs.yres ? static_cast<std::size_t>(rs.scanline_offset[hi])
                                         : static_cast<std::size_t>(rs.xres) * static_cast<std::size_t>(rs.yres);
    if (c.colour) fill_words(c.colour + begin, end - begin, c.colour_word, streaming);
    if (c.depth) fill_words(c.depth + begin, end - begin, c.depth_word, streaming);
}

// One band of a flush: every queued item in submission order, the tables
// stored and the spans filled on rows [lo, hi) only.
void flush_band(void *, int lo, int hi) {
    for (int i = 0; i < queue.size; ++i) {
        const item_rows r = queue.rows[i];
        if (r.hi <= lo || r.lo >= hi) continue;
        const queued_item &it = queue.items[i];
        switch (it.kind) {
        case item_kind::polygon: {
            const polygon_job &j = it.job;
            j.walk(j.v, j.count, lo, hi);
            const int first = std::max(j.rows.first, lo), last = std::min(j.rows.last, hi);
            if (first < last) j.fill(j.p, first, last);
            break;
        }
        case item_kind::precise: {
            const int first = std::max(it.pp.first, lo), last = std::min(it.pp.last, hi);
            if (first < last) precise_draw_rows(it.pp, first, last);
            break;
        }
        case item_kind::clear: clear_rows(i, lo, hi); break;
        }
    }
}

}  // namespace

bool reserve_queue() {
    if (queue.items) return true;
    auto *items = static_cast<queued_item *>(std::calloc(queue_items, sizeof(queued_item)));
    auto *rows = static_cast<item_rows *>(std::calloc(queue_items, sizeof(item_rows)));
    auto *vertices = static_cast<raster_vertex *>(std::calloc(queue_vertices, sizeof(raster_vertex)));
    if (!items || !rows || !vertices) {
        std::free(items);
        std::free(rows);
        std::free(vertices);
        return false;
    }
    queue.items = items;
    queue.rows = rows;
    queue.vertices = vertices;
    return true;
}

// The bands are the same for every thread count: at least band_limit.pixels
// pixels each, whole rows. A queue with little to draw is drawn as one band
// on the calling thread, which leaves the same words.
void flush() {
    if (queue.size == 0) return;
    if (ready()) {
        const int64_t per_band = std::max<int64_t>(band_limit.pixels, 1);
        const int band_rows = static_cast<int>(std::min<int64_t>((per_band + rs.xres - 1) / rs.xres, rs.yres));
        const int bands = (rs.yres + band_rows - 1) / band_rows;
        if (queue.work < 2 * per_band) flush_band(nullptr, 0, rs.yres);
        else run_rows(0, rs.yres, bands, &flush_band, nullptr);
    }
    queue.size = 0;
    queue.used_vertices = 0;
    queue.lit = 0;
    queue.work = 0;
}

void flush_if_lit() {
    if (queue.lit > 0) flush();
}

bool queue_clear(uint32_t *colour, uint32_t *depth, uint32_t colour_word, uint32_t depth_word, std::size_t words) {
    if (!deferring() || !ready()) return false;
    if ((colour && colour != rs.fb->pixels) || (depth && depth != reinterpret_cast<uint32_t *>(rs.fb->zbuffer)))
        return false;
    if (words != static_cast<std::size_t>(rs.xres) * static_cast<std::size_t>(rs.yres)) return false;
    if (queue.size == queue_items) flush();
    queued_item &it = append(item_kind::clear, {0, rs.yres}, static_cast<int64_t>(words), false);
    it.clear = {colour, depth, colour_word, depth_word, streaming_size(words)};
    return true;
}

}  // namespace tq::raster

void tq_finish(void) { tq::raster::flush(); }

void tq_draw_polygon(const raster_vertex *v, int count) {
    using namespace tq;
    using namespace tq::raster;
    if (!v || count <= 0 || !ready()) return;

    // The settings are read once here: nothing can change the flags, the
    // blend codes or the bound texture while one polygon is drawn, so the
    // pixels are the same as reading them at every step. Queued polygons
    // keep what they read here.
    const uint32_t flags = *rs.state;
    const bool phong = (flags & phong_bit) && (flags & lighting_bit);
    const bool smooth = flags & smooth_bit;

    polygon_setup p{};
    p.flat[0] = v[0].r;
    p.flat[1] = v[0].g;
    p.flat[2] = v[0].b;
    p.flat[3] = v[0].a;
    p.tex = polygon_texture(flags);
    p.blend = resolve_blend(*rs.src_blend, *rs.dst_blend);
    const bool blend = (flags & blend_bit) && !p.blend.is_replace;
    const bool defer = deferring();

    if (flags & precise_raster_bits) {
        precise_polygon pp;
        if (!precise_begin(pp, v, count, flags, p, smooth, phong, blend)) return;
        if (defer) {
            if (const raster_vertex *kept = keep_vertices(v, count)) {
                const polygon_rows rows = find_polygon_rows(v, count);
                queued_item &it = append(item_kind::precise, {pp.first, pp.last}, rows.pixels, phong);
                it.pp = pp;
                it.pp.v = kept;
                return;
            }
            flush();
        }
        draw_precise_now(pp, v, count);
        return;
    }

    constexpr edge_walker walkers[2][2] = {{&walk_edges<false, false>, &walk_edges<false, true>},
                                           {&walk_edges<true, false>, &walk_edges<true, true>}};
    const unsigned key = (smooth ? k_smooth : 0) | (phong ? k_phong : 0) | (p.tex ? k_texture : 0) |
                         ((flags & depth_test_bit) ? k_depth_test : 0) |
                         ((flags & depth_write_bit) ? k_depth_write : 0) | (blend ? k_blend : 0);
    polygon_job job{v, count, walkers[smooth][phong], span_fillers[key], p, {}};
    job.rows = find_polygon_rows(v, count);
    if (defer) {
        // The edges store rows from the first filled one down to the one
        // below the last (attributes only), nothing outside the buffer.
        const item_rows stored{job.rows.first, std::min(job.rows.last + 1, rs.yres)};
        if (stored.lo >= stored.hi) return;
        if (const raster_vertex *kept = keep_vertices(v, count)) {
            queued_item &it = append(item_kind::polygon, stored, job.rows.pixels, phong);
            it.job = job;
            it.job.v = kept;
            return;
        }
        flush();
    }
    draw_now(job);
}
