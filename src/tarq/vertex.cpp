// Immediate-mode vertex submission: attribute capture, per-vertex lighting,
// the clip transform, optional clipping, the perspective divide with the
// viewport map, primitive assembly (lists, strips, fans, polygons) and
// face culling.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "caps.h"
#include "internal.h"
#include "numeric.h"
#include "raster/attributes.h"
#include "raster/line.h"

namespace {

using tq::clipping_bit;
using tq::cull_bit;
using tq::lighting_bit;
using tq::normalize_bit;
using tq::phong_bit;
using tq::subpixel_bit;
using tq::user_plane_bits;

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

// The modes whose primitives share vertices, assembled apart from vbuf.
bool shares_vertices(int prim) {
    return prim == TQ_TRIANGLE_STRIP || prim == TQ_TRIANGLE_FAN || prim == TQ_QUAD_STRIP || prim == TQ_POLYGON;
}

// Row i of m applied to the point (x, y, z, 1), single precision left to right.
float transform_row(const float *m, int i, float x, float y, float z) {
    return m[4 * i] * x + m[4 * i + 1] * y + m[4 * i + 2] * z + m[4 * i + 3];
}

void begin_primitives();

}  // namespace

void tq_begin(int prim) {
    state.vcount = 0;
    state.prim = prim;
    if (!state.mvp_valid) {
        tq::mult_matrix(state.mvp, state.projection, state.modelview);
        state.mvp_valid = 1;
    }
    begin_primitives();
}

namespace {

// The clip-space position of each vertex of the primitive being assembled,
// kept while clipping is on: the divide loses it, and the clipper needs it.
struct clip_vertex {
    float x, y, z, w;
};
clip_vertex clip_buf[4];

// The planes of the clipper: the view volume's seven, then the user
// planes.
constexpr int view_planes = 7;
constexpr int all_planes = view_planes + TQ_MAX_CLIP_PLANES;

// A convex polygon gains at most one vertex per plane. Room for the largest
// polygon cut by every plane, with margin; a polygon of up to four
// vertices keeps the limit of 16 it always had (see clip_polygon).
constexpr int max_clipped = TQ_MAX_POLYGON_VERTICES + all_planes + 2;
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

// What project reads besides the clip position: a vertex projected under
// the settings of now needs no second projection.
struct projection_settings {
    bool precise;
    int width, height;
    bool operator==(const projection_settings &) const = default;
};
projection_settings current_projection() { return {(state.flags & subpixel_bit) != 0, state.fb.width, state.fb.height}; }

// The user planes in clip space: the eye-space planes times the inverse of
// the projection, made when first needed after tq_begin or tq_clip_plane.
float user_planes[TQ_MAX_CLIP_PLANES][4];
bool user_planes_valid = false;

void update_user_planes() {
    if (user_planes_valid) return;
    for (int i = 0; i < TQ_MAX_CLIP_PLANES; ++i)
        tq::plane_times_inverse(user_planes[i], state.clip_plane[i], state.projection);
    user_planes_valid = true;
}

// The planes a polygon is cut against, in this order: the view volume's
// while TQ_CLIPPING is on, then each enabled user plane. Returns how many.
int active_planes(uint32_t flags, int (&planes)[all_planes]) {
    int n = 0;
    if (flags & clipping_bit)
        for (int p = 0; p < view_planes; ++p) planes[n++] = p;
    if (flags & user_plane_bits) {
        update_user_planes();
        for (int i = 0; i < TQ_MAX_CLIP_PLANES; ++i)
            if (flags & tq::cap_bit(TQ_CLIP_PLANE0 + i)) planes[n++] = view_planes + i;
    }
    return n;
}

// Signed distance of c inside plane p: near, far, left, right, bottom, top,
// w >= 1/65536 (which keeps the fixed w non-zero), then user plane
// p - view_planes, a x + b y + c z + d w in single precision.
float plane_distance(const clip_vertex &c, int p) {
    switch (p) {
    case 0: return c.z + c.w;
    case 1: return c.w - c.z;
    case 2: return c.x + c.w;
    case 3: return c.w - c.x;
    case 4: return c.y + c.w;
    case 5: return c.w - c.y;
    case 6: return c.w - 1.0f / 65536.0f;
    default: {
        const float *e = user_planes[(p - view_planes) % TQ_MAX_CLIP_PLANES];
        return e[0] * c.x + e[1] * c.y + e[2] * c.z + e[3] * c.w;
    }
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
// winding, is kept. Returns the vertex count, 0 when nothing is left (NaN
// distances count as outside).
int clip_polygon(clip_point *poly, int n, clip_point *scratch) {
    int planes[all_planes];
    const int count = active_planes(state.flags, planes);
    // A convex polygon gains at most one vertex per plane (11 for a quad
    // and the view volume); only a self-intersecting one can grow past the
    // limit, and it is dropped.
    const int limit = std::min(max_clipped, std::max(16, n + count + 2));
    clip_point *in = poly, *out = scratch;
    for (int k = 0; k < count && n > 0; ++k) {
        const int p = planes[k];
        int m = 0;
        // Each vertex's distance once: an edge's end is the next one's start.
        const float first = plane_distance(in[0].c, p);
        float da = first;
        for (int i = 0; i < n; ++i) {
            if (m + 2 > limit) return 0;
            const clip_point &a = in[i];
            const clip_point &b = in[i + 1 < n ? i + 1 : 0];
            const float db = i + 1 < n ? plane_distance(b.c, p) : first;
            const bool a_in = da >= 0, b_in = db >= 0;
            if (a_in) out[m++] = a;
            if (a_in != b_in && (a_in || da < 0) && (b_in || db < 0)) out[m++] = cut(a, b, da / (da - db));
            da = db;
        }
        n = m;
        std::swap(in, out);
    }
    if (in != poly)
        for (int i = 0; i < n; ++i) poly[i] = in[i];
    return n;
}

// Twice the signed area of a polygon on the screen, in double from the
// fixed positions taken relative to the first vertex: positive when it
// runs clockwise as seen (y grows down), which is the winding the
// rasterizer draws.
double screen_area(const raster_vertex *v, int n) {
    double sum = 0;
    for (int i = 1; i + 1 < n; ++i) {
        const double ax = static_cast<double>(v[i].x) - v[0].x, ay = static_cast<double>(v[i].y) - v[0].y;
        const double bx = static_cast<double>(v[i + 1].x) - v[0].x, by = static_cast<double>(v[i + 1].y) - v[0].y;
        sum += ax * by - bx * ay;
    }
    return sum;
}

// (v0, vn-1, ..., v1): the other winding, the same first vertex.
void reverse_winding(raster_vertex *v, int n) {
    for (int i = 1, j = n - 1; i < j; ++i, --j) std::swap(v[i], v[j]);
}

// Which of the windings on the screen the culling settings draw.
enum class facing { clockwise,
                    counter_clockwise,
                    both,
                    none };
facing drawn_faces() {
    if (!(state.flags & cull_bit)) return facing::both;
    if (state.cull_face == TQ_FRONT_AND_BACK) return facing::none;
    const bool front_ccw = state.front_face == TQ_CCW;
    const bool draw_ccw = state.cull_face == TQ_FRONT ? !front_ccw : front_ccw;
    return draw_ccw ? facing::counter_clockwise : facing::clockwise;
}

// Polygon offset: every depth of the polygon moved by factor * m + units
// steps, m the larger of |dz/dx| and |dz/dy| of its plane. The plane's
// normal is Newell's over every vertex, in double precision, with positions
// in pixels and depths in steps; a polygon seen edge-on (no area, or a
// slope too steep to be finite) has m = 0. The sum is truncated toward zero
// and saturates, then stays in 0..1 while clipping maps depths there.
void offset_depth(raster_vertex *v, int n) {
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (int i = 0; i < n; ++i) {
        const raster_vertex &a = v[i], &b = v[i + 1 < n ? i + 1 : 0];
        const double ax = a.x / 65536.0, ay = a.y / 65536.0, bx = b.x / 65536.0, by = b.y / 65536.0;
        const double az = a.z, bz = b.z;
        nx += (ay - by) * (az + bz);
        ny += (az - bz) * (ax + bx);
        nz += (ax - bx) * (ay + by);
    }
    double m = 0.0;
    if (nz != 0.0) m = std::max(std::fabs(nx / nz), std::fabs(ny / nz));
    if (!std::isfinite(m)) m = 0.0;
    const double offset = static_cast<double>(tq::polygon_offset.factor) * m + tq::polygon_offset.units;
    const fixed steps = tq::trunc_i32(offset);
    const bool unit_range = state.flags & clipping_bit;
    for (int i = 0; i < n; ++i) {
        fixed z = tq::trunc_i32(static_cast<double>(v[i].z) + steps);
        if (unit_range) z = std::clamp(z, fixed{0}, fixed_one);
        v[i].z = z;
    }
}

// Hands a projected polygon to the rasterizer, which fills polygons that
// run clockwise on the screen only: one of the winding to be drawn is
// turned that way when it runs the other, and under polygon offset its
// depths are moved. `own` says v may be changed in place; otherwise a
// turned or moved copy goes to `clipped`.
void draw_facing(raster_vertex *v, int n, bool own) {
    const facing f = drawn_faces();
    if (f == facing::none) return;
    const bool reverse = f == facing::counter_clockwise || (f == facing::both && screen_area(v, n) < 0);
    const bool offset = state.flags & tq::offset_bit;
    if ((reverse || offset) && !own) {
        for (int i = 0; i < n; ++i) clipped[i] = v[i];
        v = clipped;
    }
    if (reverse) reverse_winding(v, n);
    if (offset) offset_depth(v, n);
    tq::last_polygon = {v, n};
    tq_draw_polygon(v, n);
}

// Flat shading's colour for every vertex of a primitive from vertex
// `provoking` (the rasterizer takes vertex 0's).
void set_flat_colour(raster_vertex *v, int n, const raster_vertex &provoking) {
    if (state.flags & tq::smooth_bit) return;
    for (int i = 0; i < n; ++i) {
        v[i].r = provoking.r;
        v[i].g = provoking.g;
        v[i].b = provoking.b;
        v[i].a = provoking.a;
    }
}

// The active planes (planes[0..count)) a clip-space position lies outside
// of, one bit each; NaN distances count as outside, as in the clipper.
unsigned outcode(const clip_vertex &c, const int *planes, int count) {
    unsigned code = 0;
    for (int k = 0; k < count; ++k)
        if (!(plane_distance(c, planes[k]) >= 0)) code |= 1u << k;
    return code;
}

// The same for the view volume's planes alone (planes[k] == k), the
// distances formed as plane_distance forms them.
unsigned view_outcode(const clip_vertex &c) {
    auto out = [](float d, int k) { return static_cast<unsigned>(!(d >= 0)) << k; };
    return out(c.z + c.w, 0) | out(c.w - c.z, 1) | out(c.x + c.w, 2) | out(c.w - c.x, 3) | out(c.y + c.w, 4) |
           out(c.w - c.y, 5) | out(c.w - 1.0f / 65536.0f, 6);
}

// Clips a primitive of n vertices (v with the clip positions c), projects
// what is left into `clipped` and draws it; flat-shaded, it takes the
// colour of v[provoking]. A primitive wholly outside one plane is dropped
// at once, and one wholly inside every plane skips the clipper, which
// would give it back unchanged; `projected` says v holds the projection
// of c under the settings of now, which such a primitive then keeps.
clip_point clip_in[max_clipped], clip_scratch[max_clipped];
void draw_clipped(const raster_vertex *v, const clip_vertex *c, int n, int provoking, bool projected) {
    int planes[all_planes];
    const int count = active_planes(state.flags, planes);
    const bool view_only = count == view_planes && (state.flags & clipping_bit);
    unsigned outside_all = ~0u, outside_any = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned code = view_only ? view_outcode(c[i]) : outcode(c[i], planes, count);
        outside_all &= code;
        outside_any |= code;
    }
    if (outside_all != 0) return;
    int m = n;
    if (outside_any != 0) {
        for (int i = 0; i < n; ++i) clip_in[i] = {c[i], v[i]};
        m = clip_polygon(clip_in, n, clip_scratch);
        if (m < 3) return;
    }
    const bool flat = !(state.flags & tq::smooth_bit);
    const bool view_volume = state.flags & clipping_bit;
    const raster_vertex colour = v[provoking];
    for (int i = 0; i < m; ++i) {
        clipped[i] = outside_any ? clip_in[i].v : v[i];
        if (flat) {
            clipped[i].r = colour.r;
            clipped[i].g = colour.g;
            clipped[i].b = colour.b;
            clipped[i].a = colour.a;
        }
        if (outside_any || !projected) project(outside_any ? clip_in[i].c : c[i], clipped[i]);
        if (clipped[i].w == 0) return;
        // Depth -1..1 of the view volume to 0..1, which the unsigned depth
        // test orders front to back (negative depths would compare as the
        // largest). Clipped by user planes alone, depth stays as unclipped.
        if (view_volume) clipped[i].z = tq::wrap_add(clipped[i].z, fixed_one) >> 1;
    }
    draw_facing(clipped, m, true);
}

bool clipping_on(int prim) {
    return (state.flags & (clipping_bit | user_plane_bits)) && (prim != TQ_LINES || tq::lines.lines_drawn);
}

// ---- Lines and points -----------------------------------------------------

tq::raster::line_style current_line_style() {
    return {tq::lines.width, (state.flags & tq::cap_bit(TQ_LINE_STIPPLE)) != 0, tq::lines.factor, tq::lines.pattern};
}

// Depth -1..1 of the view volume to 0..1, as for clipped polygons.
void map_depth(raster_vertex &v) {
    if (state.flags & clipping_bit) v.z = tq::wrap_add(v.z, fixed_one) >> 1;
}

// Draws the segment from a to b (projected vertices with their clip
// positions) with the stipple count `stipple` at its first step; returns
// the steps it took. While clipping is on it is cut to the part inside
// every active plane (a t range in single precision, each plane's cut
// da / (da - db) as in the polygon clipper; NaN distances drop it) and the
// ends projected again. Flat-shaded, it takes b's colour, uncut.
uint32_t draw_line_segment(const raster_vertex &va, const clip_vertex &ca, const raster_vertex &vb,
                           const clip_vertex &cb, uint32_t stipple) {
    raster_vertex a = va, b = vb;
    if (clipping_on(TQ_LINE_STRIP)) {
        int planes[all_planes];
        const int count = active_planes(state.flags, planes);
        float t0 = 0.0f, t1 = 1.0f;
        for (int k = 0; k < count; ++k) {
            const float da = plane_distance(ca, planes[k]), db = plane_distance(cb, planes[k]);
            const bool a_in = da >= 0, b_in = db >= 0;
            if (a_in && b_in) continue;
            if ((!a_in && !(da < 0)) || (!b_in && !(db < 0)) || (!a_in && !b_in)) return 0;
            const float t = da / (da - db);
            if (!a_in) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
        }
        if (!(t0 < t1)) return 0;
        const clip_point pa{ca, va}, pb{cb, vb};
        const clip_point p0 = t0 > 0.0f ? cut(pa, pb, t0) : pa;
        const clip_point p1 = t1 < 1.0f ? cut(pa, pb, t1) : pb;
        a = p0.v;
        b = p1.v;
        project(p0.c, a);
        project(p1.c, b);
        map_depth(a);
        map_depth(b);
    }
    if (a.w == 0 || b.w == 0) return 0;
    if (!(state.flags & tq::smooth_bit)) {
        b.r = vb.r;
        b.g = vb.g;
        b.b = vb.b;
        b.a = vb.a;
    }
    tq::last_polygon = {nullptr, 0};
    const tq::raster::line_style style = current_line_style();
    tq::last_line = {1, a, b, style.width, style.stippled, style.factor, style.pattern, stipple};
    return tq::raster::draw_segment(a, b, style, stipple);
}

// A point (projected, with its clip position): dropped while clipping is on
// and it lies outside an active plane.
void draw_point_vertex(const raster_vertex &pv, const clip_vertex &c) {
    raster_vertex v = pv;
    if (clipping_on(TQ_POINTS)) {
        int planes[all_planes];
        const int count = active_planes(state.flags, planes);
        if (outcode(c, planes, count) != 0) return;
        project(c, v);
        map_depth(v);
    }
    if (v.w == 0) return;
    tq::last_polygon = {nullptr, 0};
    tq::last_line = {2, v, v, tq::lines.point_size, false, 1, 0xffff, 0};
    tq::raster::draw_point(v, tq::lines.point_size);
}

// Draws one primitive of n vertices (v, projected, with the clip positions
// c, which only clipping reads), flat-shaded in the colour of v[provoking].
// `own`: v may be changed. `current`: v was projected under the settings
// of now.
void draw_primitive(raster_vertex *v, const clip_vertex *c, int n, int provoking, bool own, bool current) {
    tq::last_polygon = {nullptr, 0};
    if (clipping_on(state.prim)) {
        draw_clipped(v, c, n, provoking, current);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (v[i].w == 0) return;
    if (provoking != 0) {
        const raster_vertex colour = v[provoking];
        set_flat_colour(v, n, colour);
    }
    draw_facing(v, n, own);
}

// ---- Strips, fans and polygons ------------------------------------------

// Their vertices, projected and with the clip position: a polygon's all,
// a strip's or fan's the last two or three that the next primitive uses.
struct kept_vertex {
    raster_vertex v;
    clip_vertex c;
    projection_settings p;  // under which v was projected
};
kept_vertex kept[TQ_MAX_POLYGON_VERTICES];
int kept_count = 0;
bool odd_triangle = false;  // the strip's next triangle is an odd one

// A line strip's or loop's first and latest vertices, how many it has had
// (up to 2), and the stipple count, which runs on along a strip.
kept_vertex line_first, line_last;
int line_count = 0;
uint32_t stipple_count = 0;

bool line_mode(int prim) { return prim == TQ_LINE_STRIP || prim == TQ_LINE_LOOP || prim == TQ_POINTS; }

// A new list: nothing kept, and the user planes taken to clip space again
// (the projection may have changed).
void begin_primitives() {
    kept_count = 0;
    odd_triangle = false;
    user_planes_valid = false;
    line_count = 0;
    stipple_count = 0;
}

void assemble_line(float x, float y, float z) {
    kept_vertex k{};
    capture_and_light(k.v, x, y, z);
    k.c = clip_transform(x, y, z);
    project(k.c, k.v);
    if (state.prim == TQ_POINTS) {
        draw_point_vertex(k.v, k.c);
        return;
    }
    if (line_count == 0) line_first = k;
    else stipple_count += draw_line_segment(line_last.v, line_last.c, k.v, k.c, stipple_count);
    line_last = k;
    line_count = std::min(line_count + 1, 2);
}

// One triangle or quad of kept vertices, in the order given.
raster_vertex corner_v[4];
clip_vertex corner_c[4];
void draw_kept(std::initializer_list<const kept_vertex *> corners, int provoking) {
    int n = 0;
    const projection_settings now = current_projection();
    bool current = true;
    for (const kept_vertex *k : corners) {
        corner_v[n] = k->v;
        corner_c[n] = k->c;
        current = current && k->p == now;
        ++n;
    }
    draw_primitive(corner_v, corner_c, n, provoking, true, current);
}

void assemble(float x, float y, float z) {
    kept_vertex k{};  // the eye position stays 0 when unlit
    capture_and_light(k.v, x, y, z);
    k.c = clip_transform(x, y, z);
    project(k.c, k.v);
    k.p = current_projection();
    switch (state.prim) {
    case TQ_POLYGON:
        if (kept_count < TQ_MAX_POLYGON_VERTICES) kept[kept_count++] = k;
        return;
    case TQ_QUAD_STRIP:
        if (kept_count < 3) {
            kept[kept_count++] = k;
            return;
        }
        draw_kept({&kept[0], &kept[1], &k, &kept[2]}, 2);
        kept[0] = kept[2];
        kept[1] = k;
        kept_count = 2;
        return;
    default:  // triangle strip and fan
        if (kept_count < 2) {
            kept[kept_count++] = k;
            return;
        }
        if (state.prim == TQ_TRIANGLE_FAN) {
            draw_kept({&kept[0], &kept[1], &k}, 2);
        } else {
            if (odd_triangle) draw_kept({&kept[1], &kept[0], &k}, 2);
            else draw_kept({&kept[0], &kept[1], &k}, 2);
            odd_triangle = !odd_triangle;
            kept[0] = kept[1];
        }
        kept[1] = k;
        return;
    }
}

// The polygon's vertices as tq_end draws them.
raster_vertex polygon_v[TQ_MAX_POLYGON_VERTICES];
clip_vertex polygon_c[TQ_MAX_POLYGON_VERTICES];

}  // namespace

namespace tq {
drawn_polygon last_polygon = {nullptr, 0};
line_settings lines;
offset_settings polygon_offset;
drawn_line last_line = {};
}  // namespace tq

void tq_vertex(float x, float y, float z) {
    if (line_mode(state.prim)) {
        assemble_line(x, y, z);
        return;
    }
    if (shares_vertices(state.prim)) {
        assemble(x, y, z);
        return;
    }
    const int n = vertices_per_primitive(state.prim);
    if (n == 0) return;
    if (state.vcount < 0 || state.vcount >= n) state.vcount = 0;
    raster_vertex &v = state.vbuf[state.vcount];
    capture_and_light(v, x, y, z);
    const clip_vertex c = clip_transform(x, y, z);
    const bool clipping = clipping_on(state.prim);
    if (clipping) clip_buf[state.vcount] = c;
    else project(c, v);

    state.vcount = (state.vcount + 1) % n;
    if (state.vcount != 0) return;
    tq::last_polygon = {nullptr, 0};
    if (state.prim == TQ_LINES) {
        // Each segment of a list starts its own stipple pattern.
        if (tq::lines.lines_drawn) draw_line_segment(state.vbuf[0], clip_buf[0], state.vbuf[1], clip_buf[1], 0);
        return;
    }
    if (clipping) {
        draw_clipped(state.vbuf, clip_buf, n, 0, false);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (state.vbuf[i].w == 0) return;
    draw_facing(state.vbuf, n, false);
}

void tq_end(void) {
    if (state.prim == TQ_LINE_LOOP && line_count >= 2)
        draw_line_segment(line_last.v, line_last.c, line_first.v, line_first.c, stipple_count);
    line_count = 0;
    if (state.prim != TQ_POLYGON) return;
    const int n = kept_count;
    kept_count = 0;
    tq::last_polygon = {nullptr, 0};
    if (n < 3) return;
    const projection_settings now = current_projection();
    bool current = true;
    for (int i = 0; i < n; ++i) {
        polygon_v[i] = kept[i].v;
        polygon_c[i] = kept[i].c;
        current = current && kept[i].p == now;
    }
    draw_primitive(polygon_v, polygon_c, n, 0, true, current);
}

void tq_clip_plane(int plane, const float *eq) {
    if (plane < TQ_CLIP_PLANE0 || plane > TQ_CLIP_PLANE5 || !eq) return;
    const int i = plane - TQ_CLIP_PLANE0;
    const float copy[4] = {eq[0], eq[1], eq[2], eq[3]};
    tq::plane_times_inverse(state.clip_plane[i], copy, state.modelview);
    user_planes_valid = false;
}

namespace {

// A width or size rounded to the nearest whole pixel (halves up: the
// truncation, plus one when the fraction w - trunc(w), exact below 64, is
// 0.5 or more), clamped to 1..64; NaN and values of 0 or less are ignored
// (false).
bool whole_size(float w, int &out) {
    if (!(w > 0.0f)) return false;
    if (w >= 64.0f) {
        out = 64;
        return true;
    }
    const int whole = static_cast<int>(w);
    out = std::max(1, w - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole);
    return true;
}

}  // namespace

void tq_line_width(float width) {
    tq::lines.lines_drawn = true;
    whole_size(width, tq::lines.width);
}

void tq_point_size(float size) { whole_size(size, tq::lines.point_size); }

void tq_polygon_offset(float factor, float units) {
    tq::polygon_offset.factor = factor;
    tq::polygon_offset.units = units;
}

void tq_line_stipple(int factor, unsigned pattern) {
    tq::lines.factor = std::clamp(factor, 1, 256);
    tq::lines.pattern = pattern & 0xffffu;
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
