// Vertex submission: the screen mapping and primitive assembly.
#include <cmath>

#include "draw_fixture.h"

namespace {

class VertexTest : public DrawContext {
protected:
    void SetUp() override {
        // The expected words in these tests assume a 640 by 480 buffer, where device (0, 0) lands
        // on pixel 320, 240. The size is set before the base SetUp runs.
        width = 640;
        height = 480;
        DrawContext::SetUp();
        tq_matrix_mode(TQ_PROJECTION);
        tq_load_identity();
        // The modelview stays the current matrix, so the tests' tq_scale, tq_translate and
        // tq_load_matrix calls act on it unless they switch modes first.
        tq_matrix_mode(TQ_MODELVIEW);
        tq_begin(TQ_TRIANGLES);
    }
    // The slot the next vertex fills, after submitting it.
    const raster_vertex &submit(float x, float y, float z) {
        // The slot is read before the call because tq_vertex moves vcount on, or resets it when a
        // primitive completes. The reference points into state.vbuf, so a later vertex in the same
        // slot changes what it shows.
        const int slot = state.vcount;
        tq_vertex(x, y, z);
        return state.vbuf[slot];
    }
};

// Input in device coordinates and the expected 16.16 screen words: 320 pixels is 320 * 65536 =
// 20971520.
struct screen_case {
    float x, y, z;
    fixed sx, sy, sz;
};

TEST_F(VertexTest, MapsDeviceCoordinatesOntoTheQuarterPixelGrid) {
    // The last three cases pin the rounding: x goes down to a multiple of 1/256, which is 320 /
    // 256 = 1.25 pixels here. So 255/65536 becomes 0, while -1/65536 becomes -1/256 and gives 320
    // - 1.25 = 318.75.
    const screen_case cases[] = {
        {0, 0, 0, 20971520, 15728640, 0},               // centre: 320, 240
        {-1, 1, 0.5f, 0, 0, 32768},                     // top-left corner
        {1, -1, 1, 41943040, 31457280, 65536},          // bottom-right: 640, 480
        {0.5f, 0, 0, 31457280, 15728640, 0},            // 480
        {255 / 65536.0f, 0, 0, 20971520, 15728640, 0},  // below one grid step: still 320
        {256 / 65536.0f, 0, 0, 21053440, 15728640, 0},  // 321.25
        {-1 / 65536.0f, 0, 0, 20889600, 15728640, 0},   // 318.75
    };
    for (const auto &c : cases) {
        // Restarting the primitive puts every case in slot 0, so no triangle ever completes.
        tq_begin(TQ_TRIANGLES);
        const raster_vertex &v = submit(c.x, c.y, c.z);
        EXPECT_EQ(v.x, c.sx) << c.x;
        EXPECT_EQ(v.y, c.sy) << c.y;
        EXPECT_EQ(v.z, c.sz) << c.z;
        EXPECT_EQ(v.w, 65536);
    }
}

TEST_F(VertexTest, DividesByClipWWithoutClipping) {
    // Clip position (3, 0, 0, 2): xn = 1.5 maps to 800, outside the buffer.
    const float m[16] = {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    tq_load_matrix(m);
    tq_begin(TQ_TRIANGLES);
    const raster_vertex &v = submit(1, 0, 0);
    EXPECT_EQ(v.w, 131072);
    EXPECT_EQ(v.x, 800 << 16);
}

TEST_F(VertexTest, CapturesTheCurrentAttributes) {
    // Values outside 0..1 must reach the vertex unclamped: 2 is stored as 131072 and -1 as -65536.
    tq_color4(2, -1, 0, 1);
    tq_tex_coord(0.5f, -0.25f);
    tq_normal(0, 0, 1);
    const raster_vertex &v = submit(0, 0, 0);
    EXPECT_EQ(v.r, 131072);
    EXPECT_EQ(v.g, -65536);
    EXPECT_EQ(v.b, 0);
    EXPECT_EQ(v.a, 65536);
    EXPECT_EQ(v.u, 32768);
    EXPECT_EQ(v.v, -16384);
    EXPECT_EQ(v.nz, 65536);

    // 0.3 * 65536 = 19660.8 is truncated, not rounded. The three-component call also sets alpha to
    // 1.0.
    tq_color3(0.3f, 0.3f, 0.3f);
    EXPECT_EQ(state.color[0], 19660);
    EXPECT_EQ(state.color[3], 65536);
}

TEST_F(VertexTest, NormalsFollowTheModelviewAndOptionallyNormalise) {
    tq_scale(2, 2, 2);
    // The normal is transformed when tq_normal is called, so the scale doubles its length.
    // Enabling TQ_NORMALIZE needs another tq_normal call to show in state.normal.
    tq_normal(0, 0, 1);
    EXPECT_EQ(state.normal[2], 131072);
    tq_enable(TQ_NORMALIZE);
    tq_normal(0, 0, 1);
    EXPECT_EQ(state.normal[2], 65536);
}

TEST_F(VertexTest, LightsPerVertexOrCarriesEyePositionForPerPixelLighting) {
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_LIGHT0);
    tq_color3(0.9f, 0.1f, 0.2f);  // no effect under per-vertex lighting
    tq_normal(0, 0, 1);
    const raster_vertex &lit = submit(0.25f, 0, 0);
    EXPECT_EQ(lit.r, 32768);
    EXPECT_EQ(lit.g, 32768);
    EXPECT_EQ(lit.b, 32768);
    EXPECT_EQ(lit.a, 65536);

    tq_enable(TQ_PHONG);
    const raster_vertex &carried = submit(0, 0, -5);
    EXPECT_EQ(carried.r, state.color[0]);
    EXPECT_EQ(carried.ex, 0);
    EXPECT_EQ(carried.ey, 0);
    EXPECT_EQ(carried.ez, -327680);

    tq_disable(TQ_LIGHTING);
    // Plants a marker in the slot the next vertex will take. TQ_PHONG is still on, so this shows
    // that the eye position is written only with lighting on as well.
    state.vbuf[state.vcount].ez = 4242;
    const raster_vertex &unlit = submit(1, 1, 1);
    EXPECT_EQ(unlit.ez, 4242) << "eye position left as it was";
}

TEST_F(VertexTest, EyePositionUsesTheModelviewOfTheCallButScreenTheOneOfBegin) {
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_PHONG);
    // The translation comes after tq_begin, so it must reach the eye position, -2 * 65536 =
    // -131072, but leave the screen x and z at their untranslated values.
    tq_begin(TQ_TRIANGLES);
    tq_translate(0, 0, -2);
    const raster_vertex &v = submit(0, 0, 0);
    EXPECT_EQ(v.ez, -131072);
    EXPECT_EQ(v.x, 20971520);
    EXPECT_EQ(v.z, 0);
}

// A triangle (or quad) of corners in device coordinates, small and
// clockwise on the screen, at horizontal slot k of the buffer.
void clockwise_corners(int k, int corners) {
    // Slot k starts at pixel column 32 + 96 * k and is 64 pixels wide, over rows 120 to 216. The
    // corners run top left, top right, bottom right (quads only), bottom left.
    const float x0 = -0.9f + 0.3f * k, y0 = 0.5f;
    tq_vertex(x0, y0, 0);
    tq_vertex(x0 + 0.2f, y0, 0);
    if (corners == 4) tq_vertex(x0 + 0.2f, y0 - 0.4f, 0);
    tq_vertex(x0, y0 - 0.4f, 0);
}

int drawn_slots(const uint32_t *pixels, int count) {
    int n = 0;
    // Row 144, column 48 + 96 * k lies inside the triangle too: its slanted side crosses that row
    // 48 pixels from the slot's left side, and the sample is 16 pixels in.
    for (int k = 0; k < count; ++k) n += pixels[144 * 640 + 48 + 96 * k] != 0;  // inside slot k
    return n;
}

TEST_F(VertexTest, AssemblesTrianglesQuadsAndLines) {
    tq_color3(1, 1, 1);
    tq_begin(TQ_TRIANGLES);
    clockwise_corners(0, 3);
    clockwise_corners(1, 3);
    tq_vertex(0, 0, 0);
    EXPECT_EQ(state.vcount, 1) << "the seventh vertex waits";
    EXPECT_EQ(drawn_slots(state.fb.pixels, 3), 2);

    tq_begin(TQ_QUADS);  // drops the waiting vertex
    EXPECT_EQ(state.vcount, 0);
    clockwise_corners(2, 4);
    clockwise_corners(3, 4);
    // The two triangles are still in the buffer, so slots 0 to 3 count and slot 4 must stay empty.
    EXPECT_EQ(drawn_slots(state.fb.pixels, 5), 4);

    tq_clear(TQ_COLOR_BUFFER_BIT);
    tq_begin(TQ_LINES);
    for (int i = 0; i < 8; ++i) tq_vertex(i * 0.1f, 0.3f, 0);
    EXPECT_EQ(drawn(), 0);
}

TEST_F(VertexTest, UnknownModesAndZeroWDrawNothing) {
    tq_color3(1, 1, 1);
    for (int mode : {0, 197, 198, 199, 210, -5}) {
        tq_begin(mode);
        clockwise_corners(0, 4);
        EXPECT_EQ(state.vcount, 0) << mode;
    }
    EXPECT_EQ(drawn(), 0);

    // Row 3 of the projection gives w = x: the vertex at x = 0 has w 0.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    tq_matrix_mode(TQ_PROJECTION);
    tq_load_matrix(m);
    tq_begin(TQ_TRIANGLES);
    tq_vertex(0, 0.5f, 0);
    tq_vertex(1, 0.5f, 0);
    tq_vertex(1, -0.5f, 0);
    EXPECT_EQ(drawn(), 0);
}

// Far-off, infinite and NaN vertices wrap or saturate to defined values:
// the sanitizer build checks that nothing is undefined or out of bounds,
// and drawing them twice must give the same words.
TEST_F(VertexTest, FarVerticesGiveDefinedRepeatablePictures) {
    const float wild[] = {0.5f, 1e6f, -1e6f, 1e30f, -1e30f, INFINITY, -INFINITY, NAN};
    auto render = [&] {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        tq_color3(1, 1, 1);
        tq_begin(TQ_QUADS);
        for (float a : wild)
            for (float b : wild) {
                tq_vertex(a, 0, 0);
                tq_vertex(b, a, 0);
                tq_vertex(0, b, 1);
                tq_vertex(-a, -b, 0);
            }
        // Returns a copy, so the second render cannot overwrite the first result before the two
        // are compared.
        return std::vector<uint32_t>(state.fb.pixels, state.fb.pixels + width * height);
    };
    const auto first = render();
    EXPECT_EQ(render(), first);
}

}  // namespace
