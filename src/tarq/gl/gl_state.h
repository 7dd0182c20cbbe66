// The GL front end's state and its arithmetic, for the front end and its
// unit tests only. Matrices are 16 floats in GL's column-major order
// (element 4 * column + row). Every product and sum is single precision,
// left to right as written; maths functions are the double ones, rounded
// to float when stored.
#ifndef TARQ_GL_GL_STATE_H
#define TARQ_GL_GL_STATE_H

#include <array>

namespace tq::gl {

using mat4 = std::array<float, 16>;

mat4 identity();
// a x b: element (r, c) = ((a(r,0) b(0,c) + a(r,1) b(1,c)) + a(r,2) b(2,c)) + a(r,3) b(3,c).
mat4 multiply(const mat4 &a, const mat4 &b);
// m x (x, y, z, w), each row summed left to right.
std::array<float, 4> transform(const mat4 &m, float x, float y, float z, float w);
// The rotation GL's glRotate builds: the axis normalised in single
// precision, c and s of the angle in radians (a float), every element
// formed in single. A zero-length axis gives the identity.
mat4 rotation(float angle, float x, float y, float z);
// Elements formed in double from the double arguments, rounded to float.
mat4 frustum(double l, double r, double b, double t, double n, double f);
mat4 ortho(double l, double r, double b, double t, double n, double f);
// The inverse of m, worked out in double (Gauss-Jordan elimination with
// partial pivoting, in a fixed order) and rounded to float; zeros when m
// is singular.
mat4 inverse(const mat4 &m);
// The transpose of the inverse of m's upper-left 3 x 3 (cofactors over the
// determinant, single precision), column-major 3 x 3; zeros when singular.
std::array<float, 9> normal_matrix(const mat4 &m);

// float(pow(double(base), double(exponent))), the power the lighting
// equation raises its spot cosine and highlight to, as the maths library
// gives it; an integer exponent from 1 to 128 is worked out by squaring
// wherever that is proven to round to the same float, without the call.
float power(float base, float exponent);

struct light {
    std::array<float, 4> ambient{0, 0, 0, 1};
    std::array<float, 4> diffuse{0, 0, 0, 1};
    std::array<float, 4> specular{0, 0, 0, 1};
    std::array<float, 4> position{0, 0, 1, 0};      // eye space
    std::array<float, 3> spot_direction{0, 0, -1};  // eye space
    float spot_exponent = 0;
    float spot_cutoff = 180;
    float constant = 1, linear = 0, quadratic = 0;
    bool enabled = false;
};

struct material {
    std::array<float, 4> emission{0, 0, 0, 1};
    std::array<float, 4> ambient{0.2f, 0.2f, 0.2f, 1};
    std::array<float, 4> diffuse{0.8f, 0.8f, 0.8f, 1};
    std::array<float, 4> specular{0, 0, 0, 1};
    float shininess = 0;
};

struct light_model {
    std::array<float, 4> ambient{0.2f, 0.2f, 0.2f, 1};
    bool local_viewer = false;
    bool two_side = false;
};

constexpr int max_lights = 8;

// What the equation reads of a light that no vertex changes, worked out
// once for the vertices that light shares: the unit direction to a light
// at infinity, the unit spot direction and the cosine of the cutoff (each
// as the equation forms it, so the colours are the same bits).
struct light_terms {
    std::array<float, 3> direction{};
    std::array<float, 3> spot_direction{};
    float spot_limit = 0;
};
using lights_terms = std::array<light_terms, max_lights>;
// The terms of every enabled light (those of others are left as they are).
void prepare(const std::array<light, max_lights> &lights, lights_terms &terms);

// GL's lighting equation at one vertex: eye-space position (x, y, z, w)
// and normal n as transformed (the caller normalises it under
// GL_NORMALIZE), for material m. The result is clamped to 0..1; alpha is
// the material's diffuse alpha. Order of the sum: emission, then
// ambient x model ambient, then each enabled light in turn from light 0.
std::array<float, 4> shade(const std::array<float, 4> &eye, const std::array<float, 3> &n, const material &m,
                           const std::array<light, max_lights> &lights, const light_model &model);
// The same with the lights' terms prepared from `lights` as they are.
std::array<float, 4> shade(const std::array<float, 4> &eye, const std::array<float, 3> &n, const material &m,
                           const std::array<light, max_lights> &lights, const light_model &model,
                           const lights_terms &terms);

}  // namespace tq::gl

#endif
