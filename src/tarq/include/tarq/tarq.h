/*
 * tarq: a small fixed-function, immediate-mode 3D library drawn in software.
 *
 * - One context per program: the global record `state`. Every tq_ call reads
 *   or changes it; there are no handles. Calls come from one thread at a
 *   time; the library's own worker threads (tq_set_thread_count) run only
 *   inside its calls.
 * - Pixels are 32-bit words 0xAARRGGBB, row after row from the top-left
 *   pixel, no padding. Depths are 16.16 fixed point (`fixed`, 1.0 = 65536).
 * - Matrices are 16 floats, row-major (element 4*row + column), applied to
 *   column vectors; every transform multiplies the current matrix on the
 *   right. Angles are in degrees, colours are floats from 0.0 to 1.0.
 * - Pointers passed in (matrices, vectors, images) are copied, never kept.
 *   The library owns its colour and depth buffers and its textures.
 * - Nothing reports an error: unknown codes are ignored, a failed allocation
 *   shows as a null buffer or an id of 0. Whatever the arguments, no call
 *   reads or writes outside a buffer the library owns.
 * - Any float is accepted, NaN and infinities included. They go through the
 *   float stages as IEEE arithmetic has them, and every conversion to fixed
 *   saturates to the 32-bit range, NaN giving 0; fixed arithmetic wraps.
 *   Such values draw nonsense, never outside the buffers.
 * - A pointer argument may be null where a comment says so (the call then
 *   does nothing or skips it); otherwise it must point at as many elements
 *   as the call reads.
 *
 * The results are exact to the bit: the same calls give the same colour and
 * depth words on every build and machine.
 */
#ifndef TARQ_TARQ_H
#define TARQ_TARQ_H

#include <stdint.h>

#include "fixed_point.h" /* fixed, fixed_mul, fixed_sin, fixed_cos */

/* The library's version: 0.x releases may change the API between minors. */
#define TQ_VERSION_MAJOR 0
#define TQ_VERSION_MINOR 2
#define TQ_VERSION_PATCH 0
#define TQ_VERSION_STRING "0.2.0"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Constants --------------------------------------------------------- */

/* Capabilities: each code is the bit number of `flags` it switches. */
#define TQ_SMOOTH                   0   /* tq_shade_model; bit 0: smooth shading */
#define TQ_LIGHTING                 1
#define TQ_LIGHT0                   2
#define TQ_LIGHT1                   3
#define TQ_LIGHT2                   4
#define TQ_LIGHT3                   5
#define TQ_TEXTURE_2D               6
#define TQ_DEPTH_TEST               8   /* bit 9 is depth write (tq_depth_mask) */
#define TQ_BLEND                    10
#define TQ_LIGHT_MODEL_LOCAL_VIEWER 11
#define TQ_LIGHT_MODEL_AMBIENT      12
#define TQ_NORMALIZE                13
#define TQ_PHONG                    14  /* per-pixel lighting, with TQ_LIGHTING */
#define TQ_FLAT                     15  /* tq_shade_model */

#define TQ_MODELVIEW                100
#define TQ_PROJECTION               101

#define TQ_LINES                    200
#define TQ_TRIANGLES                201
#define TQ_QUADS                    202

#define TQ_COLOR_BUFFER_BIT         300 /* tested as bit masks: see tq_clear */
#define TQ_DEPTH_BUFFER_BIT         301

#define TQ_POSITION                 400
#define TQ_AMBIENT                  401
#define TQ_DIFFUSE                  402
#define TQ_AMBIENT_AND_DIFFUSE      403
#define TQ_SPECULAR                 404
#define TQ_SHININESS                406

#define TQ_ZERO                     500 /* blend factors, 255 stands for one */
#define TQ_ONE                      501
#define TQ_SRC_COLOR                502
#define TQ_ONE_MINUS_SRC_COLOR      503
#define TQ_DST_COLOR                504
#define TQ_ONE_MINUS_DST_COLOR      505
#define TQ_SRC_ALPHA                506
#define TQ_ONE_MINUS_SRC_ALPHA      507
#define TQ_DST_ALPHA                508
#define TQ_ONE_MINUS_DST_ALPHA      509

#define TQ_MAX_TEXTURES             128 /* ids 1 to 127; 0 means none */
#define TQ_MAX_SIZE                 32767 /* largest buffer or image side */

/* ---- Records ----------------------------------------------------------- */

/* The colour and depth buffers, one contiguous block of the context. */
typedef struct frame_buffer {
    uint32_t *pixels;  /* width x height words 0xAARRGGBB, or null */
    fixed *zbuffer;    /* width x height depths, or null */
    int width;
    int height;
} frame_buffer;

/* One screen-space vertex, where the vertex pipeline meets the rasterizer. */
typedef struct raster_vertex {
    fixed x, y;         /* pixels: 0 at the left/top edge, y grows down */
    fixed z, w;         /* clip z / clip w, and clip w */
    fixed nx, ny, nz;   /* eye-space normal */
    fixed ex, ey, ez;   /* eye-space position, written only while lit */
    fixed r, g, b, a;   /* colour, 1.0 = full intensity, not clamped */
    fixed u, v;         /* texture coordinate, 1.0 = one repetition */
} raster_vertex;

typedef struct texture_object {
    uint32_t *pixels;   /* width x height texels 0xAARRGGBB, owned, or null */
    int width;
    int height;
    int width_shift;    /* log2(width) for a power-of-two width, else 0 */
    int width_mask;     /* width - 1 */
    int height_mask;    /* height - 1 */
    int target;         /* as given to tq_tex_image; not read */
} texture_object;

typedef struct render_state {
    uint32_t flags;                 /* capability bits, 0x301 after tq_init */
    float modelview[16];
    float projection[16];
    float *cur_matrix;              /* modelview or projection */
    float saved_matrix[2][16];      /* one save slot per matrix mode */
    float mvp[16];                  /* cached projection x modelview */
    int mvp_valid;
    texture_object *textures[TQ_MAX_TEXTURES];
    int bound_tex;
    int prim;                       /* mode of the last tq_begin */
    frame_buffer fb;                /* pixels, zbuffer, width, height */
    float clear_color[4];
    float clear_depth;
    float light_pos[4][4];          /* eye space; w = 0 is a direction */
    float mat_ambient[4];           /* stored, not used by the lighting */
    float mat_diffuse[4];
    float mat_specular[4];
    float mat_shininess;
    float ambient[4];               /* light-model ambient */
    int src_blend;
    int dst_blend;
    fixed color[4];                 /* current colour */
    fixed normal[3];                /* current normal, eye space */
    fixed texcoord[2];              /* current texture coordinate */
    raster_vertex vbuf[4];          /* the primitive being assembled */
    int vcount;
} render_state;

extern render_state state;

/* ---- Context and setters ----------------------------------------------- */

/* Defaults; binds the rasterizer. Call it once, before every other call: it
 * sets the texture table and buffer pointers to null without releasing
 * what they held. It also stops the worker threads, if any, so the thread
 * count is 1 afterwards (call tq_set_thread_count after it). */
void tq_init(void);
void tq_enable(int cap);                     /* sets bit cap of flags; cap outside 0..31 ignored */
void tq_disable(int cap);                    /* clears bit cap; cap outside 0..31 ignored */
void tq_shade_model(int mode);               /* TQ_SMOOTH or TQ_FLAT; other values ignored */
void tq_depth_mask(int write);               /* any non-zero value enables depth writes */
void tq_blend_func(int src, int dst);        /* stored unchecked; codes outside 500..509 act as TQ_ZERO */
void tq_light_model(int pname, int value);   /* TQ_LIGHT_MODEL_LOCAL_VIEWER only, others ignored; non-zero is on */
void tq_light_modelv(int pname, const float *v); /* TQ_LIGHT_MODEL_AMBIENT only; v: 4 floats; others or null v ignored */
/* TQ_SHININESS only, others ignored; any value is stored (a negative or NaN
 * exponent makes the specular term infinite or NaN: see tq_phong_shade). */
void tq_material(int pname, float value);
/* TQ_AMBIENT, _DIFFUSE, _AMBIENT_AND_DIFFUSE, _SPECULAR from 4 floats; other
 * codes (TQ_SHININESS included) and a null v are ignored. */
void tq_materialv(int pname, const float *v);

/* ---- Matrices ---------------------------------------------------------- */

/* Every transform takes any floats: non-finite arguments, and degenerate
 * ones (a perspective with fovy 0, aspect 0 or znear = zfar), put infinite
 * or NaN elements into the matrix, which vertices then carry (see
 * tq_vertex). */
void tq_matrix_mode(int mode);               /* TQ_MODELVIEW or TQ_PROJECTION; others ignored */
void tq_load_identity(void);
void tq_load_matrix(const float *m);         /* 16 floats, row-major; null ignored */
void tq_mult_matrix(const float *m);         /* C := C x m; null ignored */
void tq_push_matrix(void);                   /* saves C in its mode's single slot */
void tq_pop_matrix(void);                    /* C := the slot of its mode (zeros if never saved) */
void tq_translate(float x, float y, float z);
/* Degrees about the axis (x, y, z), normalised; an axis whose length is 0 in
 * single precision changes nothing, a NaN one makes C NaN. */
void tq_rotate(float angle, float x, float y, float z);
void tq_rotate_euler(float ax, float ay, float az);     /* C := C x Rx x Ry x Rz */
void tq_scale(float x, float y, float z);
void tq_perspective(float fovy, float aspect, float znear, float zfar);

/* ---- Buffers ----------------------------------------------------------- */

/* Allocates width x height colour and depth buffers (x and y are ignored).
 * A side of 0 or less, or above TQ_MAX_SIZE, leaves no buffers, as does a
 * failed allocation; tq_clear and drawing then write nothing. The record
 * keeps the sides asked for either way (tq_vertex maps onto them). */
void tq_viewport(int x, int y, int width, int height);
uint32_t *tq_get_pixel_data(void);           /* colour buffer, or null */
/* Stored as given; tq_clear takes each component times 255, truncated and
 * saturated (NaN 0), and keeps its low 8 bits: 1.0 gives 255, 2.0 gives 254. */
void tq_clear_color(float r, float g, float b, float a);
void tq_clear_depth(float depth);            /* stored; tq_clear converts it to fixed, saturating */
/* mask & 300 fills the colour buffer, mask & 301 the depth buffer: 300 and
 * 301 each fill both buffers, 1 only the depth buffer; a mask sharing no bit
 * with 0x12D fills nothing. Without buffers nothing is written. */
void tq_clear(unsigned mask);
/* Releases both buffers and stops the worker threads (the count is 1
 * afterwards); safe to repeat. */
void tq_destroy(void);

/* ---- Textures ---------------------------------------------------------- */

/* Sets ids[0..n-1] to the lowest free ids, 0 where none is free or memory
 * runs out; n of 0 or less, or a null ids, does nothing. */
void tq_gen_textures(int n, int *ids);
/* ids outside 1..127 and free ids are skipped; n of 0 or less, or a null
 * ids, does nothing. A deleted bound id stays bound and draws untextured. */
void tq_delete_textures(int n, const int *ids);
int tq_is_texture(int id);                   /* 1 if id in 1..127 names a texture, else 0 */
void tq_bind_texture(int target, int id);    /* target ignored; an id naming no texture unbinds */
/* Copies a width x height image of 0xAARRGGBB words into the bound texture;
 * without one it does nothing. Sides of 0 or less or above TQ_MAX_SIZE, a
 * null image or a failed allocation release the old image and leave none,
 * and a texture without an image draws untextured. Sides that are not
 * powers of two are kept; their lookups overlap rows but stay inside the
 * block. level, components, border, format and type are ignored. */
void tq_tex_image(int target, int level, int components, int width, int height,
                  int border, int format, int type, const void *pixels);

/* ---- Vertices ---------------------------------------------------------- */

void tq_begin(int prim);                     /* TQ_LINES, TQ_TRIANGLES, TQ_QUADS; others collect nothing */
void tq_end(void);                           /* does nothing */
/* Any coordinates: clip and eye positions beyond the 16.16 range saturate
 * (NaN gives 0), the divide and the viewport map wrap, and nothing is
 * clipped; the rasterizer keeps every pixel inside the buffer. A primitive
 * with a vertex whose clip w converts to 0 is dropped. */
void tq_vertex(float x, float y, float z);
/* Colours are converted to fixed (saturating, NaN 0) and not clamped: a
 * value outside 0.0..1.0 draws the low 8 bits of its byte. */
void tq_color3(float r, float g, float b);
void tq_color4(float r, float g, float b, float a);
/* Stored in eye space, saturating; with TQ_NORMALIZE a zero-length normal
 * stays (0, 0, 0). */
void tq_normal(float x, float y, float z);
void tq_tex_coord(float u, float v);         /* saturating; any value wraps in the texture */

/* ---- Lights ------------------------------------------------------------ */

/* TQ_POSITION of TQ_LIGHT0..TQ_LIGHT3 from 4 floats in object space; other
 * lights or parameters, and a null params, are ignored. A direction of zero
 * length is stored as (0, 0, 0, 0) and adds no diffuse light. */
void tq_light(int light, int pname, const float *params);
/* The lighting equation for one pixel: normal and eye position in, colour
 * out, all fixed; any values. A zero-length vector in the equation counts as
 * zero. Each of r, g, b is at most 1.0: a sum that is NaN or +infinity (from
 * a NaN or negative shininess, say) gives 1.0. a is the material's diffuse
 * alpha. A null output pointer is skipped. */
void tq_phong_shade(int nx, int ny, int nz, int ex, int ey, int ez,
                    int *r, int *g, int *b, int *a);

/* ---- Threads ----------------------------------------------------------- */
/* Draws with count threads, the calling one included: count - 1 workers are
 * created here, once, and sleep whenever no call is drawing. A count of 0 or
 * less means one per online core, above 256 means 256; the default is 1, no
 * workers. If a thread cannot be created, fewer are used. Call it between
 * frames, any number of times. tq_init and tq_destroy stop the workers, and
 * so does the end of the process.
 *
 * The colour and depth words are the same for every count: each polygon is
 * finished, on every row, before tq_draw_polygon (and so tq_vertex) returns,
 * and tq_clear before it returns. The buffers may therefore be read or
 * written by the program between any two calls, as with one thread. */
void tq_set_thread_count(int count);
int tq_get_thread_count(void);               /* threads drawing, 1 to 256 */
/* Calls fn(ctx, lo, hi) for disjoint row ranges that together cover
 * [first, last), on the library's threads (the caller included), and
 * returns when every call has returned; an empty range or a null fn does
 * nothing. Each range has at least grain rows (a grain below 1 counts as
 * 1), so a range of fewer than 2 * grain rows runs in one call on the
 * caller: waking a thread costs microseconds, so choose a grain worth
 * about that much work. fn must touch only what belongs to its rows, and may not call the
 * library except tq_parallel_rows, which then runs its range in place. The
 * program uses it to spread its own per-row work (copies, compositing) over
 * the same threads. */
void tq_parallel_rows(int first, int last, int grain, void (*fn)(void *ctx, int first, int last), void *ctx);

/* ---- Rasterizer (src/tarq/raster) -------------------------------------- */

/* Sizes its row tables from fb; 0, or -1 for a null fb, a side outside
 * 1..TQ_MAX_SIZE or a failed allocation, after which nothing is drawn until
 * a setup succeeds. tq_viewport calls it. */
int tq_rasterizer_setup(frame_buffer *fb);
/* The bindings tq_init makes; while any pointer is null nothing is drawn. */
void tq_rstate_sptr(const uint32_t *flags);
void tq_rstate_tptr(texture_object *const *textures, const int *bound_tex);
void tq_rstate_blend_ptr(const int *src_blend, const int *dst_blend);
void tq_draw_line(const raster_vertex *v);   /* lines are accepted and not drawn; v not read */
/* Draws a convex polygon of count vertices (any number) whose vertices run
 * clockwise on the screen; a counter-clockwise one draws nothing, a null v
 * or a count of 0 or less draws nothing, and so does a rasterizer without
 * buffers. Any field values: spans are clipped to the buffer, a polygon
 * that is not convex draws wrong spans inside it, and spans wider than
 * 32767 pixels get meaningless gradients. */
void tq_draw_polygon(const raster_vertex *v, int count);

#ifdef __cplusplus
}
#endif

#endif
