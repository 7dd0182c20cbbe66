/*
 * tarq: a small fixed-function, immediate-mode 3D library drawn in software.
 *
 * Three defaults surprise a first program:
 * - After tq_init the depth test is on and the clear depth is 0, so nothing
 *   passes the test: call tq_clear_depth(1.0f) before tq_clear, or
 *   tq_disable(TQ_DEPTH_TEST), before drawing.
 * - A light position with w = 0 is the direction the light travels, not the
 *   direction towards the light: (0, 0, -1, 0), the default of TQ_LIGHT0,
 *   shines into the screen and lights surfaces that face the viewer.
 * - With TQ_LIGHTING on, the lit colour replaces the current colour: the
 *   colour comes from the material (tq_materialv), tq_color3/4 are ignored.
 * examples/ has complete programs that draw a picture on the first try.
 *
 * - One context per program: the global record `state`. Every tq_ call reads
 *   or changes it; there are no handles. Calls come from one thread at a
 *   time; the library's own worker threads (tq_set_thread_count) run only
 *   inside its calls. Only tq_parallel_rows and tq_get_thread_count are
 *   safe from other threads meanwhile (see Threads); two threads drawing
 *   at once race on the context.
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
#define TQ_VERSION_MAJOR  0
#define TQ_VERSION_MINOR  3
#define TQ_VERSION_PATCH  0
#define TQ_VERSION_STRING "0.3.0"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Constants --------------------------------------------------------- */

/* Capabilities: each code is the bit number of `flags` it switches. */
#define TQ_SMOOTH                   0 /* tq_shade_model; bit 0: smooth shading */
#define TQ_LIGHTING                 1
#define TQ_LIGHT0                   2
#define TQ_LIGHT1                   3
#define TQ_LIGHT2                   4
#define TQ_LIGHT3                   5
#define TQ_TEXTURE_2D               6
#define TQ_DEPTH_TEST               8 /* bit 9 is depth write (tq_depth_mask) */
#define TQ_BLEND                    10
#define TQ_LIGHT_MODEL_LOCAL_VIEWER 11
#define TQ_LIGHT_MODEL_AMBIENT      12
#define TQ_NORMALIZE                13
#define TQ_PHONG                    14 /* per-pixel lighting, with TQ_LIGHTING */
#define TQ_FLAT                     15 /* tq_shade_model */
/* Opt-in precision, all off after tq_init (the results above stay as they
 * are while they are off):
 * - TQ_CLIPPING: polygons are clipped in clip space, before the divide,
 *   against the six planes of the view volume (and w >= 1/65536); one
 *   wholly outside is dropped, one crossing a plane is cut with colour,
 *   texture coordinate, normal, eye position and depth interpolated at the
 *   cut. Flat-shaded pieces keep the colour flat shading takes (see
 *   tq_begin). Depth is then (z / w + 1) / 2, from 0 at the near plane to
 *   1.0 at the far one, so that the depth test orders the whole view
 *   volume.
 * - TQ_PERSPECTIVE_CORRECTION: colours, texture coordinates, normals and
 *   eye positions are interpolated through 1/w, not affinely on screen.
 * - TQ_SUBPIXEL_PRECISION: the viewport map keeps 16 fraction bits of every
 *   position (instead of snapping to width/512 pixels), and polygons cover
 *   exactly the pixels whose centres lie inside them (left and top edges
 *   inclusive), so a mesh of shared edges hits every pixel once; attributes
 *   are taken at pixel centres.
 * Either of the last two selects the centre-sampling span filler. */
#define TQ_CLIPPING                 16
#define TQ_PERSPECTIVE_CORRECTION   17
#define TQ_SUBPIXEL_PRECISION       18
/* Face culling, on after tq_init: polygons of the winding tq_cull_face
 * names are dropped (see tq_front_face). Off, both windings are drawn. */
#define TQ_CULL_FACE                19
/* Line stipple (tq_line_stipple), off after tq_init. */
#define TQ_LINE_STIPPLE             29
/* User clip planes, all off after tq_init: an enabled plane keeps the part
 * of each polygon on its side (see tq_clip_plane). tq_clip_plane takes the
 * same codes. */
#define TQ_CLIP_PLANE0              20
#define TQ_CLIP_PLANE1              21
#define TQ_CLIP_PLANE2              22
#define TQ_CLIP_PLANE3              23
#define TQ_CLIP_PLANE4              24
#define TQ_CLIP_PLANE5              25
#define TQ_MAX_CLIP_PLANES          6
/* Pixel tests and fog, all off after tq_init: see tq_alpha_func,
 * tq_scissor and tq_fog_mode. */
#define TQ_ALPHA_TEST               26
#define TQ_SCISSOR_TEST             27
#define TQ_FOG                      28
/* Polygon offset, off after tq_init: see tq_polygon_offset. */
#define TQ_POLYGON_OFFSET_FILL      30

#define TQ_MODELVIEW                100
#define TQ_PROJECTION               101

#define TQ_LINES                    200
#define TQ_TRIANGLES                201
#define TQ_QUADS                    202
#define TQ_TRIANGLE_STRIP           203
#define TQ_TRIANGLE_FAN             204
#define TQ_QUAD_STRIP               205
#define TQ_POLYGON                  206
#define TQ_POINTS                   207 /* see tq_begin and tq_point_size */
#define TQ_LINE_STRIP               208 /* see tq_begin and tq_line_width */
#define TQ_LINE_LOOP                209
#define TQ_MAX_POLYGON_VERTICES     256 /* TQ_POLYGON keeps the first 256 */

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

#define TQ_NEVER                    600 /* comparisons: tq_depth_func, tq_alpha_func */
#define TQ_LESS                     601 /* the depth test after tq_init */
#define TQ_EQUAL                    602
#define TQ_LEQUAL                   603
#define TQ_GREATER                  604
#define TQ_NOTEQUAL                 605
#define TQ_GEQUAL                   606
#define TQ_ALWAYS                   607 /* the alpha test after tq_init */

#define TQ_FOG_LINEAR               700 /* tq_fog_mode */
#define TQ_FOG_EXP                  701 /* after tq_init */
#define TQ_FOG_EXP2                 702

/* Textures (see tq_tex_parameter, tq_tex_image_format, tq_tex_env). */
#define TQ_TEXTURE_MIN_FILTER       800
#define TQ_TEXTURE_MAG_FILTER       801
#define TQ_TEXTURE_WRAP_S           802
#define TQ_TEXTURE_WRAP_T           803
#define TQ_NEAREST                  810 /* filters */
#define TQ_LINEAR                   811
#define TQ_REPEAT                   820 /* wraps */
#define TQ_CLAMP_TO_EDGE            821
#define TQ_CLAMP                    822 /* to [0, 1], filtering in the border colour */
#define TQ_RGB                      830 /* texel formats: bytes per texel 3, 4, 1, 1, 2 */
#define TQ_RGBA                     831
#define TQ_LUMINANCE                832
#define TQ_ALPHA                    833
#define TQ_LUMINANCE_ALPHA          834
#define TQ_MODULATE                 840 /* texture functions */
#define TQ_REPLACE                  841
#define TQ_DECAL                    842
#define TQ_UNPACK_ALIGNMENT         850 /* tq_pixel_store */

#define TQ_CW                       1000 /* tq_front_face */
#define TQ_CCW                      1001
#define TQ_FRONT                    1002 /* tq_cull_face */
#define TQ_BACK                     1003
#define TQ_FRONT_AND_BACK           1004

#define TQ_MAX_TEXTURES             128   /* ids 1 to 127; 0 means none */
#define TQ_MAX_SIZE                 32767 /* largest buffer or image side */

/* ---- Records ----------------------------------------------------------- */

/* The colour and depth buffers, one contiguous block of the context. */
typedef struct frame_buffer {
    uint32_t *pixels; /* width x height words 0xAARRGGBB, or null */
    fixed *zbuffer;   /* width x height depths, or null */
    int width;
    int height;
} frame_buffer;

/* One screen-space vertex, where the vertex pipeline meets the rasterizer. */
typedef struct raster_vertex {
    fixed x, y;       /* pixels: 0 at the left/top edge, y grows down */
    fixed z, w;       /* clip z / clip w, and clip w */
    fixed nx, ny, nz; /* eye-space normal */
    fixed ex, ey, ez; /* eye-space position, written only while lit */
    fixed r, g, b, a; /* colour, 1.0 = full intensity, not clamped */
    fixed u, v;       /* texture coordinate, 1.0 = one repetition */
} raster_vertex;

typedef struct texture_object {
    uint32_t *pixels; /* width x height texels 0xAARRGGBB, owned, or null */
    int width;
    int height;
    int width_shift; /* log2(width) for a power-of-two width, else 0 */
    int width_mask;  /* width - 1 */
    int height_mask; /* height - 1 */
    int target;      /* as given to tq_tex_image; not read */
    /* 0 in any of these stands for its default, so a zeroed record is a
     * texture of 0xAARRGGBB words, nearest texel, repeating. */
    int format;                 /* TQ_RGB ... TQ_LUMINANCE_ALPHA: the base format of the words */
    int min_filter, mag_filter; /* TQ_NEAREST or TQ_LINEAR */
    int wrap_s, wrap_t;         /* TQ_REPEAT, TQ_CLAMP_TO_EDGE or TQ_CLAMP */
    uint32_t border;            /* 0xAARRGGBB, for TQ_CLAMP */
} texture_object;

typedef struct render_state {
    uint32_t flags; /* capability bits, 0x80301 after tq_init */
    float modelview[16];
    float projection[16];
    float *cur_matrix;         /* modelview or projection */
    float saved_matrix[2][16]; /* one save slot per matrix mode */
    float mvp[16];             /* cached projection x modelview */
    int mvp_valid;
    texture_object *textures[TQ_MAX_TEXTURES];
    int bound_tex;
    int prim;        /* mode of the last tq_begin */
    frame_buffer fb; /* pixels, zbuffer, width, height */
    float clear_color[4];
    float clear_depth;
    float light_pos[4][4]; /* eye space; w = 0 is a direction */
    float mat_ambient[4];  /* stored, not used by the lighting */
    float mat_diffuse[4];
    float mat_specular[4];
    float mat_shininess;
    float ambient[4]; /* light-model ambient */
    int src_blend;
    int dst_blend;
    fixed color[4];        /* current colour */
    fixed normal[3];       /* current normal, eye space */
    fixed texcoord[2];     /* current texture coordinate */
    raster_vertex vbuf[4]; /* the primitive being assembled */
    int vcount;
    int front_face;                          /* TQ_CW or TQ_CCW; other values act as TQ_CW */
    int cull_face;                           /* TQ_FRONT, TQ_BACK or TQ_FRONT_AND_BACK; others act as TQ_BACK */
    float clip_plane[TQ_MAX_CLIP_PLANES][4]; /* eye space, as tq_clip_plane stored them */
} render_state;

TQ_API extern render_state state;

/* The version of the library the program runs with, "MAJOR.MINOR.PATCH":
 * the TQ_VERSION_STRING it was built with, which a program linked to the
 * shared library may see differ from its own. Never null. */
TQ_API const char *tq_version(void);

/* ---- Context and setters ----------------------------------------------- */

/* Defaults; binds the rasterizer. Call it once, before every other call: it
 * sets the texture table and buffer pointers to null without releasing
 * what they held. It also stops the worker threads, if any, so the thread
 * count is 1 afterwards (call tq_set_thread_count after it). */
TQ_API void tq_init(void);
TQ_API void tq_enable(int cap);                         /* sets bit cap of flags; cap outside 0..31 ignored */
TQ_API void tq_disable(int cap);                        /* clears bit cap; cap outside 0..31 ignored */
TQ_API void tq_shade_model(int mode);                   /* TQ_SMOOTH or TQ_FLAT; other values ignored */
TQ_API void tq_depth_mask(int write);                   /* any non-zero value enables depth writes */
TQ_API void tq_blend_func(int src, int dst);            /* stored unchecked; codes outside 500..509 act as TQ_ZERO */
TQ_API void tq_light_model(int pname, int value);       /* TQ_LIGHT_MODEL_LOCAL_VIEWER only, others ignored; non-zero is on */
TQ_API void tq_light_modelv(int pname, const float *v); /* TQ_LIGHT_MODEL_AMBIENT only; v: 4 floats; others or null v ignored */
/* TQ_SHININESS only, others ignored; any value is stored (a negative or NaN
 * exponent makes the specular term infinite or NaN: see tq_phong_shade). */
TQ_API void tq_material(int pname, float value);
/* TQ_AMBIENT, _DIFFUSE, _AMBIENT_AND_DIFFUSE, _SPECULAR from 4 floats; other
 * codes (TQ_SHININESS included) and a null v are ignored. */
TQ_API void tq_materialv(int pname, const float *v);

/* The pixel tests and fog. Each setting is read when a polygon is set up
 * (a queued polygon keeps what it read), so none of these calls waits for
 * the threads. Per pixel, in this order: the scissor rectangle, the depth
 * test, the colour (shading, texture), fog, the alpha test, blending, the
 * colour mask; a pixel failing a test writes neither colour nor depth.
 * - tq_depth_func: the depth test passes when the pixel's depth, as an
 *   unsigned word, compares with the stored one by func (TQ_NEVER ..
 *   TQ_ALWAYS; TQ_LESS after tq_init); other codes are ignored.
 * - tq_alpha_func, with TQ_ALPHA_TEST enabled: the pixel is drawn when its
 *   alpha byte (after texturing, clamped to 0..255) compares with ref by
 *   func, taken as byte * 256 against ref * 255 * 256 rounded with ref
 *   clamped to 0..1 (a NaN is 0); TQ_ALWAYS and 0 after tq_init; other
 *   codes are ignored.
 * - tq_scissor, with TQ_SCISSOR_TEST enabled: only pixels with x in
 *   [x, x + width) and y in [y, y + height) are drawn, in buffer pixels from
 *   the top-left one, y down; a negative width or height is ignored; the
 *   whole buffer after tq_init.
 * - tq_color_mask: a zero argument keeps that byte of the stored colour
 *   (the blended result is masked); all written after tq_init. Depth writes
 *   have their own switch, tq_depth_mask.
 * - Fog, with TQ_FOG enabled: after texturing, red, green and blue (clamped
 *   to 0..255) become c * f + fog * (1 - f), rounded, alpha untouched, for
 *   the factor f of the pixel's eye distance d, which is the clip w (the
 *   eye-space depth under a perspective projection), interpolated like the
 *   colours: TQ_FOG_LINEAR (end - d) / (end - start), TQ_FOG_EXP
 *   exp(-density * d) (the default), TQ_FOG_EXP2 exp(-(density * d)^2),
 *   clamped to 0..1 and computed in 16.16 fixed point (exp from a table of
 *   1/16 steps, mixed linearly). tq_fog_range: start and end (0 and 1
 *   after tq_init; equal ones give f = end - d); tq_fog_density: a negative
 *   or NaN density is ignored (1 after tq_init); tq_fog_color: clamped to
 *   0..1, each times 255 rounded (black after tq_init). Other modes are
 *   ignored. */
TQ_API void tq_depth_func(int func);
TQ_API void tq_alpha_func(int func, float ref);
TQ_API void tq_scissor(int x, int y, int width, int height);
TQ_API void tq_color_mask(int r, int g, int b, int a);
TQ_API void tq_fog_mode(int mode);
TQ_API void tq_fog_range(float start, float end);
TQ_API void tq_fog_density(float density);
TQ_API void tq_fog_color(float r, float g, float b, float a);

/* ---- Matrices ---------------------------------------------------------- */

/* Every transform takes any floats: non-finite arguments, and degenerate
 * ones (a perspective with fovy 0, aspect 0 or znear = zfar), put infinite
 * or NaN elements into the matrix, which vertices then carry (see
 * tq_vertex). */
TQ_API void tq_matrix_mode(int mode); /* TQ_MODELVIEW or TQ_PROJECTION; others ignored */
TQ_API void tq_load_identity(void);
TQ_API void tq_load_matrix(const float *m); /* 16 floats, row-major; null ignored */
TQ_API void tq_mult_matrix(const float *m); /* C := C x m; null ignored */
TQ_API void tq_push_matrix(void);           /* saves C in its mode's single slot */
TQ_API void tq_pop_matrix(void);            /* C := the slot of its mode (zeros if never saved) */
TQ_API void tq_translate(float x, float y, float z);
/* Degrees about the axis (x, y, z), normalised; an axis whose length is 0 in
 * single precision changes nothing, a NaN one makes C NaN. */
TQ_API void tq_rotate(float angle, float x, float y, float z);
TQ_API void tq_rotate_euler(float ax, float ay, float az); /* C := C x Rx x Ry x Rz */
TQ_API void tq_scale(float x, float y, float z);
TQ_API void tq_perspective(float fovy, float aspect, float znear, float zfar);

/* ---- Buffers ----------------------------------------------------------- */

/* Allocates width x height colour and depth buffers (x and y are ignored).
 * A side of 0 or less, or above TQ_MAX_SIZE, leaves no buffers, as does a
 * failed allocation; tq_clear and drawing then write nothing. The record
 * keeps the sides asked for either way (tq_vertex maps onto them). */
TQ_API void tq_viewport(int x, int y, int width, int height);
TQ_API uint32_t *tq_get_pixel_data(void); /* colour buffer, or null */
/* Stored as given; tq_clear takes each component times 255, truncated and
 * saturated (NaN 0), and keeps its low 8 bits: 1.0 gives 255, 2.0 gives 254. */
TQ_API void tq_clear_color(float r, float g, float b, float a);
TQ_API void tq_clear_depth(float depth); /* stored; tq_clear converts it to fixed, saturating */
/* mask & 300 fills the colour buffer, mask & 301 the depth buffer: 300 and
 * 301 each fill both buffers, 1 only the depth buffer; a mask sharing no bit
 * with 0x12D fills nothing. Without buffers nothing is written. */
TQ_API void tq_clear(unsigned mask);
/* Releases both buffers and stops the worker threads (the count is 1
 * afterwards); safe to repeat. */
TQ_API void tq_destroy(void);

/* ---- Textures ---------------------------------------------------------- */

/* Sets ids[0..n-1] to the lowest free ids, 0 where none is free or memory
 * runs out; n of 0 or less, or a null ids, does nothing. */
TQ_API void tq_gen_textures(int n, int *ids);
/* ids outside 1..127 and free ids are skipped; n of 0 or less, or a null
 * ids, does nothing. A deleted bound id stays bound and draws untextured. */
TQ_API void tq_delete_textures(int n, const int *ids);
TQ_API int tq_is_texture(int id);                /* 1 if id in 1..127 names a texture, else 0 */
TQ_API void tq_bind_texture(int target, int id); /* target ignored; an id naming no texture unbinds */
/* Copies a width x height image of 0xAARRGGBB words into the bound texture;
 * without one it does nothing. Sides of 0 or less or above TQ_MAX_SIZE, a
 * null image or a failed allocation release the old image and leave none,
 * and a texture without an image draws untextured. Sides that are not
 * powers of two are kept; their lookups overlap rows but stay inside the
 * block (with the default filter and wraps; any other setting takes texels
 * modulo the side). level, components, border, format and type are
 * ignored; the texture's base format becomes TQ_RGBA. */
TQ_API void tq_tex_image(int target, int level, int components, int width, int height,
                         int border, int format, int type, const void *pixels);
/* Converts a width x height image of bytes into the bound texture, whose
 * base format it becomes: TQ_RGB (r, g, b), TQ_RGBA (r, g, b, a),
 * TQ_LUMINANCE (l), TQ_ALPHA (a), TQ_LUMINANCE_ALPHA (l, a), rows from the
 * top, each starting at a multiple of the unpack alignment (1 unless
 * tq_pixel_store says otherwise). A null data makes an image of zero bytes
 * (for tq_tex_sub_image to fill). Sides as for tq_tex_image; another format
 * changes nothing. Flushes as tq_tex_image does. */
TQ_API void tq_tex_image_format(int width, int height, int format, const void *data);
/* Converts a width x height rectangle of bytes in any of those formats into
 * the bound texture's image at column x, row y, to the texture's base format
 * (as GL does: through r, g, b, a, luminance being red). A rectangle not
 * wholly inside the image, an empty one, a null data, another format or a
 * texture without an image change nothing. Draws the queue first if a queued
 * polygon samples the texture. */
TQ_API void tq_tex_sub_image(int x, int y, int width, int height, int format, const void *data);
/* TQ_UNPACK_ALIGNMENT 1, 2, 4 or 8: the row alignment of the images above;
 * other names or values are ignored. */
TQ_API void tq_pixel_store(int pname, int value);
/* On the bound texture (none: ignored): TQ_TEXTURE_MIN_FILTER and
 * TQ_TEXTURE_MAG_FILTER take TQ_NEAREST or TQ_LINEAR, TQ_TEXTURE_WRAP_S and
 * TQ_TEXTURE_WRAP_T take TQ_REPEAT, TQ_CLAMP_TO_EDGE or TQ_CLAMP; other
 * names or values are ignored. A polygon is minified when its area in texels
 * exceeds its area in pixels, a line segment when its length in texels
 * exceeds its length in pixels (a point never), and filtered by the
 * minifying filter then, else by the magnifying one (no mipmaps).
 * TQ_LINEAR at a position p along an axis (u times the side, 16 fraction
 * bits) takes texel i = (p - 0.5) >> 16 with weight 256 - f and i + 1
 * with weight f, f = ((p - 0.5) >> 8) & 255; per byte the four texels times
 * the products of their weights are summed and rounded, (sum + 32768) >>
 * 16. TQ_NEAREST takes texel p >> 16 (without the precision capabilities p
 * is (u >> 8) * side << 8, the texel the default path takes). TQ_REPEAT
 * takes the index modulo the side, TQ_CLAMP_TO_EDGE clamps it into the image; TQ_CLAMP
 * clamps the coordinate to 0..1 first and filters in the border colour for
 * indices outside. A polygon keeps the settings it was drawn with: these
 * calls never wait for the queue. */
TQ_API void tq_tex_parameter(int pname, int value);
/* The bound texture's border colour, each component clamped to 0..1 (NaN 0)
 * and rounded to a byte. */
TQ_API void tq_tex_border_color(float r, float g, float b, float a);
/* The texture function: TQ_MODULATE (the default), TQ_REPLACE or TQ_DECAL;
 * other values are ignored. By the base format, with colour bytes Cf, Af
 * and texel bytes Ct, At, each function sets the colour from the texel only
 * where the format has colour (all but TQ_ALPHA) and the alpha only where it
 * has alpha (TQ_RGBA, TQ_ALPHA, TQ_LUMINANCE_ALPHA), else keeps Cf or Af:
 * modulate (Ct * Cf) >> 8, replace Ct, decal Cf + ((Ct - Cf) * a) >> 8 with
 * a = At + (At >> 7), alpha kept (a format without alpha has At = 255). */
TQ_API void tq_tex_env(int mode);

/* ---- Vertices ---------------------------------------------------------- */

/* Starts a list of primitives; a partly collected one is dropped. Modes:
 * - TQ_TRIANGLES, TQ_QUADS: every 3 or 4 vertices; flat shading takes the
 *   first vertex's colour.
 * - TQ_LINES: every 2 vertices a segment, drawn only once tq_line_width
 *   has been called (until then accepted and not drawn, as before lines
 *   were drawn); each segment starts the stipple pattern afresh.
 * - TQ_LINE_STRIP: every vertex from the second on ends a segment from the
 *   one before; TQ_LINE_LOOP as well, and tq_end closes it from the last
 *   vertex back to the first. The stipple count runs on along the strip.
 *   Flat shading takes the colour of the vertex that ends a segment.
 * - TQ_POINTS: every vertex a point of tq_point_size pixels.
 * Lines and points: see tq_line_width and tq_point_size for the pixels
 * they light; under TQ_CLIPPING and the user planes a segment is cut to
 * the part inside (attributes interpolated at the cut) and a point outside
 * any plane is dropped; they go through every pixel stage as polygons do.
 * - TQ_TRIANGLE_STRIP: every vertex from the third on ends a triangle;
 *   triangle i is (v[i], v[i+1], v[i+2]) for even i and (v[i+1], v[i],
 *   v[i+2]) for odd i, so that all run the same way.
 * - TQ_TRIANGLE_FAN: triangle i is (v[0], v[i+1], v[i+2]).
 * - TQ_QUAD_STRIP: every second vertex from the fourth on ends a quad;
 *   quad i is (v[2i], v[2i+1], v[2i+3], v[2i+2]).
 * - TQ_POLYGON: one convex polygon of every vertex up to tq_end, which
 *   draws it (fewer than 3 draw nothing); vertices after the first
 *   TQ_MAX_POLYGON_VERTICES are ignored.
 * In the strip and fan modes flat shading takes the colour of the vertex
 * that ends the triangle or quad (v[i+2], v[2i+3]), in TQ_POLYGON v[0].
 * Unknown codes collect nothing.
 * state.vbuf and state.vcount hold the vertices of the three first modes
 * only. */
TQ_API void tq_begin(int prim);
TQ_API void tq_end(void); /* draws a TQ_POLYGON, closes a TQ_LINE_LOOP */
/* Lines: a segment lights one pixel per column it crosses when it runs
 * more across than down (one per row otherwise), the pixel whose centre
 * lies nearest to where it crosses the column's (row's) centre line, the
 * second end's pixel left to the next segment; a width of w lights w pixels
 * there, down the column (across the row), centred on the crossing. Width
 * rounds to the nearest whole pixel, at most 64; 0 or less, or NaN, is
 * ignored. 1 after tq_init. Colour, texture coordinate, normal, eye
 * position and depth are interpolated along the segment in 16.16 (not
 * through 1/w). Calling it (with any value) makes TQ_LINES draw. */
TQ_API void tq_line_width(float width);
/* Points: squares of size x size pixels, centred on the vertex's pixel
 * (odd sizes) or on the pixel corner nearest to it (even sizes), every
 * attribute the vertex's. Size rounds as the line width, at most 64; 1
 * after tq_init. */
TQ_API void tq_point_size(float size);
/* Under TQ_LINE_STIPPLE, step i along a segment is drawn when bit
 * (i / factor) % 16 of pattern is set, counted from tq_begin (from each
 * segment's start with TQ_LINES); factor is clamped to 1..256, pattern's
 * low 16 bits kept. After tq_init: 1, 0xffff, stipple off. */
TQ_API void tq_line_stipple(int factor, unsigned pattern);
/* Under TQ_POLYGON_OFFSET_FILL every polygon's depth moves by
 * factor * m + units depth steps (1/65536 of the depth range each), where
 * m is the larger of |dz/dx| and |dz/dy| of the polygon's plane in steps
 * per pixel (0 for a polygon seen edge-on); positive values move it away
 * from the viewer. The offset is truncated toward zero to whole steps and
 * each depth saturates, to 0..1 with TQ_CLIPPING on. Lines and points are
 * not moved. After tq_init: 0, 0, offset off. */
TQ_API void tq_polygon_offset(float factor, float units);
/* The winding of front faces as seen on the screen: TQ_CW (after tq_init:
 * clockwise as the viewer sees it) or TQ_CCW, GL's default; others ignored.
 * Under TQ_CULL_FACE the faces tq_cull_face names are dropped: TQ_BACK
 * (after tq_init), TQ_FRONT, or TQ_FRONT_AND_BACK, which draws no polygon;
 * others ignored. A polygon to be drawn that runs counter-clockwise goes to
 * tq_draw_polygon in the reverse order from its first vertex (v0, vn-1, ...,
 * v1). With TQ_CULL_FACE off a polygon is reversed when its signed area on
 * the screen, in double precision from the fixed positions, is negative.
 * The winding is that of the polygon as drawn (after clipping). The
 * defaults hand every polygon on as tarq always did. */
TQ_API void tq_front_face(int mode);
TQ_API void tq_cull_face(int mode);
/* Plane TQ_CLIP_PLANE0 + i from eq = (a, b, c, d) in object space: it is
 * multiplied by the inverse of the modelview current at the call (double
 * precision, the result rounded to float) and kept in eye space, where
 * a x + b y + c z + d w >= 0 is inside. Other codes and a null eq are
 * ignored; a modelview without an inverse (determinant 0 or not finite)
 * stores (0, 0, 0, 0), which keeps everything, and a NaN in the plane
 * drops every polygon (NaN distances count as outside). While enabled, a
 * plane cuts every polygon in the clipper of TQ_CLIPPING, whether
 * TQ_CLIPPING is on or not, after the view volume's planes: it is taken to
 * clip space through the inverse of the projection the same way (when
 * first needed after tq_begin or tq_clip_plane), a distance there is
 * a x + b y + c z + d w of the clip position in single precision, and
 * every attribute is cut as at the view volume. With TQ_CLIPPING off
 * depths stay clip z / clip w and nothing else is clipped. Lines are not
 * clipped. After tq_init every plane is (0, 0, 0, 0). */
TQ_API void tq_clip_plane(int plane, const float *eq);
/* Any coordinates: clip and eye positions beyond the 16.16 range saturate
 * (NaN gives 0), the divide and the viewport map wrap, and nothing is
 * clipped unless TQ_CLIPPING or a user clip plane is on; the rasterizer keeps every pixel inside
 * the buffer. A primitive with a vertex whose clip w converts to 0 is
 * dropped. With TQ_SUBPIXEL_PRECISION the divide and map are done in double
 * precision and saturate instead of wrapping. */
TQ_API void tq_vertex(float x, float y, float z);
/* Colours are converted to fixed (saturating, NaN 0) and not clamped: a
 * value outside 0.0..1.0 draws the low 8 bits of its byte. */
TQ_API void tq_color3(float r, float g, float b);
TQ_API void tq_color4(float r, float g, float b, float a);
/* Stored in eye space, saturating; with TQ_NORMALIZE a zero-length normal
 * stays (0, 0, 0). */
TQ_API void tq_normal(float x, float y, float z);
TQ_API void tq_tex_coord(float u, float v); /* saturating; any value wraps or clamps in the texture */

/* ---- Lights ------------------------------------------------------------ */

/* TQ_POSITION of TQ_LIGHT0..TQ_LIGHT3 from 4 floats in object space; other
 * lights or parameters, and a null params, are ignored. A direction of zero
 * length is stored as (0, 0, 0, 0) and adds no diffuse light. */
TQ_API void tq_light(int light, int pname, const float *params);
/* The lighting equation for one pixel: normal and eye position in, colour
 * out, all fixed; any values. A zero-length vector in the equation counts as
 * zero. Each of r, g, b is at most 1.0: a sum that is NaN or +infinity (from
 * a NaN or negative shininess, say) gives 1.0. a is the material's diffuse
 * alpha. A null output pointer is skipped. */
TQ_API void tq_phong_shade(int nx, int ny, int nz, int ex, int ey, int ez,
                           int *r, int *g, int *b, int *a);

/* ---- Threads ----------------------------------------------------------- */
/* Draws with count threads, the calling one included: count - 1 workers are
 * created here, once, and sleep whenever no call is drawing. A count of 0 or
 * less means one per processor the process may run on (its CPU affinity,
 * as taskset or a cpuset sets it), above 256 means 256; the default is 1, no
 * workers. If a thread cannot be created, fewer are used. Call it between
 * frames, any number of times. tq_init and tq_destroy stop the workers; at
 * the end of the process nothing waits for them (they end with it), so exit
 * returns whatever other threads are doing inside the library.
 *
 * The colour and depth words are the same for every count. A program that
 * has not called tq_set_thread_count since tq_init has every call's drawing
 * finished when the call returns. Once it has, at any count, one included
 * (a count of 0 may give one thread, and a thread that cannot be created
 * fewer), polygons (tq_draw_polygon, and so tq_vertex) and clears are
 * queued and drawn together, in bands of rows on all threads (one after
 * the other on one thread, where the buffers are larger than the caches),
 * when the queue is full or a call needs them drawn: tq_get_pixel_data, tq_finish, tq_clear (unless it
 * joins the queue), tq_viewport, tq_rasterizer_setup, tq_init, tq_destroy,
 * tq_set_thread_count, and tq_tex_image, tq_tex_image_format,
 * tq_tex_sub_image or tq_delete_textures of a texture a queued polygon
 * samples. A queued polygon keeps everything it reads (vertices, flags,
 * blend codes, its texture's image, filter, wraps and function, the
 * lighting), so no other call waits for the queue. So the program may read or write the
 * buffers (through tq_get_pixel_data's pointer or state.fb) only after
 * tq_get_pixel_data or tq_finish and before the next drawing call, or at
 * any time while no count has been set.
 *
 * A program that breaks the one-thread rule is survived where the threads
 * are concerned: tq_parallel_rows may be called from any number of threads
 * at once (each call then gets every row of its range exactly once: a call
 * made while another thread's is running runs its whole range itself, on
 * its own thread), one thread may draw while others call it, and
 * tq_get_thread_count may be called from any thread at any time. What is
 * not promised: drawing calls (or any other call that reads or changes
 * `state`, tq_set_thread_count included, since it draws the queue) from two
 * threads at once; they race on the context and the queue, and their
 * pictures are undefined. A count changed while tq_parallel_rows calls run
 * on other threads waits until the running one has finished. */
TQ_API void tq_set_thread_count(int count);
/* Returns when all drawing asked for so far is in the buffers. */
TQ_API void tq_finish(void);
TQ_API int tq_get_thread_count(void); /* threads drawing, 1 to 256 */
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
TQ_API void tq_parallel_rows(int first, int last, int grain, void (*fn)(void *ctx, int first, int last), void *ctx);

/* ---- Rasterizer (src/tarq/raster) -------------------------------------- */

/* Sizes its row tables from fb; 0, or -1 for a null fb, a side outside
 * 1..TQ_MAX_SIZE or a failed allocation, after which nothing is drawn until
 * a setup succeeds. tq_viewport calls it. */
TQ_API int tq_rasterizer_setup(frame_buffer *fb);
/* The bindings tq_init makes; while any pointer is null nothing is drawn. */
TQ_API void tq_rstate_sptr(const uint32_t *flags);
TQ_API void tq_rstate_tptr(texture_object *const *textures, const int *bound_tex);
TQ_API void tq_rstate_blend_ptr(const int *src_blend, const int *dst_blend);
/* Draws the segment v[0] to v[1] (projected vertices) with the line width,
 * stipple pattern (from its start) and pixel settings of now; null draws
 * nothing. Its pixels are clipped to the buffer; unlike TQ_LINES it needs
 * no tq_line_width call. */
TQ_API void tq_draw_line(const raster_vertex *v);
/* Draws a convex polygon of count vertices (any number) whose vertices run
 * clockwise on the screen; a counter-clockwise one draws nothing, a null v
 * or a count of 0 or less draws nothing, and so does a rasterizer without
 * buffers. Any field values: spans are clipped to the buffer, a polygon
 * that is not convex draws wrong spans inside it, and spans wider than
 * 32767 pixels get meaningless gradients. */
TQ_API void tq_draw_polygon(const raster_vertex *v, int count);

#ifdef __cplusplus
}
#endif

#endif
