// Immediate-mode vertex submission: attribute capture, per-vertex lighting,
// the clip transform, the perspective divide and primitive assembly.
#include "caps.h"
#include "internal.h"
#include "numeric.h"

namespace {

using tq::lighting_bit;
using tq::normalize_bit;
using tq::phong_bit;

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

void tq_vertex(float x, float y, float z) {
    const int n = vertices_per_primitive(state.prim);
    if (n == 0) return;
    if (state.vcount < 0 || state.vcount >= n) state.vcount = 0;
    raster_vertex &v = state.vbuf[state.vcount];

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

    const float *m = state.mvp;
    const fixed cx = tq::to_fixed(transform_row(m, 0, x, y, z));
    const fixed cy = tq::to_fixed(transform_row(m, 1, x, y, z));
    const fixed cz = tq::to_fixed(transform_row(m, 2, x, y, z));
    const fixed cw = tq::to_fixed(transform_row(m, 3, x, y, z));
    v.w = cw;

    // Perspective divide in 64 bits, low 32 bits of the quotient; a w of 0
    // has no quotient and drops the primitive below.
    const fixed xn = tq::div_low32(static_cast<int64_t>(cx) * 65536, cw);
    const fixed yn = tq::div_low32(static_cast<int64_t>(cy) * 65536, cw);
    v.z = tq::div_low32(static_cast<int64_t>(cz) * 65536, cw);

    // Viewport map: width/2 * (xn + 1) and height/2 * (1 - yn) through
    // fixed_mul, which drops the low 8 bits of (xn + 1): screen positions
    // fall on multiples of width/512 pixels.
    const fixed half_w = tq::mul_fixed(tq::wrap_shl(state.fb.width, 16), fixed_half);
    const fixed half_h = tq::mul_fixed(tq::wrap_shl(state.fb.height, 16), fixed_half);
    v.x = tq::mul_fixed(half_w, tq::wrap_add(xn, fixed_one));
    v.y = tq::mul_fixed(half_h, tq::wrap_sub(fixed_one, yn));

    state.vcount = (state.vcount + 1) % n;
    if (state.vcount != 0) return;
    for (int i = 0; i < n; ++i)
        if (state.vbuf[i].w == 0) return;
    if (state.prim == TQ_LINES) tq_draw_line(state.vbuf);
    else tq_draw_polygon(state.vbuf, n);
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
