// Immediate-mode vertex submission: attribute capture, per-vertex lighting,
// the clip transform, optional clipping, the perspective divide with the
// viewport map, and primitive assembly.
#include <utility>

#include "caps.h"
#include "internal.h"
#include "numeric.h"
#include "raster/attributes.h"

namespace {

using tq::clipping_bit;
using tq::lighting_bit;
using tq::normalize_bit;
using tq::phong_bit;
using tq::subpixel_bit;

using tq::fixed;

// Vertices per primitive of a mode, or 0 for a mode that collects nothing.
int vertices_per_primitive(int prim) {
    switch (prim) {
    case TQ_LINES: return 2;
    case TQ_TRIANGLES: return 3;
    case TQ_QUADS: return 4;
    default: return 0;
    }
}

// Row i of m applied to the point (x, y, z, 1), single precision left to right.
float transform_row(const float *m, int i, float x, float y, float z) {
    return m[4 * i] * x + m[4 * i + 1] * y + m[4 * i + 2] * z + m[4 * i + 3];
}

}  // namespace

void tq_begin(int prim) {
    state.vcount = 0;
    state.prim = prim;
    if (!state.mvp_valid) {
        tq::mult_matrix(state.mvp, state.projection, state.modelview);
        state.mvp_valid = 1;
    }
}

void tq_end(void) {}

namespace {

// The clip-space position of each vertex of the primitive being assembled,
// kept while clipping is on: the divide loses it, and the clipper needs it.
struct clip_vertex {
    float x, y, z, w;
};
clip_vertex clip_buf[4];

// Room for a quad cut by all seven planes of the clipper, with margin.
constexpr int max_clipped = 16;
raster_vertex clipped[max_clipped];

// Colour, normal and texture coordinate from the context; with lighting,
// the eye-space position and (per-vertex lighting) the lit colour.
void capture_and_light(raster_vertex &v, float x, float y, float z) {
    v.r = state.color[0];
    v.g = state.color[1];
    v.b = state.color[2];
    v.a = state.color[3];
    v.nx = state.normal[0];
    v.ny = state.normal[1];
    v.nz = state.normal[2];
    v.u = state.texcoord[0];
    v.v = state.texcoord[1];

    const uint32_t flags = state.flags;
    if (flags & lighting_bit) {
        const float *mv = state.modelview;
        const tq::vec4 e = {transform_row(mv, 0, x, y, z), transform_row(mv, 1, x, y, z),
                            transform_row(mv, 2, x, y, z), 1.0f};
        v.ex = tq::to_fixed(e.x);
        v.ey = tq::to_fixed(e.y);
        v.ez = tq::to_fixed(e.z);
        if (!(flags & phong_bit)) {
            const tq::vec4 normal = {tq::from_fixed(state.normal[0]), tq::from_fixed(state.normal[1]),
                                     tq::from_fixed(state.normal[2]), 0.0f};
            const tq::vec4 c = tq::shade(e, normal);
            v.r = tq::to_fixed(c.x);
            v.g = tq::to_fixed(c.y);
            v.b = tq::to_fixed(c.z);
            v.a = tq::to_fixed(c.w);
        }
    }
}

clip_vertex clip_transform(float x, float y, float z) {
    const float *m = state.mvp;
    return {transform_row(m, 0, x, y, z), transform_row(m, 1, x, y, z), transform_row(m, 2, x, y, z),
            transform_row(m, 3, x, y, z)};
}

// The perspective divide in 64 bits (low 32 bits of the quotient; a w of 0
// has no quotient and the primitive is dropped at assembly), then the
// viewport map width/2 * (xn + 1) and height/2 * (1 - yn) through
// fixed_mul, which drops the low 8 bits of (xn + 1): screen positions fall
// on multiples of width/512 pixels.
void project_snapped(const clip_vertex &c, raster_vertex &v) {
    const fixed cx = tq::to_fixed(c.x);
    const fixed cy = tq::to_fixed(c.y);
    const fixed cz = tq::to_fixed(c.z);
    const fixed cw = tq::to_fixed(c.w);
    v.w = cw;

    const fixed xn = tq::div_low32(static_cast<int64_t>(cx) * 65536, cw);
    const fixed yn = tq::div_low32(static_cast<int64_t>(cy) * 65536, cw);
    v.z = tq::div_low32(static_cast<int64_t>(cz) * 65536, cw);

    const fixed half_w = tq::mul_fixed(tq::wrap_shl(state.fb.width, 16), fixed_half);
    const fixed half_h = tq::mul_fixed(tq::wrap_shl(state.fb.height, 16), fixed_half);
    v.x = tq::mul_fixed(half_w, tq::wrap_add(xn, fixed_one));
    v.y = tq::mul_fixed(half_h, tq::wrap_sub(fixed_one, yn));
}

// The divide and viewport map in double precision from the float clip
// position, keeping 16 fraction bits of the pixel position; every result
// saturates to the 32-bit range. w is the fixed clip w as in the snapped
// map, and a w of 0 again drops the primitive.
void project_precise(const clip_vertex &c, raster_vertex &v) {
    v.w = tq::to_fixed(c.w);
    if (v.w == 0) {
        v.x = v.y = v.z = 0;
        return;
    }
    const double w = c.w;
    const double xn = c.x / w, yn = c.y / w, zn = c.z / w;
    v.x = tq::trunc_i32((xn + 1.0) * (state.fb.width * 0.5) * 65536.0);
    v.y = tq::trunc_i32((1.0 - yn) * (state.fb.height * 0.5) * 65536.0);
    v.z = tq::trunc_i32(zn * 65536.0);
}

void project(const clip_vertex &c, raster_vertex &v) {
    if (state.flags & subpixel_bit) project_precise(c, v);
    else project_snapped(c, v);
}

// Signed distance of c inside plane p of the view volume: near, far, left,
// right, bottom, top, and w >= 1/65536 (which keeps the fixed w non-zero).
constexpr int clip_planes = 7;
float plane_distance(const clip_vertex &c, int p) {
    switch (p) {
    case 0: return c.z + c.w;
    case 1: return c.w - c.z;
    case 2: return c.x + c.w;
    case 3: return c.w - c.x;
    case 4: return c.y + c.w;
    case 5: return c.w - c.y;
    default: return c.w - 1.0f / 65536.0f;
    }
}

struct clip_point {
    clip_vertex c;
    raster_vertex v;  // attributes; the position fields are set by project
};

// a + t (b - a) for one fixed attribute, in double, saturating.
fixed lerp_fixed(fixed a, fixed b, float t) {
    return tq::trunc_i32(a + static_cast<double>(t) * (static_cast<double>(b) - a));
}

clip_point cut(const clip_point &a, const clip_point &b, float t) {
    clip_point o;
    o.c = {a.c.x + t * (b.c.x - a.c.x), a.c.y + t * (b.c.y - a.c.y), a.c.z + t * (b.c.z - a.c.z),
           a.c.w + t * (b.c.w - a.c.w)};
    o.v = a.v;
    // Every attribute but depth, which the projection makes.
    for (const tq::raster::attribute &at : tq::raster::attributes)
        if (at.g != tq::raster::group::depth) o.v.*at.vertex = lerp_fixed(a.v.*at.vertex, b.v.*at.vertex, t);
    return o;
}

// Sutherland-Hodgman against each plane in turn. Vertex order, and so the
// winding the rasterizer culls by, is kept. Returns the vertex count, 0
// when nothing is left (NaN distances count as outside).
int clip_polygon(clip_point *poly, int n, clip_point *scratch) {
    clip_point *in = poly, *out = scratch;
    for (int p = 0; p < clip_planes && n > 0; ++p) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            // A convex polygon gains at most one vertex per plane (11 at
            // most); only a self-intersecting one can grow past the buffer,
            // and it is dropped.
            if (m + 2 > max_clipped) return 0;
            const clip_point &a = in[i];
            const clip_point &b = in[i + 1 < n ? i + 1 : 0];
            const float da = plane_distance(a.c, p), db = plane_distance(b.c, p);
            const bool a_in = da >= 0, b_in = db >= 0;
            if (a_in) out[m++] = a;
            if (a_in != b_in && (a_in || da < 0) && (b_in || db < 0)) out[m++] = cut(a, b, da / (da - db));
        }
        n = m;
        std::swap(in, out);
    }
    if (in != poly)
        for (int i = 0; i < n; ++i) poly[i] = in[i];
    return n;
}

// The planes a clip-space position lies outside of, one bit each (NaN
// distances count as outside, as in the clipper).
unsigned outcode(const clip_vertex &c) {
    unsigned code = 0;
    for (int p = 0; p < clip_planes; ++p)
        if (!(plane_distance(c, p) >= 0)) code |= 1u << p;
    return code;
}
unsigned clip_codes[4];

// Clips the assembled primitive (n vertices in vbuf and clip_buf), projects
// what is left into `clipped` and draws it. A primitive wholly outside one
// plane is dropped at once, and one wholly inside every plane skips the
// clipper, which would give it back unchanged.
void draw_clipped(int n) {
    unsigned outside_all = ~0u, outside_any = 0;
    for (int i = 0; i < n; ++i) {
        outside_all &= clip_codes[i];
        outside_any |= clip_codes[i];
    }
    if (outside_all != 0) return;
    clip_point poly[max_clipped], scratch[max_clipped];
    int m = n;
    if (outside_any != 0) {
        for (int i = 0; i < n; ++i) poly[i] = {clip_buf[i], state.vbuf[i]};
        m = clip_polygon(poly, n, scratch);
        if (m < 3) return;
    }
    const bool flat = !(state.flags & tq::smooth_bit);
    for (int i = 0; i < m; ++i) {
        clipped[i] = outside_any ? poly[i].v : state.vbuf[i];
        if (flat) {
            clipped[i].r = state.vbuf[0].r;
            clipped[i].g = state.vbuf[0].g;
            clipped[i].b = state.vbuf[0].b;
            clipped[i].a = state.vbuf[0].a;
        }
        project(outside_any ? poly[i].c : clip_buf[i], clipped[i]);
        if (clipped[i].w == 0) return;
        // Depth -1..1 of the view volume to 0..1, which the unsigned depth
        // test orders front to back (negative depths would compare as the
        // largest).
        clipped[i].z = tq::wrap_add(clipped[i].z, fixed_one) >> 1;
    }
    tq::last_polygon = {clipped, m};
    tq_draw_polygon(clipped, m);
}

}  // namespace

namespace tq {
drawn_polygon last_polygon = {nullptr, 0};
}

void tq_vertex(float x, float y, float z) {
    const int n = vertices_per_primitive(state.prim);
    if (n == 0) return;
    if (state.vcount < 0 || state.vcount >= n) state.vcount = 0;
    raster_vertex &v = state.vbuf[state.vcount];
    capture_and_light(v, x, y, z);
    const clip_vertex c = clip_transform(x, y, z);
    const bool clipping = (state.flags & clipping_bit) && state.prim != TQ_LINES;
    if (clipping) {
        clip_buf[state.vcount] = c;
        clip_codes[state.vcount] = outcode(c);
    } else {
        project(c, v);
    }

    state.vcount = (state.vcount + 1) % n;
    if (state.vcount != 0) return;
    tq::last_polygon = {nullptr, 0};
    if (clipping) {
        draw_clipped(n);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (state.vbuf[i].w == 0) return;
    if (state.prim == TQ_LINES) {
        tq_draw_line(state.vbuf);
        return;
    }
    tq::last_polygon = {state.vbuf, n};
    tq_draw_polygon(state.vbuf, n);
}

void tq_color3(float r, float g, float b) {
    state.color[0] = tq::to_fixed(r);
    state.color[1] = tq::to_fixed(g);
    state.color[2] = tq::to_fixed(b);
    state.color[3] = 65536;
}

void tq_color4(float r, float g, float b, float a) {
    state.color[0] = tq::to_fixed(r);
    state.color[1] = tq::to_fixed(g);
    state.color[2] = tq::to_fixed(b);
    state.color[3] = tq::to_fixed(a);
}

void tq_normal(float x, float y, float z) {
    const float *m = state.modelview;
    float nx = m[0] * x + m[1] * y + m[2] * z;
    float ny = m[4] * x + m[5] * y + m[6] * z;
    float nz = m[8] * x + m[9] * y + m[10] * z;
    if (state.flags & normalize_bit) tq::normalise3(nx, ny, nz);
    state.normal[0] = tq::to_fixed(nx);
    state.normal[1] = tq::to_fixed(ny);
    state.normal[2] = tq::to_fixed(nz);
}

void tq_tex_coord(float u, float v) {
    state.texcoord[0] = tq::to_fixed(u);
    state.texcoord[1] = tq::to_fixed(v);
}
