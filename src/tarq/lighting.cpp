// Lights and the lighting equation.
//
// The equation is evaluated exactly as the library has always done it: the
// half vector is not normalised, the specular term is added even where the
// diffuse factor is 0, the material ambient takes no part, and only the
// upper bound of each channel is clamped.
#include <cmath>
#include <cstdint>

#include "caps.h"
#include "internal.h"
#include "numeric.h"

namespace {

// Computes lit colours from the lights, material and ambient in the shared `state`, and places
// lights in eye space. tq_light transforms a position by the modelview matrix as it stands at the
// call, so later matrix changes leave the light where it is. tq_phong_shade converts fixed values
// to float, brings the normal to unit length and passes both to tq::shade, which sums the enabled
// lights.
float length3(float x, float y, float z) {
    return static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
}

// pow(base, exponent) as the maths library gives it, without the call
// where its result is known exactly: any base to the power 0 is 1, 1 to
// any power is 1, and +0 to a positive power is +0.
double power(double base, double exponent) {
    if (exponent == 0.0 || base == 1.0) return 1.0;
    if (base == 0.0 && !std::signbit(base) && exponent > 0.0) return 0.0;
    return std::pow(base, exponent);
}

// True when every specular product of a highlight in 0..1 is +0: each
// specular colour is +0 (not -0) and the shininess is 0 or more, so that
// a base of at most 1 gives a finite highlight of 0..1, whose product
// with +0 is +0 whatever it is.
template <class Lighting>
bool no_highlight(const Lighting &s) {
    // +0 alone compares equal to 0 without a sign (emscripten's library has
    // no std::bit_cast to read the bits with).
    auto positive_zero = [](float v) { return v == 0.0f && !std::signbit(v); };
    return s.mat_shininess >= 0.0f && positive_zero(s.mat_specular[0]) && positive_zero(s.mat_specular[1]) &&
           positive_zero(s.mat_specular[2]);
}

}  // namespace

void tq::normalise3(float &x, float &y, float &z) {
    const float len = length3(x, y, z);
    if (len == 0.0f) {
        x = y = z = 0.0f;
        return;
    }
    const double inv = 1.0 / len;
    x = static_cast<float>(x * inv);
    y = static_cast<float>(y * inv);
    z = static_cast<float>(z * inv);
}

tq::shading_state tq::current_shading() {
    shading_state s{};
    s.flags = state.flags & shading_bits;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) s.light_pos[i][k] = state.light_pos[i][k];
        s.ambient[i] = state.ambient[i];
        s.mat_diffuse[i] = state.mat_diffuse[i];
        s.mat_specular[i] = state.mat_specular[i];
    }
    s.mat_shininess = state.mat_shininess;
    return s;
}

namespace {

// The lighting equation read from a shading record or straight from the
// context, whose fields of the same names hold the same values (its flags
// unmasked, of which the equation reads the shading bits alone).
template <class Lighting>
tq::vec4 shade_from(const Lighting &state, tq::vec4 p, tq::vec4 n) {
    using tq::lighting_bit, tq::local_viewer_bit, tq::vec4, tq::normalise3;
    const uint32_t flags = state.flags;
    if (!(flags & lighting_bit)) return {state.ambient[0], state.ambient[1], state.ambient[2], state.ambient[3]};

    vec4 view = {0.0f, 0.0f, 1.0f, 0.0f};
    if (flags & local_viewer_bit) {
        const float len = length3(p.x, p.y, p.z);
        // An eye position at the origin has no direction to the eye.
        view = len == 0.0f ? vec4{0.0f, 0.0f, 0.0f, 0.0f} : vec4{-p.x / len, -p.y / len, -p.z / len, 0.0f};
    }

    float acc[3] = {state.ambient[0], state.ambient[1], state.ambient[2]};
    const bool dark = no_highlight(state);
    for (int i = 0; i < 4; ++i) {
        if (!(flags & tq::cap_bit(TQ_LIGHT0 + i))) continue;
        const float *lp = state.light_pos[i];
        float lx, ly, lz;
        if (lp[3] == 0.0f) {
            lx = -lp[0];
            ly = -lp[1];
            lz = -lp[2];
        } else {
            lx = lp[0] - p.x;
            ly = lp[1] - p.y;
            lz = lp[2] - p.z;
            normalise3(lx, ly, lz);
        }
        float d = n.x * lx + n.y * ly + n.z * lz;
        if (d <= 0) d = 0;
        const float hx = static_cast<float>((lx + view.x) * 0.5);
        const float hy = static_cast<float>((ly + view.y) * 0.5);
        const float hz = static_cast<float>((lz + view.z) * 0.5);
        float s = n.x * hx + n.y * hy + n.z * hz;
        if (s <= 0) s = 0;
        // A highlight whose every product is known to be +0 is not raised.
        const float highlight =
            dark && s <= 1.0f ? 0.0f
                              : static_cast<float>(power(static_cast<double>(s), static_cast<double>(state.mat_shininess)));
        for (int c = 0; c < 3; ++c) acc[c] = state.mat_diffuse[c] * d + state.mat_specular[c] * highlight + acc[c];
    }

    vec4 out;
    out.x = acc[0] <= 1.0 ? acc[0] : 1.0f;
    out.y = acc[1] <= 1.0 ? acc[1] : 1.0f;
    out.z = acc[2] <= 1.0 ? acc[2] : 1.0f;
    out.w = state.mat_diffuse[3];
    return out;
}

}  // namespace

tq::vec4 tq::shade(const shading_state &s, vec4 p, vec4 n) { return shade_from(s, p, n); }

tq::vec4 tq::shade(vec4 p, vec4 n) { return shade_from(::state, p, n); }

void tq_light(int light, int pname, const float *params) {
    if (pname != TQ_POSITION || light < TQ_LIGHT0 || light > TQ_LIGHT3 || !params) return;
    const float x = params[0], y = params[1], z = params[2], w = params[3];
    const float *m = state.modelview;
    float *out = state.light_pos[light - TQ_LIGHT0];
    if (w == 0.0f) {
        float dx = m[0] * x + m[1] * y + m[2] * z;
        float dy = m[4] * x + m[5] * y + m[6] * z;
        float dz = m[8] * x + m[9] * y + m[10] * z;
        tq::normalise3(dx, dy, dz);
        out[0] = dx;
        out[1] = dy;
        out[2] = dz;
        out[3] = 0.0f;
    } else {
        for (int k = 0; k < 4; ++k) out[k] = m[4 * k] * x + m[4 * k + 1] * y + m[4 * k + 2] * z + m[4 * k + 3];
    }
}

void tq::phong_shade(const shading_state &s, const fixed (&ne)[6], fixed (&rgba)[4]) {
    const vec4 p = {from_fixed(ne[3]), from_fixed(ne[4]), from_fixed(ne[5]), 1.0f};
    vec4 n = {from_fixed(ne[0]), from_fixed(ne[1]), from_fixed(ne[2]), 0.0f};
    normalise3(n.x, n.y, n.z);
    const vec4 c = shade(s, p, n);
    rgba[0] = to_fixed(c.x);
    rgba[1] = to_fixed(c.y);
    rgba[2] = to_fixed(c.z);
    rgba[3] = to_fixed(c.w);
}

void tq_phong_shade(int nx, int ny, int nz, int ex, int ey, int ez, int *r, int *g, int *b, int *a) {
    fixed out[4];
    tq::phong_shade(tq::current_shading(), {nx, ny, nz, ex, ey, ez}, out);
    if (r) *r = out[0];
    if (g) *g = out[1];
    if (b) *b = out[2];
    if (a) *a = out[3];
}
