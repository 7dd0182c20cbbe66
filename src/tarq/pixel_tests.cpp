// The pixel-test and fog calls: they only store, checked; a polygon reads
// the settings when it is set up (raster/setup.cpp resolves them).
#include "raster/pixel_tests.h"

namespace tq {

pixel_settings pixel_state;

namespace {

bool is_comparison(int func) { return func >= TQ_NEVER && func <= TQ_ALWAYS; }

}  // namespace
}  // namespace tq

using tq::pixel_state;

void tq_depth_func(int func) {
    if (tq::is_comparison(func)) pixel_state.depth_func = func;
}

void tq_alpha_func(int func, float ref) {
    if (!tq::is_comparison(func)) return;
    pixel_state.alpha_func = func;
    pixel_state.alpha_ref = ref;
}

void tq_scissor(int x, int y, int width, int height) {
    if (width < 0 || height < 0) return;
    pixel_state.scissor[0] = x;
    pixel_state.scissor[1] = y;
    pixel_state.scissor[2] = width;
    pixel_state.scissor[3] = height;
}

void tq_color_mask(int r, int g, int b, int a) {
    pixel_state.colour_keep = (r ? 0u : 0x00ff0000u) | (g ? 0u : 0x0000ff00u) | (b ? 0u : 0x000000ffu) |
                              (a ? 0u : 0xff000000u);
}

void tq_fog_mode(int mode) {
    if (mode == TQ_FOG_LINEAR || mode == TQ_FOG_EXP || mode == TQ_FOG_EXP2) pixel_state.fog_mode = mode;
}

void tq_fog_range(float start, float end) {
    pixel_state.fog_start = start;
    pixel_state.fog_end = end;
}

void tq_fog_density(float density) {
    if (density >= 0.0f) pixel_state.fog_density = density;
}

void tq_fog_color(float r, float g, float b, float a) {
    pixel_state.fog_colour[0] = r;
    pixel_state.fog_colour[1] = g;
    pixel_state.fog_colour[2] = b;
    pixel_state.fog_colour[3] = a;
}
