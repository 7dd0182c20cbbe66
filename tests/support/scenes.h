// The golden scenes: small pictures, each drawn through the public API from
// a fresh context, each showing one capability of the library.
#ifndef OMBRIX_TESTS_GOLDEN_SCENES_H
#define OMBRIX_TESTS_GOLDEN_SCENES_H

#include <cstdint>
#include <vector>

#include <tarq/tarq.h>

#include "context_reset.h"
#include "internal.h"

namespace golden {

// Draws the scene into the current buffers of `width` x `height` pixels.
// Scenes place everything relative to the buffer, so any 4:3 size works.
using scene_fn = void (*)(int width, int height);

struct scene {
    const char *name;
    int width, height;  // size of the committed reference
    float clear[4];     // clear colour r, g, b, a
    float clear_depth;
    scene_fn draw;
    const char *shows;  // one line for the gallery
};

const std::vector<scene> &scenes();

// Called after every primitive that the scenes hand to the rasterizer, with
// the vertices as tq_draw_polygon received them; null when nobody listens.
using polygon_hook = void (*)(const raster_vertex *v, int count);
extern polygon_hook on_polygon;

// Called after every segment or point the scenes hand to the rasterizer.
using line_hook = void (*)(const tq::drawn_line &line);
extern line_hook on_line;

struct picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> colour;
    std::vector<fixed> depth;
};

// Gives back every texture and both buffers, zeroes `state` as a freshly
// started program has it (context_reset.h), calls tq_init and tq_viewport
// and clears.
void fresh_context(int width, int height, const scene &s);

// fresh_context, the scene, and a copy of the buffers; the context is
// released afterwards (release_context).
picture render(const scene &s, int width, int height);

}  // namespace golden

#endif
