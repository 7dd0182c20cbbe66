/* An animated cube: 24 frames of a lit cube turning a quarter turn, written
 * as cube_00.ppm .. cube_23.ppm into the folder given (default: here).
 *
 * Each face has its own colour, given as the material's diffuse colour:
 * with lighting on, the lit colour replaces the current colour, so
 * tq_color3 would have no effect. The depth test is on after tq_init, with
 * a clear depth of 0 that hides everything: each frame clears depth to 1.
 *
 * Build: cc cube.c $(pkg-config --cflags --libs tarq) */
#include <stdio.h>
#include <string.h>

#include <tarq/tarq.h>

#include "ppm_out.h"

#define WIDTH  160
#define HEIGHT 120
#define FRAMES 24

/* Per face: the outward normal, then two edge directions chosen so that the
 * corners n - a - b, n + a - b, n + a + b, n - a + b run clockwise as seen
 * from outside the cube. */
static const float faces[6][3][3] = {
    {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
};
static const float colours[6][4] = {
    {0.9f, 0.2f, 0.2f, 1.0f},
    {0.2f, 0.8f, 0.3f, 1.0f},
    {0.2f, 0.4f, 0.9f, 1.0f},
    {0.9f, 0.8f, 0.2f, 1.0f},
    {0.8f, 0.3f, 0.8f, 1.0f},
    {0.2f, 0.8f, 0.8f, 1.0f},
};

static void draw_cube(void) {
    static const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    int f, k;
    tq_begin(TQ_QUADS);
    for (f = 0; f < 6; ++f) {
        const float *n = faces[f][0], *a = faces[f][1], *b = faces[f][2];
        tq_materialv(TQ_DIFFUSE, colours[f]);
        tq_normal(n[0], n[1], n[2]);
        for (k = 0; k < 4; ++k) {
            const float s = signs[k][0], t = signs[k][1];
            tq_vertex(0.5f * (n[0] + s * a[0] + t * b[0]), 0.5f * (n[1] + s * a[1] + t * b[1]),
                      0.5f * (n[2] + s * a[2] + t * b[2]));
        }
    }
    tq_end();
}

int main(int argc, char **argv) {
    const char *folder = argc > 1 ? argv[1] : ".";
    const float light_direction[4] = {-0.3f, -0.5f, -1.0f, 0.0f}; /* travels down and into the screen */
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    char path[4096];
    int frame;

    if (strlen(folder) > sizeof path - 16) {
        fputs("folder name too long\n", stderr);
        return 1;
    }
    tq_init();
    tq_viewport(0, 0, WIDTH, HEIGHT);
    tq_clear_color(0.1f, 0.1f, 0.1f, 1.0f);
    tq_clear_depth(1.0f);
    tq_matrix_mode(TQ_PROJECTION);
    tq_load_identity();
    tq_perspective(45.0f, (float)WIDTH / HEIGHT, 1.0f, 100.0f);
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();
    tq_light(TQ_LIGHT0, TQ_POSITION, light_direction);
    tq_light_modelv(TQ_LIGHT_MODEL_AMBIENT, ambient);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_LIGHT0);

    for (frame = 0; frame < FRAMES; ++frame) {
        tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
        tq_load_identity();
        tq_translate(0.0f, 0.0f, -3.0f);
        tq_rotate(25.0f, 1.0f, 0.0f, 0.0f);
        tq_rotate(90.0f * (float)frame / FRAMES + 20.0f, 0.0f, 1.0f, 0.0f);
        draw_cube();
        sprintf(path, "%s/cube_%02d.ppm", folder, frame);
        if (write_ppm(path, WIDTH, HEIGHT) != 0) return 1;
    }
    tq_destroy();
    return 0;
}
