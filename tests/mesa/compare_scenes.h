// Scenes drawn by tarq and by Mesa (OSMesa, llvmpipe) from the same vertex
// lists and the same matrices, to compare the pictures: coverage and colour.
//
// The scenes are unlit (the two lighting equations differ) and their
// colours and texture coordinates are affine functions of position on each
// planar polygon, so that splitting a quad into triangles, as Mesa does,
// gives the same values as drawing it whole. Colours stay inside 0..1:
// OpenGL clamps them, tarq keeps the low bits of what lies outside.
#ifndef OMBRIX_TESTS_MESA_COMPARE_SCENES_H
#define OMBRIX_TESTS_MESA_COMPARE_SCENES_H

#include <cstdint>
#include <string>
#include <vector>

#include <tarq/tarq.h>

namespace compare {

struct point {
    float x, y, z;
    float r, g, b;
    float u, v;
    float a = 1.0f;  // alpha, for the alpha test and blending
};

// The pixel tests and fog of a scene; the defaults leave them off.
struct pixel_ops {
    int depth_func = 1;  // 0 .. 7: NEVER, LESS (the default), ..., ALWAYS
    float clear_depth = 1.0f;
    int alpha_func = -1;  // 0 .. 7 as above; -1: no alpha test
    float alpha_ref = 0.0f;
    bool scissor = false;
    float scissor_box[4] = {};  // x, y from the top-left, width, height, as fractions of the buffer
    bool colour_mask[4] = {true, true, true, true};
    int fog = -1;  // 0 linear, 1 exp, 2 exp2; -1: no fog
    float fog_start = 0.0f, fog_end = 1.0f, fog_density = 1.0f;
    float fog_colour[3] = {};
    bool blend = false;  // source alpha, one minus source alpha
};

struct polygon {
    std::vector<point> p;  // 3 or 4 corners, clockwise as seen, or a list of `mode`
    int texture = 0;       // index into the scene's textures, -1: untextured
    // 0: a triangle or a quad; else a tarq primitive code, a strip, fan,
    // polygon, line list, strip or loop, or points of every point.
    int mode = 0;
};

// A texture as both renderers get it, in tarq's codes (draw_mesa maps them
// to OpenGL's). Format 0 is the checker's words through tq_tex_image; any
// other is texture_bytes() of that format, uploaded with rows of 1-byte
// alignment.
struct texture_setup {
    int format = 0;
    int width = 8, height = 8;
    int min_filter = TQ_NEAREST, mag_filter = TQ_NEAREST;
    int wrap_s = TQ_REPEAT, wrap_t = TQ_REPEAT;
    int env = TQ_MODULATE;
    float border[4] = {0, 0, 0, 0};
};

// The bytes of a texture_setup of a byte format: a colour ramp across, a
// ramp down, a checker in blue and in alpha, as the format keeps them.
std::vector<unsigned char> texture_bytes(const texture_setup &t);

struct scene {
    const char *name;
    float projection[16], modelview[16];  // row-major, as tarq keeps them
    bool textured, depth_test;
    std::vector<polygon> polygons;
    std::vector<texture_setup> textures = std::vector<texture_setup>(1);  // when textured: the checker
    pixel_ops ops = {};
    bool flat = false;
    int front_face = TQ_CW, cull_face = TQ_BACK;
    bool culling = true;
    std::vector<std::vector<float>> clip_planes = {};  // (a, b, c, d) under the modelview
    double max_difference = 5.0;                       // the mean colour difference allowed
    float line_width = 0, point_size = 0;              // lines and points: the width and size set (0: not set)
    int stipple_factor = 0;                            // > 0: lines stippled with this factor and pattern
    unsigned stipple_pattern = 0xffff;
    double min_iou = 0.99;  // the coverage agreement required
    bool offset = false;    // polygon offset on, by these factor and units
    float offset_factor = 0, offset_units = 0;
};

// The scenes for a buffer of the given aspect ratio.
std::vector<scene> scenes(float aspect);

// The scenes of texture filters, wraps, formats and functions.
std::vector<scene> texture_scenes(float aspect);

// The checker both renderers sample: 8x8 texels of 0xAARRGGBB, opaque.
const std::vector<std::uint32_t> &checker();

struct picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;  // 0xAARRGGBB, top row first; 0 where nothing was drawn
};

// tarq, from a fresh context, with the three precision capabilities on or off.
picture draw_tarq(const scene &s, int width, int height, bool precise);
// Mesa through OSMesa; false (with a message) when no context can be made.
bool draw_mesa(const scene &s, int width, int height, picture &out, std::string &error);

struct agreement {
    double iou;              // drawn by both / drawn by either
    double mean_difference;  // mean |difference| of r, g, b in levels, where both drew
};
agreement compare(const picture &a, const picture &b);

}  // namespace compare

#endif
