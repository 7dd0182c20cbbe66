#include "internal.h"
void tq_begin(int) {}
void tq_end(void) {}
void tq_vertex(float, float, float) {}
void tq_color3(float, float, float) {}
void tq_color4(float, float, float, float) {}
void tq_normal(float, float, float) {}
void tq_tex_coord(float, float) {}
