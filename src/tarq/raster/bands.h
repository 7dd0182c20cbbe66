// Cutting a polygon into bands of rows for the worker threads.
//
// A polygon is set up on the calling thread; then each band [lo, hi) of its
// rows [first, last) walks every edge, storing only the edge-table rows it
// owns (stored_rows), and fills its own spans. The bands own disjoint rows of
// the tables and of the buffers, so the tables and pixels end up exactly as
// one walk and one fill over all rows leave them, whatever the thread count.
#ifndef TARQ_RASTER_BANDS_H
#define TARQ_RASTER_BANDS_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "../numeric.h"
#include "../pool.h"
#include "rasterizer.h"
#include "span.h"

namespace tq::raster {

// The rows a polygon fills, [first, last), and about how many pixels its
// bounding box holds inside the buffer.
struct polygon_rows {
    int first, last;
    int64_t pixels;
};

inline polygon_rows find_polygon_rows(const raster_vertex *v, int count) {
    int lowest = rs.yres, highest = 0;
    int32_t left = rs.xres, right = 0;
    for (int i = 0; i < count; ++i) {
        const int row = round_fixed(v[i].y);
        lowest = std::min(lowest, row);
        highest = std::max(highest, row);
        const int32_t col = round_fixed(v[i].x);
        left = std::min(left, col);
        right = std::max(right, col);
    }
    polygon_rows r{std::max(lowest, 0), std::min(highest, rs.yres), 0};
    const int64_t cols = static_cast<int64_t>(std::min(right, rs.xres)) - std::max<int32_t>(left, 0);
    if (r.first < r.last && cols > 0) r.pixels = cols * (r.last - r.first);
    return r;
}

// A polygon is cut into no more bands than keep each one at least
// rs.band_limit large (see band_limits).
// Bands per thread: more than one evens out uneven rows and late wake-ups.
constexpr int bands_per_thread = 2;

// The thread count is a budget: a worker is woken only for a share of work
// that pays for its wake-up and for the bands it adds (every band visits
// every queued item and sets up again each polygon that crosses into it),
// about this many band limits of work; less than twice that is drawn on
// the calling thread alone.
constexpr int64_t band_limits_worth_a_thread = 64;

// What drawing costs, in units of about a pixel of a vectorised 16.16 span
// (flat colour or texture, no depth test or blending): a fifth of a
// nanosecond or so on one core of a current x86 processor. The figures are
// relative costs read off timed flushes of each kind of polygon; they only
// choose how many threads and bands a flush gets, never what is drawn, so
// they can be retuned freely when a span loop gets faster.
//
// The 16.16 filler: a pixel of its vectorised span counts 1, of the
// per-pixel pipeline pipeline_pixel_work, lit per pixel phong_pixel_work.
constexpr int64_t pipeline_pixel_work = 4;
constexpr int64_t phong_pixel_work = 8;
// The centre-sampling filler evaluates every attribute in single precision
// at each pixel centre: a pixel of its vectorised span counts
// centre_simd_pixel_work, of its per-pixel pipeline centre_pixel_work, plus
// centre_persp_pixel_work under perspective correction (a reciprocal a
// pixel), centre_texel_work when it samples a texture in the pipeline,
// centre_blend_work when it blends and centre_tests_work under the pixel
// tests (fog, alpha test, scissor, colour mask).
constexpr int64_t centre_simd_pixel_work = 2;
constexpr int64_t centre_pixel_work = 10;
constexpr int64_t centre_persp_pixel_work = 2;
constexpr int64_t centre_texel_work = 12;
constexpr int64_t centre_blend_work = 12;
constexpr int64_t centre_tests_work = 30;
// Its edge walk steps every attribute in double precision and each row's
// span start divides once: this much a row the polygon covers.
constexpr int64_t centre_row_work = 40;
// A polygon's set-up in a band counts polygon_work, and clear_words_per_work
// words of one buffer filled by a clear count one.
constexpr int64_t polygon_work = 1024;
constexpr int64_t clear_words_per_work = 3;

// The cost of one pixel of a polygon drawn with span key `key` (with
// key_persp for the centre filler) by the centre filler or the 16.16 one;
// `simd` when the key's vectorised span draws it.
constexpr int64_t pixel_work(unsigned key, bool centred, bool simd) {
    if (!centred) {
        if (key & key_phong) return phong_pixel_work;
        return simd ? 1 : pipeline_pixel_work;
    }
    const int64_t persp = (key & key_persp) ? centre_persp_pixel_work : 0;
    if (simd && !(key & key_tests)) return centre_simd_pixel_work + persp;  // the tests run per pixel
    return ((key & key_phong) ? phong_pixel_work : 0) + centre_pixel_work + persp +
           ((key & key_texture) ? centre_texel_work : 0) + ((key & key_blend) ? centre_blend_work : 0) +
           ((key & key_tests) ? centre_tests_work : 0);
}

// The threads worth waking for `work`, the caller included: 1 to the
// pool's count.
inline int threads_for(int64_t work) {
    const int64_t per_thread = std::max<int64_t>(rs.band_limit.pixels, 1) * band_limits_worth_a_thread;
    const int64_t n = std::min<int64_t>(work / per_thread, thread_count());
    return n > 1 ? static_cast<int>(n) : 1;
}

// The work of drawing a polygon whose pixels each cost pixel_work and its
// rows row_work: its area in whole pixels (from the vertices rounded to
// pixels, at most its bounding box inside the buffer), which a thin
// polygon's bounding box would overstate many times, its rows and its
// set-up.
inline int64_t polygon_work_of(const raster_vertex *v, int count, const polygon_rows &r, int64_t pixel_work,
                               int64_t row_work) {
    int64_t twice_area = 0;
    for (int i = 0; i < count; ++i) {
        const raster_vertex &a = v[i], &b = v[i + 1 < count ? i + 1 : 0];
        twice_area += int64_t{round_fixed(a.x)} * round_fixed(b.y) - int64_t{round_fixed(b.x)} * round_fixed(a.y);
    }
    const int64_t area = std::min(std::abs(twice_area) / 2 + 1, r.pixels);
    return area * pixel_work + int64_t{r.last - r.first} * row_work + polygon_work;
}

inline int polygon_bands(const polygon_rows &r, int threads) {
    if (threads <= 1 || r.first >= r.last) return 1;
    const int64_t by_rows = (r.last - r.first) / std::max(rs.band_limit.rows, 1);
    const int64_t by_pixels = r.pixels / std::max<int64_t>(rs.band_limit.pixels, 1);
    const int64_t n = std::min<int64_t>({int64_t{threads} * bands_per_thread, by_rows, by_pixels});
    return n > 1 ? static_cast<int>(n) : 1;
}

// The edge-table rows band [lo, hi) stores: its own rows, and for the first
// and last bands everything above and below, so that the rows an edge walk
// stores outside [first, last) (the attributes of the row below the last)
// are stored too, exactly once.
struct band_rows {
    int lo, hi;
};

inline band_rows stored_rows(const polygon_rows &r, int lo, int hi) {
    return {lo == r.first ? 0 : lo, hi == r.last ? rs.yres : hi};
}

}  // namespace tq::raster

#endif
