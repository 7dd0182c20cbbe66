// The golden scenes. Each draws through tq_begin / tq_vertex and the matrix,
// light and texture calls, never through the rasterizer directly.
#include "scenes.h"

#include <cmath>
#include <vector>

#include "internal.h"

namespace golden {

polygon_hook on_polygon = nullptr;
line_hook on_line = nullptr;

namespace {

// Every vertex of the scenes goes through here, so that a listener sees each
// primitive that tq_vertex completes: the polygon as the rasterizer got it
// (clipped, turned to the drawn winding), or none at all.
void vertex(float x, float y, float z) {
    tq::last_polygon = {nullptr, 0};
    tq::last_line.kind = 0;
    tq_vertex(x, y, z);
    if (tq::last_polygon.count > 0 && on_polygon) on_polygon(tq::last_polygon.v, tq::last_polygon.count);
    if (tq::last_line.kind != 0 && on_line) on_line(tq::last_line);
}

// tq_end, which draws a TQ_POLYGON, seen the same way.
void end() {
    tq::last_polygon = {nullptr, 0};
    tq::last_line.kind = 0;
    tq_end();
    if (tq::last_polygon.count > 0 && on_polygon) on_polygon(tq::last_polygon.v, tq::last_polygon.count);
    if (tq::last_line.kind != 0 && on_line) on_line(tq::last_line);
}

// Identity matrices: vertices are given in normalised device coordinates.
void flat_projection() {
    tq_matrix_mode(TQ_PROJECTION);
    tq_load_identity();
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();
}

void perspective(int width, int height, float fovy = 45.0f, float znear = 1.0f, float zfar = 100.0f) {
    tq_matrix_mode(TQ_PROJECTION);
    tq_load_identity();
    tq_perspective(fovy, static_cast<float>(width) / static_cast<float>(height), znear, zfar);
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();
}

// A quad with corners given clockwise as seen by the viewer (y up), each
// with its colour.
struct corner {
    float x, y, z;
    float r, g, b, a;
    float u = 0, v = 0;
};
void quad(const corner (&c)[4]) {
    tq_begin(TQ_QUADS);
    for (const corner &k : c) {
        tq_color4(k.r, k.g, k.b, k.a);
        tq_tex_coord(k.u, k.v);
        vertex(k.x, k.y, k.z);
    }
    tq_end();
}
// An axis-aligned rectangle from (x0, y0) (top-left) to (x1, y1) in device
// coordinates, one colour.
void rect(float x0, float y0, float x1, float y1, float z, float r, float g, float b, float a) {
    quad({{x0, y0, z, r, g, b, a, 0, 0}, {x1, y0, z, r, g, b, a, 1, 0}, {x1, y1, z, r, g, b, a, 1, 1}, {x0, y1, z, r, g, b, a, 0, 1}});
}

int upload(int width, int height, const std::vector<std::uint32_t> &texels) {
    int id = 0;
    tq_gen_textures(1, &id);
    tq_bind_texture(TQ_TEXTURE_2D, id);
    tq_tex_image(TQ_TEXTURE_2D, 0, 3, width, height, 0, 0, 0, texels.data());
    return id;
}

// A sphere of lat-long quads, each wound clockwise as seen from outside, so
// that only its front half is drawn. Normals are the outward unit vectors.
void sphere(float radius, int stacks, int slices) {
    auto point = [&](int i, int j, float out[3]) {
        const double theta = 3.141592653589793 * i / stacks;
        const double phi = 2 * 3.141592653589793 * j / slices;
        out[0] = static_cast<float>(std::sin(theta) * std::cos(phi));
        out[1] = static_cast<float>(std::cos(theta));
        out[2] = static_cast<float>(std::sin(theta) * std::sin(phi));
    };
    tq_begin(TQ_QUADS);
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            float p[4][3];
            point(i, j, p[0]), point(i + 1, j, p[1]), point(i + 1, j + 1, p[2]), point(i, j + 1, p[3]);
            // Diagonals' cross product against the outward direction: positive
            // means counter-clockwise from outside, so the order is reversed.
            const float d1[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const float d2[3] = {p[3][0] - p[1][0], p[3][1] - p[1][1], p[3][2] - p[1][2]};
            const float n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                                d1[0] * d2[1] - d1[1] * d2[0]};
            const float c[3] = {p[0][0] + p[2][0], p[0][1] + p[2][1], p[0][2] + p[2][2]};
            const bool reverse = n[0] * c[0] + n[1] * c[1] + n[2] * c[2] > 0;
            for (int k = 0; k < 4; ++k) {
                const float *q = p[reverse ? 3 - k : k];
                tq_normal(q[0], q[1], q[2]);
                vertex(q[0] * radius, q[1] * radius, q[2] * radius);
            }
        }
    }
    tq_end();
}

// ---- Scenes ----------------------------------------------------------------

// Left: a smooth triangle with red, green and blue corners. Right: a smooth
// quad with four corner colours, and under it a flat triangle that takes its
// first vertex's colour (orange) although its other corners differ.
void smooth_shading(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    tq_begin(TQ_TRIANGLES);
    tq_color3(1, 0, 0), vertex(-0.95f, -0.85f, 0);
    tq_color3(0, 1, 0), vertex(-0.5f, 0.9f, 0);
    tq_color3(0, 0, 1), vertex(-0.05f, -0.85f, 0);
    tq_end();
    quad({{0.05f, 0.9f, 0, 1, 1, 1, 1}, {0.95f, 0.9f, 0, 1, 0, 1, 1}, {0.95f, 0.05f, 0, 0, 1, 1, 1}, {0.05f, 0.05f, 0, 0.2f, 0.2f, 0.2f, 1}});
    tq_shade_model(TQ_FLAT);
    tq_begin(TQ_TRIANGLES);
    tq_color3(1, 0.5f, 0), vertex(0.05f, -0.9f, 0);
    tq_color3(0, 0, 1), vertex(0.5f, -0.05f, 0);
    tq_color3(0, 1, 0), vertex(0.95f, -0.9f, 0);
    tq_end();
}

// Near red, middle green and far blue rectangles drawn in that order, and
// two slanted quads that cut through each other along a vertical line.
void overlapping_quads() {
    flat_projection();
    tq_enable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    rect(-0.9f, 0.9f, -0.2f, 0.1f, 0.2f, 1, 0, 0, 1);
    rect(-0.6f, 0.6f, 0.1f, -0.2f, 0.5f, 0, 1, 0, 1);
    rect(-0.3f, 0.3f, 0.4f, -0.5f, 0.8f, 0, 0, 1, 1);
    // z from 0.1 at the left to 0.9 at the right, and the other way round.
    quad({{-0.1f, -0.3f, 0.1f, 1, 1, 0, 1}, {0.9f, -0.3f, 0.9f, 1, 1, 0, 1}, {0.9f, -0.6f, 0.9f, 1, 0.6f, 0, 1}, {-0.1f, -0.6f, 0.1f, 1, 0.6f, 0, 1}});
    quad({{0.1f, -0.1f, 0.9f, 0, 1, 1, 1}, {0.7f, -0.1f, 0.1f, 0, 1, 1, 1}, {0.7f, -0.9f, 0.1f, 0.6f, 0, 1, 1}, {0.1f, -0.9f, 0.9f, 0.6f, 0, 1, 1}});
}

// Depth writes on: red hides green hides blue; the slanted quads meet along
// a line.
void depth_write(int, int) { overlapping_quads(); }

// Depth writes off: every pixel passes against the cleared depth and the
// last drawn wins (blue over green over red); the depth buffer stays clear.
void depth_nowrite(int, int) {
    tq_depth_mask(0);
    overlapping_quads();
}

// A per-pixel lit sphere over a per-pixel lit floor: a directional light
// from the upper left, a point light just right of the sphere and low over
// the floor, a local viewer, blue diffuse and white specular.
void phong_lights(int width, int height) {
    perspective(width, height);
    tq_enable(TQ_DEPTH_TEST);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_PHONG);
    tq_enable(TQ_LIGHT0);
    tq_enable(TQ_LIGHT1);
    tq_light_model(TQ_LIGHT_MODEL_LOCAL_VIEWER, 1);
    const float from_upper_left[4] = {0.6f, -0.6f, -0.5f, 0.0f};
    const float point[4] = {1.6f, -0.6f, -3.2f, 1.0f};
    tq_light(TQ_LIGHT0, TQ_POSITION, from_upper_left);
    tq_light(TQ_LIGHT1, TQ_POSITION, point);
    const float ambient[4] = {0.05f, 0.05f, 0.08f, 1.0f};
    const float diffuse[4] = {0.2f, 0.35f, 0.8f, 1.0f};
    const float specular[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    tq_light_modelv(TQ_LIGHT_MODEL_AMBIENT, ambient);
    tq_materialv(TQ_DIFFUSE, diffuse);
    tq_materialv(TQ_SPECULAR, specular);
    tq_material(TQ_SHININESS, 6.0f);

    // The floor, y = -1.2, from z = -2.5 to -9, normal up.
    tq_begin(TQ_QUADS);
    tq_normal(0, 1, 0);
    vertex(-4, -1.2f, -9), vertex(4, -1.2f, -9), vertex(4, -1.2f, -2.5f), vertex(-4, -1.2f, -2.5f);
    tq_end();

    tq_translate(-0.3f, 0.1f, -4.5f);
    tq_rotate(20, 1, 0, 0);
    const float warm[4] = {0.8f, 0.3f, 0.2f, 1.0f};
    tq_materialv(TQ_DIFFUSE, warm);
    sphere(1.1f, 12, 20);
}

// A per-vertex lit sphere, smooth shaded, squashed by a non-uniform scale
// with TQ_NORMALIZE putting its normals back to unit length, lit by a
// directional and a point light.
void vertex_lighting(int width, int height) {
    perspective(width, height);
    tq_enable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_LIGHT0);
    tq_enable(TQ_LIGHT2);
    tq_enable(TQ_NORMALIZE);
    const float from_left[4] = {1.0f, 0.0f, -0.3f, 0.0f};
    const float above_right[4] = {2.0f, 2.0f, -2.0f, 1.0f};
    tq_light(TQ_LIGHT0, TQ_POSITION, from_left);
    tq_light(TQ_LIGHT2, TQ_POSITION, above_right);
    const float diffuse[4] = {0.3f, 0.7f, 0.3f, 1.0f};
    const float specular[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    tq_materialv(TQ_DIFFUSE, diffuse);
    tq_materialv(TQ_SPECULAR, specular);
    tq_material(TQ_SHININESS, 10.0f);
    tq_translate(0, 0, -4.2f);
    tq_rotate(-30, 0, 1, 0);
    tq_scale(1.6f, 0.9f, 1.0f);
    sphere(1.0f, 10, 16);
}

// Dense meshes: two finely divided spheres, each with
// thousands of quads a few pixels across, lit by a directional and a point
// light with a local viewer; per vertex on the left, per pixel on the right.
// Every vertex's transform and lighting rounds many times, so a build that
// keeps floats in wider registers shows here first.
void dense_lighting(int width, int height) {
    perspective(width, height);
    tq_enable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_LIGHT0);
    tq_enable(TQ_LIGHT1);
    tq_light_model(TQ_LIGHT_MODEL_LOCAL_VIEWER, 1);
    const float from_upper_left[4] = {0.6f, -0.6f, -0.5f, 0.0f};
    const float point[4] = {1.6f, 1.2f, -2.0f, 1.0f};
    tq_light(TQ_LIGHT0, TQ_POSITION, from_upper_left);
    tq_light(TQ_LIGHT1, TQ_POSITION, point);
    const float diffuse[4] = {0.75f, 0.45f, 0.25f, 1.0f};
    const float specular[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    tq_materialv(TQ_DIFFUSE, diffuse);
    tq_materialv(TQ_SPECULAR, specular);
    tq_material(TQ_SHININESS, 12.0f);
    tq_push_matrix();
    tq_translate(-1.15f, 0, -4.0f);
    tq_rotate(25, 1, 0.3f, 0);
    sphere(1.0f, 48, 64);
    tq_pop_matrix();
    tq_enable(TQ_PHONG);
    tq_translate(1.15f, 0, -4.0f);
    tq_rotate(-25, 1, -0.3f, 0);
    sphere(1.0f, 48, 64);
}

// A 10 x 10 grid over a background whose colour and alpha vary across the
// buffer: column i uses source factor 500 + i, row j destination factor
// 500 + j, for a cell colour that runs from pale yellow to cyan with alpha
// 0.6. The first column (source TQ_ZERO) with row 1 (TQ_ONE) shows the
// background, and cell (1, 0) the cell colour unblended.
void all_precision_caps();

void blend_factor_grid(bool precise) {
    flat_projection();
    if (precise) all_precision_caps();
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    quad({{-1, 1, 0, 1, 0.1f, 0.1f, 0.0f}, {1, 1, 0, 0.1f, 1, 0.2f, 0.35f}, {1, -1, 0, 0.1f, 0.2f, 1, 1.0f}, {-1, -1, 0, 0.9f, 0.9f, 0.1f, 0.7f}});
    tq_enable(TQ_BLEND);
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            tq_blend_func(TQ_ZERO + i, TQ_ZERO + j);
            const float x0 = -1 + 0.2f * i + 0.02f, x1 = x0 + 0.16f;
            const float y0 = 1 - 0.2f * j - 0.02f, y1 = y0 - 0.16f;
            // With the centre filler the colours also leave 0.0..1.0.
            const float hi = precise ? 1.3f : 1.0f, lo = precise ? -0.2f : 0.2f;
            quad({{x0, y0, 0, hi, 1, 0.6f, 0.6f}, {x1, y0, 0, lo, 1, 1, precise ? 1.2f : 0.6f}, {x1, y1, 0, lo, 1, 1, 0.6f}, {x0, y1, 0, 1, hi, 0.6f, precise ? -0.1f : 0.6f}});
        }
    }
}
void blend_factors(int, int) { blend_factor_grid(false); }
void blend_factors_precise(int, int) { blend_factor_grid(true); }

// An 8 x 8 checker (power of two) with half-transparent dark squares: a
// quad whose coordinates run from -1.5 to 2.5 (four repetitions, through
// negative values), and a tilted quad modulating it by a smooth colour.
void texture_wrap(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    std::vector<std::uint32_t> texels(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texels[static_cast<std::size_t>(y * 8 + x)] =
                ((x + y) & 1) ? 0x80203060u : (0xff000000u | (static_cast<std::uint32_t>(x * 32) << 16) | static_cast<std::uint32_t>(0x80 + y * 16));
    upload(8, 8, texels);
    tq_enable(TQ_TEXTURE_2D);
    tq_shade_model(TQ_SMOOTH);
    quad({{-0.95f, 0.95f, 0, 1, 1, 1, 1, -1.5f, -1.5f}, {0.1f, 0.95f, 0, 1, 1, 1, 1, 2.5f, -1.5f}, {0.1f, -0.45f, 0, 1, 1, 1, 1, 2.5f, 2.5f}, {-0.95f, -0.45f, 0, 1, 1, 1, 1, -1.5f, 2.5f}});
    quad({{0.5f, 0.95f, 0, 1, 1, 1, 1, 0, 0}, {0.98f, 0.2f, 0, 1, 0.2f, 0.2f, 1, 1.7f, -0.3f}, {0.4f, -0.95f, 0, 0.2f, 1, 0.2f, 1, 1.7f, 1.9f}, {-0.2f, -0.3f, 0, 0.2f, 0.2f, 1, 1, -0.4f, 1.2f}});
}

// Textures whose sides are not powers of two: 5 x 3 and 12 x 10 sampled
// over -1 to 2, where the masks are no wrap masks and rows overlap, and
// 16 x 6 (a power-of-two width over an odd height) over 0 to 1.
void texture_npot(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_enable(TQ_TEXTURE_2D);
    auto gradient_texels = [](int w, int h) {
        std::vector<std::uint32_t> t(static_cast<std::size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t[static_cast<std::size_t>(y * w + x)] = 0xff000000u |
                                                         (static_cast<std::uint32_t>(255 * x / (w - 1)) << 16) |
                                                         (static_cast<std::uint32_t>(255 * y / (h - 1)) << 8) |
                                                         static_cast<std::uint32_t>((x + y) % 2 ? 0xc0 : 0x20);
        return t;
    };
    upload(5, 3, gradient_texels(5, 3));
    quad({{-0.95f, 0.95f, 0, 1, 1, 1, 1, -1, -1}, {-0.05f, 0.95f, 0, 1, 1, 1, 1, 2, -1}, {-0.05f, 0.05f, 0, 1, 1, 1, 1, 2, 2}, {-0.95f, 0.05f, 0, 1, 1, 1, 1, -1, 2}});
    upload(12, 10, gradient_texels(12, 10));
    quad({{0.05f, 0.95f, 0, 1, 1, 1, 1, -1, -1}, {0.95f, 0.95f, 0, 1, 1, 1, 1, 2, -1}, {0.95f, 0.05f, 0, 1, 1, 1, 1, 2, 2}, {0.05f, 0.05f, 0, 1, 1, 1, 1, -1, 2}});
    upload(16, 6, gradient_texels(16, 6));
    quad({{-0.95f, -0.05f, 0, 1, 1, 1, 1, 0, 0}, {0.95f, -0.05f, 0, 1, 1, 1, 1, 1, 0}, {0.95f, -0.95f, 0, 1, 1, 1, 1, 1, 1}, {-0.95f, -0.95f, 0, 1, 1, 1, 1, 0, 1}});
}

// A smooth quad whose corners lie far outside all four sides, then a
// triangle through each side of the buffer and one over each corner.
void buffer_edges(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    quad({{-3, 3, 0, 0.1f, 0.1f, 0.3f, 1}, {3, 3, 0, 0.3f, 0.1f, 0.1f, 1}, {3, -3, 0, 0.1f, 0.3f, 0.1f, 1}, {-3, -3, 0, 0.3f, 0.3f, 0.3f, 1}});
    tq_begin(TQ_TRIANGLES);
    // left, top, right, bottom
    tq_color3(1, 0, 0), vertex(-1.6f, 0.2f, 0), tq_color3(1, 1, 0), vertex(-0.5f, 0.1f, 0),
        tq_color3(1, 0, 1), vertex(-1.4f, -0.4f, 0);
    tq_color3(0, 1, 0), vertex(-0.3f, 1.5f, 0), tq_color3(0, 1, 1), vertex(0.3f, 1.7f, 0),
        tq_color3(1, 1, 0), vertex(0.1f, 0.4f, 0);
    tq_color3(0, 0, 1), vertex(1.8f, 0.3f, 0), tq_color3(0, 1, 1), vertex(1.5f, -0.5f, 0),
        tq_color3(1, 0, 1), vertex(0.6f, -0.05f, 0);
    tq_color3(1, 1, 1), vertex(-0.2f, -0.5f, 0), tq_color3(1, 0.5f, 0), vertex(0.4f, -1.9f, 0),
        tq_color3(0.5f, 0, 1), vertex(-0.6f, -1.3f, 0);
    // the four corners
    tq_color3(1, 0.6f, 0.6f), vertex(-1.3f, 1.3f, 0), tq_color3(1, 0.6f, 0.6f), vertex(-0.7f, 1.2f, 0),
        tq_color3(1, 0.6f, 0.6f), vertex(-1.2f, 0.7f, 0);
    tq_color3(0.6f, 1, 0.6f), vertex(0.7f, 1.2f, 0), tq_color3(0.6f, 1, 0.6f), vertex(1.3f, 1.3f, 0),
        tq_color3(0.6f, 1, 0.6f), vertex(1.2f, 0.7f, 0);
    tq_color3(0.6f, 0.6f, 1), vertex(1.2f, -0.7f, 0), tq_color3(0.6f, 0.6f, 1), vertex(1.3f, -1.3f, 0),
        tq_color3(0.6f, 0.6f, 1), vertex(0.7f, -1.2f, 0);
    tq_color3(1, 1, 0.6f), vertex(-1.2f, -0.7f, 0), tq_color3(1, 1, 0.6f), vertex(-0.7f, -1.2f, 0),
        tq_color3(1, 1, 0.6f), vertex(-1.3f, -1.3f, 0);
    tq_end();
}

// Top: a row of triangles of alternating winding, green ones clockwise and
// red ones counter-clockwise on the screen; no red may show. Bottom: a cube
// with the depth test off, every face wound clockwise from outside and in
// its own colour, so that only its front faces show. A few lines are sent
// as well, which draw nothing.
void culling(int width, int height) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_FLAT);
    tq_begin(TQ_TRIANGLES);
    for (int i = 0; i < 8; ++i) {
        const float x0 = -0.95f + 0.24f * i, x1 = x0 + 0.2f;
        if (i % 2 == 0) {
            tq_color3(0.2f, 0.9f, 0.3f);
            vertex(x0, 0.45f, 0), vertex(0.5f * (x0 + x1), 0.95f, 0), vertex(x1, 0.45f, 0);
        } else {
            tq_color3(1, 0, 0);
            vertex(x0, 0.45f, 0), vertex(x1, 0.45f, 0), vertex(0.5f * (x0 + x1), 0.95f, 0);
        }
    }
    tq_end();
    tq_begin(TQ_LINES);
    tq_color3(1, 0, 0);
    vertex(-1, -1, 0), vertex(1, 1, 0), vertex(-1, 1, 0), vertex(1, -1, 0);
    tq_end();

    perspective(width, height);
    tq_translate(0, -0.55f, -5);
    tq_rotate(30, 1, 0, 0);
    tq_rotate(35, 0, 1, 0);
    // Faces as (outward axis, sign); corners wound clockwise seen from outside.
    const float faces[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},      // +z
        {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},  // -z
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},      // +x
        {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},  // -x
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},      // +y
        {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},  // -y
    };
    const float colours[6][3] = {{0.9f, 0.2f, 0.2f}, {0.2f, 0.9f, 0.2f}, {0.2f, 0.3f, 0.9f}, {0.9f, 0.9f, 0.2f}, {0.9f, 0.3f, 0.9f}, {0.2f, 0.9f, 0.9f}};
    tq_begin(TQ_QUADS);
    for (int f = 0; f < 6; ++f) {
        tq_color3(colours[f][0], colours[f][1], colours[f][2]);
        for (const auto &p : faces[f]) vertex(0.8f * p[0], 0.8f * p[1], 0.8f * p[2]);
    }
    tq_end();
}

// ---- Scenes of the opt-in capabilities ----------------------------------------

// Per-pixel lighting by TQ_LIGHT0 at `lamp` (eye space) and a grey
// light-model ambient.
void lamp_per_pixel(const float (&lamp)[4], float ambient) {
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_PHONG);
    tq_enable(TQ_LIGHT0);
    tq_light(TQ_LIGHT0, TQ_POSITION, lamp);
    const float grey[4] = {ambient, ambient, ambient, 1.0f};
    tq_light_modelv(TQ_LIGHT_MODEL_AMBIENT, grey);
}

void all_precision_caps() {
    tq_enable(TQ_CLIPPING);
    tq_enable(TQ_PERSPECTIVE_CORRECTION);
    tq_enable(TQ_SUBPIXEL_PRECISION);
}

// An 8x8 checker of two colours.
std::vector<std::uint32_t> checker(std::uint32_t a, std::uint32_t b) {
    std::vector<std::uint32_t> t(64);
    for (int i = 0; i < 64; ++i) t[static_cast<std::size_t>(i)] = ((i / 8 + i % 8) % 2) ? a : b;
    return t;
}

// A camera 0.4 above a textured floor of 8x8 quads of 5 units each, half of
// them behind it, looking slightly down and to the side; the corners are
// coloured, so colour and texture both cross the near plane.
void clip_floor(int width, int height) {
    perspective(width, height, 60.0f, 0.1f, 60.0f);
    tq_rotate(12, 1, 0, 0);
    tq_rotate(25, 0, 1, 0);
    tq_translate(0.3f, -0.4f, 0.7f);
    all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_TEXTURE_2D);
    upload(8, 8, checker(0xffffffffu, 0xff303030u));
    tq_begin(TQ_QUADS);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const float x0 = -20.0f + 5.0f * i, z0 = -20.0f + 5.0f * j;
            const float c = (i + j) % 2 ? 1.0f : 0.6f;
            // Clockwise seen from above, y up.
            tq_color3(c, 0.8f, 0.5f), tq_tex_coord(0, 0), vertex(x0, 0, z0);
            tq_color3(0.5f, c, 0.8f), tq_tex_coord(2, 0), vertex(x0 + 5, 0, z0);
            tq_color3(0.8f, 0.5f, c), tq_tex_coord(2, 2), vertex(x0 + 5, 0, z0 + 5);
            tq_color3(c, c, c), tq_tex_coord(0, 2), vertex(x0, 0, z0 + 5);
        }
    tq_end();
}

// The camera inside a box of 2 units, close to one corner and turned, with
// every wall wound to face inwards and lit per pixel by a point light;
// walls, floor and ceiling cross the near plane at several angles.
void clip_inside_box(int width, int height) {
    perspective(width, height, 70.0f, 0.3f, 20.0f);
    tq_rotate(-20, 1, 0, 0);
    tq_rotate(-35, 0, 1, 0);
    tq_rotate(10, 0, 0, 1);
    tq_translate(-0.75f, 0.6f, -0.7f);
    all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    lamp_per_pixel({0.2f, 0.5f, -0.3f, 1.0f}, 0.15f);
    const float specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    tq_materialv(TQ_SPECULAR, specular);
    tq_material(TQ_SHININESS, 8.0f);
    // Corners wound clockwise seen from inside; the inward normal.
    const float walls[6][4][3] = {
        {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},  // far z
        {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},      // near z
        {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},      // +x
        {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},  // -x
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},      // ceiling
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // floor
    };
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    const float colours[6][4] = {{0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.9f, 0.3f, 1}, {0.3f, 0.4f, 0.9f, 1}, {0.9f, 0.9f, 0.3f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0.3f, 0.9f, 0.9f, 1}};
    tq_begin(TQ_QUADS);
    for (int f = 0; f < 6; ++f) {
        tq_materialv(TQ_DIFFUSE, colours[f]);
        tq_normal(normals[f][0], normals[f][1], normals[f][2]);
        for (const auto &p : walls[f]) vertex(p[0], p[1], p[2]);
    }
    tq_end();
}

// Twelve long planks around the line of sight, each tilted by its own
// angle and reaching from behind the camera far ahead, smooth coloured and
// depth tested: each crosses the near plane at a different angle.
void clip_near_angles(int width, int height) {
    perspective(width, height, 60.0f, 0.2f, 30.0f);
    all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    for (int k = 0; k < 12; ++k) {
        tq_push_matrix();
        tq_rotate(30.0f * k, 0, 0, 1);
        tq_rotate(-40.0f + 7.0f * k, 1, 0, 0);
        tq_begin(TQ_QUADS);
        const float hue = k / 12.0f;
        tq_color3(1 - hue, 0.3f, hue), vertex(-0.15f, 0.5f, 3);
        tq_color3(1, 1, 1), vertex(0.15f, 0.5f, 3);
        tq_color3(hue, 0.8f, 1 - hue), vertex(0.15f, 0.5f, -12);
        tq_color3(0.1f, 0.1f, 0.1f), vertex(-0.15f, 0.5f, -12);
        tq_end();
        tq_pop_matrix();
    }
}

// Sub-pixel precision on its own: fans of slivers a fraction of a pixel
// wide, and triangles seen almost edge-on in perspective.
void thin_triangles(int width, int height) {
    flat_projection();
    tq_enable(TQ_SUBPIXEL_PRECISION);
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    tq_begin(TQ_TRIANGLES);
    for (int i = 0; i < 24; ++i) {
        const float x = -0.95f + 0.04f * i;
        tq_color3(1, 0.2f + 0.03f * i, 0), vertex(x, 0.95f, 0);
        tq_color3(0, 1, 0.5f), vertex(x + 0.004f + 0.0005f * i, 0.95f, 0);
        tq_color3(0, 0.3f, 1), vertex(x + 0.1f, -0.9f, 0);
    }
    tq_end();
    perspective(width, height);
    tq_enable(TQ_PERSPECTIVE_CORRECTION);
    tq_translate(0.45f, 0, -3);
    for (int k = 0; k < 4; ++k) {
        tq_push_matrix();
        tq_translate(-0.9f + 0.45f * k, 0.6f - 0.4f * k, 0);
        tq_rotate(82.0f + 2.0f * k, 0, 1, 0);
        tq_begin(TQ_TRIANGLES);
        tq_color3(1, 1, 0), vertex(-1.2f, 0.2f, 0);
        tq_color3(0, 1, 1), vertex(1.2f, 0.1f, 0);
        tq_color3(1, 0, 1), vertex(0, -0.2f, 0);
        tq_end();
        tq_pop_matrix();
    }
}

// A mesh of triangles and quads over jittered grid points, drawn with
// additive blending (one, one) in a dark grey on black: a pixel drawn once
// is 0x3f3f3f, one drawn twice brighter, a gap black.
void shared_edges_additive(int, int) {
    flat_projection();
    tq_enable(TQ_SUBPIXEL_PRECISION);
    tq_disable(TQ_DEPTH_TEST);
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_ONE, TQ_ONE);
    tq_shade_model(TQ_FLAT);
    tq_color3(0.25f, 0.25f, 0.25f);
    constexpr int n = 7;
    float gx[n + 1][n + 1], gy[n + 1][n + 1];
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const bool inner = i > 0 && i < n && j > 0 && j < n;
            // A fixed pseudo-random jitter of the inner points.
            const float jx = inner ? 0.09f * std::sin(12.9898f * i + 78.233f * j) : 0.0f;
            const float jy = inner ? 0.09f * std::cos(39.3468f * i + 11.135f * j) : 0.0f;
            gx[i][j] = -0.9f + 1.8f * j / n + jx;
            gy[i][j] = 0.9f - 1.8f * i / n + jy;
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            auto at = [&](int a, int b) { vertex(gx[a][b], gy[a][b], 0); };
            if ((i + j) % 3 == 0) {
                tq_begin(TQ_QUADS);
                at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j);
            } else {
                tq_begin(TQ_TRIANGLES);
                if ((i + j) % 2) at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j);
                else at(i, j), at(i, j + 1), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j);
            }
            tq_end();
        }
}

// A band 32767 pixels wide: a textured quad in perspective across all of
// it, and slivers 1.6 pixels wide near the right edge, 2.24 pixels apart:
// without sub-pixel precision they would snap to 64-pixel steps.
void wide_band(int width, int height) {
    perspective(width, height);
    tq_disable(TQ_DEPTH_TEST);
    tq_enable(TQ_SUBPIXEL_PRECISION);
    tq_enable(TQ_PERSPECTIVE_CORRECTION);
    tq_enable(TQ_TEXTURE_2D);
    upload(8, 8, checker(0xffffa040u, 0xff4060ffu));
    tq_color3(1, 1, 1);
    tq_shade_model(TQ_FLAT);
    tq_begin(TQ_QUADS);
    tq_tex_coord(0, 0), vertex(-1800, 10, -60);
    tq_tex_coord(400, 0), vertex(1800, 10, -15);
    tq_tex_coord(400, 1), vertex(1800, -10, -15);
    tq_tex_coord(0, 1), vertex(-1800, -10, -60);
    tq_end();
    flat_projection();
    tq_disable(TQ_TEXTURE_2D);
    tq_shade_model(TQ_SMOOTH);
    tq_begin(TQ_TRIANGLES);
    for (int i = 0; i < 16; ++i) {
        const float x = 0.9975f + 0.000137f * i;
        tq_color3(1, 0, 0), vertex(x, 1, 0);
        tq_color3(0, 1, 0), vertex(x + 0.0001f, 1, 0);
        tq_color3(0, 0, 1), vertex(x + 0.00005f, -1, 0);
    }
    tq_end();
}

// ---- Texture filters, wraps, formats and functions -------------------------

// A texture of `format` from bytes, w x h texels; returns its id.
int upload_bytes(int w, int h, int format, const std::vector<unsigned char> &bytes) {
    int id = 0;
    tq_gen_textures(1, &id);
    tq_bind_texture(TQ_TEXTURE_2D, id);
    tq_tex_image_format(w, h, format, bytes.data());
    return id;
}

// n bytes a texel of a w x h pattern: each byte its own mix of x and y.
std::vector<unsigned char> pattern(int w, int h, int n) {
    std::vector<unsigned char> b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < n; ++k)
                b.push_back(static_cast<unsigned char>((k == 3 ? 60 : 20) + ((x * (k + 2) + y * (5 - k)) * 37) % 200));
    return b;
}

// A background of stripes for blending over.
void stripes() {
    for (int i = 0; i < 8; ++i) {
        const float x = -1 + i * 0.25f;
        rect(x, 1, x + 0.25f, -1, 0, i % 2 ? 0.9f : 0.2f, 0.4f, i % 3 ? 0.3f : 0.8f, 1);
    }
}

// A smooth quad from (x0, y0) to (x1, y1), texture coordinates c0 to c1.
void textured_rect(float x0, float y0, float x1, float y1, float c0, float c1) {
    quad({{x0, y0, 0, 1, 0.9f, 0.6f, 0.9f, c0, c0}, {x1, y0, 0, 0.6f, 1, 0.9f, 0.7f, c1, c0}, {x1, y1, 0, 0.9f, 0.6f, 1, 1, c1, c1}, {x0, y1, 0, 1, 1, 1, 0.5f, c0, c1}});
}

// The five formats modulating a smooth colour over stripes, blended by
// alpha (top row), and the same textures with a sub-image written into
// each (bottom row); rows padded to 4 bytes.
void texture_formats(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    stripes();
    tq_enable(TQ_TEXTURE_2D);
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
    tq_pixel_store(TQ_UNPACK_ALIGNMENT, 4);
    const int formats[5][2] = {{TQ_RGB, 3}, {TQ_RGBA, 4}, {TQ_LUMINANCE, 1}, {TQ_ALPHA, 1}, {TQ_LUMINANCE_ALPHA, 2}};
    for (int i = 0; i < 5; ++i) {
        const int n = formats[i][1];
        std::vector<unsigned char> bytes;
        for (int y = 0; y < 5; ++y) {  // 5 x 5 texels, each row padded to a multiple of 4
            const std::vector<unsigned char> row = pattern(5, 1, n);
            for (int x = 0; x < 5 * n; ++x) bytes.push_back(static_cast<unsigned char>(row[static_cast<std::size_t>(x)] + 23 * y));
            while (bytes.size() % 4) bytes.push_back(0xee);
        }
        upload_bytes(5, 5, formats[i][0], bytes);
        const float x0 = -0.95f + i * 0.39f;
        textured_rect(x0, 0.9f, x0 + 0.35f, 0.05f, 0, 1);
        const std::vector<unsigned char> patch = {250, 10, 10, 200, 10, 250, 10, 100, 10, 10, 250, 0, 250, 250, 250, 255};
        tq_pixel_store(TQ_UNPACK_ALIGNMENT, 1);
        tq_tex_sub_image(1, 2, 2, 2, TQ_RGBA, patch.data());
        tq_pixel_store(TQ_UNPACK_ALIGNMENT, 4);
        textured_rect(x0, -0.05f, x0 + 0.35f, -0.9f, 0, 1);
    }
}

// Replace, decal and modulate (columns) on RGBA, RGB and luminance-alpha
// textures (rows), over stripes, blended, drawn by the centre-sampling
// filler.
void texture_functions(int, int) {
    flat_projection();
    all_precision_caps();
    tq_disable(TQ_DEPTH_TEST);
    stripes();
    tq_enable(TQ_TEXTURE_2D);
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
    const int formats[3][2] = {{TQ_RGBA, 4}, {TQ_RGB, 3}, {TQ_LUMINANCE_ALPHA, 2}};
    const int functions[3] = {TQ_REPLACE, TQ_DECAL, TQ_MODULATE};
    for (int row = 0; row < 3; ++row) {
        upload_bytes(4, 4, formats[row][0], pattern(4, 4, formats[row][1]));
        for (int col = 0; col < 3; ++col) {
            tq_tex_env(functions[col]);
            const float x0 = -0.95f + col * 0.65f, y0 = 0.95f - row * 0.65f;
            textured_rect(x0, y0, x0 + 0.6f, y0 - 0.6f, -0.25f, 1.5f);
        }
    }
}

// Wraps per axis over coordinates -0.6 to 1.6 of a 4 x 4 texture: clamp to
// edge in s and repeat in t, nearest; both clamped in a blue border,
// nearest and linear; both clamped to the edge, linear.
void texture_clamp(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_enable(TQ_TEXTURE_2D);
    struct setting {
        int wrap_s, wrap_t, filter;
    };
    const setting settings[4] = {{TQ_CLAMP_TO_EDGE, TQ_REPEAT, TQ_NEAREST},
                                 {TQ_CLAMP, TQ_CLAMP, TQ_NEAREST},
                                 {TQ_CLAMP, TQ_CLAMP, TQ_LINEAR},
                                 {TQ_CLAMP_TO_EDGE, TQ_CLAMP_TO_EDGE, TQ_LINEAR}};
    for (int i = 0; i < 4; ++i) {
        upload_bytes(4, 4, TQ_RGB, pattern(4, 4, 3));
        tq_tex_parameter(TQ_TEXTURE_WRAP_S, settings[i].wrap_s);
        tq_tex_parameter(TQ_TEXTURE_WRAP_T, settings[i].wrap_t);
        tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, settings[i].filter);
        tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, settings[i].filter);
        tq_tex_border_color(0.1f, 0.3f, 0.9f, 1);
        const float x0 = i % 2 ? 0.02f : -0.98f, y0 = i < 2 ? 0.98f : -0.02f;
        quad({{x0, y0, 0, 1, 1, 1, 1, -0.6f, -0.6f}, {x0 + 0.96f, y0 - 0.1f, 0, 1, 1, 1, 1, 1.6f, -0.6f}, {x0 + 0.9f, y0 - 0.96f, 0, 1, 1, 1, 1, 1.6f, 1.6f}, {x0 + 0.05f, y0 - 0.85f, 0, 1, 1, 1, 1, -0.6f, 1.6f}});
    }
}

// Linear filtering by the 16.16 filler: a 4 x 4 texture magnified on a
// turned flat quad, a 32 x 32 one minified (linear when minified, nearest when
// magnified, so the small quad filters and the large one does not), and a
// 5 x 3 texture repeated, filtered across its wrap.
void texture_linear(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_enable(TQ_TEXTURE_2D);
    upload_bytes(4, 4, TQ_RGBA, pattern(4, 4, 4));
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    tq_shade_model(TQ_FLAT);  // flat, repeating powers of two: the vectorised filtered span
    quad({{-0.7f, 0.98f, 0, 1, 1, 1, 1, 0, 0}, {0.02f, 0.6f, 0, 1, 1, 1, 1, 1, 0}, {-0.3f, -0.1f, 0, 1, 1, 1, 1, 1, 1}, {-0.98f, 0.3f, 0, 1, 1, 1, 1, 0, 1}});
    std::vector<unsigned char> fine;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) fine.push_back(static_cast<unsigned char>((x + y) % 2 ? 230 : (x * 7) % 64));
    upload_bytes(32, 32, TQ_LUMINANCE, fine);
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_NEAREST);
    tq_shade_model(TQ_SMOOTH);
    textured_rect(0.1f, 0.95f, 0.45f, 0.5f, 0, 1);      // minified: 32 texels on about 22 pixels
    textured_rect(0.5f, 0.95f, 0.98f, -0.2f, 0, 0.5f);  // magnified
    upload_bytes(5, 3, TQ_RGB, pattern(5, 3, 3));
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    textured_rect(-0.95f, -0.3f, 0.95f, -0.95f, -1.3f, 2.2f);
}

// A floor of big quads crossing the near plane, filtered linearly and
// clamped to the edge in t, half of it lit per pixel, with clipping,
// perspective and sub-pixel precision: the filter on clipped, perspective
// polygons.
void texture_linear_clipped(int width, int height) {
    perspective(width, height, 60.0f, 0.1f, 60.0f);
    tq_rotate(14, 1, 0, 0);
    tq_rotate(-30, 0, 1, 0);
    tq_translate(-0.2f, -0.5f, 0.4f);
    all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_TEXTURE_2D);
    upload_bytes(4, 4, TQ_RGB, pattern(4, 4, 3));
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_WRAP_T, TQ_CLAMP_TO_EDGE);
    const float lamp[4] = {0.0f, 2.0f, -3.0f, 1.0f};
    tq_light(TQ_LIGHT0, TQ_POSITION, lamp);
    const float specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    tq_materialv(TQ_SPECULAR, specular);
    tq_material(TQ_SHININESS, 12.0f);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            if (i == 3) {
                tq_enable(TQ_LIGHTING);
                tq_enable(TQ_LIGHT0);
                tq_enable(TQ_PHONG);
            }
            const float x0 = -15.0f + 5.0f * i, z0 = -15.0f + 5.0f * j;
            const float c = (i + j) % 2 ? 1.0f : 0.7f;
            tq_begin(TQ_QUADS);
            tq_normal(0, 1, 0);
            tq_color3(c, 0.8f, 0.5f), tq_tex_coord(0, -0.2f), vertex(x0, 0, z0);
            tq_color3(0.5f, c, 0.8f), tq_tex_coord(1.5f, -0.2f), vertex(x0 + 5, 0, z0);
            tq_color3(0.8f, 0.5f, c), tq_tex_coord(1.5f, 1.3f), vertex(x0 + 5, 0, z0 + 5);
            tq_color3(c, c, c), tq_tex_coord(0, 1.3f), vertex(x0, 0, z0 + 5);
            tq_end();
        }
}

// Flat-shaded floors filtered linearly by the centre-sampling filler, with
// and without perspective correction: an RGBA texture repeated on the near
// floor, an RGB one on a far strip seen with sub-pixel precision alone.
void texture_linear_centres(int width, int height) {
    perspective(width, height, 60.0f, 0.1f, 60.0f);
    tq_rotate(20, 1, 0, 0);
    tq_translate(0, -0.6f, 0);
    tq_enable(TQ_CLIPPING);
    tq_enable(TQ_PERSPECTIVE_CORRECTION);
    tq_enable(TQ_SUBPIXEL_PRECISION);
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_FLAT);
    tq_enable(TQ_TEXTURE_2D);
    upload_bytes(8, 8, TQ_RGBA, pattern(8, 8, 4));
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    quad({{-4, 0, -1, 1, 0.9f, 0.8f, 1, -0.3f, -0.3f}, {4, 0, -1, 1, 0.9f, 0.8f, 1, 2.7f, -0.3f}, {4, 0, 6, 1, 0.9f, 0.8f, 1, 2.7f, 2.2f}, {-4, 0, 6, 1, 0.9f, 0.8f, 1, -0.3f, 2.2f}});
    tq_disable(TQ_PERSPECTIVE_CORRECTION);
    upload_bytes(4, 4, TQ_RGB, pattern(4, 4, 3));
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    quad({{-3, 0.6f, -8, 0.8f, 1, 0.9f, 0.6f, 0, 0}, {3, 0.6f, -8, 0.8f, 1, 0.9f, 0.6f, 3, 0}, {3, 0.2f, -8, 0.8f, 1, 0.9f, 0.6f, 3, 1}, {-3, 0.2f, -8, 0.8f, 1, 0.9f, 0.6f, 0, 1}});
}

// ---- Scenes of the pixel tests and fog ---------------------------------------

// One column per depth function, NEVER to ALWAYS: a grey quad at depth 0.5
// drawn with the default test, then with the column's function a red quad
// at exactly 0.5 (top) and a smooth one slanting from 0.2 to 0.8 (bottom),
// both wider than the grey one; depth writes stay on.
void depth_function_columns(bool precise) {
    flat_projection();
    if (precise) all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    for (int i = 0; i < 8; ++i) {
        const float x0 = -1.0f + 0.25f * i, x1 = x0 + 0.25f;
        tq_depth_func(TQ_LESS);
        rect(x0 + 0.03f, 0.8f, x1 - 0.03f, -0.8f, 0.5f, 0.5f, 0.5f, 0.5f, 1);
        tq_depth_func(TQ_NEVER + i);
        rect(x0 + 0.01f, 0.9f, x1 - 0.01f, 0.05f, 0.5f, 1, 0.2f, 0.2f, 1);
        quad({{x0 + 0.01f, -0.05f, 0.2f, 0.2f, 1, 0.3f, 1}, {x1 - 0.01f, -0.05f, 0.8f, 0.2f, 0.3f, 1, 1}, {x1 - 0.01f, -0.95f, 0.8f, 1, 1, 0.3f, 1}, {x0 + 0.01f, -0.95f, 0.2f, 0.2f, 1, 1, 1}});
    }
}
void depth_functions(int, int) { depth_function_columns(false); }
void depth_functions_precise(int, int) { depth_function_columns(true); }

// Colour masks over a grey field: red and alpha only, green and blue only,
// nothing (whose depth still hides the quad drawn behind it later), and an
// additive blend with only green written; then, depth writes off, a quad
// whose depth leaves the buffer as it was.
void write_masks(int, int) {
    flat_projection();
    tq_enable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    rect(-0.95f, 0.95f, 0.95f, -0.95f, 0.9f, 0.5f, 0.5f, 0.5f, 0.5f);
    tq_color_mask(1, 0, 0, 1);
    quad({{-0.9f, 0.9f, 0.3f, 1, 1, 1, 0.2f}, {-0.1f, 0.9f, 0.3f, 1, 0, 1, 1}, {-0.1f, 0.1f, 0.3f, 0, 1, 0, 1}, {-0.9f, 0.1f, 0.3f, 0.2f, 0.2f, 1, 1}});
    tq_color_mask(0, 1, 1, 0);
    quad({{0.1f, 0.9f, 0.3f, 1, 1, 1, 0.2f}, {0.9f, 0.9f, 0.3f, 1, 0, 1, 1}, {0.9f, 0.1f, 0.3f, 0, 1, 0, 1}, {0.1f, 0.1f, 0.3f, 0.2f, 0.2f, 1, 1}});
    tq_color_mask(0, 0, 0, 0);
    rect(-0.9f, -0.1f, -0.3f, -0.9f, 0.2f, 1, 0, 0, 1);
    tq_color_mask(1, 1, 1, 1);
    rect(-0.7f, -0.3f, -0.1f, -0.8f, 0.4f, 0, 0, 1, 1);  // behind the invisible one where they overlap
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_ONE, TQ_ONE);
    tq_color_mask(0, 1, 0, 0);
    rect(0.0f, -0.1f, 0.5f, -0.9f, 0.35f, 0.6f, 0.6f, 0.6f, 1);
    tq_disable(TQ_BLEND);
    tq_color_mask(1, 1, 1, 1);
    tq_depth_mask(0);
    rect(0.3f, -0.3f, 0.9f, -0.7f, 0.1f, 1, 1, 0, 1);
}

// Scissor rectangles: one reaching past the top-left corner, one inside,
// one past the bottom-right corner, an empty one and one of a single pixel,
// each cutting a smooth triangle, a textured quad or a lit sphere.
void scissor_rects(bool precise, int width, int height) {
    perspective(width, height);
    if (precise) all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_SCISSOR_TEST);
    const int w = width, h = height;
    tq_scissor(-10, -5, w / 2 + 10, h / 2 + 5);
    tq_begin(TQ_TRIANGLES);
    tq_color3(1, 0, 0), vertex(-2.0f, -1.5f, -4);
    tq_color3(0, 1, 0), vertex(0.0f, 1.8f, -4);
    tq_color3(0, 0, 1), vertex(2.0f, -1.5f, -4);
    tq_end();
    tq_scissor(w / 3, h / 4, w / 3, h / 2);
    tq_enable(TQ_TEXTURE_2D);
    upload(8, 8, checker(0xffffffffu, 0xff2040a0u));
    quad({{-1.5f, 1.2f, -3.5f, 1, 1, 0.5f, 1, 0, 0}, {1.5f, 1.2f, -3.5f, 1, 1, 0.5f, 1, 2, 0}, {1.5f, -1.2f, -3.5f, 0.5f, 1, 1, 1, 2, 2}, {-1.5f, -1.2f, -3.5f, 1, 0.5f, 1, 1, 0, 2}});
    tq_disable(TQ_TEXTURE_2D);
    tq_scissor(w / 2, h / 2, w, h);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_PHONG);
    tq_enable(TQ_LIGHT0);
    const float diffuse[4] = {0.9f, 0.6f, 0.2f, 1};
    tq_materialv(TQ_DIFFUSE, diffuse);
    tq_push_matrix();
    tq_translate(0.6f, -0.4f, -3);
    sphere(0.8f, 10, 16);
    tq_pop_matrix();
    tq_disable(TQ_LIGHTING);
    tq_scissor(w / 4, h / 4, 0, h / 2);
    rect(-1, 1, 1, -1, 0, 1, 1, 1, 1);
    tq_scissor(w / 5, h / 5, 1, 1);
    tq_disable(TQ_DEPTH_TEST);
    quad({{-3, 3, -3, 1, 1, 0, 1}, {3, 3, -3, 1, 1, 0, 1}, {3, -3, -3, 1, 1, 0, 1}, {-3, -3, -3, 1, 1, 0, 1}});
}
void scissor_test(int width, int height) { scissor_rects(false, width, height); }
void scissor_test_precise(int width, int height) { scissor_rects(true, width, height); }

// One column per alpha function against 0.5 (NEVER to ALWAYS), each a quad
// whose alpha runs from 0 at the bottom to 1 at the top, over a dark field;
// the alpha test rejects depth writes too, so a blue quad drawn behind
// shows through where it failed.
void alpha_columns(bool precise) {
    flat_projection();
    if (precise) all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_ALPHA_TEST);
    for (int i = 0; i < 8; ++i) {
        const float x0 = -1.0f + 0.25f * i, x1 = x0 + 0.25f;
        tq_alpha_func(TQ_NEVER + i, 0.5f);
        quad({{x0 + 0.02f, 0.9f, 0.3f, 1, 0.8f, 0.2f, 1}, {x1 - 0.02f, 0.9f, 0.3f, 1, 0.4f, 0.2f, 1}, {x1 - 0.02f, -0.9f, 0.3f, 0.4f, 1, 0.2f, 0}, {x0 + 0.02f, -0.9f, 0.3f, 0.2f, 1, 0.6f, 0}});
    }
    tq_alpha_func(TQ_GEQUAL, 0.25f);
    rect(-0.95f, 0.3f, 0.95f, -0.3f, 0.6f, 0.2f, 0.3f, 1, 1);
}
void alpha_test(int, int) { alpha_columns(false); }
void alpha_test_precise(int, int) { alpha_columns(true); }

// A textured floor receding into fog (the floor of clip_floor) in three
// bands: linear fog on the left, exp in the middle, exp2 on the right, each
// with its own colour; the precise variant adds clipping, perspective and
// sub-pixel precision and a sphere lit per pixel.
void fog_floor(bool precise, int width, int height) {
    perspective(width, height, 60.0f, 0.1f, 60.0f);
    tq_rotate(12, 1, 0, 0);
    tq_translate(0.0f, -0.6f, 0.0f);
    if (precise) all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_TEXTURE_2D);
    upload(8, 8, checker(0xffffffffu, 0xff406020u));
    tq_enable(TQ_FOG);
    tq_fog_range(2.0f, 25.0f);
    tq_fog_density(0.15f);
    const int modes[3] = {TQ_FOG_LINEAR, TQ_FOG_EXP, TQ_FOG_EXP2};
    const float colours[3][3] = {{0.7f, 0.7f, 0.8f}, {0.9f, 0.6f, 0.4f}, {0.3f, 0.5f, 0.9f}};
    tq_scissor(0, 0, width, height);
    for (int band = 0; band < 3; ++band) {
        tq_fog_mode(modes[band]);
        tq_fog_color(colours[band][0], colours[band][1], colours[band][2], 1);
        tq_begin(TQ_QUADS);
        for (int j = 0; j < 10; ++j) {
            const float x0 = -6.0f + 4.0f * band, z0 = (precise ? 4.0f : -2.0f) - 4.0f * j;
            const float c = j % 2 ? 1.0f : 0.7f;
            tq_color3(c, 0.9f, 0.8f), tq_tex_coord(0, 0), vertex(x0, 0, z0 - 4);
            tq_color3(0.8f, c, 0.9f), tq_tex_coord(2, 0), vertex(x0 + 4, 0, z0 - 4);
            tq_color3(0.9f, 0.8f, c), tq_tex_coord(2, 2), vertex(x0 + 4, 0, z0);
            tq_color3(c, c, c), tq_tex_coord(0, 2), vertex(x0, 0, z0);
        }
        tq_end();
    }
    tq_disable(TQ_TEXTURE_2D);
    tq_fog_mode(TQ_FOG_EXP2);
    tq_fog_density(0.12f);
    tq_fog_color(0.5f, 0.5f, 0.5f, 1);
    tq_enable(TQ_LIGHTING);
    if (precise) tq_enable(TQ_PHONG);
    tq_enable(TQ_LIGHT0);
    const float diffuse[4] = {0.9f, 0.3f, 0.3f, 1};
    tq_materialv(TQ_DIFFUSE, diffuse);
    for (int k = 0; k < 3; ++k) {
        tq_push_matrix();
        tq_translate(-2.0f + 2.0f * k, 0.8f, -3.0f - 5.0f * k);
        sphere(0.7f, 8, 12);
        tq_pop_matrix();
    }
}
void fog(int width, int height) { fog_floor(false, width, height); }
void fog_precise(int width, int height) { fog_floor(true, width, height); }

// Fog, blending and the alpha test meeting: a fogged floor, then fogged
// cut-out quads (a texture whose alpha is 0 in its holes, the alpha test
// GREATER 0.1) blended over it at half alpha, in perspective, crossing the
// near plane, with the colour mask off for blue on the last one.
void fog_blend_alpha(int width, int height) {
    perspective(width, height, 60.0f, 0.1f, 60.0f);
    tq_translate(0.0f, -0.5f, 0.0f);
    all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_FOG);
    tq_fog_mode(TQ_FOG_LINEAR);
    tq_fog_range(1.0f, 14.0f);
    tq_fog_color(0.6f, 0.7f, 0.8f, 1);
    tq_begin(TQ_QUADS);
    tq_color3(0.3f, 0.6f, 0.2f), vertex(-8, 0, -20);
    tq_color3(0.3f, 0.6f, 0.2f), vertex(8, 0, -20);
    tq_color3(0.6f, 0.4f, 0.2f), vertex(8, 0, 2);
    tq_color3(0.6f, 0.4f, 0.2f), vertex(-8, 0, 2);
    tq_end();
    std::vector<std::uint32_t> holes(64);
    for (int i = 0; i < 64; ++i) {
        const int x = i % 8, y = i / 8;
        const bool hole = (x - 3.5f) * (x - 3.5f) + (y - 3.5f) * (y - 3.5f) < 5.0f || x == 0;
        holes[static_cast<std::size_t>(i)] = hole ? 0x00ffffffu : ((y % 2) ? 0xffffc080u : 0xffffffffu);
    }
    tq_enable(TQ_TEXTURE_2D);
    upload(8, 8, holes);
    tq_enable(TQ_ALPHA_TEST);
    tq_alpha_func(TQ_GREATER, 0.1f);
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
    for (int k = 0; k < 4; ++k) {
        if (k == 3) tq_color_mask(1, 1, 0, 1);
        const float x = -2.5f + 1.7f * k, z = 0.5f - 3.5f * k;
        quad({{x - 1.2f, 2.0f, z, 1, 0.4f, 0.3f, 0.6f, 0, 0}, {x + 1.2f, 2.0f, z - 1.5f, 0.3f, 0.4f, 1, 0.6f, 1, 0}, {x + 1.2f, 0.0f, z - 1.5f, 0.3f, 1, 0.4f, 0.6f, 1, 1}, {x - 1.2f, 0.0f, z, 1, 1, 0.3f, 0.6f, 0, 1}});
    }
}

// A filtered texture in fog under the alpha test: an RGBA texture whose
// alpha falls across it, filtered linearly and clamped to the edge in s,
// on a floor in exp fog cut by the alpha test GREATER 0.4, by the 16.16
// filler (left, lit per pixel) and, with every precision capability on,
// crossing the near plane (right), so that the filter's alpha meets the test.
void texture_fog_alpha(int width, int height) {
    perspective(width, height, 60.0f, 0.1f, 60.0f);
    tq_rotate(12, 1, 0, 0);
    tq_translate(0.0f, -0.6f, 0.0f);
    tq_enable(TQ_DEPTH_TEST);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_FOG);
    tq_fog_mode(TQ_FOG_EXP);
    tq_fog_density(0.15f);
    tq_fog_color(0.7f, 0.75f, 0.85f, 1);
    tq_enable(TQ_ALPHA_TEST);
    tq_alpha_func(TQ_GREATER, 0.4f);
    tq_enable(TQ_TEXTURE_2D);
    std::vector<unsigned char> texels = pattern(4, 4, 4);
    for (int k = 0; k < 16; ++k) texels[static_cast<std::size_t>(4 * k + 3)] = static_cast<unsigned char>(255 - 60 * (k % 4));
    upload_bytes(4, 4, TQ_RGBA, texels);
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_WRAP_S, TQ_CLAMP_TO_EDGE);
    lamp_per_pixel({-1.0f, 1.5f, -2.0f, 1.0f}, 0.3f);
    tq_normal(0, 1, 0);
    tq_begin(TQ_QUADS);
    tq_tex_coord(0, 0), vertex(-3.0f, 0, -12);
    tq_tex_coord(1, 0), vertex(-0.1f, 0, -12);
    tq_tex_coord(1, 3), vertex(-0.1f, 0, -1.5f);
    tq_tex_coord(0, 3), vertex(-3.0f, 0, -1.5f);
    tq_end();
    tq_disable(TQ_LIGHTING);
    all_precision_caps();
    tq_begin(TQ_QUADS);
    tq_color3(1, 0.9f, 0.7f), tq_tex_coord(0, 0), vertex(0.1f, 0, -12);
    tq_color3(0.7f, 1, 0.9f), tq_tex_coord(1, 0), vertex(3.0f, 0, -12);
    tq_color3(0.9f, 0.7f, 1), tq_tex_coord(1, 3), vertex(3.0f, 0, 1.0f);
    tq_color3(1, 1, 1), tq_tex_coord(0, 3), vertex(0.1f, 0, 1.0f);
    tq_end();
}

// Flat-shaded floors without the depth test under fog and the alpha test
// (the demo's floor in fog): in three bands of linear, exp and exp2 fog,
// quads with the nearest texel, filtered textures (RGBA and RGB,
// repeating), a clamped filtered texture, no texture and a colour beyond
// 1.0, each under its own alpha function and reference; the second row is
// cut by the scissor and drawn without green. Spans of every length, so
// that blocks of four pixels and the pixels left over both appear.
void fog_alpha_flat(int width, int height) {
    perspective(width, height, 60.0f, 0.1f, 60.0f);
    tq_rotate(12, 1, 0, 0);
    tq_translate(0.0f, -0.6f, 0.0f);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_FLAT);
    tq_enable(TQ_FOG);
    tq_fog_range(2.0f, 20.0f);
    tq_fog_density(0.12f);
    tq_enable(TQ_ALPHA_TEST);
    const int nearest = upload_bytes(8, 8, TQ_RGBA, pattern(8, 8, 4));
    const int linear = upload_bytes(8, 8, TQ_RGBA, pattern(8, 8, 4));
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    const int linear_rgb = upload_bytes(4, 8, TQ_RGB, pattern(4, 8, 3));
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    const int clamped = upload_bytes(8, 8, TQ_RGBA, pattern(8, 8, 4));
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_WRAP_T, TQ_CLAMP_TO_EDGE);
    const int textures[5] = {nearest, linear, linear_rgb, clamped, 0};
    const int modes[3] = {TQ_FOG_LINEAR, TQ_FOG_EXP, TQ_FOG_EXP2};
    const float colours[3][3] = {{0.7f, 0.7f, 0.8f}, {0.9f, 0.6f, 0.4f}, {0.3f, 0.5f, 0.9f}};
    const int funcs[4] = {TQ_GREATER, TQ_LEQUAL, TQ_NOTEQUAL, TQ_GEQUAL};
    for (int band = 0; band < 3; ++band) {
        tq_fog_mode(modes[band]);
        tq_fog_color(colours[band][0], colours[band][1], colours[band][2], 1);
        for (int j = 0; j < 6; ++j) {
            const int kind = (band + j) % 5;
            if (textures[kind] != 0) {
                tq_enable(TQ_TEXTURE_2D);
                tq_bind_texture(TQ_TEXTURE_2D, textures[kind]);
            } else {
                tq_disable(TQ_TEXTURE_2D);
            }
            tq_alpha_func(funcs[(band * 6 + j) % 4], j == 2 ? 0.5f : 0.15f + 0.1f * j);
            if (j == 1) {
                tq_enable(TQ_SCISSOR_TEST);
                tq_scissor(width / 5 + band, 0, width / 2, height);
                tq_color_mask(1, 0, 1, 1);
            }
            const float x0 = -6.0f + 4.0f * band, z0 = -1.0f - 3.5f * j;
            const bool bright = band == 1 && j == 3;
            tq_begin(TQ_QUADS);
            tq_color4(bright ? 1.4f : 1.0f, bright ? -0.3f : 0.9f, 0.8f, j == 4 ? 0.6f : 1.0f);
            tq_tex_coord(0, 0), vertex(x0, 0, z0 - 3.5f);
            tq_tex_coord(3, 0), vertex(x0 + 4, 0, z0 - 3.5f);
            tq_tex_coord(3, 2), vertex(x0 + 4, 0, z0);
            tq_tex_coord(0, 2), vertex(x0, 0, z0);
            tq_end();
            if (j == 1) {
                tq_disable(TQ_SCISSOR_TEST);
                tq_color_mask(1, 1, 1, 1);
            }
        }
    }
}

// The centre-sampling filler's pipeline over a mix of settings: a grid of
// cells, each a smooth triangle fan slanting in depth under its own
// combination of texture (none, nearest, filtered RGB, clamped RGBA),
// blend factors, depth function, depth writes, alpha test, fog and colour
// mask, with colours beyond 0.0..1.0, in perspective; fans of thin and
// wide pieces give spans of every length, so blocks of pixels and the
// pixels left over both appear.
void centre_pipeline_mix(int width, int height) {
    perspective(width, height, 50.0f, 0.5f, 40.0f);
    all_precision_caps();
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    tq_shade_model(TQ_SMOOTH);
    tq_fog_range(3.0f, 9.0f);
    tq_fog_color(0.5f, 0.55f, 0.6f, 1);
    const int nearest = upload(8, 8, checker(0xffe0c080u, 0x80206040u));
    const int filtered = upload_bytes(4, 8, TQ_RGB, pattern(4, 8, 3));
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    const int clamped = upload_bytes(8, 8, TQ_RGBA, pattern(8, 8, 4));
    tq_tex_parameter(TQ_TEXTURE_WRAP_S, TQ_CLAMP_TO_EDGE);
    const int textures[4] = {0, nearest, filtered, clamped};
    const int blends[5][2] = {{TQ_ONE, TQ_ZERO}, {TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA}, {TQ_ONE, TQ_ONE}, {TQ_DST_COLOR, TQ_SRC_COLOR}, {TQ_ONE_MINUS_DST_ALPHA, TQ_SRC_ALPHA}};
    const int depth_funcs[4] = {TQ_LESS, TQ_LEQUAL, TQ_GREATER, TQ_ALWAYS};
    // A floor under everything, so that the depth tests and blends meet
    // something drawn before them.
    tq_enable(TQ_DEPTH_TEST);
    quad({{-6, -1.5f, -14, 0.2f, 0.3f, 0.5f, 0.5f}, {6, -1.5f, -14, 0.5f, 0.2f, 0.3f, 1}, {6, -1.5f, -1, 0.3f, 0.5f, 0.2f, 0.2f}, {-6, -1.5f, -1, 0.9f, 0.9f, 0.9f, 0.8f}});
    for (int cell = 0; cell < 30; ++cell) {
        const int col = cell % 6, row = cell / 6;
        const int texture = textures[cell % 4];
        if (texture) {
            tq_enable(TQ_TEXTURE_2D);
            tq_bind_texture(TQ_TEXTURE_2D, texture);
        } else {
            tq_disable(TQ_TEXTURE_2D);
        }
        const int b = (cell / 2) % 5;
        if (b) tq_enable(TQ_BLEND);
        else tq_disable(TQ_BLEND);
        tq_blend_func(blends[b][0], blends[b][1]);
        tq_depth_func(depth_funcs[(cell / 3) % 4]);
        tq_depth_mask(cell % 7 != 3);
        if (cell % 5 == 2) tq_enable(TQ_FOG);
        else tq_disable(TQ_FOG);
        tq_fog_mode(cell % 3 == 0 ? TQ_FOG_LINEAR : (cell % 3 == 1 ? TQ_FOG_EXP : TQ_FOG_EXP2));
        tq_fog_density(0.2f);
        if (cell % 6 == 4) {
            tq_enable(TQ_ALPHA_TEST);
            tq_alpha_func(cell % 4 == 0 ? TQ_GREATER : TQ_LEQUAL, 0.45f);
        } else {
            tq_disable(TQ_ALPHA_TEST);
        }
        tq_color_mask(1, cell % 8 != 5, 1, cell % 9 != 4);
        if (cell % 11 == 7) tq_enable(TQ_DEPTH_TEST);
        const float cx = -4.2f + 1.7f * col, cy = 2.3f - 1.15f * row, cz = -7.5f - 0.4f * col + 0.3f * row;
        const float slant = 0.8f * static_cast<float>((cell % 5) - 2);
        tq_begin(TQ_TRIANGLE_FAN);
        tq_color4(1.3f, 0.9f - 0.05f * cell, -0.2f, 0.55f);
        tq_tex_coord(0.5f, 0.5f);
        vertex(cx, cy, cz);
        for (int k = 0; k <= 9; ++k) {
            const float a = -(0.3f + 0.62f * k + 0.05f * cell);  // clockwise
            const float r = k % 2 ? 0.75f : 0.3f + 0.02f * cell;
            const float dx = r * static_cast<float>(std::cos(static_cast<double>(a)));
            const float dy = r * static_cast<float>(std::sin(static_cast<double>(a)));
            tq_color4(0.5f + 0.5f * static_cast<float>(std::cos(2.0 * a)), 0.4f + dy, 0.3f + 0.7f * (k % 3), 0.2f + 0.09f * k);
            tq_tex_coord(0.5f + 1.7f * dx, 0.5f - 1.3f * dy);
            vertex(cx + dx, cy + dy, cz + slant * dx);
        }
        tq_end();
        if (cell % 11 == 7) tq_disable(TQ_DEPTH_TEST);
        if (cell % 13 == 6) tq_disable(TQ_DEPTH_TEST);
        else tq_enable(TQ_DEPTH_TEST);
    }
    tq_color_mask(1, 1, 1, 1);
    tq_depth_mask(1);
}

// ---- Culling, strips and fans, user clip planes ---------------------------

// A clockwise (red to yellow) and a counter-clockwise (green to cyan)
// smooth triangle, and under them a counter-clockwise blue quad, in the
// cell whose top-left corner is (x, y), 2/3 wide and 1 high.
void winding_cell(float x, float y) {
    const float w = 2.0f / 3.0f;
    tq_begin(TQ_TRIANGLES);
    tq_color3(1, 0, 0), vertex(x + 0.05f * w, y - 0.6f, 0);
    tq_color3(1, 0.5f, 0), vertex(x + 0.25f * w, y - 0.05f, 0);
    tq_color3(1, 1, 0), vertex(x + 0.45f * w, y - 0.6f, 0);
    tq_color3(0, 1, 0), vertex(x + 0.55f * w, y - 0.6f, 0);
    tq_color3(0, 1, 0.5f), vertex(x + 0.95f * w, y - 0.6f, 0);
    tq_color3(0, 1, 1), vertex(x + 0.75f * w, y - 0.05f, 0);
    tq_end();
    tq_begin(TQ_QUADS);
    tq_color3(0, 0, 1), vertex(x + 0.1f * w, y - 0.7f, 0);
    tq_color3(0.3f, 0.3f, 1), vertex(x + 0.1f * w, y - 0.95f, 0);
    tq_color3(0.6f, 0.6f, 1), vertex(x + 0.9f * w, y - 0.95f, 0);
    tq_color3(0.1f, 0.1f, 0.5f), vertex(x + 0.9f * w, y - 0.7f, 0);
    tq_end();
}

// Six cells, left to right and top down: the defaults (red only); front
// faces counter-clockwise (green and blue); front faces culled (green and
// blue); both changed (red); front and back culled (nothing); culling off
// (all three).
void cull_modes(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    struct setting {
        int front, cull;
        bool culling;
    };
    const setting cells[6] = {{TQ_CW, TQ_BACK, true}, {TQ_CCW, TQ_BACK, true}, {TQ_CW, TQ_FRONT, true}, {TQ_CCW, TQ_FRONT, true}, {TQ_CW, TQ_FRONT_AND_BACK, true}, {TQ_CW, TQ_BACK, false}};
    for (int i = 0; i < 6; ++i) {
        tq_front_face(cells[i].front);
        tq_cull_face(cells[i].cull);
        if (cells[i].culling) tq_enable(TQ_CULL_FACE);
        else tq_disable(TQ_CULL_FACE);
        winding_cell(-1.0f + 2.0f / 3.0f * static_cast<float>(i % 3), 1.0f - static_cast<float>(i / 3));
    }
}

// A cube wound counter-clockwise seen from outside, as GL programs wind
// them, drawn with the front faces counter-clockwise, without depth test
// and lit per pixel; a corner crosses the near plane. Beside it a disc wound
// clockwise and one counter-clockwise, both drawn with culling off.
void cull_gl_cube(int width, int height) {
    perspective(width, height, 45.0f, 1.5f, 20.0f);
    all_precision_caps();
    tq_disable(TQ_DEPTH_TEST);
    lamp_per_pixel({1.5f, 2.0f, 1.0f, 1.0f}, 0.25f);
    tq_front_face(TQ_CCW);
    tq_push_matrix();
    tq_translate(0.35f, 0, -2.4f);
    tq_rotate(35, 1, 0, 0);
    tq_rotate(40, 0, 1, 0);
    // Corners counter-clockwise seen from outside; the outward normal.
    const float faces[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},      // +z
        {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},  // -z
        {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},      // +x
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},  // -x
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},      // +y
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // -y
    };
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float colours[6][4] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.9f, 0.2f, 1}, {0.2f, 0.3f, 0.9f, 1}, {0.9f, 0.9f, 0.2f, 1}, {0.9f, 0.3f, 0.9f, 1}, {0.2f, 0.9f, 0.9f, 1}};
    tq_begin(TQ_QUADS);
    for (int f = 0; f < 6; ++f) {
        tq_materialv(TQ_AMBIENT_AND_DIFFUSE, colours[f]);
        tq_normal(normals[f][0], normals[f][1], normals[f][2]);
        for (const auto &p : faces[f]) vertex(0.6f * p[0], 0.6f * p[1], 0.6f * p[2]);
    }
    tq_end();
    tq_pop_matrix();

    tq_disable(TQ_LIGHTING);
    tq_disable(TQ_CULL_FACE);
    tq_shade_model(TQ_SMOOTH);
    for (int d = 0; d < 2; ++d) {
        tq_begin(TQ_POLYGON);
        for (int k = 0; k < 20; ++k) {
            const double a = 2 * 3.141592653589793 * (d ? k : -k) / 20;
            const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
            tq_color3(0.5f + 0.5f * c, 0.5f + 0.5f * s, d ? 0.2f : 0.9f);
            vertex(-1.1f + 0.35f * c, (d ? -0.45f : 0.45f) + 0.35f * s, -4.0f);
        }
        end();
    }
}

// Flat shading, a colour per vertex: a triangle strip (top left), a fan
// (top right), a quad strip and a polygon (bottom, clipped to the view
// volume where they cross its edges). Each triangle or quad of a strip or
// fan shows the colour of the vertex that ends it, the polygon its first.
void strips_flat(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_FLAT);
    auto hue = [](int k) {
        const float t = static_cast<float>(k) * 0.61803f;
        const float f = t - std::floor(t);
        tq_color3(0.5f + 0.5f * std::cos(6.2832f * f), 0.5f + 0.5f * std::cos(6.2832f * (f - 0.333f)),
                  0.5f + 0.5f * std::cos(6.2832f * (f - 0.667f)));
    };
    tq_begin(TQ_TRIANGLE_STRIP);
    for (int k = 0; k < 10; ++k) {
        hue(k);
        vertex(-0.95f + 0.09f * static_cast<float>(k), k % 2 ? 0.9f : 0.15f + 0.02f * static_cast<float>(k), 0);
    }
    tq_end();
    tq_begin(TQ_TRIANGLE_FAN);
    hue(0), vertex(0.5f, 0.5f, 0);
    for (int k = 0; k <= 7; ++k) {
        const double a = 3.141592653589793 * (0.9 - 0.25 * k);
        hue(k + 1), vertex(0.5f + 0.42f * static_cast<float>(std::cos(a)), 0.5f + 0.4f * static_cast<float>(std::sin(a)), 0);
    }
    tq_end();
    tq_enable(TQ_CLIPPING);
    tq_begin(TQ_QUAD_STRIP);
    for (int k = 0; k < 8; ++k) {
        const float x = -1.2f + 0.17f * static_cast<float>(k / 2 * 2 == k ? k : k - 1);
        hue(k), vertex(x, k % 2 ? -0.1f : -1.3f + 0.1f * static_cast<float>(k), 0);
    }
    tq_end();
    tq_begin(TQ_POLYGON);
    for (int k = 0; k < 7; ++k) {
        const double a = 3.141592653589793 * (0.5 - 2.0 * k / 7);
        hue(k + 3), vertex(0.55f + 0.5f * static_cast<float>(std::cos(a)), -0.55f + 0.5f * static_cast<float>(std::sin(a)), 0);
    }
    end();
}

// Lit per pixel with every precision capability on: a tube of one quad
// strip beside and behind the camera, wound as GL winds it (front faces
// counter-clockwise), a fan closing its far end, and a smooth triangle
// strip floor from behind the camera far ahead.
void strips_clipped_lit(int width, int height) {
    perspective(width, height, 60.0f, 0.3f, 30.0f);
    all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    lamp_per_pixel({0.0f, 1.0f, -1.0f, 1.0f}, 0.15f);
    const float specular[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    const float copper[4] = {0.9f, 0.5f, 0.3f, 1.0f};
    tq_materialv(TQ_SPECULAR, specular);
    tq_material(TQ_SHININESS, 12.0f);
    tq_materialv(TQ_DIFFUSE, copper);
    tq_front_face(TQ_CCW);
    tq_rotate(-8, 0, 1, 0);
    constexpr int sides = 16;
    const float cx = 0.75f, cy = 0.1f, r = 0.45f;
    tq_begin(TQ_QUAD_STRIP);
    for (int k = 0; k <= sides; ++k) {
        const double a = 2 * 3.141592653589793 * k / sides;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        tq_normal(c, s, 0);
        vertex(cx + r * c, cy + r * s, 1.0f);
        vertex(cx + r * c, cy + r * s, -7.0f);
    }
    tq_end();
    const float teal[4] = {0.3f, 0.8f, 0.7f, 1.0f};
    tq_materialv(TQ_DIFFUSE, teal);
    tq_normal(0, 0, 1);
    tq_begin(TQ_TRIANGLE_FAN);
    vertex(cx, cy, -7.0f);
    for (int k = 0; k <= sides; ++k) {
        const double a = 2 * 3.141592653589793 * k / sides;
        vertex(cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a)), -7.0f);
    }
    tq_end();
    tq_disable(TQ_LIGHTING);
    tq_shade_model(TQ_SMOOTH);
    tq_begin(TQ_TRIANGLE_STRIP);
    for (int k = 0; k < 14; ++k) {
        const float z = 1.5f - 0.8f * static_cast<float>(k / 2);
        const float x = k % 2 ? 0.4f : -1.6f;
        tq_color3(k % 2 ? 0.9f : 0.2f, 0.4f + 0.04f * static_cast<float>(k), k % 2 ? 0.3f : 0.9f);
        vertex(x, -0.6f, z);
    }
    tq_end();
}

// User planes without TQ_CLIPPING: a smooth quad cut by two planes (top
// left); a sphere lit per vertex and cut by a plane given under a turned
// modelview, culling off so that its inside shows through the cut (top
// right); a smooth disc inside all six planes, a hexagon (bottom).
void clip_planes(int width, int height) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    const float diagonal[4] = {1, -1, 0, 1.25f};  // x - y >= -1.25
    const float top[4] = {0, -1, 0, 0.8f};        // y <= 0.8
    tq_clip_plane(TQ_CLIP_PLANE0, diagonal);
    tq_clip_plane(TQ_CLIP_PLANE1, top);
    tq_enable(TQ_CLIP_PLANE0);
    tq_enable(TQ_CLIP_PLANE1);
    quad({{-0.95f, 0.95f, 0, 1, 0, 0, 1}, {-0.05f, 0.95f, 0, 1, 1, 0, 1}, {-0.05f, 0.05f, 0, 0, 1, 1, 1}, {-0.95f, 0.05f, 0, 1, 0, 1, 1}});
    tq_disable(TQ_CLIP_PLANE0);
    tq_disable(TQ_CLIP_PLANE1);

    tq_begin(TQ_POLYGON);
    for (int k = 0; k < 6; ++k) {
        const double a = 3.141592653589793 * k / 3;
        const float plane[4] = {static_cast<float>(-std::cos(a)), static_cast<float>(-std::sin(a)), 0, 0.3f};
        tq_push_matrix();
        tq_translate(0, -0.5f, 0);
        tq_clip_plane(TQ_CLIP_PLANE0 + k, plane);
        tq_pop_matrix();
        tq_enable(TQ_CLIP_PLANE0 + k);
    }
    for (int k = 0; k < 40; ++k) {
        const double a = -2 * 3.141592653589793 * k / 40;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        tq_color3(0.5f + 0.5f * c, 0.5f + 0.5f * s, 0.6f);
        vertex(0.42f * c, -0.5f + 0.42f * s, 0);
    }
    end();
    for (int k = 0; k < 6; ++k) tq_disable(TQ_CLIP_PLANE0 + k);

    perspective(width, height);
    tq_enable(TQ_DEPTH_TEST);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_LIGHT0);
    tq_enable(TQ_NORMALIZE);
    tq_disable(TQ_CULL_FACE);
    const float dim[4] = {0.25f, 0.2f, 0.2f, 1.0f};
    const float orange[4] = {0.7f, 0.45f, 0.15f, 1.0f};
    tq_light_modelv(TQ_LIGHT_MODEL_AMBIENT, dim);
    tq_materialv(TQ_AMBIENT_AND_DIFFUSE, orange);
    tq_translate(1.1f, 0.7f, -4);
    tq_rotate(30, 0, 0, 1);
    tq_rotate(140, 0, 1, 0);
    const float cut[4] = {1, 0, 0, -0.2f};  // x >= 0.2 of the turned sphere
    tq_clip_plane(TQ_CLIP_PLANE3, cut);
    tq_enable(TQ_CLIP_PLANE3);
    sphere(0.8f, 10, 16);
}

// With every precision capability on, three planes given in a turned
// object space cut a textured octagon lit per pixel that also crosses the
// near plane.
void clip_planes_textured_lit(int width, int height) {
    perspective(width, height, 55.0f, 0.5f, 20.0f);
    all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    tq_enable(TQ_TEXTURE_2D);
    upload(8, 8, checker(0xffffffffu, 0xff3060c0u));
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_PHONG);
    tq_enable(TQ_LIGHT0);
    tq_enable(TQ_LIGHT_MODEL_LOCAL_VIEWER);
    const float lamp[4] = {0.5f, 0.8f, -1.0f, 1.0f};
    tq_light(TQ_LIGHT0, TQ_POSITION, lamp);
    const float specular[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    const float white[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    tq_materialv(TQ_SPECULAR, specular);
    tq_materialv(TQ_DIFFUSE, white);
    tq_material(TQ_SHININESS, 10.0f);
    tq_translate(0, -0.7f, -2.0f);
    tq_rotate(-70, 1, 0, 0);
    tq_rotate(15, 0, 0, 1);
    // x >= -1, x <= 1.2 + 0.3 y, y <= 2.2 of the turned octagon.
    const float planes[3][4] = {{1, 0, 0, 1.0f}, {-1, 0.3f, 0, 1.2f}, {0, -1, 0, 2.2f}};
    for (int i = 0; i < 3; ++i) {
        tq_clip_plane(TQ_CLIP_PLANE0 + 2 * i, planes[i]);
        tq_enable(TQ_CLIP_PLANE0 + 2 * i);
    }
    tq_normal(0, 0, 1);
    tq_begin(TQ_POLYGON);
    for (int k = 0; k < 8; ++k) {
        const double a = -2 * 3.141592653589793 * (k + 0.5) / 8;
        const float x = 3.0f * static_cast<float>(std::cos(a)), y = 3.0f * static_cast<float>(std::sin(a));
        tq_tex_coord(x, y);
        vertex(x, y, 0);
    }
    end();
}

// ---- Lines and points ------------------------------------------------------

// Thin smooth lines in every direction from the centre (x- and y-major,
// both ways, the diagonals), a line strip and a closed loop, lines off the
// buffer's sides, and TQ_LINES before and after tq_line_width.
void lines_thin(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_begin(TQ_LINES);  // not drawn: no width set yet
    tq_color3(1, 0, 0);
    vertex(-1, 0.9f, 0), vertex(1, 0.9f, 0);
    end();
    tq_line_width(1);
    tq_begin(TQ_LINES);
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * 3.141592653589793 * i / 24 + 0.05;
        tq_color3(1, 1, 1);
        vertex(-0.45f, 0.1f, 0);
        tq_color3(static_cast<float>(i) / 24, 1 - static_cast<float>(i) / 24, 0.5f);
        vertex(-0.45f + 0.5f * static_cast<float>(std::cos(a)), 0.1f + 0.6f * static_cast<float>(std::sin(a)), 0);
    }
    end();
    tq_begin(TQ_LINE_STRIP);
    for (int i = 0; i < 9; ++i) {
        tq_color3(0.2f + 0.1f * i, 0.5f, 1 - 0.1f * i);
        vertex(0.2f + 0.09f * i, (i % 2 ? 0.7f : 0.3f) - 0.02f * i, 0);
    }
    end();
    tq_shade_model(TQ_FLAT);
    tq_begin(TQ_LINE_LOOP);
    const float loop[5][2] = {{0.3f, -0.2f}, {0.9f, -0.3f}, {0.8f, -0.9f}, {0.4f, -0.8f}, {0.25f, -0.5f}};
    for (int i = 0; i < 5; ++i) {
        tq_color3(i % 2 ? 1.0f : 0.3f, 0.8f, i * 0.2f);
        vertex(loop[i][0], loop[i][1], 0);
    }
    end();
    tq_begin(TQ_LINES);
    tq_color3(0.9f, 0.9f, 0.2f);
    vertex(-3, -0.95f, 0), vertex(3, -0.6f, 0);
    vertex(-0.9f, -3, 0), vertex(-0.8f, 3, 0);
    vertex(-5, 5, 0), vertex(5, -4, 0);
    end();
}

// Wide lines of widths 1 to 7 (x- and y-major, even and odd), stippled
// lines of several patterns and factors, a stippled strip whose pattern
// runs on across its corners, and widths beyond the limit.
void lines_wide_stipple(int, int) {
    flat_projection();
    tq_disable(TQ_DEPTH_TEST);
    tq_line_width(1e9f);  // clamped to 64, mostly below the buffer
    tq_begin(TQ_LINES);
    tq_color3(0.3f, 0.3f, 0.9f);
    vertex(-0.9f, -1.35f, 0), vertex(0.9f, -1.45f, 0);
    end();
    for (int w = 1; w <= 7; ++w) {
        tq_line_width(static_cast<float>(w));
        tq_begin(TQ_LINES);
        tq_color3(1, 0.2f * w - 0.4f, 0.3f);
        vertex(-0.95f, 0.95f - 0.11f * w, 0), vertex(-0.1f, 0.9f - 0.13f * w, 0);
        tq_color3(0.2f, 1, 0.15f * w);
        vertex(0.05f + 0.11f * w, 0.95f, 0), vertex(0.1f + 0.09f * w, 0.1f, 0);
        end();
    }
    tq_enable(TQ_LINE_STIPPLE);
    const unsigned patterns[4] = {0x00ff, 0x0f0f, 0xaaaa, 0x1c47};
    for (int i = 0; i < 4; ++i) {
        tq_line_stipple(i + 1, patterns[i]);
        tq_line_width(static_cast<float>(1 + i % 2 * 2));
        tq_begin(TQ_LINES);
        tq_color3(0.9f, 0.9f, 1);
        vertex(-0.95f, -0.05f - 0.1f * i, 0), vertex(0.0f, -0.15f - 0.12f * i, 0);
        end();
    }
    tq_line_stipple(2, 0x33ff);
    tq_line_width(2);
    tq_begin(TQ_LINE_STRIP);
    for (int i = 0; i < 7; ++i) {
        tq_color3(1, 0.5f, 0.1f * i);
        vertex(0.1f + 0.13f * i, i % 2 ? -0.2f : -0.6f, 0);
    }
    end();
    tq_disable(TQ_LINE_STIPPLE);
}

// Lines with depth: a tilted smooth quad cut by lines in front of and
// behind it, textured lines, lines lit per pixel, lines crossing the near
// plane, with clipping, perspective correction and sub-pixel precision on
// and a user plane cutting some of them.
void lines_depth(int width, int height) {
    perspective(width, height);
    tq_enable(TQ_DEPTH_TEST);
    tq_enable(TQ_CLIPPING);
    tq_enable(TQ_PERSPECTIVE_CORRECTION);
    tq_enable(TQ_SUBPIXEL_PRECISION);
    tq_disable(TQ_CULL_FACE);
    quad({{-1.5f, 1, -5, 0.2f, 0.3f, 0.6f, 1}, {1.5f, 1, -3, 0.3f, 0.6f, 0.2f, 1}, {1.5f, -1, -3, 0.6f, 0.2f, 0.3f, 1}, {-1.5f, -1, -5, 0.4f, 0.4f, 0.4f, 1}});
    tq_line_width(3);
    tq_begin(TQ_LINES);
    for (int i = 0; i < 8; ++i) {
        tq_color3(1, 1, 0.1f * i);
        vertex(-2, -0.9f + 0.25f * i, -2.5f - 0.4f * i), vertex(2, -0.8f + 0.2f * i, -5.5f + 0.3f * i);
    }
    end();
    // Through the near plane: from in front of the camera to behind it.
    tq_line_width(1);
    tq_begin(TQ_LINE_STRIP);
    tq_color3(1, 0, 1);
    vertex(-0.3f, -0.3f, -3), vertex(0.2f, -0.2f, 2), vertex(0.6f, 0.3f, -4);
    end();
    upload(8, 8, checker(0xffffffffu, 0xff303030u));
    tq_enable(TQ_TEXTURE_2D);
    tq_line_width(4);
    tq_begin(TQ_LINE_LOOP);
    tq_color3(1, 1, 1);
    const float sq[4][2] = {{-1.2f, 0.6f}, {-0.2f, 0.7f}, {-0.3f, -0.5f}, {-1.1f, -0.4f}};
    for (int i = 0; i < 4; ++i) {
        tq_tex_coord(i * 1.5f, i % 2 * 0.7f);
        vertex(sq[i][0], sq[i][1], -4);
    }
    end();
    // Receding from the camera: its checker squares shrink with distance.
    tq_line_width(2);
    tq_begin(TQ_LINES);
    tq_tex_coord(0, 0.1f);
    vertex(-1.6f, -0.9f, -1.6f);
    tq_tex_coord(6, 0.1f);
    vertex(-0.1f, 0.8f, -14);
    end();
    tq_disable(TQ_TEXTURE_2D);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_PHONG);
    tq_enable(TQ_LIGHT0);
    const float lamp[4] = {0.3f, 0.6f, 1.0f, 0.0f};
    tq_light(TQ_LIGHT0, TQ_POSITION, lamp);
    const float plane[4] = {-1, 0, 0, 0.9f};
    tq_clip_plane(TQ_CLIP_PLANE0, plane);
    tq_enable(TQ_CLIP_PLANE0);
    tq_line_width(2);
    tq_begin(TQ_LINES);
    for (int i = 0; i < 5; ++i) {
        tq_normal(0, 1, 0.3f * i);
        vertex(0.2f, 0.9f - 0.2f * i, -3.5f);
        tq_normal(1, 0, 0.5f);
        vertex(1.6f, 0.7f - 0.25f * i, -3.2f);
    }
    end();
}

// Points of sizes 1 to 8 (odd sizes centred on a pixel, even ones on a
// corner), smooth-coloured and depth-tested against a quad, blended
// points, points clipped by the view volume, and a size beyond the limit.
void points(int width, int height) {
    perspective(width, height);
    tq_enable(TQ_DEPTH_TEST);
    tq_enable(TQ_CLIPPING);
    tq_disable(TQ_CULL_FACE);
    quad({{-1.5f, 1, -4, 0.2f, 0.2f, 0.5f, 1}, {1.5f, 1, -4, 0.2f, 0.5f, 0.2f, 1}, {1.5f, -1, -4, 0.5f, 0.2f, 0.2f, 1}, {-1.5f, -1, -4, 0.3f, 0.3f, 0.3f, 1}});
    for (int s = 1; s <= 8; ++s) {
        tq_point_size(static_cast<float>(s));
        tq_begin(TQ_POINTS);
        for (int k = 0; k < 3; ++k) {
            tq_color3(1, 0.1f * s, 0.3f * k);
            vertex(-1.6f + 0.4f * s, 1.1f - 0.5f * k, k == 1 ? -5.0f : -3.0f);
        }
        end();
    }
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
    tq_point_size(6);
    tq_begin(TQ_POINTS);
    for (int k = 0; k < 10; ++k) {
        tq_color4(0.9f, 0.9f, 0.1f, 0.5f);
        vertex(-1.5f + 0.3f * k, -0.8f + 0.02f * k, -3.5f);
        vertex(-1.5f + 0.3f * k + 0.05f, -0.75f, -3.5f);
    }
    vertex(0, 0, 2);  // behind the camera: dropped
    end();
    tq_disable(TQ_BLEND);
    tq_point_size(1000);
    tq_begin(TQ_POINTS);
    tq_color3(0, 1, 1);
    vertex(1.75f, -1.45f, -3.2f);
    end();
}

// Lines and points through the pixel tests, fog and the texture stage: a
// fogged wireframe floor receding into the distance (linear fog), filtered
// and clamped textured lines and points in the fog, wide lines under the
// scissor rectangle and LEQUAL against a quad at their own depth, points
// whose alpha ramps under the alpha test (GREATER 0.5), and one segment
// with its blue masked off; clipping and precision on.
void lines_pixel_tests(int width, int height) {
    perspective(width, height, 60.0f, 0.1f, 40.0f);
    all_precision_caps();
    tq_enable(TQ_DEPTH_TEST);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    tq_disable(TQ_CULL_FACE);
    tq_enable(TQ_FOG);
    tq_fog_mode(TQ_FOG_LINEAR);
    tq_fog_range(1.0f, 16.0f);
    tq_fog_color(0.5f, 0.5f, 0.6f, 1);
    tq_line_width(1);
    tq_begin(TQ_LINES);
    for (int i = 0; i <= 8; ++i) {
        const float c = -4.0f + static_cast<float>(i);
        tq_color3(0.9f, 0.8f, 0.2f);
        vertex(c, -1, 0.5f), vertex(c, -1, -18);
        tq_color3(0.2f, 0.9f, 0.4f);
        vertex(-4, -1, 0.5f - 2.0f * static_cast<float>(i)), vertex(4, -1, 0.5f - 2.0f * static_cast<float>(i));
    }
    end();
    // Textured through the full stage, in the fog: an RGB texture of 4 x 3
    // texels, clamped to the edge in s and repeated in t, filtered when
    // magnified, nearest when minified: a wide line from near to far
    // (magnified), one whose t runs over 40 repeats (minified), and points
    // under replace (magnified).
    upload_bytes(4, 3, TQ_RGB, pattern(4, 3, 3));
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    tq_tex_parameter(TQ_TEXTURE_WRAP_S, TQ_CLAMP_TO_EDGE);
    tq_enable(TQ_TEXTURE_2D);
    tq_line_width(4);
    tq_begin(TQ_LINES);
    tq_color3(1, 1, 1);
    tq_tex_coord(-0.5f, 0.2f), vertex(-3.5f, 0.2f, -2.5f);
    tq_tex_coord(1.5f, 0.9f), vertex(-1.0f, -0.6f, -12);
    tq_tex_coord(0.4f, 0), vertex(2.5f, -0.9f, -2.5f);
    tq_tex_coord(0.6f, 40), vertex(3.5f, 0.1f, -6);
    end();
    tq_tex_env(TQ_REPLACE);
    tq_point_size(5);
    tq_begin(TQ_POINTS);
    for (int k = 0; k < 6; ++k) {
        tq_tex_coord(0.2f * static_cast<float>(k), 0.3f);
        vertex(-2.8f + 0.5f * static_cast<float>(k), -0.2f, -4);
    }
    end();
    tq_tex_env(TQ_MODULATE);
    tq_disable(TQ_TEXTURE_2D);
    tq_disable(TQ_FOG);
    // A quad at z = -3, then wide lines at exactly its depth: LEQUAL draws
    // them over it; the scissor rectangle keeps the middle.
    quad({{-2.5f, 0.2f, -3, 0.2f, 0.2f, 0.5f, 1}, {-0.5f, 0.2f, -3, 0.2f, 0.2f, 0.5f, 1}, {-0.5f, 1.2f, -3, 0.2f, 0.2f, 0.5f, 1}, {-2.5f, 1.2f, -3, 0.2f, 0.2f, 0.5f, 1}});
    tq_depth_func(TQ_LEQUAL);
    tq_enable(TQ_SCISSOR_TEST);
    tq_scissor(width / 8, height / 4, width / 4, height / 2);
    tq_line_width(3);
    tq_begin(TQ_LINE_STRIP);
    tq_color3(1, 0.3f, 0.3f);
    vertex(-2.5f, 0.3f, -3), vertex(-0.5f, 1.1f, -3), vertex(-2.4f, 1.1f, -3), vertex(-0.6f, 0.25f, -3);
    end();
    tq_disable(TQ_SCISSOR_TEST);
    tq_depth_func(TQ_LESS);
    tq_enable(TQ_ALPHA_TEST);
    tq_alpha_func(TQ_GREATER, 0.5f);
    tq_point_size(4);
    tq_begin(TQ_POINTS);
    for (int k = 0; k < 10; ++k) {
        tq_color4(0.3f, 0.8f, 1, 0.1f * static_cast<float>(k) + 0.05f);
        vertex(0.2f + 0.3f * static_cast<float>(k), 0.8f, -4);
    }
    end();
    tq_disable(TQ_ALPHA_TEST);
    tq_color_mask(1, 1, 0, 1);
    tq_line_width(2);
    tq_begin(TQ_LINES);
    tq_color3(1, 1, 1);
    vertex(0.2f, 0.2f, -3.5f), vertex(3, 0.5f, -5);
    end();
    tq_color_mask(1, 1, 1, 1);
}

}  // namespace

const std::vector<scene> &scenes() {
    static const std::vector<scene> table = {
        {"smooth_shading", 96, 72, {0, 0, 0, 0}, 0, smooth_shading, "Smooth colour across a triangle and a quad; a flat triangle takes its first vertex's orange."},
        {"depth_write", 96, 72, {0.1f, 0.1f, 0.1f, 1}, 1, depth_write, "Depth test with depth writes: near red hides green hides blue; two slanted quads cut through each other."},
        {"depth_nowrite", 96, 72, {0.1f, 0.1f, 0.1f, 1}, 1, depth_nowrite, "The same quads with depth writes off: each one passes against the cleared depth, the last drawn wins."},
        {"phong_lights", 128, 96, {0, 0, 0, 1}, 1, phong_lights, "Per-pixel lighting: a directional and a point light, local viewer, specular highlights on sphere and floor."},
        {"vertex_lighting", 96, 72, {0, 0, 0, 1}, 1, vertex_lighting, "Per-vertex lighting, smooth shaded, on a sphere squashed by a non-uniform scale with normalised normals."},
        {"dense_lighting", 320, 240, {0, 0, 0, 1}, 1, dense_lighting, "Dense meshes lit per vertex (left) and per pixel (right): thousands of small quads, two lights, local viewer."},
        {"blend_factors", 160, 120, {0, 0, 0, 0}, 0, blend_factors, "Every pair of the ten blend factors: source factor by column, destination factor by row."},
        {"texture_wrap", 128, 96, {0.2f, 0.2f, 0.2f, 1}, 0, texture_wrap, "An 8x8 texture repeated over negative and large coordinates, and modulated by smooth colour on a tilted quad."},
        {"texture_npot", 128, 96, {0.2f, 0.2f, 0.2f, 1}, 0, texture_npot, "Textures of 5x3, 12x10 and 16x6 texels: sides that are not powers of two address overlapping rows."},
        {"buffer_edges", 96, 72, {0, 0, 0, 0}, 0, buffer_edges, "Polygons crossing every side and every corner of the buffer, over a quad whose corners lie far outside."},
        {"culling", 96, 72, {0.05f, 0.05f, 0.1f, 1}, 0, culling, "Face culling by winding: counter-clockwise red triangles vanish, a cube without depth test shows its front."},
        {"clip_floor", 128, 96, {0.4f, 0.6f, 0.9f, 1}, 1, clip_floor, "Clipping, perspective and sub-pixel precision: a textured floor of big quads, half behind the camera."},
        {"clip_inside_box", 128, 96, {0, 0, 0, 1}, 1, clip_inside_box, "The camera inside a box lit per pixel: walls cut by the near plane at several angles, clockwise from inside."},
        {"clip_near_angles", 128, 96, {0, 0, 0, 1}, 1, clip_near_angles, "Twelve smooth planks around the line of sight, each crossing the near plane at its own angle."},
        {"thin_triangles", 128, 96, {0, 0, 0, 1}, 0, thin_triangles, "Sub-pixel precision: slivers a fraction of a pixel wide, and triangles seen almost edge-on."},
        {"shared_edges_additive", 96, 72, {0, 0, 0, 0}, 0, shared_edges_additive, "A mesh of shared edges drawn with additive blending: every pixel inside is hit exactly once."},
        {"wide_band", 32767, 4, {0, 0, 0, 1}, 0, wide_band, "A 32767-wide band: a perspective-textured quad in it, slivers 1.6 pixels wide at its right edge."},
        {"texture_formats", 128, 96, {0, 0, 0, 1}, 0, texture_formats, "RGB, RGBA, luminance, alpha and luminance-alpha bytes modulating smooth colour, blended; below, each with a sub-image."},
        {"texture_functions", 128, 96, {0, 0, 0, 1}, 0, texture_functions, "Replace, decal and modulate (columns) on RGBA, RGB and luminance-alpha textures (rows), centre-sampled."},
        {"texture_clamp", 128, 96, {0.2f, 0.2f, 0.2f, 1}, 0, texture_clamp, "Clamp to edge in s with repeat in t; clamp with a blue border, nearest and linear; clamp to edge, linear."},
        {"texture_linear", 128, 96, {0, 0, 0, 1}, 0, texture_linear, "Linear filtering: a magnified 4x4 texture, a minified 32x32 one beside it unfiltered, a 5x3 one across its wrap."},
        {"texture_linear_clipped", 128, 96, {0.4f, 0.6f, 0.9f, 1}, 1, texture_linear_clipped, "A linearly filtered floor crossing the near plane, clamped in t, half of it lit per pixel: all precision caps."},
        {"texture_linear_centres", 128, 96, {0, 0, 0, 1}, 0, texture_linear_centres, "Flat floors filtered linearly by the centre-sampling filler, with perspective correction and without."},
        {"cull_modes", 128, 96, {0.05f, 0.05f, 0.1f, 1}, 0, cull_modes, "Culling modes: each cell a clockwise red and a counter-clockwise green triangle and blue quad; front winding, culled faces, culling off."},
        {"cull_gl_cube", 128, 96, {0, 0, 0, 1}, 1, cull_gl_cube, "A cube wound as GL winds it, front faces counter-clockwise, clipped and lit per pixel; two discs of both windings with culling off."},
        {"strips_flat", 128, 96, {0, 0, 0, 1}, 0, strips_flat, "Flat-shaded strip, fan, quad strip and polygon: each piece takes the colour of the vertex that ends it (the polygon its first)."},
        {"strips_clipped_lit", 128, 96, {0, 0, 0, 1}, 1, strips_clipped_lit, "A quad-strip tube and a fan cap lit per pixel, a triangle-strip floor, crossing the near plane with every precision capability."},
        {"clip_planes", 128, 96, {0.1f, 0.1f, 0.1f, 1}, 1, clip_planes, "User clip planes without the view volume's: a quad cut by two planes, six at once on a disc, a sphere cut open, culling off."},
        {"clip_planes_textured_lit", 128, 96, {0, 0, 0, 1}, 1, clip_planes_textured_lit, "Three user clip planes in a turned object space cut a textured polygon lit per pixel, with clipping and precision on."},
        {"lines_thin", 128, 96, {0, 0, 0, 1}, 0, lines_thin, "Thin smooth lines in every direction, a strip, a flat loop, lines far off the buffer; TQ_LINES draws once a width is set."},
        {"lines_wide_stipple", 128, 96, {0, 0, 0, 1}, 0, lines_wide_stipple, "Lines 1 to 7 pixels wide both ways, stipple patterns and factors, a stippled wide strip, a width clamped to 64."},
        {"lines_depth", 128, 96, {0, 0, 0, 1}, 1, lines_depth, "Lines with depth through a tilted quad, a strip through the near plane, a textured loop, a textured line receding, lines lit per pixel cut by a user plane."},
        {"points", 128, 96, {0, 0, 0, 1}, 1, points, "Points of sizes 1 to 8 depth-tested against a quad, blended points, one behind the camera dropped, a size clamped to 64."},
        {"lines_pixel_tests", 128, 96, {0, 0, 0, 1}, 1, lines_pixel_tests, "Lines and points through fog, a filtered clamped texture, the scissor rectangle, LEQUAL at a quad's depth, the alpha test and a colour mask, with clipping and precision on."},
        {"depth_functions", 128, 96, {0.1f, 0.1f, 0.1f, 1}, 1, depth_functions, "The eight depth functions, NEVER to ALWAYS by column: red at the grey quad's depth, a smooth quad slanting through it."},
        {"depth_functions_precise", 128, 96, {0.1f, 0.1f, 0.1f, 1}, 1, depth_functions_precise, "The same with clipping, perspective and sub-pixel precision (the centre-sampling filler)."},
        {"write_masks", 96, 72, {0, 0, 0, 0}, 1, write_masks, "Colour masks (red+alpha, green+blue, none, green under additive blending) and a quad drawn without depth writes."},
        {"scissor_test", 128, 96, {0.05f, 0.05f, 0.1f, 1}, 1, scissor_test, "Scissor rectangles past the corners, inside, empty and of one pixel, over a triangle, a textured quad and a lit sphere."},
        {"scissor_test_precise", 128, 96, {0.05f, 0.05f, 0.1f, 1}, 1, scissor_test_precise, "The same with clipping, perspective and sub-pixel precision."},
        {"alpha_test", 128, 96, {0.1f, 0.1f, 0.1f, 1}, 1, alpha_test, "The eight alpha functions against 0.5 by column over alpha ramps; failed pixels write no depth, so blue shows behind."},
        {"alpha_test_precise", 128, 96, {0.1f, 0.1f, 0.1f, 1}, 1, alpha_test_precise, "The same with clipping, perspective and sub-pixel precision."},
        {"fog", 128, 96, {0.2f, 0.2f, 0.2f, 1}, 1, fog, "Linear, exp and exp2 fog in three colours over a textured floor, and fogged spheres lit per vertex."},
        {"fog_precise", 128, 96, {0.2f, 0.2f, 0.2f, 1}, 1, fog_precise, "The same clipped at the near plane, perspective-correct and lit per pixel."},
        {"fog_blend_alpha", 128, 96, {0.6f, 0.7f, 0.8f, 1}, 1, fog_blend_alpha, "Fog, blending and the alpha test together: fogged cut-out quads blended over a fogged floor, one without blue."},
        {"fog_alpha_flat", 128, 96, {0.1f, 0.15f, 0.2f, 1}, 1, fog_alpha_flat, "Flat-shaded floors without the depth test in three fogs under four alpha functions: nearest, filtered, clamped and no texture, a colour beyond 1.0, the scissor and the colour mask."},
        {"texture_fog_alpha", 128, 96, {0.7f, 0.75f, 0.85f, 1}, 1, texture_fog_alpha, "A linearly filtered RGBA floor in exp fog under the alpha test, lit per pixel by one filler, clipped by the other."},
        {"blend_factors_precise", 160, 120, {0, 0, 0, 0}, 0, blend_factors_precise, "Every pair of blend factors by the centre-sampling filler, the colours partly beyond 0.0..1.0."},
        {"centre_pipeline_mix", 160, 120, {0.1f, 0.1f, 0.15f, 1}, 1, centre_pipeline_mix, "Thirty fans in perspective under every filler setting at once: textures, blend factors, depth functions and writes, fog, alpha test, colour masks."},
    };
    return table;
}

void fresh_context(int width, int height, const scene &s) {
    reset_context();
    tq_viewport(0, 0, width, height);
    tq_clear_color(s.clear[0], s.clear[1], s.clear[2], s.clear[3]);
    tq_clear_depth(s.clear_depth);
    tq_clear(TQ_COLOR_BUFFER_BIT);
}

picture render(const scene &s, int width, int height) {
    fresh_context(width, height, s);
    picture p;
    if (state.fb.pixels) {
        s.draw(width, height);
        p.width = width;
        p.height = height;
        const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        p.colour.assign(state.fb.pixels, state.fb.pixels + n);
        p.depth.assign(state.fb.zbuffer, state.fb.zbuffer + n);
    }
    release_context();
    return p;
}

}  // namespace golden
