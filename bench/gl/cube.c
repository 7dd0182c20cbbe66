/* The cube program of examples/gl with its main renamed, so that bench_gl
 * can set it up once and time its frames: the frame is the clear, the scene,
 * the HUD and glFinish(), as the program draws it. */
#define main cube_program_main
#include "../../examples/gl/cube.c"  // NOLINT(bugprone-suspicious-include): built here with its main renamed
#undef main

static int bench_width, bench_height;

void bench_gl_cube_init(int width, int height) {
    bench_width = width;
    bench_height = height;
    init(width, height);
}
void bench_gl_cube_frame(float angle) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene(angle);
    hud(bench_width, bench_height);
    glFinish();
}
