// The demo's scene drawn by Mesa through OSMesa, with OpenGL 1.x calls that
// mirror the ones the demo makes to tarq: the same projection, light,
// ambient, flat shading, no depth test, clockwise front faces with back
// faces culled, the 64x64 checker with nearest filtering and repeat, and the
// floor and the cube submitted vertex for vertex as draw_plane and
// draw_cube submit them.
//
// Mesa corrects perspective in texturing and lights by OpenGL's equation,
// so its pictures differ slightly from tarq's; the work is the same.
#ifndef OMBRIX_BENCH_MESA_SCENE_H
#define OMBRIX_BENCH_MESA_SCENE_H

#include <cstdint>
#include <string>

namespace mesa_scene {

// Creates a w x h context (BGRA colour, 24-bit depth) and configures the
// scene. Returns false, with a message on standard error, on failure.
// linear: the floor's texture filtered linearly both ways (compare_mesa
// --filtered), else nearest.
bool open(int w, int h, bool linear = false);
void close();

std::string renderer();  // GL_RENDERER of the open context

// Exp fog (density 0.02, grey) and the alpha test GREATER 0.1 on the open
// context, as bench::use_fog_alpha sets them on tarq.
void use_fog_alpha();

void clear();                 // colour and depth, as tq_clear(TQ_COLOR_BUFFER_BIT) does
void floor_pass(unsigned t);  // the floor at demo time t (ms)
void cube_pass(unsigned t);   // the cube at demo time t (ms)
// Reads the w x h colour buffer back as 0xAARRGGBB words, bottom row first
// (OpenGL's order); waits for the rendering to finish.
void read_back(uint32_t *dst);

}  // namespace mesa_scene

#endif
