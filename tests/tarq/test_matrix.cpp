// The modelview and projection matrices, their save slots and transforms.
#include <cmath>
#include <cstring>

#include "fresh_context.h"

namespace {

using Matrix = FreshContext;

struct Vec {
    float x, y, z, w;
};

// p' = C x p for the current matrix, row-major.
Vec apply(const float *m, Vec p) {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3] * p.w, m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7] * p.w,
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11] * p.w,
            m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15] * p.w};
}

void expect_near(Vec a, Vec b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

void expect_matrix_eq(const float *actual, const float *expected) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(actual[i], expected[i]) << "element " << i;
}

void copy16(float *dst, const float *src) { std::memcpy(dst, src, 16 * sizeof(float)); }

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A matrix with no symmetry, so that a transposed or mirrored product shows.
const float asym[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TEST_F(Matrix, TranslateScaleAndLoadOnTheIdentity) {
    tq_translate(1, 2, 3);
    float expected[16];
    copy16(expected, identity);
    expected[3] = 1;
    expected[7] = 2;
    expected[11] = 3;
    expect_matrix_eq(state.modelview, expected);

    tq_load_identity();
    tq_translate(0, 0, -5);
    tq_scale(2, 2, 2);
    expect_near(apply(state.modelview, {1, 0, 0, 1}), {2, 0, -5, 1}, 0.0f);

    const float translate_x[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tq_load_matrix(translate_x);
    expect_matrix_eq(state.modelview, translate_x);
    expect_near(apply(state.modelview, {1, 2, 3, 1}), {6, 2, 3, 1}, 0.0f);
}

// C := C x m, not m x C, for every operation.
TEST_F(Matrix, ProductsMultiplyOnTheRight) {
    tq_load_matrix(asym);
    const float scale_by[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    tq_mult_matrix(scale_by);
    const float columns_scaled[16] = {2, 6, 12, 4, 10, 18, 28, 8, 18, 30, 44, 12, 26, 42, 60, 16};
    expect_matrix_eq(state.modelview, columns_scaled);

    tq_load_matrix(asym);
    tq_scale(2, 3, 4);
    expect_matrix_eq(state.modelview, columns_scaled);

    tq_load_matrix(asym);
    tq_translate(1, 1, 1);
    // The last column gains the sum of the first three.
    const float translated[16] = {1, 2, 3, 10, 5, 6, 7, 26, 9, 10, 11, 42, 13, 14, 15, 58};
    expect_matrix_eq(state.modelview, translated);

    // A product with itself, read while it is written.
    tq_load_matrix(asym);
    tq_mult_matrix(state.modelview);
    const float squared[16] = {90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600};
    expect_matrix_eq(state.modelview, squared);
}

TEST_F(Matrix, RotateNinetyAboutZ) {
    tq_rotate(90, 0, 0, 1);
    const float *m = state.modelview;
    EXPECT_EQ(m[1], -1.0f);
    EXPECT_EQ(m[4], 1.0f);
    EXPECT_NEAR(m[0], 0.0f, 1e-7f);
    EXPECT_NEAR(m[5], 0.0f, 1e-7f);
    EXPECT_EQ(m[10], 1.0f);
    EXPECT_EQ(m[15], 1.0f);
    for (int i : {2, 3, 6, 7, 8, 9, 11, 12, 13, 14}) EXPECT_EQ(m[i], 0.0f) << "element " << i;
    expect_near(apply(m, {1, 0, 0, 1}), {0, 1, 0, 1}, 1e-6f);
}

struct RotateCase {
    float angle, ax, ay, az;
    Vec in, out;
};

// Counter-clockwise seen from the tip of the axis; the last row turns the
// axes into each other, which needs every off-diagonal term with its sign.
const RotateCase rotate_cases[] = {
    {90, 1, 0, 0, {0, 1, 0, 1}, {0, 0, 1, 1}},
    {90, 0, 1, 0, {0, 0, 1, 1}, {1, 0, 0, 1}},
    {-90, 0, 0, 1, {1, 0, 0, 1}, {0, -1, 0, 1}},
    {180, 0, 0, 1, {1, 2, 3, 1}, {-1, -2, 3, 1}},
    {360, 3, -4, 12, {1, 2, 3, 0}, {1, 2, 3, 0}},
    {120, 1, 1, 1, {1, 0, 0, 1}, {0, 1, 0, 1}},
    {120, 1, 1, 1, {0, 1, 0, 1}, {0, 0, 1, 1}},
    {-120, 2, 2, 2, {0, 0, 1, 1}, {0, 1, 0, 1}},
};

TEST_F(Matrix, RotateTurnsPointsAboutTheAxis) {
    for (const RotateCase &c : rotate_cases) {
        tq_load_identity();
        tq_rotate(c.angle, c.ax, c.ay, c.az);
        SCOPED_TRACE(testing::Message() << c.angle << " about " << c.ax << "," << c.ay << "," << c.az);
        expect_near(apply(state.modelview, c.in), c.out, 1e-6f);
    }
}

TEST_F(Matrix, RotateNormalisesTheAxis) {
    for (float k : {2.0f, 0.5f, 8.0f}) {
        tq_load_identity();
        tq_rotate(30, 0, 0, 1);
        float unit[16];
        copy16(unit, state.modelview);
        tq_load_identity();
        tq_rotate(30, 0, 0, k);
        expect_matrix_eq(state.modelview, unit);  // a power-of-two length scales exactly
    }
}

TEST_F(Matrix, RotateAboutZeroAxisChangesNothing) {
    tq_load_matrix(asym);
    tq_rotate(45, 0, 0, 0);
    expect_matrix_eq(state.modelview, asym);
    tq_rotate(45, 1e-30f, 0, 0);  // its square is zero in single precision
    expect_matrix_eq(state.modelview, asym);
}

// Each of the three Euler factors is exactly the single-axis rotation
// about the same angle (the other elements of those are exact 0s and 1s),
// so the two ways must agree to the bit.
TEST_F(Matrix, EulerEqualsThreeAxisRotations) {
    const float angles[][3] = {{30, 45, 60}, {-90, 10, 200}, {0, 0, 0}, {12.5f, -170, 33}};
    for (const auto &a : angles) {
        tq_load_matrix(asym);
        tq_rotate(a[0], 1, 0, 0);
        tq_rotate(a[1], 0, 1, 0);
        tq_rotate(a[2], 0, 0, 1);
        float expected[16];
        copy16(expected, state.modelview);
        tq_load_matrix(asym);
        tq_rotate_euler(a[0], a[1], a[2]);
        SCOPED_TRACE(testing::Message() << a[0] << "," << a[1] << "," << a[2]);
        expect_matrix_eq(state.modelview, expected);
    }
    // z is applied first: a quarter turn about z then about x takes x to z.
    tq_load_identity();
    tq_rotate_euler(90, 0, 90);
    expect_near(apply(state.modelview, {1, 0, 0, 1}), {0, 0, 1, 1}, 1e-6f);
}

TEST_F(Matrix, PerspectiveElements) {
    tq_perspective(90, 1, 1, 3);
    float expected[16] = {};
    expected[0] = 1;
    expected[5] = 1;
    expected[10] = -2;
    expected[11] = -3;
    expected[14] = -1;
    expect_matrix_eq(state.modelview, expected);

    tq_load_identity();
    tq_perspective(90, 2, 1, 3);  // aspect divides element 0 only
    expected[0] = 0.5f;
    expect_matrix_eq(state.modelview, expected);
}

TEST_F(Matrix, ModeSelectsTheMatrixAndIgnoresOtherCodes) {
    tq_matrix_mode(TQ_PROJECTION);
    EXPECT_EQ(state.cur_matrix, state.projection);
    for (int mode : {0, 99, 102, 200, -100}) {
        tq_matrix_mode(mode);
        EXPECT_EQ(state.cur_matrix, state.projection) << mode;
    }
    tq_load_matrix(asym);
    expect_matrix_eq(state.projection, asym);
    expect_matrix_eq(state.modelview, identity);
    tq_matrix_mode(TQ_MODELVIEW);
    EXPECT_EQ(state.cur_matrix, state.modelview);
    tq_matrix_mode(7);
    EXPECT_EQ(state.cur_matrix, state.modelview);
}

TEST_F(Matrix, PushAndPopRestoreTheSameMode) {
    for (int mode : {TQ_MODELVIEW, TQ_PROJECTION}) {
        reset_context();
        tq_matrix_mode(mode);
        tq_load_matrix(asym);
        tq_push_matrix();
        expect_matrix_eq(state.cur_matrix, asym);  // push leaves C alone
        tq_translate(1, 2, 3);
        tq_pop_matrix();
        expect_matrix_eq(state.cur_matrix, asym);
        tq_scale(2, 2, 2);
        tq_pop_matrix();  // the slot keeps its matrix
        expect_matrix_eq(state.cur_matrix, asym);

        tq_load_identity();
        tq_push_matrix();  // a second push replaces the first save
        tq_load_matrix(asym);
        tq_pop_matrix();
        expect_matrix_eq(state.cur_matrix, identity);
    }
}

TEST_F(Matrix, EachModeHasItsOwnSlot) {
    float projection[16];
    copy16(projection, state.projection);

    tq_load_matrix(asym);
    tq_push_matrix();  // modelview slot
    tq_matrix_mode(TQ_PROJECTION);
    tq_pop_matrix();  // projection slot, never saved: zeros
    const float zeros[16] = {};
    expect_matrix_eq(state.projection, zeros);
    expect_matrix_eq(state.modelview, asym);

    tq_load_matrix(projection);
    tq_push_matrix();
    tq_load_identity();
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();
    tq_pop_matrix();
    expect_matrix_eq(state.modelview, asym);
    tq_matrix_mode(TQ_PROJECTION);
    tq_pop_matrix();
    expect_matrix_eq(state.projection, projection);
}

struct CacheCase {
    const char *name;
    void (*call)();
    int expected;
};

const float some_matrix[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};

// The cached product goes stale exactly when a matrix may have changed.
const CacheCase cache_cases[] = {
    {"matrix_mode", [] { tq_matrix_mode(TQ_PROJECTION); }, 1},
    {"push", [] { tq_push_matrix(); }, 1},
    {"load_identity", [] { tq_load_identity(); }, 0},
    {"load_matrix", [] { tq_load_matrix(some_matrix); }, 0},
    {"mult_matrix", [] { tq_mult_matrix(some_matrix); }, 0},
    {"pop", [] { tq_pop_matrix(); }, 0},
    {"translate", [] { tq_translate(1, 2, 3); }, 0},
    {"translate_zero", [] { tq_translate(0, 0, 0); }, 0},
    {"rotate", [] { tq_rotate(10, 0, 1, 0); }, 0},
    {"rotate_euler", [] { tq_rotate_euler(1, 2, 3); }, 0},
    {"scale", [] { tq_scale(1, 2, 3); }, 0},
    {"perspective", [] { tq_perspective(60, 1, 1, 10); }, 0},
};

TEST_F(Matrix, CacheValidityAfterEachOperation) {
    for (int mode : {TQ_MODELVIEW, TQ_PROJECTION}) {
        for (const CacheCase &c : cache_cases) {
            reset_context();
            tq_matrix_mode(mode);
            state.mvp_valid = 1;
            c.call();
            EXPECT_EQ(state.mvp_valid, c.expected) << c.name << " in mode " << mode;
        }
    }
}

}  // namespace
