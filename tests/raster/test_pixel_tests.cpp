// The pixel tests and fog at their edges: the fixed-point fog factor
// against the real function, references between two bytes, scissor
// rectangles at the limits of int, and calls that must be ignored.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "draw_fixture.h"
#include "raster/pixel_tests.h"

namespace {

using tq::raster::fog_params;

// The table and its linear mix stay within 33 units of 1/65536 of exp(-x)
// (the chord of steps h = 1/16 lies at most h^2/8 = 1/2048 of exp(-x)
// above the curve, plus the rounding), an eighth of a colour level.
TEST(FogFactor, ExpFollowsTheRealFunction) {
    for (int64_t x = 0; x < (int64_t{13} << 16); x += 97) {
        const double want = std::exp(-static_cast<double>(x) / 65536.0) * 65536.0;
        ASSERT_NEAR(tq::raster::fog_exp(x), want, 33.0) << x;
    }
    EXPECT_EQ(tq::raster::fog_exp(-5), 65536);
    EXPECT_EQ(tq::raster::fog_exp(INT64_MAX), 0);
}

TEST(FogFactor, LinearRampsAndItsDegenerateRanges) {
    // start 2, end 10 (the set-up's arithmetic, written out).
    fog_params f{TQ_FOG_LINEAR, 0, 0, 0, 10 << 16, 8 << 16, (int64_t{1} << 32) / (8 << 16), 0, 1};
    EXPECT_EQ(tq::raster::fog_factor(f, 2 << 16), 65536);
    EXPECT_EQ(tq::raster::fog_factor(f, 6 << 16), 32768);
    EXPECT_EQ(tq::raster::fog_factor(f, 10 << 16), 0);
    EXPECT_EQ(tq::raster::fog_factor(f, 0), 65536);  // nearer than start
    EXPECT_EQ(tq::raster::fog_factor(f, INT32_MIN), 65536);
    EXPECT_EQ(tq::raster::fog_factor(f, INT32_MAX), 0);
    // end before start: still 1 at start and 0 at end.
    fog_params r{TQ_FOG_LINEAR, 0, 0, 0, 2 << 16, 8 << 16, (int64_t{1} << 32) / (8 << 16), 0, -1};
    EXPECT_EQ(tq::raster::fog_factor(r, 10 << 16), 65536);
    EXPECT_EQ(tq::raster::fog_factor(r, 6 << 16), 32768);
    EXPECT_EQ(tq::raster::fog_factor(r, 2 << 16), 0);
    // equal ends: end - d, clamped.
    fog_params e{TQ_FOG_LINEAR, 0, 0, 0, 3 << 16, 0, 0, 0, 1};
    EXPECT_EQ(tq::raster::fog_factor(e, (3 << 16) - 100), 100);
    EXPECT_EQ(tq::raster::fog_factor(e, 4 << 16), 0);
    // exp2 of huge densities and distances, either sign.
    fog_params x{TQ_FOG_EXP2, 0, 0, 0, 0, 0, 0, INT32_MAX, 1};
    EXPECT_EQ(tq::raster::fog_factor(x, INT32_MIN), 0);
    EXPECT_EQ(tq::raster::fog_factor(x, INT32_MAX), 0);
    EXPECT_EQ(tq::raster::fog_factor(x, 0), 65536);
}

class PixelTests : public DrawContext {
protected:
    // A quad over the whole buffer in colour (r, g, b, a), 1.0 = 65536.
    void cover(fixed r = 65536, fixed g = 65536, fixed b = 65536, fixed a = 65536) {
        std::vector<raster_vertex> v = {screen_vertex(-1, -1), screen_vertex(width + 1, -1),
                                        screen_vertex(width + 1, height + 1), screen_vertex(-1, height + 1)};
        for (raster_vertex &k : v) k.r = r, k.g = g, k.b = b, k.a = a;
        draw(v);
    }
};

// A reference halfway between bytes 127 and 128: LESS takes 127 only,
// GREATER 128 only, EQUAL neither; a reference on a byte is EQUAL to it.
TEST_F(PixelTests, AlphaReferenceBetweenTwoBytes) {
    tq_enable(TQ_ALPHA_TEST);
    const fixed a127 = 32768, a128 = 33100;  // bytes 127 and 128
    ASSERT_EQ(tq::raster::to_byte(a127), 127);
    ASSERT_EQ(tq::raster::to_byte(a128), 128);
    struct row {
        int func;
        float ref;
        bool draws_127, draws_128;
    };
    for (const row r : {row{TQ_LESS, 0.5f, true, false}, row{TQ_GREATER, 0.5f, false, true},
                        row{TQ_EQUAL, 0.5f, false, false}, row{TQ_EQUAL, 128.0f / 255.0f, false, true},
                        row{TQ_LEQUAL, 2.0f, true, true}, row{TQ_GEQUAL, -1.0f, true, true},
                        row{TQ_GREATER, std::numeric_limits<float>::quiet_NaN(), true, true}}) {
        tq_alpha_func(r.func, r.ref);
        for (const fixed a : {a127, a128}) {
            tq_clear(TQ_COLOR_BUFFER_BIT);
            cover(65536, 65536, 65536, a);
            EXPECT_EQ(drawn() == width * height, a == a127 ? r.draws_127 : r.draws_128)
                << "func " << r.func << " ref " << r.ref << " alpha " << a;
        }
    }
}

// Rectangles at the limits of int draw what lies inside the buffer, and
// no more; a negative side leaves the rectangle as it was.
TEST_F(PixelTests, ScissorRectanglesAtTheLimits) {
    tq_enable(TQ_SCISSOR_TEST);
    struct row {
        int x, y, w, h;
        int drawn;
    };
    for (const row r : {row{INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0}, row{INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0},
                        row{INT_MIN, 0, INT_MAX, 10, 0}, row{-5, -5, INT_MAX, INT_MAX, 64 * 48},
                        row{10, 20, 0, 5, 0}, row{63, 47, 1, 1, 1}, row{60, 40, 100, 100, 4 * 8},
                        row{-3, -2, 5, 4, 2 * 2}}) {
        tq_scissor(r.x, r.y, r.w, r.h);
        tq_clear(TQ_COLOR_BUFFER_BIT);
        cover();
        EXPECT_EQ(drawn(), r.drawn) << r.x << " " << r.y << " " << r.w << " " << r.h;
    }
    tq_scissor(0, 0, 2, 3);
    tq_scissor(0, 0, -1, 10);  // ignored
    tq_clear(TQ_COLOR_BUFFER_BIT);
    cover();
    EXPECT_EQ(drawn(), 6);
    EXPECT_NE(pixel(1, 2), 0u);
    EXPECT_EQ(pixel(2, 0), 0u);
}

// Codes outside the ranges change nothing: the drawing stays the default
// one, word for word.
TEST_F(PixelTests, CallsOutsideTheirRangesAreIgnored) {
    tq_enable(TQ_DEPTH_TEST);
    tq_enable(TQ_FOG);
    tq_fog_mode(TQ_FOG_LINEAR);
    tq_fog_range(0.0f, 2.0f);
    tq_fog_color(0.25f, 0.5f, 0.75f, 1.0f);
    tq_fog_density(0.5f);
    auto picture = [&] {
        tq_clear_depth(1.0f);
        tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
        std::vector<raster_vertex> v = {screen_vertex(0, 0), screen_vertex(50, 5), screen_vertex(30, 40)};
        for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(i)].w = 65536 * (i + 1) / 2;
        draw(v);
        return std::vector<uint32_t>(state.fb.pixels, state.fb.pixels + width * height);
    };
    const std::vector<uint32_t> before = picture();
    EXPECT_GT(drawn(), 100);
    tq_depth_func(TQ_NEVER - 1);
    tq_depth_func(TQ_ALWAYS + 1);
    tq_alpha_func(TQ_ALWAYS + 1, 0.5f);
    tq_enable(TQ_ALPHA_TEST);  // still TQ_ALWAYS
    tq_fog_mode(TQ_FOG_EXP2 + 1);
    tq_fog_mode(TQ_FOG_LINEAR - 1);
    tq_fog_density(-1.0f);
    tq_fog_density(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(picture(), before);
    // Exp fog at the density set before, for comparison: it differs.
    tq_fog_mode(TQ_FOG_EXP);
    EXPECT_NE(picture(), before);
}

}  // namespace
