#include "raster_state.h"
void tq_draw_polygon(const raster_vertex *, int) {}
