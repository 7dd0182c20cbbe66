// Lights and the lighting equation, from its worked examples.
#include <cmath>
#include <cstring>

#include "draw_fixture.h"
#include "internal.h"

namespace {

// Light 0 and lighting are on in each test, while material and light parameters keep their
// defaults unless the test sets them.
class LightingTest : public FreshContext {
protected:
    void SetUp() override {
        FreshContext::SetUp();
        tq_enable(TQ_LIGHTING);
        tq_enable(TQ_LIGHT0);
    }
    // Writes straight into a state array, bypassing the API and whatever conversion it would
    // apply.
    static void set4(float *dst, float a, float b, float c, float d) {
        dst[0] = a;
        dst[1] = b;
        dst[2] = c;
        dst[3] = d;
    }
};

void expect_colour(tq::vec4 c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.x, r);
    EXPECT_FLOAT_EQ(c.y, g);
    EXPECT_FLOAT_EQ(c.z, b);
    EXPECT_FLOAT_EQ(c.w, a);
}

// The default light reaches surfaces facing +z, giving 0.5, and leaves those facing -z black with
// alpha still 1. With lighting off, shade returns the ambient state colour unchanged, alpha
// included.
TEST_F(LightingTest, DefaultLightAndMaterial) {
    expect_colour(tq::shade({1, 2, 3, 1}, {0, 0, 1, 0}), 0.5f, 0.5f, 0.5f, 1.0f);
    expect_colour(tq::shade({0, 0, 0, 1}, {0, 0, -1, 0}), 0, 0, 0, 1.0f);
    set4(state.ambient, 0.1f, 0.2f, 0.3f, 0.4f);
    tq_disable(TQ_LIGHTING);
    expect_colour(tq::shade({0, 0, 0, 1}, {0, 0, 1, 0}), 0.1f, 0.2f, 0.3f, 0.4f);
}

// The normal points straight at the light, so diffuse and specular each contribute 1: 0.2 + 1 + 1
// is cut to 1, whereas -3 + 1 + 1 stays at -1.
TEST_F(LightingTest, OnlyTheUpperBoundIsClamped) {
    const float light[4] = {0, 0, 10, 1};
    tq_light(TQ_LIGHT0, TQ_POSITION, light);
    set4(state.mat_diffuse, 1, 1, 1, 1);
    set4(state.mat_specular, 1, 1, 1, 1);
    state.mat_shininess = 10;
    set4(state.ambient, 0.2f, 0.2f, 0.2f, 0);
    expect_colour(tq::shade({0, 0, 0, 1}, {0, 0, 1, 0}), 1, 1, 1, 1);

    set4(state.ambient, -3, 0, 0, 0);
    EXPECT_FLOAT_EQ(tq::shade({0, 0, 0, 1}, {0, 0, 1, 0}).x, -1.0f) << "no lower bound";
}

// The light is at right angles to the normal, so diffuse is 0. Halving the sum of (1, 0, 0) and
// the view direction (0, 0, 1) gives (0.5, 0, 0.5); its dot product with the normal is 0.5,
// squared 0.25. A normalised half vector would give 0.5.
TEST_F(LightingTest, SpecularWithoutDiffuseUsesTheUnnormalisedHalfVector) {
    set4(state.light_pos[0], -1, 0, 0, 0);  // arriving from +x
    set4(state.mat_diffuse, 1, 1, 1, 1);
    set4(state.mat_specular, 1, 1, 1, 1);
    state.mat_shininess = 2;
    expect_colour(tq::shade({0, 0, 0, 1}, {0, 0, 1, 0}), 0.25f, 0.25f, 0.25f, 1);
}

// From (3, 0, -4) the direction to the eye at the origin is (-0.6, 0, 0.8). Averaged with a light
// along +z it is (-0.3, 0, 0.9), so the normal picks out 0.9.
TEST_F(LightingTest, LocalViewer) {
    tq_light_model(TQ_LIGHT_MODEL_LOCAL_VIEWER, 1);
    set4(state.mat_diffuse, 0, 0, 0, 1);
    set4(state.mat_specular, 1, 1, 1, 1);
    expect_colour(tq::shade({3, 0, -4, 1}, {0, 0, 1, 0}), 0.9f, 0.9f, 0.9f, 1);
}

// The surface faces away from the light, yet zero to the power zero counts as 1, so specular is
// added in full.
TEST_F(LightingTest, ZeroShininessAddsTheWholeSpecularColour) {
    set4(state.mat_specular, 0.25f, 0.25f, 0.25f, 1);
    state.mat_shininess = 0;
    expect_colour(tq::shade({0, 0, 0, 1}, {0, 0, -1, 0}), 0.25f, 0.25f, 0.25f, 1);
}

TEST_F(LightingTest, ZeroLengthsAndNegativeShininessGiveFiniteColours) {
    // A point light at the lit point, an eye position at the origin under
    // the local viewer, a zero normal and a negative exponent.
    const float at_origin[4] = {0, 0, 0, 1};
    tq_light(TQ_LIGHT0, TQ_POSITION, at_origin);
    tq_light_model(TQ_LIGHT_MODEL_LOCAL_VIEWER, 1);
    set4(state.mat_specular, 1, 1, 1, 1);
    state.mat_shininess = -2;
    for (tq::vec4 n : {tq::vec4{0, 0, 1, 0}, tq::vec4{0, 0, 0, 0}}) {
        const tq::vec4 c = tq::shade({0, 0, 0, 1}, n);
        for (float v : {c.x, c.y, c.z, c.w}) EXPECT_TRUE(std::isfinite(v));
    }
    // Starting from -1 shows that alpha was really written. Red gets only an upper limit, 65536
    // being 1.0, because the equation has no lower one.
    int r = -1, g = -1, b = -1, a = -1;
    tq_phong_shade(0, 0, 0, 0, 0, 0, &r, &g, &b, &a);
    EXPECT_LE(r, 65536);
    EXPECT_EQ(a, 65536);
}

TEST_F(LightingTest, LightPlacement) {
    const float point[4] = {-100, 100, 100, 1};
    tq_light(TQ_LIGHT0, TQ_POSITION, point);
    EXPECT_FLOAT_EQ(state.light_pos[0][0], -100);
    EXPECT_FLOAT_EQ(state.light_pos[0][2], 100);
    EXPECT_FLOAT_EQ(state.light_pos[0][3], 1);

    // The translation must not move a direction: x stays 0 as w is 0, while the length of 2 is
    // normalised to 1.
    tq_translate(5, 0, 0);
    const float direction[4] = {0, 0, 2, 0};
    tq_light(TQ_LIGHT1, TQ_POSITION, direction);
    const float *l1 = state.light_pos[1];
    EXPECT_FLOAT_EQ(l1[0], 0);
    EXPECT_FLOAT_EQ(l1[2], 1);
    EXPECT_FLOAT_EQ(l1[3], 0);

    // Other parameters and light numbers change nothing.
    const render_state before = state;
    tq_light(TQ_LIGHT0, TQ_AMBIENT, point);
    // One past the last light and one before the first, to catch indexing outside the array.
    tq_light(TQ_LIGHT3 + 1, TQ_POSITION, point);
    tq_light(TQ_LIGHT0 - 1, TQ_POSITION, point);
    EXPECT_EQ(0, std::memcmp(&before.light_pos, &state.light_pos, sizeof state.light_pos));
}

TEST_F(LightingTest, PhongShadeNormalisesTheNormal) {
    int r, g, b, a;
    // The normal is (0, 0, 2.0) in 16.16. Used at that length it would double the diffuse term;
    // normalised, it gives 0.5, or 32768, as a unit normal does.
    tq_phong_shade(0, 0, 131072, 0, 0, -327680, &r, &g, &b, &a);
    EXPECT_EQ(r, 32768);
    EXPECT_EQ(g, 32768);
    EXPECT_EQ(b, 32768);
    EXPECT_EQ(a, 65536);
}

}  // namespace
