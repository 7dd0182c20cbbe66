// The reference's segments and points: every pixel of the buffer tested
// against the rule as written, one at a time, and shaded by a literal
// pipeline. The library's lines must give the same words.
#ifndef TARQ_TESTS_REFERENCE_LINES_H
#define TARQ_TESTS_REFERENCE_LINES_H

#include "internal.h"
#include "reference_raster.h"

// Draws the segment or point `l` as tq_vertex handed it to the rasterizer.
void reference_draw_line(const tq::drawn_line &l, const ref_target &t);

#endif
