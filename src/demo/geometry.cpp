// The scene's geometry: the floor's quads and the cube's faces as data, and
// the two calls that submit them to the library. The benchmark's OpenGL side
// draws the same data.
#include "render.h"

#include <tarq/tarq.h>

void plane_quad(float x_size, float z_size, int n, int i, int j, scene_vertex out[4]) {
    const float step = 1.0f / static_cast<float>(n);
    const float row = static_cast<float>(i) / static_cast<float>(n);
    const float t0 = 1 - row;
    const float t1 = 1 - (row + step);
    const float z0 = static_cast<float>((0.5 - row) * z_size);
    const float z1 = static_cast<float>((0.5 - (row + step)) * z_size);
    const float s0 = step * static_cast<float>(j);
    const float s1 = s0 + step;
    const float x0 = static_cast<float>((s0 - 0.5) * x_size);
    const float x1 = static_cast<float>((s1 - 0.5) * x_size);
    // Clockwise seen from above, so the floor shows its upper side.
    out[0] = {s0, t0, x0, 0, z0};
    out[1] = {s0, t1, x0, 0, z1};
    out[2] = {s1, t1, x1, 0, z1};
    out[3] = {s1, t0, x1, 0, z0};
}

// Each face: normal, then four corners (s, t, x, y, z) in units of h,
// clockwise seen from outside, so without a depth test only the faces
// turned toward the viewer are drawn.
const cube_face cube_faces[6] = {
    {0, 0, 1, {{0, 0, 1, -1, 1}, {1, 0, -1, -1, 1}, {1, 1, -1, 1, 1}, {0, 1, 1, 1, 1}}},
    {-1, 0, 0, {{0, 0, -1, -1, 1}, {1, 0, -1, -1, -1}, {1, 1, -1, 1, -1}, {0, 1, -1, 1, 1}}},
    {0, 0, -1, {{0, 1, -1, 1, -1}, {0, 0, -1, -1, -1}, {1, 0, 1, -1, -1}, {1, 1, 1, 1, -1}}},
    {1, 0, 0, {{0, 1, 1, 1, -1}, {0, 0, 1, -1, -1}, {1, 0, 1, -1, 1}, {1, 1, 1, 1, 1}}},
    {0, 1, 0, {{1, 0, 1, 1, 1}, {0, 0, -1, 1, 1}, {0, 1, -1, 1, -1}, {1, 1, 1, 1, -1}}},
    {0, -1, 0, {{1, 0, -1, -1, -1}, {1, 1, -1, -1, 1}, {0, 1, 1, -1, 1}, {0, 0, 1, -1, -1}}},
};

void draw_plane(float x_size, float z_size, int subdivisions, float r, float g, float b) {
    const int n = subdivisions + 1;
    const float diffuse[4] = {r, g, b, 1.0};
    const float specular[4] = {0.0, 0.0, 0.0, 0.0};
    tq_materialv(TQ_AMBIENT_AND_DIFFUSE, diffuse);
    tq_materialv(TQ_SPECULAR, specular);
    tq_begin(TQ_QUADS);
    tq_color3(r, g, b);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            scene_vertex q[4];
            plane_quad(x_size, z_size, n, i, j, q);
            for (const scene_vertex &c : q) {
                tq_tex_coord(c.s, c.t);
                tq_vertex(c.x, c.y, c.z);
            }
        }
    tq_end();
}

void draw_cube(float size, float r, float g, float b, float shininess) {
    float h = static_cast<float>(size * 0.5);
    const float diffuse[4] = {r, g, b, 1.0};
    const float specular[4] = {1.0, 1.0, 1.0, 1.0};
    tq_materialv(TQ_AMBIENT_AND_DIFFUSE, diffuse);
    tq_materialv(TQ_SPECULAR, specular);
    tq_material(TQ_SHININESS, shininess);
    tq_begin(TQ_QUADS);
    for (const cube_face &f : cube_faces) {
        tq_normal(f.nx, f.ny, f.nz);
        tq_color3(1.0, 0.0, 0.0);
        for (const scene_vertex &c : f.c) {
            tq_tex_coord(c.s, c.t);
            tq_vertex(c.x * h, c.y * h, c.z * h);  // +-1 times h: exact
        }
    }
    tq_end();
}
