// Lines and points: which pixels they light, their widths, stipple, strips
// and loops, clipping, and what huge or broken input does.
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "draw_fixture.h"
#include "raster/rasterizer.h"

namespace {

using pixel_set = std::set<std::pair<int, int>>;

class Lines : public DrawContext {
protected:
    void SetUp() override {
        DrawContext::SetUp();
        tq_matrix_mode(TQ_PROJECTION);
        tq_load_identity();
        tq_matrix_mode(TQ_MODELVIEW);
        tq_load_identity();
    }
    pixel_set lit() const {
        pixel_set s;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixel(x, y) != 0) s.insert({x, y});
        return s;
    }
    void segment(double x0, double y0, double x1, double y1) {
        const raster_vertex v[2] = {screen_vertex(x0, y0), screen_vertex(x1, y1)};
        tq_draw_line(v);
    }
    // A device-coordinate vertex at pixel position (x, y) of the buffer.
    void at_pixel(double x, double y) {
        tq_vertex(static_cast<float>(x * 2 / width - 1), static_cast<float>(1 - y * 2 / height), 0);
    }
};

struct line_case {
    const char *what;
    double x0, y0, x1, y1;
    int width;
    pixel_set expected;
};

pixel_set row_run(int x0, int x1, int y0, int y1) {
    pixel_set s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) s.insert({x, y});
    return s;
}

pixel_set diagonal(int n) {
    pixel_set s;
    for (int c = 0; c < n; ++c) s.insert({c, c});
    return s;
}

TEST_F(Lines, LightThePixelsOfTheRule) {
    const line_case cases[] = {
        {"rightwards: first end's column in, second's out", 2.5, 10.5, 8.5, 10.5, 1, row_run(2, 8, 10, 11)},
        {"leftwards: the other way round", 8.5, 10.5, 2.5, 10.5, 1, row_run(3, 9, 10, 11)},
        {"diagonal counts as x-major", 0, 0, 10, 10, 1, diagonal(10)},
        {"steep: one pixel per row", 5.2, 1, 7.2, 9, 1, {{5, 1}, {5, 2}, {5, 3}, {6, 4}, {6, 5}, {6, 6}, {6, 7}, {7, 8}}},
        {"width 3: centred rows", 2.5, 10.5, 8.5, 10.5, 3, row_run(2, 8, 9, 12)},
        {"width 2 at a row centre: that row and the one below", 2.5, 10.5, 8.5, 10.5, 2, row_run(2, 8, 10, 12)},
        {"width 2 above a centre: that row and the one above", 2.5, 10.2, 8.5, 10.2, 2, row_run(2, 8, 9, 11)},
        {"steep width 4: across the row", 20.5, 3.5, 20.5, 6.5, 4, row_run(19, 23, 3, 6)},
        {"no length: nothing", 4.5, 4.5, 4.5, 4.5, 1, {}},
        {"past the left edge: clipped", -100, 30.5, 3.5, 30.5, 1, row_run(0, 3, 30, 31)},
    };
    for (const line_case &c : cases) {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        tq_line_width(static_cast<float>(c.width));
        segment(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(lit(), c.expected) << c.what;
    }
}

TEST_F(Lines, PointsAreSquaresOfTheirSize) {
    const struct {
        double x, y;
        float size;
        pixel_set expected;
    } cases[] = {
        {10.7, 5.2, 1, row_run(10, 11, 5, 6)},
        {10.7, 5.2, 3, row_run(9, 12, 4, 7)},     // odd: centred on the pixel
        {10.7, 5.2, 2, row_run(10, 12, 4, 6)},    // even: on the nearest corner
        {10.7, 5.2, 2.6f, row_run(9, 12, 4, 7)},  // rounds to 3
        {0.2, 47.9, 4, row_run(0, 2, 46, 48)},    // clipped by the buffer
    };
    for (const auto &c : cases) {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        tq_point_size(c.size);
        tq_color3(1, 1, 1);
        tq_begin(TQ_POINTS);
        at_pixel(c.x, c.y);
        tq_end();
        EXPECT_EQ(lit(), c.expected) << c.size;
    }
}

// Additive blending shows every pixel lit twice: a strip running on
// across its columns lights each once, its shared ends included, and a
// loop is the strip and a segment from the last vertex to the first.
TEST_F(Lines, StripsLightSharedEndsOnceAndLoopsClose) {
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_ONE, TQ_ONE);
    tq_color3(0.25f, 0.25f, 0.25f);
    const double corners[4][2] = {{5.5, 5.5}, {25.5, 12.5}, {45.5, 8.5}, {60.5, 20.5}};
    auto draw = [&](int mode) {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        tq_begin(mode);
        for (const auto &c : corners) at_pixel(c[0], c[1]);
        tq_end();
        return std::vector<uint32_t>(state.fb.pixels, state.fb.pixels + width * height);
    };
    const std::vector<uint32_t> strip = draw(TQ_LINE_STRIP);
    int once = 0;
    for (uint32_t p : strip) {
        // 0.25 is 62 or 63 as the colour is interpolated; twice is 124.
        EXPECT_TRUE((p & 0xff) == 0 || (p & 0xff) == 62 || (p & 0xff) == 63) << (p & 0xff);
        once += p != 0;
    }
    EXPECT_EQ(once, 20 + 20 + 15);
    const std::vector<uint32_t> loop = draw(TQ_LINE_LOOP);
    draw(TQ_LINE_STRIP);
    tq_begin(TQ_LINE_STRIP);
    at_pixel(corners[3][0], corners[3][1]);
    at_pixel(corners[0][0], corners[0][1]);
    EXPECT_EQ(std::vector<uint32_t>(state.fb.pixels, state.fb.pixels + width * height), loop);
    EXPECT_NE(loop, strip);
}

TEST_F(Lines, ListsDrawOnlyOnceAWidthIsSet) {
    tq_color3(1, 1, 1);
    tq_begin(TQ_LINES);
    at_pixel(2.5, 2.5), at_pixel(30.5, 2.5);
    EXPECT_EQ(drawn(), 0);
    tq_begin(TQ_LINE_STRIP);  // the new modes draw at once
    at_pixel(2.5, 4.5), at_pixel(30.5, 4.5);
    EXPECT_EQ(drawn(), 28);
    tq_line_width(1);
    tq_begin(TQ_LINES);
    at_pixel(2.5, 2.5), at_pixel(30.5, 2.5);
    EXPECT_EQ(drawn(), 56);
}

TEST_F(Lines, StippleRepeatsAndRunsOnAlongStrips) {
    tq_enable(TQ_LINE_STIPPLE);
    tq_color3(1, 1, 1);
    tq_line_width(1);
    tq_line_stipple(2, 0x00ff);  // 16 steps on, 16 off
    segment(0.5, 3.5, 40.5, 3.5);
    EXPECT_EQ(lit(), [] {
        pixel_set s = row_run(0, 16, 3, 4);
        s.merge(row_run(32, 40, 3, 4));
        return s;
    }());

    tq_clear(TQ_COLOR_BUFFER_BIT);
    tq_line_stipple(1, 0x00ff);
    for (int mode : {TQ_LINE_STRIP, TQ_LINES}) {
        const int row = mode == TQ_LINES ? 20 : 10;
        tq_begin(mode);
        // Two 8-step segments: in a strip the second takes steps 8..15.
        at_pixel(0.5, row + 0.5), at_pixel(8.5, row + 0.5);
        if (mode == TQ_LINES) at_pixel(8.5, row + 0.5);
        at_pixel(16.5, row + 0.5);
        tq_end();
    }
    pixel_set expected = row_run(0, 8, 10, 11);
    expected.merge(row_run(0, 16, 20, 21));
    EXPECT_EQ(lit(), expected);

    tq_disable(TQ_LINE_STIPPLE);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    segment(0.5, 3.5, 40.5, 3.5);
    EXPECT_EQ(lit(), row_run(0, 40, 3, 4));
}

TEST_F(Lines, DepthTestedAgainstPolygons) {
    tq_enable(TQ_DEPTH_TEST);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    tq_clear_depth(1.0f);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    tq_color3(0, 1, 0);
    tq_begin(TQ_QUADS);  // z = 0 in front of z = 0.5
    at_pixel(10, 0), at_pixel(20, 0), at_pixel(20, 48), at_pixel(10, 48);
    tq_color3(1, 0, 0);
    tq_line_width(1);
    tq_begin(TQ_LINES);
    tq_vertex(-1, 0.01f, 0.5f), tq_vertex(1, 0.01f, 0.5f);
    tq_point_size(3);
    tq_begin(TQ_POINTS);
    tq_vertex(-0.8f, 0.5f, 0.5f);
    int red = 0;
    for (int i = 0; i < width * height; ++i) red += (state.fb.pixels[i] & 0xffffff) == 0xff0000;
    EXPECT_EQ(red, 64 - 10 + 9);  // the quad hides ten columns; the point is in front of nothing
}

// Under perspective correction colour and texture follow the segment in
// space (here 1/w falls from 1 to 1/4 along it) and depth stays linear on
// the screen; without it all three are linear on the screen.
TEST_F(Lines, AttributesButDepthFollowPerspective) {
    tq_enable(TQ_DEPTH_TEST);
    tq_clear_depth(1.0f);
    tq_shade_model(TQ_SMOOTH);
    raster_vertex v[2] = {screen_vertex(0.5, 10.5), screen_vertex(40.5, 10.5)};
    v[0].r = 0, v[1].r = 65536;
    v[0].z = 0, v[1].z = 65536;
    v[0].w = 65536, v[1].w = 4 * 65536;
    // Halfway on the screen (pixel 20) is a fifth of the way in space:
    // 0.5 * 1/4 / (0.5 * 1 + 0.5 * 1/4).
    const struct {
        bool persp;
        uint32_t red;
    } cases[] = {{false, 0x7f}, {true, 0x32}};  // 255 * 32768 and 255 * 13107 over 65536
    for (const auto &c : cases) {
        if (c.persp) tq_enable(TQ_PERSPECTIVE_CORRECTION);
        else tq_disable(TQ_PERSPECTIVE_CORRECTION);
        tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
        tq_draw_line(v);
        EXPECT_EQ(pixel(20, 10) >> 16 & 0xff, c.red) << c.persp;
        EXPECT_EQ(depth(20, 10), 32768) << c.persp;
        EXPECT_EQ(pixel(0, 10) >> 16 & 0xff, 0u) << c.persp;
    }
}

TEST_F(Lines, ClippedToTheViewVolumeAndUserPlanes) {
    tq_enable(TQ_CLIPPING);
    tq_color3(1, 1, 1);
    // Behind the camera (w < 0 at one end): only the part in front draws.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0};  // w = -z
    tq_load_matrix(m);
    tq_begin(TQ_LINE_STRIP);
    tq_vertex(0.5f, 0.1f, -1);  // in front
    tq_vertex(0.5f, 0.1f, 1);   // behind
    tq_end();
    tq_begin(TQ_POINTS);
    tq_vertex(0.2f, 0.2f, 1);  // behind: dropped
    tq_end();
    const int front = drawn();
    EXPECT_GT(front, 0);
    EXPECT_LT(front, 48);

    tq_disable(TQ_CLIPPING);
    tq_load_identity();
    tq_clear(TQ_COLOR_BUFFER_BIT);
    const float right_half[4] = {1, 0, 0, 0};  // x >= 0
    tq_clip_plane(TQ_CLIP_PLANE0, right_half);
    tq_enable(TQ_CLIP_PLANE0);
    tq_line_width(1);
    tq_begin(TQ_LINES);
    tq_vertex(-1, 0.01f, 0), tq_vertex(1, 0.01f, 0);
    tq_begin(TQ_POINTS);
    tq_vertex(-0.5f, 0.5f, 0);
    tq_vertex(0.5f, 0.5f, 0);
    EXPECT_EQ(drawn(), 32 + 1);
}

// Broken and huge input: whatever comes, nothing outside the buffers.
TEST_F(Lines, HugeAndBrokenInputStaysInTheBuffer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    tq_color3(1, 1, 1);
    tq_line_width(1e30f);  // clamped to 64
    segment(-1000.5, 24.5, 5000.5, 24.5);
    EXPECT_EQ(drawn(), width * height);  // 64 rows around row 24 cover all 48
    tq_clear(TQ_COLOR_BUFFER_BIT);
    for (float w : {nan, -3.0f, 0.0f}) tq_line_width(w);  // ignored
    EXPECT_EQ(tq::lines.width, 64);
    // Widths round to the nearest whole pixel, halves up; just below a half
    // rounds down (adding 0.5 in single precision would round 1.4999999 up).
    const std::pair<float, int> widths[] = {{0.2f, 1}, {1.4999999f, 1}, {1.5f, 2}, {2.5f, 3}, {63.7f, 64}};
    for (const auto &[w, whole] : widths) {
        tq_line_width(w);
        EXPECT_EQ(tq::lines.width, whole) << w;
    }
    tq_line_width(1);
    const fixed lo = std::numeric_limits<fixed>::min(), hi = std::numeric_limits<fixed>::max();
    const fixed ends[][4] = {{lo, lo, hi, hi}, {hi, lo, lo, hi}, {lo, 100 << 16, hi, 101 << 16}, {0, lo, 1, hi}};
    for (const auto &e : ends) {
        raster_vertex v[2] = {screen_vertex(0, 0), screen_vertex(0, 0)};
        v[0].x = e[0], v[0].y = e[1], v[1].x = e[2], v[1].y = e[3];
        tq_draw_line(v);
    }
    tq_point_size(1e9f);
    tq_begin(TQ_POINTS);
    tq_vertex(nan, nan, nan);
    tq_vertex(1e30f, -1e30f, 0);
    tq_begin(TQ_LINE_LOOP);
    tq_vertex(nan, 0, 0), tq_vertex(0, nan, 0), tq_vertex(1e30f, 0, 0);
    tq_end();
    tq_enable(TQ_CLIPPING);
    tq_begin(TQ_LINE_STRIP);
    tq_vertex(nan, 0, 0), tq_vertex(0, 0, 0), tq_vertex(1e30f, 1e30f, 0);
    tq_end();
    tq_draw_line(nullptr);
    SUCCEED();  // the sanitizer builds check the accesses
}

// Lines and points queued with others, more than the queue holds, give
// the same words for every thread count, cut into one band per row.
TEST_F(Lines, SameWordsForEveryThreadCount) {
    auto scene = [&](int threads) {
        tq_set_thread_count(threads);
        tq::raster::rs.band_limit = {1, 1};
        tq_clear(TQ_COLOR_BUFFER_BIT);
        tq_clear_depth(1.0f);
        tq_clear(TQ_DEPTH_BUFFER_BIT);
        tq_enable(TQ_DEPTH_TEST);
        tq_enable(TQ_BLEND);
        tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
        tq_enable(TQ_LINE_STIPPLE);
        tq_line_stipple(1, 0x3f3f);
        for (int i = 0; i < 1500; ++i) {
            tq_line_width(static_cast<float>(1 + i % 5));
            tq_point_size(static_cast<float>(1 + i % 4));
            tq_color4(0.001f * i, 1 - 0.0005f * i, 0.3f, 0.6f);
            const float a = 0.37f * i, z = 0.5f * std::sin(0.1f * i);
            tq_begin(i % 3 == 0 ? TQ_POINTS : TQ_LINE_STRIP);
            tq_vertex(0.8f * std::cos(a), 0.8f * std::sin(a), z);
            tq_vertex(-0.7f * std::sin(a), 0.9f * std::cos(a), -z);
            tq_end();
        }
        tq_finish();
        std::vector<uint32_t> words(state.fb.pixels, state.fb.pixels + width * height);
        words.insert(words.end(), state.fb.zbuffer, state.fb.zbuffer + width * height);
        tq::raster::rs.band_limit = {};
        tq_set_thread_count(1);
        return words;
    };
    const std::vector<uint32_t> one = scene(1);
    EXPECT_GT(drawn(), 500);
    for (int threads : {2, 3, 8}) EXPECT_EQ(scene(threads), one) << threads;
}

}  // namespace
