// The opt-in capabilities: clipping before the divide, perspective-correct
// interpolation and sub-pixel positions with centre sampling.
#include <cmath>
#include <cstring>
#include <vector>

#include "draw_fixture.h"
#include "internal.h"
#include "numeric.h"

namespace {

class Precision : public DrawContext {
protected:
    void SetUp() override {
        DrawContext::SetUp();
        tq_matrix_mode(TQ_PROJECTION);
        tq_load_identity();
        tq_matrix_mode(TQ_MODELVIEW);
        tq_load_identity();
    }
    void frustum(float znear) {
        tq_matrix_mode(TQ_PROJECTION);
        tq_load_identity();
        tq_perspective(90.0f, static_cast<float>(width) / static_cast<float>(height), znear, 100.0f);
        tq_matrix_mode(TQ_MODELVIEW);
    }
    void triangle(const float (&p)[3][3]) {
        tq_begin(TQ_TRIANGLES);
        for (const auto &q : p) tq_vertex(q[0], q[1], q[2]);
    }
};

TEST_F(Precision, ClippingDropsWhatLiesWhollyOutsideTheViewVolume) {
    tq_enable(TQ_CLIPPING);
    const float outside[][3][3] = {
        {{-0.5f, -0.5f, 1.5f}, {0, 0.5f, 1.5f}, {0.5f, -0.5f, 1.5f}},     // beyond the far plane
        {{-0.5f, -0.5f, -1.2f}, {0, 0.5f, -1.2f}, {0.5f, -0.5f, -1.2f}},  // before the near plane
        {{1.1f, -0.5f, 0}, {1.5f, 0.5f, 0}, {1.9f, -0.5f, 0}},            // right of the view
        {{-0.5f, 1.2f, 0}, {0, 1.9f, 0}, {0.5f, 1.2f, 0}},                // above it
    };
    for (const auto &t : outside) {
        triangle(t);
        EXPECT_EQ(tq::last_polygon.count, 0);
    }
    frustum(0.5f);
    const float behind[3][3] = {{-1, -1, 2}, {0, 1, 2}, {1, -1, 2}};  // behind the eye
    triangle(behind);
    EXPECT_EQ(tq::last_polygon.count, 0);
    EXPECT_EQ(drawn(), 0);
}

// A triangle wholly inside the view volume skips the clipper: its vertices
// are those of the unclipped path, depth mapped from -1..1 to 0..1.
TEST_F(Precision, PolygonWhollyInsideKeepsItsVertices) {
    frustum(0.5f);
    const float inside[3][3] = {{-1, -1, -4}, {0, 1, -3}, {1, -1, -5}};
    std::vector<raster_vertex> unclipped, clipped;
    for (bool clip : {false, true}) {
        if (clip) tq_enable(TQ_CLIPPING);
        tq_color3(0.2f, 0.6f, 0.9f);
        tq_tex_coord(0.25f, 0.75f);
        triangle(inside);
        ASSERT_EQ(tq::last_polygon.count, 3);
        (clip ? clipped : unclipped).assign(tq::last_polygon.v, tq::last_polygon.v + 3);
    }
    for (int i = 0; i < 3; ++i) {
        raster_vertex expected = unclipped[i];
        expected.z = tq::wrap_add(expected.z, fixed_one) >> 1;
        EXPECT_EQ(std::memcmp(&clipped[i], &expected, sizeof(raster_vertex)), 0) << i;
    }
}

// A triangle reaching behind the eye, with every attribute a linear function
// of the eye-space z: the cut vertices lie on the near plane and carry the
// values of the function there. Depth runs from 0 at the near plane.
TEST_F(Precision, NearPlaneCutInterpolatesEveryAttribute) {
    frustum(0.5f);
    tq_enable(TQ_CLIPPING);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_PHONG);  // keeps the colour unlit and writes the eye position
    const float z[3] = {-4, 1, -2};
    const float xy[3][2] = {{-1, -1}, {0, 1}, {1, -1}};
    tq_begin(TQ_TRIANGLES);
    for (int i = 0; i < 3; ++i) {
        const float s = (z[i] + 4) / 8;  // 0 .. 0.625
        tq_color4(s, 1 - s, 0.5f * s, 1);
        tq_normal(s, 0, 1 - s);
        tq_tex_coord(2 * s, -s);
        tq_vertex(xy[i][0], xy[i][1], z[i]);
    }
    const tq::drawn_polygon p = tq::last_polygon;
    ASSERT_EQ(p.count, 4);  // one corner cut off
    int on_near = 0;
    for (int i = 0; i < p.count; ++i) {
        const raster_vertex &v = p.v[i];
        const double ez = v.ez / 65536.0, s = (ez + 4) / 8;
        EXPECT_LT(ez, -0.49);
        if (std::fabs(ez + 0.5) < 1e-3) {
            ++on_near;
            EXPECT_NEAR(v.z / 65536.0, 0.0, 1e-3);  // the near plane is depth 0
            EXPECT_NEAR(v.w / 65536.0, 0.5, 1e-3);
        }
        const double tol = 2e-4;
        EXPECT_NEAR(v.r / 65536.0, s, tol) << i;
        EXPECT_NEAR(v.g / 65536.0, 1 - s, tol) << i;
        EXPECT_NEAR(v.b / 65536.0, 0.5 * s, tol) << i;
        EXPECT_NEAR(v.nx / 65536.0, s, tol) << i;
        EXPECT_NEAR(v.nz / 65536.0, 1 - s, tol) << i;
        EXPECT_NEAR(v.u / 65536.0, 2 * s, tol) << i;
        EXPECT_NEAR(v.v / 65536.0, -s, tol) << i;
    }
    EXPECT_EQ(on_near, 2);
    EXPECT_GT(drawn(), 0);
}

// Cut polygons keep their winding (the counter-clockwise copy draws
// nothing) and, flat shaded, the colour of their first vertex.
TEST_F(Precision, ClippedPolygonsKeepWindingAndFlatColour) {
    frustum(0.5f);
    tq_enable(TQ_CLIPPING);
    tq_shade_model(TQ_FLAT);
    const float cw[3][3] = {{-1, -1, -3}, {0, 1, 1}, {1, -1, -3}};
    const float ccw[3][3] = {{-1, -1, -3}, {1, -1, -3}, {0, 1, 1}};
    tq_begin(TQ_TRIANGLES);
    tq_color3(1, 0, 0), tq_vertex(cw[0][0], cw[0][1], cw[0][2]);
    tq_color3(0, 1, 0), tq_vertex(cw[1][0], cw[1][1], cw[1][2]);
    tq_color3(0, 0, 1), tq_vertex(cw[2][0], cw[2][1], cw[2][2]);
    ASSERT_GT(tq::last_polygon.count, 3);
    const int n = drawn();
    EXPECT_GT(n, 0);
    for (int i = 0; i < width * height; ++i)
        if (state.fb.pixels[i]) {
            ASSERT_EQ(state.fb.pixels[i], 0xffff0000u) << i;
        }
    tq_clear(TQ_COLOR_BUFFER_BIT);
    triangle(ccw);
    EXPECT_GT(tq::last_polygon.count, 3);
    EXPECT_EQ(drawn(), 0);
}

// A quad far larger than the view, in front of the eye and tilted, is cut
// by the four side planes into the view itself, which covers every pixel.
TEST_F(Precision, PolygonCutByEverySidePlaneCoversTheView) {
    frustum(0.5f);
    tq_enable(TQ_CLIPPING);
    tq_rotate(20, 0, 0, 1);
    const float q[4][3] = {{-500, 400, -5}, {500, 500, -5}, {400, -500, -5}, {-400, -400, -5}};
    tq_begin(TQ_QUADS);
    for (const auto &p : q) tq_vertex(p[0], p[1], p[2]);
    EXPECT_GE(tq::last_polygon.count, 4);
    EXPECT_EQ(drawn(), width * height);
}

// Positions keep 16 fraction bits after the viewport map at every size:
// the snapped map would put all of these on multiples of width/512.
TEST_F(Precision, SubpixelPositionsDoNotSnap) {
    tq_enable(TQ_SUBPIXEL_PRECISION);
    for (const int w : {64, 3840, 32767}) {
        tq_viewport(0, 0, w, 2);
        for (const float xn : {0.3f, -0.77777f, 0.999f, 0.00001f}) {
            tq_begin(TQ_LINES);
            const raster_vertex &v = state.vbuf[0];
            tq_vertex(xn, 0.25f, 0);
            const double exact = (static_cast<double>(xn) + 1) * w / 2;
            EXPECT_NEAR(v.x / 65536.0, exact, 1.0 / 65536) << w << " " << xn;
            EXPECT_NEAR(v.y / 65536.0, 0.75, 1.0 / 65536);
        }
    }
}

// Meshes of shared edges at sub-pixel positions, drawn with additive
// blending (62 after one pass, 124 after two): every pixel whose centre lies in the
// mesh's outline is hit exactly once, every other pixel never.
TEST_F(Precision, SharedEdgesDrawEveryPixelOnce) {
    tq_enable(TQ_SUBPIXEL_PRECISION);
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_ONE, TQ_ONE);
    tq_shade_model(TQ_FLAT);
    auto at = [](double x, double y) {
        raster_vertex v = screen_vertex(x, y);
        v.r = v.g = v.b = v.a = 16384;  // byte 63, 62 after one additive pass
        return v;
    };
    // A grid of jittered points over the rectangle (3.3, 2.7)..(60.1, 44.9).
    constexpr int n = 6;
    std::vector<raster_vertex> g;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const bool inner = i > 0 && i < n && j > 0 && j < n;
            const double jx = inner ? 3.1 * std::sin(7.3 * i + 3.1 * j) : 0;
            const double jy = inner ? 2.9 * std::cos(5.7 * i + 1.3 * j) : 0;
            g.push_back(at(3.3 + (60.1 - 3.3) * j / n + jx, 2.7 + (44.9 - 2.7) * i / n + jy));
        }
    auto p = [&](int i, int j) { return g[static_cast<std::size_t>(i * (n + 1) + j)]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if ((i + j) % 3 == 0) {
                draw({p(i, j), p(i, j + 1), p(i + 1, j + 1), p(i + 1, j)});
            } else if ((i + j) % 2) {
                draw({p(i, j), p(i, j + 1), p(i + 1, j + 1)});
                draw({p(i, j), p(i + 1, j + 1), p(i + 1, j)});
            } else {
                draw({p(i, j), p(i, j + 1), p(i + 1, j)});
                draw({p(i, j + 1), p(i + 1, j + 1), p(i + 1, j)});
            }
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const bool inside = cx >= 3.3 && cx < 60.1 && cy >= 2.7 && cy < 44.9;
            ASSERT_EQ(pixel(x, y) & 0xffffff, inside ? 0x3e3e3eu : 0u) << x << ", " << y;
        }
}

TEST_F(Precision, FanAboutOnePointDrawsEveryPixelOnce) {
    tq_enable(TQ_SUBPIXEL_PRECISION);
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_ONE, TQ_ONE);
    const double cx = 31.37, cy = 23.61, r = 100;
    auto at = [](double x, double y) {
        raster_vertex v = screen_vertex(x, y);
        v.r = v.g = v.b = v.a = 16384;
        return v;
    };
    constexpr int k = 13;
    for (int i = 0; i < k; ++i) {
        const double a0 = 2 * 3.141592653589793 * i / k, a1 = 2 * 3.141592653589793 * (i + 1) / k;
        // Clockwise on the screen (y down): increasing angle.
        draw({at(cx, cy), at(cx + r * std::cos(a0), cy + r * std::sin(a0)),
              at(cx + r * std::cos(a1), cy + r * std::sin(a1))});
    }
    for (int i = 0; i < width * height; ++i) ASSERT_EQ(state.fb.pixels[i] & 0xffffff, 0x3e3e3eu) << i;
}

// A quad receding to the right, textured black for u < 0.5 and white from
// there: with perspective correction each row turns white where the
// quad's middle projects; interpolated on the screen it turns where the
// middle of its screen outline is, 7 pixels further left.
TEST_F(Precision, PerspectiveCorrectionFollowsTheSurface) {
    width = 256;
    height = 32;
    SetUp();  // again, at this size
    frustum(0.5f);
    const uint32_t texels[2] = {0xff000000u, 0xffffffffu};
    int id = 0;
    tq_gen_textures(1, &id);
    tq_bind_texture(TQ_TEXTURE_2D, id);
    tq_tex_image(TQ_TEXTURE_2D, 0, 3, 2, 1, 0, 0, 0, texels);
    tq_enable(TQ_TEXTURE_2D);
    tq_shade_model(TQ_FLAT);
    tq_enable(TQ_SUBPIXEL_PRECISION);
    auto draw_quad = [] {
        tq_begin(TQ_QUADS);
        tq_color3(1, 1, 1);
        tq_tex_coord(0, 0), tq_vertex(-1.5f, 1, -2);
        tq_tex_coord(0.999f, 0), tq_vertex(5, 1, -12);
        tq_tex_coord(0.999f, 0), tq_vertex(5, -1, -12);
        tq_tex_coord(0, 0), tq_vertex(-1.5f, -1, -2);
    };
    // The middle of the quad, (1.75, y, -7), on the screen.
    const float *pm = state.projection;
    const double f = pm[0];
    const double mid = (1.75 * f / 7 + 1) * width / 2;
    auto first_white = [&](int y) {
        for (int x = 0; x < width; ++x)
            if ((pixel(x, y) & 0xffffff) != 0) return x;
        return width;
    };
    for (const bool correct : {true, false}) {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        if (correct) tq_enable(TQ_PERSPECTIVE_CORRECTION);
        else tq_disable(TQ_PERSPECTIVE_CORRECTION);
        draw_quad();
        for (const int y : {15, 16, 17}) {  // rows the quad covers from end to end
            if (correct) {
                EXPECT_NEAR(first_white(y), mid, 1.0) << y;
            } else {
                EXPECT_LT(first_white(y), mid - 5) << y;  // 7 pixels short
            }
        }
    }
}

}  // namespace
