// The rasterizer's private records and tables.
//
// tq_init hands the rasterizer pointers to the flags, the texture table with
// the bound id, and the blend codes, and tq_viewport the frame_buffer block;
// it reads through them when each polygon is set up, so a state change
// reaches the next polygon without any further call.
#ifndef TARQ_RASTER_TARQ_RASTERIZER_H
#define TARQ_RASTER_TARQ_RASTERIZER_H

#include <tarq/tarq.h>

#ifdef __cplusplus
extern "C" {
#endif

// One row's span end: the column and every attribute the span interpolates.
typedef struct edge_entry {
    int32_t x;         // whole pixel column, already rounded
    fixed r, g, b, a;  // smooth shading only
    fixed u, v;
    fixed z;
    fixed w;           // the eye distance, under fog only
    fixed nx, ny, nz;  // per-pixel lighting only
    fixed ex, ey, ez;
} edge_entry;

#ifdef __cplusplus
}
#endif

#endif
