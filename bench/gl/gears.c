/* The gears program of examples/gl with its main renamed, so that bench_gl
 * can set it up once and time its frames: the frame is draw() and glFinish(),
 * as the program draws it. */
#define main gears_program_main
#include "../../examples/gl/gears.c"  // NOLINT(bugprone-suspicious-include): built here with its main renamed
#undef main

void bench_gl_gears_init(int width, int height) { init(width, height); }
void bench_gl_gears_frame(float angle) {
    draw(angle);
    glFinish();
}
