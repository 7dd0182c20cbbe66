// The colour and depth buffers: allocation, clearing and release.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "numeric.h"
#include "raster/queue.h"
#include <tarq/tarq.h>

namespace {

// Words in each buffer as allocated; the record's sides are public, so the
// fills trust this count rather than them.
std::size_t allocated_words = 0;

void release_buffers() {
    allocated_words = 0;
    std::free(state.fb.pixels);
    std::free(state.fb.zbuffer);
    state.fb.pixels = nullptr;
    state.fb.zbuffer = nullptr;
}

// Word count of a buffer the library can draw into, or 0 for a size it
// cannot: a side of 0 or less, a side above TQ_MAX_SIZE (the rasterizer's
// 16-bit coordinates), or a byte count that does not fit.
std::size_t buffer_words(int width, int height) {
    if (width <= 0 || height <= 0 || width > TQ_MAX_SIZE || height > TQ_MAX_SIZE) return 0;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (n > std::numeric_limits<std::size_t>::max() / 4) return 0;
    return n;
}

// Colour component to byte: times 255.0, truncated toward zero, low 8 bits.
std::uint32_t clear_byte(float c) {
    return static_cast<std::uint32_t>(tq::trunc_i32(static_cast<double>(c) * 255.0)) & 0xffu;
}

}  // namespace

void tq_viewport(int /*x*/, int /*y*/, int width, int height) {
    tq::raster::flush(tq::raster::flush_reason::buffers);
    state.fb.width = width;
    state.fb.height = height;
    release_buffers();

    const std::size_t n = buffer_words(width, height);
    if (n == 0) return;
    state.fb.pixels = static_cast<std::uint32_t *>(std::malloc(n * sizeof(std::uint32_t)));
    if (!state.fb.pixels) return;
    state.fb.zbuffer = static_cast<fixed *>(std::malloc(n * sizeof(fixed)));
    if (!state.fb.zbuffer) {
        release_buffers();
        return;
    }
    allocated_words = n;
    tq_rasterizer_setup(&state.fb);
}

uint32_t *tq_get_pixel_data(void) {
    tq::raster::flush(tq::raster::flush_reason::read_back);
    return state.fb.pixels;
}

void tq_clear_color(float r, float g, float b, float a) {
    state.clear_color[0] = r;
    state.clear_color[1] = g;
    state.clear_color[2] = b;
    state.clear_color[3] = a;
}

void tq_clear_depth(float depth) { state.clear_depth = depth; }

void tq_clear(unsigned mask) {
    const std::size_t n = allocated_words;
    if (n == 0) return;

    const float *c = state.clear_color;
    const std::uint32_t pixel =
        clear_byte(c[3]) << 24 | clear_byte(c[0]) << 16 | clear_byte(c[1]) << 8 | clear_byte(c[2]);
    const fixed depth = tq::to_fixed(state.clear_depth);

    std::uint32_t *colour = (mask & TQ_COLOR_BUFFER_BIT) ? state.fb.pixels : nullptr;
    std::uint32_t *depth_words = (mask & TQ_DEPTH_BUFFER_BIT) ? reinterpret_cast<std::uint32_t *>(state.fb.zbuffer) : nullptr;
    tq::raster::clear(colour, depth_words, pixel, static_cast<std::uint32_t>(depth), n);
}

void tq_destroy(void) {
    tq::raster::resize_pool(1, false);
    release_buffers();
}
