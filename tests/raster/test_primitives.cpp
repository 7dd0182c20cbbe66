// Strips, fans, quad strips and polygons; face culling; user clip planes.
#include <climits>
#include <cmath>
#include <vector>

#include "draw_fixture.h"

namespace {

struct vtx {
    float x, y, z;
    float r, g, b;
    float u, v;
};

// A picture and its depths, to compare two ways of drawing.
struct buffers {
    std::vector<uint32_t> colour;
    std::vector<fixed> depth;
    bool operator==(const buffers &o) const { return colour == o.colour && depth == o.depth; }
};

class Pipeline : public DrawContext {
protected:
    void SetUp() override {
        width = 96;
        height = 72;
        DrawContext::SetUp();
        tq_matrix_mode(TQ_PROJECTION);
        tq_load_identity();
        tq_matrix_mode(TQ_MODELVIEW);
    }
    // Clears to black and to depth 1.0.
    void clear() {
        tq_clear_depth(1.0f);
        tq_clear(TQ_COLOR_BUFFER_BIT);
    }
    buffers grab() {
        tq_finish();
        const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        return {{state.fb.pixels, state.fb.pixels + n}, {state.fb.zbuffer, state.fb.zbuffer + n}};
    }
    static void put(const vtx &p) {
        tq_color3(p.r, p.g, p.b);
        tq_tex_coord(p.u, p.v);
        tq_vertex(p.x, p.y, p.z);
    }
    // The list in one mode; tq_end closes it.
    static void draw(int mode, const std::vector<vtx> &list) {
        tq_begin(mode);
        for (const vtx &p : list) put(p);
        tq_end();
    }
};

// Vertices along a zigzag band across the buffer, wider than it and at
// varying depth, each with its own colour: n of them, the even ones below.
std::vector<vtx> zigzag(int n) {
    std::vector<vtx> list;
    for (int k = 0; k < n; ++k) {
        const float t = static_cast<float>(k);
        list.push_back({-1.3f + 0.32f * t, k % 2 ? 0.6f + 0.05f * t : -0.7f + 0.03f * t, -1.2f + 0.3f * t,
                        0.1f + 0.08f * t, k % 2 ? 0.9f : 0.2f, 1.0f - 0.07f * t, 0.3f * t, k % 2 ? 1.0f : 0.0f});
    }
    return list;
}

// A fan around a centre, the rim clockwise on the screen from angle 0.9 pi.
std::vector<vtx> fan(int rim) {
    std::vector<vtx> list{{0.1f, 0.05f, 0.2f, 1, 1, 1, 0.5f, 0.5f}};
    for (int k = 0; k < rim; ++k) {
        const double a = 3.141592653589793 * (0.9 - 0.3 * k);
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        list.push_back({0.1f + 1.2f * c, 0.05f + 0.9f * s, 0.3f * c, 0.5f + 0.5f * c, 0.5f + 0.5f * s,
                        0.3f + 0.05f * static_cast<float>(k), c, s});
    }
    return list;
}

// The triangles and quads GL makes of a list in `mode`, as separate
// primitives of TQ_TRIANGLES or TQ_QUADS with the corners in GL's order.
// Flat shaded, these take their first vertex's colour, so that vertex gets
// the colour of GL's provoking vertex (the last, or the polygon's first).
void draw_as_lists(int mode, const std::vector<vtx> &l, bool flat) {
    auto piece = [&](std::vector<vtx> corners, const vtx &provoking) {
        if (flat) {
            corners[0].r = provoking.r;
            corners[0].g = provoking.g;
            corners[0].b = provoking.b;
        }
        tq_begin(corners.size() == 4 ? TQ_QUADS : TQ_TRIANGLES);
        for (const vtx &p : corners) {
            tq_color3(p.r, p.g, p.b);
            tq_tex_coord(p.u, p.v);
            tq_vertex(p.x, p.y, p.z);
        }
    };
    const std::size_t n = l.size();
    if (mode == TQ_TRIANGLE_STRIP)
        for (std::size_t i = 0; i + 2 < n; ++i)
            piece(i % 2 ? std::vector<vtx>{l[i + 1], l[i], l[i + 2]} : std::vector<vtx>{l[i], l[i + 1], l[i + 2]},
                  l[i + 2]);
    if (mode == TQ_TRIANGLE_FAN)
        for (std::size_t i = 1; i + 1 < n; ++i) piece({l[0], l[i], l[i + 1]}, l[i + 1]);
    if (mode == TQ_QUAD_STRIP)
        for (std::size_t i = 0; i + 3 < n; i += 2) piece({l[i], l[i + 1], l[i + 3], l[i + 2]}, l[i + 3]);
}

struct mode_case {
    const char *name;
    int mode;
    std::vector<vtx> list;
};

const std::vector<mode_case> &mode_cases() {
    static const std::vector<mode_case> cases = {
        {"strip", TQ_TRIANGLE_STRIP, zigzag(9)},
        {"fan", TQ_TRIANGLE_FAN, fan(7)},
        {"quad strip", TQ_QUAD_STRIP, zigzag(9)},  // the ninth vertex starts a quad that never ends
    };
    return cases;
}

// Each mode draws exactly the words of its triangles or quads given one by
// one in GL's order, smooth or flat (the provoking vertex's colour), lit per
// pixel, unclipped or clipped (the zigzag crosses the buffer's sides and the
// near and far planes), and with the other winding drawn instead.
TEST_F(Pipeline, StripsAndFansDrawTheirTrianglesInGlOrder) {
    struct setting {
        const char *name;
        void (*apply)();
    };
    const setting settings[] = {
        {"smooth", [] {}},
        {"flat", [] { tq_shade_model(TQ_FLAT); }},
        {"clipped flat", [] { tq_enable(TQ_CLIPPING), tq_shade_model(TQ_FLAT); }},
        {"clipped precise",
         [] { tq_enable(TQ_CLIPPING), tq_enable(TQ_PERSPECTIVE_CORRECTION), tq_enable(TQ_SUBPIXEL_PRECISION); }},
        {"lit per pixel",
         [] { tq_enable(TQ_LIGHTING), tq_enable(TQ_PHONG), tq_enable(TQ_LIGHT0), tq_normal(0.3f, 0.2f, 0.9f); }},
        {"front counter-clockwise", [] { tq_front_face(TQ_CCW), tq_shade_model(TQ_FLAT); }},
    };
    for (const mode_case &c : mode_cases()) {
        for (const setting &s : settings) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.name);
            reset_context();
            SetUp();
            s.apply();
            clear();
            draw(c.mode, c.list);
            const buffers mode = grab();
            clear();
            draw_as_lists(c.mode, c.list, !(state.flags & (1u << TQ_SMOOTH)));
            const buffers lists = grab();
            EXPECT_TRUE(mode == lists);
            if (state.front_face == TQ_CW) {
                int drawn_pixels = 0;
                for (uint32_t w : mode.colour) drawn_pixels += w != 0;
                EXPECT_GT(drawn_pixels, width * height / 8) << "every piece faces the same way and is drawn";
            }
        }
    }
}

// The winding of a strip's pieces alternates in the list and not on the
// screen: with the front faces counter-clockwise, a strip wound the
// default way draws nothing at all, and one mirrored draws all of it.
TEST_F(Pipeline, StripPiecesShareOneWinding) {
    std::vector<vtx> list = zigzag(10);
    tq_front_face(TQ_CCW);
    clear();
    draw(TQ_TRIANGLE_STRIP, list);
    draw(TQ_QUAD_STRIP, list);
    EXPECT_EQ(drawn(), 0);
    for (vtx &p : list) p.y = -p.y;
    draw(TQ_TRIANGLE_STRIP, list);
    EXPECT_GT(drawn(), width * height / 8);
    tq_front_face(TQ_CW);
    clear();
    draw(TQ_QUAD_STRIP, list);
    EXPECT_EQ(drawn(), 0);
    tq_front_face(TQ_CCW);
    draw(TQ_QUAD_STRIP, list);
    EXPECT_GT(drawn(), width * height / 8);
}

// A polygon is drawn whole by tq_end in the first vertex's flat colour;
// fewer than three vertices, or a polygon that tq_begin drops, draw
// nothing; past TQ_MAX_POLYGON_VERTICES the vertices are ignored.
TEST_F(Pipeline, PolygonsAreDrawnAtEndUpToTheirLimit) {
    const std::vector<vtx> rim = [] {
        std::vector<vtx> l = fan(7);
        l.erase(l.begin());
        return l;
    }();
    tq_shade_model(TQ_FLAT);
    clear();
    tq_begin(TQ_POLYGON);
    for (const vtx &p : rim) put(p);
    EXPECT_EQ(drawn(), 0) << "nothing before tq_end";
    tq_end();
    const buffers whole = grab();
    EXPECT_GT(drawn(), width * height / 4);
    for (uint32_t w : whole.colour) EXPECT_TRUE(w == 0 || w == whole.colour[static_cast<std::size_t>(36 * width + 30)]);
    tq_end();
    EXPECT_TRUE(grab() == whole) << "a second tq_end draws nothing more";

    clear();
    draw(TQ_POLYGON, {rim[0], rim[1]});
    tq_begin(TQ_POLYGON);
    for (const vtx &p : rim) put(p);
    tq_begin(TQ_POLYGON);
    tq_end();
    EXPECT_EQ(drawn(), 0);

    // A polygon of 300 vertices: the first 256 lie on a half disc, the rest
    // far outside, and only the half disc is drawn.
    std::vector<vtx> many;
    for (int k = 0; k < 300; ++k) {
        const double a = 3.141592653589793 * (1 - k / 255.0);
        many.push_back(k < TQ_MAX_POLYGON_VERTICES
                           ? vtx{0.9f * static_cast<float>(std::cos(a)), 0.9f * static_cast<float>(std::sin(a)), 0, 1,
                                 0.5f, 0.2f, 0, 0}
                           : vtx{0, -5, 0, 0, 0, 1, 0, 0});
    }
    for (int clipping = 0; clipping < 2; ++clipping) {
        if (clipping) tq_enable(TQ_CLIPPING);
        clear();
        draw(TQ_POLYGON, many);
        const buffers limited = grab();
        clear();
        draw(TQ_POLYGON, std::vector<vtx>(many.begin(), many.begin() + TQ_MAX_POLYGON_VERTICES));
        EXPECT_TRUE(grab() == limited) << "clipping " << clipping;
        EXPECT_EQ(limited.colour[static_cast<std::size_t>(60 * width + 48)], 0u) << "nothing below the half disc";
    }
}

// ---- Face culling ---------------------------------------------------------

// A triangle clockwise on the screen and the same corners the other way.
const std::vector<vtx> cw_triangle = {{-0.6f, -0.5f, 0, 1, 0, 0, 0, 0}, {0, 0.6f, 0.2f, 0, 1, 0, 0, 0}, {0.7f, -0.4f, -0.2f, 0, 0, 1, 0, 0}};
const std::vector<vtx> ccw_triangle = {cw_triangle[0], cw_triangle[2], cw_triangle[1]};

struct cull_case {
    int front, cull;
    bool culling;
    bool draws_cw, draws_ccw;
};

// A quad over the whole buffer whose depth runs from `left` to `right`
// (device z), drawn as TQ_QUADS in `colour`.
void wide_quad(float left, float right, float colour) {
    tq_color3(colour, 1.0f - colour, 0.5f);
    tq_begin(TQ_QUADS);
    tq_vertex(-1.0f, 1.0f, left);
    tq_vertex(1.0f, 1.0f, right);
    tq_vertex(1.0f, -1.0f, right);
    tq_vertex(-1.0f, -1.0f, left);
}

// Polygon offset moves every depth of a polygon by the same whole number
// of steps: units alone on a level polygon (truncated toward zero), factor
// times the steepest slope on a slanted one, saturating at 0 and 1 with
// clipping on; the two windings move alike, and without the capability
// nothing moves.
TEST_F(Pipeline, PolygonOffsetMovesEveryDepthByOneAmount) {
    tq_enable(TQ_CLIPPING);
    tq_disable(TQ_CULL_FACE);
    struct offset_case {
        const char *what;
        float left, right, factor, units;
        bool on, reversed;
        int low, high;  // the shift every covered pixel must have, within these
    };
    // The slanted quad's depth runs over half the range across 96 pixels:
    // 32768 / 96 = 341.3 steps a pixel.
    const offset_case cases[] = {
        {"units on a level quad", 0.0f, 0.0f, 5.0f, -3.0f, true, false, -3, -3},
        {"a fraction truncated", 0.0f, 0.0f, 0.0f, 2.9f, true, false, 2, 2},
        {"a negative fraction truncated", 0.0f, 0.0f, 0.0f, -2.9f, true, false, -2, -2},
        {"switched off", -0.5f, 0.5f, 2.0f, 3.0f, false, false, 0, 0},
        {"factor on a slant", -0.5f, 0.5f, 2.0f, 3.0f, true, false, 684, 686},
        {"factor on the other winding", -0.5f, 0.5f, 2.0f, 3.0f, true, true, 684, 686},
        {"a slant pulled nearer", -0.5f, 0.5f, -1.0f, 0.0f, true, false, -342, -340},
    };
    for (const offset_case &c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        wide_quad(c.left, c.right, 0.2f);
        const buffers before = grab();
        clear();
        tq_polygon_offset(c.factor, c.units);
        if (c.on) tq_enable(TQ_POLYGON_OFFSET_FILL);
        if (c.reversed) {
            tq_color3(0.2f, 0.8f, 0.5f);
            tq_begin(TQ_QUADS);
            tq_vertex(-1.0f, -1.0f, c.left);
            tq_vertex(1.0f, -1.0f, c.right);
            tq_vertex(1.0f, 1.0f, c.right);
            tq_vertex(-1.0f, 1.0f, c.left);
        } else {
            wide_quad(c.left, c.right, 0.2f);
        }
        const buffers after = grab();
        tq_disable(TQ_POLYGON_OFFSET_FILL);
        int covered = 0;
        for (std::size_t i = 0; i < before.depth.size(); ++i) {
            if (before.colour[i] == 0) continue;
            ++covered;
            const int shift = after.depth[i] - before.depth[i];
            ASSERT_GE(shift, c.low) << "pixel " << i;
            ASSERT_LE(shift, c.high) << "pixel " << i;
            if (i > 0 && before.colour[i - 1] != 0) {
                ASSERT_EQ(shift, after.depth[i - 1] - before.depth[i - 1]);
            }
        }
        EXPECT_EQ(covered, width * height);
    }

    // Saturation: pushed past either end of the range, every depth is the end.
    for (const float units : {1.0e6f, -1.0e6f}) {
        clear();
        tq_enable(TQ_POLYGON_OFFSET_FILL);
        tq_polygon_offset(0.0f, units);
        wide_quad(-0.5f, 0.5f, 0.2f);
        const buffers b = grab();
        tq_disable(TQ_POLYGON_OFFSET_FILL);
        for (const fixed z : b.depth) {
            ASSERT_EQ(z, units > 0 ? 65536 : 0);
        }
    }
}

// The use it is made for: a polygon drawn again over itself wins the
// depth test when pulled nearer and loses when pushed away, while lines
// and points are never moved.
TEST_F(Pipeline, PolygonOffsetDecidesCoplanarDrawing) {
    tq_enable(TQ_CLIPPING);
    tq_enable(TQ_DEPTH_TEST);
    for (const float units : {-1.0f, 0.0f, 1.0f}) {
        SCOPED_TRACE(units);
        clear();
        wide_quad(-0.6f, 0.4f, 0.0f);
        tq_enable(TQ_POLYGON_OFFSET_FILL);
        tq_polygon_offset(0.0f, units);
        wide_quad(-0.6f, 0.4f, 1.0f);
        const buffers b = grab();
        tq_disable(TQ_POLYGON_OFFSET_FILL);
        const uint32_t first = b.colour[0];
        int second = 0;
        for (const uint32_t c : b.colour) second += c != first;
        EXPECT_EQ(second, 0);
        EXPECT_EQ((first >> 16) & 0xff, units < 0 ? 255u : 0u);
    }
    // A line and a point at depths the offset would move through the
    // range's end draw where they draw without it.
    auto line_and_point = [] {
        tq_line_width(1.0f);
        tq_begin(TQ_LINES);
        tq_vertex(-0.9f, -0.8f, 0.3f);
        tq_vertex(0.8f, 0.7f, -0.2f);
        tq_begin(TQ_POINTS);
        tq_vertex(0.5f, -0.5f, 0.1f);
        tq_end();
    };
    clear();
    line_and_point();
    const buffers plain = grab();
    clear();
    tq_enable(TQ_POLYGON_OFFSET_FILL);
    tq_polygon_offset(4.0f, 1.0e6f);
    line_and_point();
    const buffers offset = grab();
    EXPECT_TRUE(plain == offset);
}

TEST_F(Pipeline, CullingSettingsChooseTheWindingsDrawn) {
    const cull_case cases[] = {
        {TQ_CW, TQ_BACK, true, true, false},
        {TQ_CCW, TQ_BACK, true, false, true},
        {TQ_CW, TQ_FRONT, true, false, true},
        {TQ_CCW, TQ_FRONT, true, true, false},
        {TQ_CW, TQ_FRONT_AND_BACK, true, false, false},
        {TQ_CCW, TQ_FRONT_AND_BACK, true, false, false},
        {TQ_CW, TQ_BACK, false, true, true},
        {TQ_CCW, TQ_FRONT_AND_BACK, false, true, true},
    };
    // The clockwise triangle under the defaults, the reference picture.
    clear();
    draw(TQ_TRIANGLES, cw_triangle);
    const buffers reference = grab();
    ASSERT_GT(drawn(), 100);
    for (int clipping = 0; clipping < 2; ++clipping) {
        for (const cull_case &c : cases) {
            SCOPED_TRACE("front " + std::to_string(c.front) + ", cull " + std::to_string(c.cull) + ", culling " +
                         std::to_string(c.culling) + ", clipping " + std::to_string(clipping));
            reset_context();
            SetUp();
            if (clipping) tq_enable(TQ_CLIPPING);
            tq_front_face(c.front);
            tq_cull_face(c.cull);
            if (!c.culling) tq_disable(TQ_CULL_FACE);
            clear();
            draw(TQ_TRIANGLES, cw_triangle);
            EXPECT_EQ(drawn() > 0, c.draws_cw);
            clear();
            // The counter-clockwise triangle, turned, is (v0, v2, v1) again:
            // exactly the reference picture.
            draw(TQ_TRIANGLES, ccw_triangle);
            EXPECT_EQ(drawn() > 0, c.draws_ccw);
            if (c.draws_ccw && !clipping) {
                EXPECT_TRUE(grab() == reference);
            }
        }
    }
}

TEST_F(Pipeline, CullingCodesAndDefaults) {
    EXPECT_EQ(state.front_face, TQ_CW);
    EXPECT_EQ(state.cull_face, TQ_BACK);
    EXPECT_TRUE(state.flags & (1u << TQ_CULL_FACE));
    for (int bad : {0, TQ_BACK, TQ_FRONT, TQ_CW - 1, TQ_CCW + 1, -1}) {
        tq_front_face(bad);
        EXPECT_EQ(state.front_face, TQ_CW) << bad;
    }
    for (int bad : {0, TQ_CW, TQ_CCW, TQ_FRONT - 1, TQ_FRONT_AND_BACK + 1}) {
        tq_cull_face(bad);
        EXPECT_EQ(state.cull_face, TQ_BACK) << bad;
    }
    // Junk in the record acts as the defaults.
    state.front_face = 77;
    state.cull_face = -3;
    clear();
    draw(TQ_TRIANGLES, ccw_triangle);
    EXPECT_EQ(drawn(), 0);
    draw(TQ_TRIANGLES, cw_triangle);
    EXPECT_GT(drawn(), 0);
}

// ---- User clip planes -----------------------------------------------------

TEST_F(Pipeline, ClipPlanesAreStoredInEyeSpace) {
    struct plane_case {
        const char *name;
        void (*modelview)();
        float eq[4];
        float eye[4];
    };
    const plane_case cases[] = {
        {"identity", [] {}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"translated", [] { tq_translate(1, 2, 3); }, {1, 0, 0, 0}, {1, 0, 0, -1}},  // x >= 0 is eye x >= 1
        {"scaled", [] { tq_scale(2, 4, 2); }, {1, 1, 0, -1}, {0.5f, 0.25f, 0, -1}},
        {"turned", [] { tq_rotate(90, 0, 0, 1); }, {1, 0, 0, 0}, {0, 1, 0, 0}},  // object x is eye y
        {"singular", [] { tq_scale(1, 0, 1); }, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {"not finite", [] { tq_scale(INFINITY, 1, 1); }, {1, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const plane_case &c : cases) {
        tq_load_identity();
        c.modelview();
        tq_clip_plane(TQ_CLIP_PLANE4, c.eq);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(state.clip_plane[4][i], c.eye[i], 1e-6) << c.name << " " << i;
    }
    const float saved[4] = {state.clip_plane[4][0], state.clip_plane[4][1], state.clip_plane[4][2],
                            state.clip_plane[4][3]};
    const float eq[4] = {9, 9, 9, 9};
    for (int bad : {TQ_CLIP_PLANE0 - 1, TQ_CLIP_PLANE5 + 1, -1, TQ_CULL_FACE, INT_MIN, INT_MAX}) tq_clip_plane(bad, eq);
    tq_clip_plane(TQ_CLIP_PLANE4, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(state.clip_plane[4][i], saved[i]);
    for (int p = 0; p < TQ_MAX_CLIP_PLANES; ++p)
        for (int i = 0; i < 4 && p != 4; ++i) EXPECT_EQ(state.clip_plane[p][i], 0.0f);
}

// A quad over the whole buffer with colour ramps, cut at x = 0 by a user
// plane, with TQ_CLIPPING off and on: exactly the right half is drawn, in
// the colours of the uncut quad (within a level, from the new edge's
// gradients) and its depths; a disabled plane or one of zeros cuts nothing,
// one with a NaN drops everything.
TEST_F(Pipeline, APlaneKeepsItsSideWithEveryAttribute) {
    const std::vector<vtx> full = {{-1, 1, -0.5f, 1, 0, 0, 0, 0}, {1, 1, 0.5f, 0, 1, 0, 1, 0}, {1, -1, 0.5f, 0, 0, 1, 1, 1}, {-1, -1, -0.5f, 1, 1, 1, 0, 1}};
    for (int clipping = 0; clipping < 2; ++clipping) {
        SCOPED_TRACE("clipping " + std::to_string(clipping));
        reset_context();
        SetUp();
        if (clipping) tq_enable(TQ_CLIPPING);
        clear();
        draw(TQ_QUADS, full);
        const buffers uncut = grab();
        const float right[4] = {1, 0, 0, 0};
        tq_clip_plane(TQ_CLIP_PLANE2, right);
        draw(TQ_QUADS, full);
        EXPECT_TRUE(grab() == uncut) << "a plane that is off";
        tq_enable(TQ_CLIP_PLANE2);
        clear();
        draw(TQ_QUADS, full);
        const buffers cut = grab();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * width + x);
                if (x < width / 2) {
                    ASSERT_EQ(cut.colour[i], 0u) << x << ", " << y;
                    continue;
                }
                for (int shift : {0, 8, 16}) {
                    const int a = static_cast<int>(cut.colour[i] >> shift & 0xff);
                    const int b = static_cast<int>(uncut.colour[i] >> shift & 0xff);
                    ASSERT_LE(std::abs(a - b), 1) << x << ", " << y;
                }
                ASSERT_LE(std::abs(cut.depth[i] - uncut.depth[i]), 64) << x << ", " << y;
            }
        const float zeros[4] = {0, 0, 0, 0};
        tq_clip_plane(TQ_CLIP_PLANE2, zeros);
        clear();
        draw(TQ_QUADS, full);
        EXPECT_TRUE(grab() == uncut) << "a plane of zeros";
        const float nan[4] = {NAN, 0, 0, 0};
        tq_clip_plane(TQ_CLIP_PLANE2, nan);
        clear();
        draw(TQ_QUADS, full);
        EXPECT_EQ(drawn(), 0) << "a NaN plane";
    }
}

// Six planes at once, each a side of a hexagon around the centre: what is
// drawn of a big fan lies inside all of them, and the pixel at the centre
// is drawn.
TEST_F(Pipeline, SixPlanesAtOnce) {
    std::vector<std::vector<float>> planes;
    for (int k = 0; k < TQ_MAX_CLIP_PLANES; ++k) {
        const double a = 3.141592653589793 * k / 3;
        const float eq[4] = {static_cast<float>(-std::cos(a)), static_cast<float>(-std::sin(a)), 0, 0.5f};
        tq_clip_plane(TQ_CLIP_PLANE0 + k, eq);
        tq_enable(TQ_CLIP_PLANE0 + k);
        planes.push_back({eq[0], eq[1], eq[2], eq[3]});
    }
    clear();
    draw(TQ_TRIANGLE_FAN, fan(12));
    ASSERT_NE(pixel(width / 2, height / 2), 0u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (pixel(x, y) == 0) continue;
            // The pixel's centre in device coordinates, with a pixel of slack.
            const float dx = 2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 1;
            const float dy = 1 - 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            for (const auto &p : planes) ASSERT_GE(p[0] * dx + p[1] * dy + p[3], -0.05f) << x << ", " << y;
        }
}

// A plane given in eye space meets the projection: z <= -3 on a floor seen
// in perspective keeps the floor beyond 3 units, above the row where the
// floor is 3 units away.
TEST_F(Pipeline, PlanesCutInEyeSpaceUnderAProjection) {
    tq_matrix_mode(TQ_PROJECTION);
    tq_perspective(60, static_cast<float>(width) / static_cast<float>(height), 0.5f, 50);
    tq_matrix_mode(TQ_MODELVIEW);
    const float beyond[4] = {0, 0, -1, -3};
    tq_clip_plane(TQ_CLIP_PLANE1, beyond);
    tq_enable(TQ_CLIP_PLANE1);
    tq_enable(TQ_CLIPPING);
    clear();
    draw(TQ_QUADS, {{-4, -1, -1, 1, 1, 1, 0, 0}, {-4, -1, -20, 1, 1, 1, 0, 0}, {4, -1, -20, 1, 1, 1, 0, 0}, {4, -1, -1, 1, 1, 1, 0, 0}});
    // Device y of (0, -1, -3): f * -1 / 3 with f = 1 / tan(30 degrees).
    const double row = height / 2.0 * (1 + (1 / std::tan(3.141592653589793 / 6)) / 3);
    int above = 0;
    for (int y = 0; y < height; ++y) {
        const bool any = pixel(width / 2, y) != 0;
        if (y > row + 1) {
            EXPECT_FALSE(any) << y;
        }
        above += any && y < row - 1;
    }
    EXPECT_GT(above, 5);
}

}  // namespace
