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

#include "../numeric.h"
#include "../pool.h"
#include "rasterizer.h"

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

inline int polygon_bands(const polygon_rows &r) {
    const int threads = thread_count();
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
