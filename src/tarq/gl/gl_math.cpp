// Matrices and the lighting equation of the GL front end (gl_state.h).
#include <cmath>
#include <cstdint>
#include <utility>

#include "gl_state.h"

namespace tq::gl {

mat4 identity() { return mat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

mat4 multiply(const mat4 &a, const mat4 &b) {
    mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r[4 * c + row] = ((a[row] * b[4 * c] + a[4 + row] * b[4 * c + 1]) + a[8 + row] * b[4 * c + 2]) +
                             a[12 + row] * b[4 * c + 3];
    return r;
}

std::array<float, 4> transform(const mat4 &m, float x, float y, float z, float w) {
    std::array<float, 4> r{};
    for (int row = 0; row < 4; ++row) r[row] = ((m[row] * x + m[4 + row] * y) + m[8 + row] * z) + m[12 + row] * w;
    return r;
}

mat4 rotation(float angle, float x, float y, float z) {
    const float len = float(std::sqrt(double((x * x + y * y) + z * z)));
    if (len == 0) return identity();
    const float inv = 1 / len;
    x = x * inv;
    y = y * inv;
    z = z * inv;
    const float a = float(double(angle) * 0.017453292519943295);
    const float c = float(std::cos(double(a)));
    const float s = float(std::sin(double(a)));
    const float t = 1 - c;
    mat4 m = identity();
    m[0] = x * x * t + c;
    m[1] = y * x * t + z * s;
    m[2] = x * z * t - y * s;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
    return m;
}

mat4 frustum(double l, double r, double b, double t, double n, double f) {
    mat4 m{};
    m[0] = float(2 * n / (r - l));
    m[5] = float(2 * n / (t - b));
    m[8] = float((r + l) / (r - l));
    m[9] = float((t + b) / (t - b));
    m[10] = float(-(f + n) / (f - n));
    m[11] = -1;
    m[14] = float(-2 * f * n / (f - n));
    return m;
}

mat4 ortho(double l, double r, double b, double t, double n, double f) {
    mat4 m{};
    m[0] = float(2 / (r - l));
    m[5] = float(2 / (t - b));
    m[10] = float(-2 / (f - n));
    m[12] = float(-(r + l) / (r - l));
    m[13] = float(-(t + b) / (t - b));
    m[14] = float(-(f + n) / (f - n));
    m[15] = 1;
    return m;
}

mat4 inverse(const mat4 &m) {
    // a | b, rows of the matrix (element (r, c) = m[4 * c + r]) beside the
    // identity, reduced to the identity | the inverse.
    std::array<std::array<double, 8>, 4> a{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) a[r][c] = double(m[4 * c + r]);
        a[r][4 + r] = 1;
    }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (!(std::fabs(a[pivot][c]) > 0)) return mat4{};
        std::swap(a[c], a[pivot]);
        const double inv = 1 / a[c][c];
        for (double &v : a[c]) v *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    mat4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * c + r] = float(a[r][4 + c]);
    return out;
}

std::array<float, 9> normal_matrix(const mat4 &m) {
    // a(r, c) of the upper-left 3 x 3.
    auto a = [&m](int r, int c) { return m[4 * c + r]; };
    // cof(r, c): the cofactor of element (r, c).
    auto cof = [&a](int r, int c) {
        const int r0 = (r + 1) % 3, r1 = (r + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
        return a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
    };
    const float det = (a(0, 0) * cof(0, 0) + a(0, 1) * cof(0, 1)) + a(0, 2) * cof(0, 2);
    std::array<float, 9> n{};
    if (det == 0 || !std::isfinite(det)) return n;
    const float inv = 1 / det;
    // The inverse's (r, c) is cof(c, r) / det; its transpose's (r, c) is cof(r, c) / det.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) n[3 * c + r] = cof(r, c) * inv;
    return n;
}

namespace {
float dot3(const std::array<float, 3> &a, const std::array<float, 3> &b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }

// v / |v| with the length in single precision; a zero vector stays zero.
std::array<float, 3> unit(const std::array<float, 3> &v) {
    const float len = float(std::sqrt(double(dot3(v, v))));
    if (len == 0) return v;
    const float inv = 1 / len;
    return {v[0] * inv, v[1] * inv, v[2] * inv};
}

float clamp01(float v) { return v > 1 ? 1 : (v >= 0 ? v : 0); }

bool positive_zero(float v) { return v == 0.0f && !std::signbit(v); }  // +0 alone
}  // namespace

float power(float base, float exponent) {
    if (exponent == 0 || base == 1) return 1;
    if (positive_zero(base) && exponent > 0) return 0;
    const double x = base;
    const double y = exponent;
    if (y >= 1 && y <= 128 && y == double(int(y))) {
        // x^k by squaring. x is exact and each of the k - 1 products
        // rounds once at most, so while no step leaves the normal doubles
        // r is within (k - 1) u (u = 2^-53; 2^-46 in all) of the true x^k,
        // and the maths library's result is within a few of its ulps.
        // Both then lie between lo and hi, 2^-36 either side of r: when
        // these round to the same float, so does every value between them,
        // rounding being monotone. A step beyond the normal doubles leaves
        // r, and the true value, far beyond the floats (|x| > 1 steps grow
        // up to r, |x| < 1 steps shrink down to it): both ends round to the
        // same infinity or zero of r's sign as the true value does.
        unsigned k = unsigned(int(y));
        double r = 1;
        double p = x;
        for (;;) {
            if ((k & 1) != 0) r *= p;
            k >>= 1;
            if (k == 0) break;
            p *= p;
        }
        const float lo = float(r * (1 - 0x1p-36));
        const float hi = float(r * (1 + 0x1p-36));
        if (lo == hi) return lo;
    }
    return float(std::pow(x, y));
}

void prepare(const std::array<light, max_lights> &lights, lights_terms &terms) {
    for (int i = 0; i < max_lights; ++i) {
        const light &l = lights[i];
        if (!l.enabled) continue;
        light_terms &t = terms[i];
        if (l.position[3] == 0) t.direction = unit({l.position[0], l.position[1], l.position[2]});
        if (l.spot_cutoff != 180) {
            t.spot_direction = unit(l.spot_direction);
            t.spot_limit = float(std::cos(double(float(double(l.spot_cutoff) * 0.017453292519943295))));
        }
    }
}

std::array<float, 4> shade(const std::array<float, 4> &eye, const std::array<float, 3> &n, const material &m,
                           const std::array<light, max_lights> &lights, const light_model &model) {
    lights_terms terms;
    prepare(lights, terms);
    return shade(eye, n, m, lights, model, terms);
}

std::array<float, 4> shade(const std::array<float, 4> &eye, const std::array<float, 3> &n, const material &m,
                           const std::array<light, max_lights> &lights, const light_model &model,
                           const lights_terms &terms) {
    std::array<float, 3> v{eye[0], eye[1], eye[2]};
    if (eye[3] != 1 && eye[3] != 0) {
        const float inv = 1 / eye[3];
        v = {eye[0] * inv, eye[1] * inv, eye[2] * inv};
    }
    std::array<float, 3> c{};
    for (int i = 0; i < 3; ++i) c[i] = m.emission[i] + m.ambient[i] * model.ambient[i];
    for (int li = 0; li < max_lights; ++li) {
        const light &l = lights[li];
        if (!l.enabled) continue;
        const light_terms &t = terms[li];
        std::array<float, 3> vp{};
        float attenuation = 1;
        if (l.position[3] != 0) {
            const float inv = 1 / l.position[3];
            vp = {l.position[0] * inv - v[0], l.position[1] * inv - v[1], l.position[2] * inv - v[2]};
            const float d = float(std::sqrt(double(dot3(vp, vp))));
            attenuation = 1 / ((l.constant + l.linear * d) + l.quadratic * (d * d));
            vp = unit(vp);
        } else {
            vp = t.direction;
        }
        float spot = 1;
        if (l.spot_cutoff != 180) {
            const float cosine = -dot3(vp, t.spot_direction);
            spot = cosine < t.spot_limit ? 0 : power(cosine, l.spot_exponent);
        }
        const float factor = attenuation * spot;
        const float ndotl = dot3(n, vp);
        const float diffuse = ndotl > 0 ? ndotl : 0;
        // The specular colour products; when each is +0, a highlight of
        // 0..1 (a base of at most 1 and a shininess of 0 or more) adds +0
        // whatever it is, and is not raised.
        const std::array<float, 3> shine = {m.specular[0] * l.specular[0], m.specular[1] * l.specular[1],
                                            m.specular[2] * l.specular[2]};
        const bool dark = positive_zero(shine[0]) && positive_zero(shine[1]) && positive_zero(shine[2]) &&
                          m.shininess >= 0;
        float specular = 0;
        if (ndotl > 0) {
            std::array<float, 3> h{};
            if (model.local_viewer) {
                const std::array<float, 3> e = unit({-v[0], -v[1], -v[2]});
                h = {vp[0] + e[0], vp[1] + e[1], vp[2] + e[2]};
            } else {
                h = {vp[0], vp[1], vp[2] + 1};
            }
            const float ndoth = dot3(n, unit(h));
            if (ndoth > 0 && !(dark && ndoth <= 1)) specular = power(ndoth, m.shininess);
        }
        for (int i = 0; i < 3; ++i) {
            const float term = (m.ambient[i] * l.ambient[i] + diffuse * (m.diffuse[i] * l.diffuse[i])) + specular * shine[i];
            c[i] = c[i] + factor * term;
        }
    }
    return {clamp01(c[0]), clamp01(c[1]), clamp01(c[2]), clamp01(m.diffuse[3])};
}

}  // namespace tq::gl
