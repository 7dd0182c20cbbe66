/* The heightfield program of examples/gl (its picture-writing build) with
 * its main renamed, so that bench_gl can set it up once and time its frames:
 * the frame is draw() and glFinish(), as the program draws it. */
#define main heightfield_program_main
#include "../../examples/gl/heightfield.c"  // NOLINT(bugprone-suspicious-include): built here with its main renamed
#undef main

void bench_gl_heightfield_init(int width, int height) { init(width, height); }
void bench_gl_heightfield_frame(float angle) {
    draw(angle);
    glFinish();
}
