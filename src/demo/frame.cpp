// One frame: the turning floor copied into the band, the swinging cube laid
// over it through the slime ring, and on the first frame the title.
#include "demo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <tarq/tarq.h>

namespace {

// Row y of a 32-bit surface, found through its pitch.
uint32_t *surface_row(SDL_Surface *s, int y) {
    return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) + static_cast<std::size_t>(y) * s->pitch);
}

// The band rows that fall inside a surface h rows high: first .. first+rows-1.
void visible_band_rows(int h, int *first, int *rows) {
    int lo = std::max(0, -band_top);
    int hi = std::min(vp_y, h - band_top);
    *first = lo;
    *rows = std::max(0, hi - lo);
}

}  // namespace

void copy_band(SDL_Surface *s, const uint32_t *buf) {
    int first, rows;
    visible_band_rows(s->h, &first, &rows);
    std::size_t cols = static_cast<std::size_t>(std::min(vp_x, s->w));
    for (int r = first; r < first + rows; ++r)
        std::memcpy(surface_row(s, band_top + r), buf + static_cast<std::size_t>(r) * vp_x, cols * sizeof(uint32_t));
}

void copy_title(SDL_Surface *s) {
    if (logo_pix == nullptr) return;
    int rows = std::min(logo_y, s->h);
    std::size_t cols = static_cast<std::size_t>(std::max(0, std::min(logo_x, s->w)));
    for (int y = 0; y < rows; ++y)
        std::memcpy(surface_row(s, y), logo_pix + static_cast<std::size_t>(y) * logo_x, cols * sizeof(uint32_t));
}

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
            tq_vertex(c.x * h, c.y * h, c.z * h); // +-1 times h: exact
        }
    }
    tq_end();
}

float clock_units(unsigned t) { return static_cast<float>(t * (1.0 / 9.0)); }

float floor_angle(unsigned t) { return static_cast<float>(clock_units(t) * 0.25); }

float cube_tilt(unsigned t) { return static_cast<float>(45 * std::cos(clock_units(t) / 150.0)); }

float cube_swing(unsigned t) {
    const float a = clock_units(t);
    return static_cast<float>(90 * std::cos(a * 0.005) + std::sin(double(a * 0.01f)));
}

void floor_pass(unsigned t) {
    tq_load_identity();
    tq_translate(0.0, -1.0, -3.5);
    tq_rotate(floor_angle(t), 0.0, 1.0, 0.0);
    tq_disable(TQ_LIGHTING);
    tq_enable(TQ_TEXTURE_2D);
    draw_plane(4.5, 4.5, 7, 1.0, 1.0, 1.0);
    tq_disable(TQ_TEXTURE_2D);
    tq_enable(TQ_LIGHTING);
}

void cube_pass(unsigned t) {
    tq_load_identity();
    tq_translate(0.0, 0.0, -3.5);
    tq_rotate(cube_tilt(t), 1.0, 0.0, 0.0);
    tq_rotate(cube_swing(t), 0.0, 1.0, 0.0);
    draw_cube(1.0, 1.0, 0.6, 0.4, 20.0);
}

void render_frame(SDL_Surface *s, unsigned t) {
    static int first_call = 1;
    int hoff = (xres - slime_vp_x) / 2;

    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);

    tq_clear(TQ_COLOR_BUFFER_BIT);
    floor_pass(t);
    if (const uint32_t *buf = tq_get_pixel_data()) copy_band(s, buf);

    tq_clear(TQ_COLOR_BUFFER_BIT);
    cube_pass(t);

    if (const uint32_t *buf = tq_get_pixel_data()) {
        int first, rows;
        visible_band_rows(s->h, &first, &rows);
        int cols = std::max(0, std::min(slime_vp_x, s->w - hoff));
        if (cols == 0) rows = 0; // still captured, nothing to show
        uint32_t *dst = rows > 0 ? surface_row(s, band_top + first) + hoff : nullptr;
        slime(dst, static_cast<std::size_t>(s->pitch) / sizeof(uint32_t), buf + hoff, first, rows, cols);
    }

    if (first_call) copy_title(s);

    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    first_call = 0;
}

void redraw(unsigned t) {
    render_frame(fbsurf, t);
    SDL_Flip(fbsurf);
}
