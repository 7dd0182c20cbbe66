// The scenes of mesh_scenes.h drawn by Mesa through OSMesa, with the calls
// bench_frame makes to tarq for them: the same projection, light, ambient
// and materials, depth test on, no face culling, flat or smooth shading.
#ifndef OMBRIX_BENCH_MESH_GL_H
#define OMBRIX_BENCH_MESH_GL_H

#include <cstdint>

#include "mesh_scenes.h"

namespace mesh_gl {

// Creates a w x h context (BGRA colour, 24-bit depth) set up for the
// scenes. Returns false, with a message on standard error, on failure.
bool open(int w, int h, bool smooth);
void close();

// One frame at demo time t (ms): colour and depth cleared, the scene drawn,
// the colour buffer read back into out (w x h words, bottom row first).
void frame(const bench::mesh_scene &s, unsigned t, uint32_t *out);

}  // namespace mesh_gl

#endif
