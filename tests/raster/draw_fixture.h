// A fresh context with a buffer, and helpers to hand screen-space
// polygons straight to the rasterizer.
#ifndef TARQ_TESTS_DRAW_FIXTURE_H
#define TARQ_TESTS_DRAW_FIXTURE_H

#include <initializer_list>
#include <vector>

#include "fresh_context.h"

// A screen-space vertex at (x, y) pixels, given as doubles for the tests'
// convenience; everything else zero but for an opaque white colour.
inline raster_vertex screen_vertex(double x, double y) {
    raster_vertex v{};
    v.x = static_cast<fixed>(x * 65536);
    v.y = static_cast<fixed>(y * 65536);
    v.r = v.g = v.b = v.a = 65536;
    return v;
}

class DrawContext : public FreshContext {
protected:
    int width = 64, height = 48;

    void SetUp() override {
        FreshContext::SetUp();
        tq_viewport(0, 0, width, height);
        tq_clear(TQ_COLOR_BUFFER_BIT);  // colour 0, depth 0
        tq_disable(TQ_DEPTH_TEST);      // tests that need it switch it on
    }
    uint32_t pixel(int x, int y) const { return state.fb.pixels[y * width + x]; }
    fixed depth(int x, int y) const { return state.fb.zbuffer[y * width + x]; }
    int drawn() const {
        int n = 0;
        for (int i = 0; i < width * height; ++i) n += state.fb.pixels[i] != 0;
        return n;
    }
    void draw(std::vector<raster_vertex> v) { tq_draw_polygon(v.data(), static_cast<int>(v.size())); }
};

#endif
