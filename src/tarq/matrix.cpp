// The two matrices, their single save slots and the transforms.
//
// Every float step is single precision, left to right as written; constants
// with a decimal point and the maths functions are double and round where
// the result is stored into a float.
#include <cmath>

#include "internal.h"
#include "numeric.h"  // refuses a build whose float maths is not exact

namespace {

// Edits whichever matrix state.cur_matrix points to, modelview or projection; that pointer also
// picks the save slot. Each transform fills a local matrix and multiplies it in on the right
// through post_multiply, so the transform issued last acts on a vertex first. Every change to the
// current matrix must clear mvp_valid, or vertices would go on using an outdated cached product.
constexpr double deg_to_rad = 0.017453292519943295;

void set_identity(float *m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// C := C x m, and the cached product is stale.
void post_multiply(const float *m) {
    tq::mult_matrix(state.cur_matrix, state.cur_matrix, m);
    state.mvp_valid = 0;
}

int save_slot() { return state.cur_matrix == state.modelview ? 0 : 1; }

}  // namespace

void tq::mult_matrix(float *dst, const float *a, const float *b) {
    // The product is built aside because post_multiply passes the same matrix as dst and a;
    // writing t[0] straight into it would spoil a[0], which the rest of the row still reads.
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] +
                           a[4 * i + 3] * b[12 + j];
    for (int i = 0; i < 16; ++i) dst[i] = t[i];
}

void tq::plane_times_inverse(float *dst, const float *plane, const float *m) {
    // Cofactors c[r][k] of the 4x4 matrix, in double; the inverse is the
    // transpose of their matrix divided by the determinant.
    double c[4][4];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            double minor[9];
            int n = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    if (i != r && j != k) minor[n++] = m[4 * i + j];
            const double d = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                             minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                             minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
            c[r][k] = (r + k) % 2 ? -d : d;
        }
    const double det = m[0] * c[0][0] + m[1] * c[0][1] + m[2] * c[0][2] + m[3] * c[0][3];
    if (det == 0 || !std::isfinite(det)) {
        for (int j = 0; j < 4; ++j) dst[j] = 0.0f;
        return;
    }
    // (p x inverse)[j] = sum over i of p[i] c[j][i] / det.
    for (int j = 0; j < 4; ++j) {
        const double sum = plane[0] * c[j][0] + plane[1] * c[j][1] + plane[2] * c[j][2] + plane[3] * c[j][3];
        dst[j] = static_cast<float>(sum / det);
    }
}

void tq_matrix_mode(int mode) {
    // Only the pointer moves, so the cached product stays valid.
    if (mode == TQ_MODELVIEW) state.cur_matrix = state.modelview;
    else if (mode == TQ_PROJECTION) state.cur_matrix = state.projection;
}

void tq_load_identity(void) {
    set_identity(state.cur_matrix);
    state.mvp_valid = 0;
}

void tq_load_matrix(const float *m) {
    if (!m) return;
    for (int i = 0; i < 16; ++i) state.cur_matrix[i] = m[i];
    state.mvp_valid = 0;
}

void tq_mult_matrix(const float *m) {
    if (m) post_multiply(m);
}

void tq_push_matrix(void) {
    // A second push in the same mode overwrites the first, so pushes do not nest.
    float *slot = state.saved_matrix[save_slot()];
    for (int i = 0; i < 16; ++i) slot[i] = state.cur_matrix[i];
}

void tq_pop_matrix(void) {
    // The slot is left intact, so one push can serve several pops.
    const float *slot = state.saved_matrix[save_slot()];
    for (int i = 0; i < 16; ++i) state.cur_matrix[i] = slot[i];
    state.mvp_valid = 0;
}

void tq_translate(float x, float y, float z) {
    float m[16];
    set_identity(m);
    // In row-major order the translation is the last column, elements 3, 7 and 11.
    m[3] = x;
    m[7] = y;
    m[11] = z;
    post_multiply(m);
}

void tq_scale(float x, float y, float z) {
    float m[16] = {};
    m[0] = x;
    m[5] = y;
    m[10] = z;
    m[15] = 1.0f;
    post_multiply(m);
}

void tq_rotate(float angle, float x, float y, float z) {
    const float len = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
    if (len == 0.0f) return;  // no axis to turn about
    const float inv = 1 / len;
    const float nx = x * inv, ny = y * inv, nz = z * inv;
    // The angle is rounded to float before the cosine, so 90 degrees gives a tiny non-zero c, not
    // exactly 0.
    const float a = static_cast<float>(angle * deg_to_rad);
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    const float t = 1 - c;
    float m[16] = {};
    // Rotation about a unit axis, with t = 1 - c. For 90 degrees about (0, 0, 1), m[1] is -1 and
    // m[4] is 1, which turns +x into +y.
    m[0] = nx * nx + c * (1 - nx * nx);
    m[1] = t * nx * ny - nz * s;
    m[2] = t * nx * nz + ny * s;
    m[4] = t * nx * ny + nz * s;
    m[5] = ny * ny + c * (1 - ny * ny);
    m[6] = t * ny * nz - nx * s;
    m[8] = t * nx * nz - ny * s;
    m[9] = t * ny * nz + nx * s;
    m[10] = nz * nz + c * (1 - nz * nz);
    m[15] = 1.0f;
    post_multiply(m);
}

void tq_rotate_euler(float ax, float ay, float az) {
    const float rx = static_cast<float>(ax * deg_to_rad);
    const float ry = static_cast<float>(ay * deg_to_rad);
    const float rz = static_cast<float>(az * deg_to_rad);
    const float cx = static_cast<float>(std::cos(static_cast<double>(rx)));
    const float sx = static_cast<float>(std::sin(static_cast<double>(rx)));
    const float cy = static_cast<float>(std::cos(static_cast<double>(ry)));
    const float sy = static_cast<float>(std::sin(static_cast<double>(ry)));
    const float cz = static_cast<float>(std::cos(static_cast<double>(rz)));
    const float sz = static_cast<float>(std::sin(static_cast<double>(rz)));
    float m[16];

    // The same m is reused, so it must be reset before each axis. A vertex is turned about z
    // first, then y, then x.
    set_identity(m);
    m[5] = cx;
    m[6] = -sx;
    m[9] = sx;
    m[10] = cx;
    post_multiply(m);

    set_identity(m);
    m[0] = cy;
    m[2] = sy;
    m[8] = -sy;
    m[10] = cy;
    post_multiply(m);

    set_identity(m);
    m[0] = cz;
    m[1] = -sz;
    m[4] = sz;
    m[5] = cz;
    post_multiply(m);
}

void tq_perspective(float fovy, float aspect, float znear, float zfar) {
    const float rad = static_cast<float>(fovy * deg_to_rad);
    const float half = rad / 2;
    // Cotangent of half the vertical angle: a fovy of 90 gives f close to 1.
    const float f = 1 / static_cast<float>(std::tan(static_cast<double>(half)));
    float m[16] = {};
    m[0] = f / aspect;
    m[5] = f;
    // Maps z = -znear to -1 and z = -zfar to 1 after the divide. With 1 and 3, m[10] is -2 and
    // m[11] is -3: z = -3 gives 3, and w = 3 makes that 1.
    m[10] = (znear + zfar) / (znear - zfar);
    m[11] = 2 * zfar * znear / (znear - zfar);
    // Makes clip w equal to -z, the distance in front of the eye; m[15] has to stay 0 for this.
    m[14] = -1.0f;
    post_multiply(m);
}
