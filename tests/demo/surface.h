// Test surfaces: a 32-bit SDL surface (0x00RRGGBB unless other masks are
// given) over memory the test owns,
// with optional padding at the end of each row and one guard row above and
// below, all filled with a sentinel so that stray writes show.
#ifndef OMBRIX_TEST_SURFACE_H
#define OMBRIX_TEST_SURFACE_H

#include <SDL.h>

#include <cstdint>
#include <vector>

constexpr uint32_t sentinel = 0xDEADBEEFu;

struct test_surface {
    int w, h, stride;           // stride: words per row, w + padding
    std::vector<uint32_t> mem;  // guard row, h rows, guard row
    SDL_Surface *s;

    test_surface(int width, int height, int pad, uint32_t rmask = 0x00FF0000, uint32_t gmask = 0x0000FF00,
                 uint32_t bmask = 0x000000FF, uint32_t amask = 0)
        : w(width), h(height), stride(width + pad), mem(static_cast<std::size_t>(height + 2) * (width + pad), sentinel) {
        s = SDL_CreateRGBSurfaceFrom(mem.data() + stride, w, h, 32, stride * 4, rmask, gmask, bmask, amask);
    }
    ~test_surface() { SDL_FreeSurface(s); }
    test_surface(const test_surface &) = delete;
    test_surface &operator=(const test_surface &) = delete;

    // Word at column x of row y, where y = -1 and y = h are the guard rows
    // and x >= w the padding.
    uint32_t at(int x, int y) const { return mem[static_cast<std::size_t>(y + 1) * stride + x]; }
};

#endif
