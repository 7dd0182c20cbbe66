// The rasterizer: edge walking, span filling and the pixel pipeline, with
// screen-space polygons handed straight to tq_draw_polygon.
#include <algorithm>

#include "draw_fixture.h"
#include "raster/rasterizer.h"

namespace {

edge_entry *const &left_edge = tq::raster::rs.left;
edge_entry *const &right_edge = tq::raster::rs.right;

using Polygon = DrawContext;

// Returns how many rows hold a non-zero pixel and sets top and bottom to the first and last of
// them. On a blank buffer top is height and bottom is -1.
int rows_drawn(const uint32_t *pixels, int width, int height, int &top, int &bottom) {
    int rows = 0;
    top = height;
    bottom = -1;
    for (int y = 0; y < height; ++y) {
        bool any = false;
        for (int x = 0; x < width; ++x) any |= pixels[y * width + x] != 0;
        if (!any) continue;
        ++rows;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return rows;
}

// The rejected winding goes first, so the later count belongs to the second triangle alone: its
// rows are 10, 9, down to 1 pixels wide, which makes 55.
TEST_F(Polygon, ClockwiseIsDrawnCounterClockwiseIsNot) {
    draw({screen_vertex(10, 10), screen_vertex(10, 20), screen_vertex(20, 10)});
    EXPECT_EQ(drawn(), 0);
    draw({screen_vertex(10, 10), screen_vertex(20, 10), screen_vertex(10, 20)});
    int top, bottom;
    EXPECT_EQ(rows_drawn(state.fb.pixels, width, height, top, bottom), 10);
    EXPECT_EQ(top, 10);
    EXPECT_EQ(bottom, 19) << "the bottom row is never filled";
    EXPECT_EQ(drawn(), 55);
}

// The first triangle spans 9.6 to 10.4, but its three corners all round to row 10, leaving no rows
// between top and bottom. The rest have too few corners, lie outside the 48 rows, or pass no
// vertices at all.
TEST_F(Polygon, DegenerateInputDrawsNothing) {
    draw({screen_vertex(5, 10.4), screen_vertex(30, 9.6), screen_vertex(20, 10.2)});  // one row
    draw({screen_vertex(10, 10)});
    draw({screen_vertex(10, 10), screen_vertex(20, 30)});
    draw({screen_vertex(10, 50), screen_vertex(20, 50), screen_vertex(10, 60)});    // below
    draw({screen_vertex(10, -20), screen_vertex(20, -20), screen_vertex(10, -1)});  // above
    tq_draw_polygon(nullptr, 3);
    EXPECT_EQ(drawn(), 0);
}

TEST_F(Polygon, RowsRoundToNearestWithHalvesUp) {
    // Top vertex at 3.5 lies on row 4, at 3.49998 on row 3.
    draw({screen_vertex(0, 3.5), screen_vertex(20, 3.5), screen_vertex(0, 8)});
    int top, bottom;
    rows_drawn(state.fb.pixels, width, height, top, bottom);
    EXPECT_EQ(top, 4);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    raster_vertex a = screen_vertex(0, 0), b = screen_vertex(20, 0), c = screen_vertex(0, 8);
    // 229375 is one unit below 3.5 * 65536 = 229376, the largest fixed-point value that still
    // rounds down.
    a.y = b.y = 229375;  // 3.49998
    draw({a, b, c});
    rows_drawn(state.fb.pixels, width, height, top, bottom);
    EXPECT_EQ(top, 3);
}

// Reads the rasterizer's edge table after drawing. The right edge goes from (10, 2.25) to (20,
// 6.75), whose ends round to rows 2 and 7, so columns are stored for rows 2 to 6 while the
// attributes run on into row 7.
TEST_F(Polygon, DescendingEdgeWritesOneMoreRowOfAttributesThanColumns) {
    right_edge[7].x = -1234;  // a value the walk must leave alone
    raster_vertex a = screen_vertex(10, 2.25), b = screen_vertex(20, 6.75), c = screen_vertex(0, 6.75);
    a.z = 0;
    b.z = 65536 * 5;
    draw({a, b, c});
    // The edge moves 10 / 4.5, about 2.22 columns a row, from 10: 12.22, 14.44, 16.67 and 18.89
    // round to 12, 14, 17 and 19.
    const int columns[] = {10, 12, 14, 17, 19};
    for (int row = 2; row <= 6; ++row) EXPECT_EQ(right_edge[row].x, columns[row - 2]) << row;
    EXPECT_EQ(right_edge[7].x, -1234);
    // z steps by 5/4.5 per row from the unrounded top, also into row 7.
    const fixed step = static_cast<fixed>((int64_t{5 * 65536} * 65536) / (int64_t{b.y} - a.y));
    for (int row = 2; row <= 7; ++row) EXPECT_EQ(right_edge[row].z, step * (row - 2)) << row;
}

// Rows above the buffer are not drawn, but the attributes must still advance through them, so row
// 0 starts ten steps down the edge and not at the vertex's value.
TEST_F(Polygon, VertexAboveTheBufferKeepsUnclippedValues) {
    tq_shade_model(TQ_SMOOTH);
    raster_vertex a = screen_vertex(30, -10), b = screen_vertex(40, 20), c = screen_vertex(20, 20);
    a.r = 0;
    b.r = c.r = 65536;
    draw({a, b, c});
    // The left edge from (20, 20) up to (30, -10): red runs 1.0 -> 0 over 30 rows.
    const fixed step = static_cast<fixed>((int64_t{65536} * 65536) / (int64_t{c.y} - a.y));
    // The expected value multiplies the truncated step, as repeated adding would: 2184 * 10 =
    // 21840 on row 0, where exact division gives 21845.
    for (int row : {0, 5, 19}) EXPECT_EQ(left_edge[row].r, step * (row + 10)) << row;
}

TEST_F(Polygon, SpanClippedAtColumnZeroStartsWithItsUnclippedValues) {
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_DEPTH_TEST);
    tq_clear_depth(1.0f);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    // A span from -10 to 5 on rows 10..11, red 0 -> 1.0 and z 0 -> 0.75.
    raster_vertex tl = screen_vertex(-10, 10), tr = screen_vertex(5, 10), br = screen_vertex(5, 12),
                  bl = screen_vertex(-10, 12);
    tl.r = bl.r = 0;
    tr.r = br.r = 65536;
    tl.z = bl.z = 0;
    tr.z = br.z = 49152;
    draw({tl, tr, br, bl});
    // Both steps truncate over the full 15 columns, to 4369 and 3276; taking only the five visible
    // columns would make the ramp too steep.
    const fixed red_step = 65536 / 15, z_step = 49152 / 15;
    for (int x = 0; x < 5; ++x) {
        const fixed red = red_step * (x + 10);
        // At column 0 red is 43690: dropping eight bits leaves 170, and 170 * 255 / 256 truncates
        // to byte 169.
        EXPECT_EQ(pixel(x, 10) >> 16 & 0xff, static_cast<uint32_t>(((red >> 8) * 0xff00) >> 16)) << x;
        EXPECT_EQ(depth(x, 10), z_step * (x + 10)) << x;
    }
    // The right end is exclusive, so column 5 stays untouched.
    EXPECT_EQ(pixel(5, 10), 0u);
}

TEST_F(Polygon, SpansStopAtTheRightBorder) {
    draw({screen_vertex(50, 0), screen_vertex(500, 0), screen_vertex(500, 4), screen_vertex(50, 4)});
    for (int x = 50; x < width; ++x) EXPECT_NE(pixel(x, 2), 0u);
    EXPECT_EQ(pixel(0, 3), 0u) << "no wrap into the next row";
    // Of the 450 columns asked for, 14 fit in the 64-wide buffer, on each of 4 rows.
    EXPECT_EQ(drawn(), (width - 50) * 4);
}

// The quad helper draws a 4 by 1 strip of constant depth. Equal depth fails, and a negative depth
// is compared as unsigned, so -65536 lies behind everything cleared to 0.5. The steps build on
// each other through the depth buffer, so their order matters.
TEST_F(Polygon, DepthTestIsUnsignedAndEqualFails) {
    tq_enable(TQ_DEPTH_TEST);
    tq_clear_depth(0.5f);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    auto quad = [&](fixed z) {
        std::vector<raster_vertex> q = {screen_vertex(0, 0), screen_vertex(4, 0), screen_vertex(4, 1),
                                        screen_vertex(0, 1)};
        for (auto &v : q) v.z = z;
        draw(q);
    };
    quad(32768);  // equal: fails
    EXPECT_EQ(pixel(0, 0), 0u);
    quad(-65536);  // negative: huge as unsigned, fails
    EXPECT_EQ(pixel(0, 0), 0u);
    quad(32767);
    EXPECT_NE(pixel(0, 0), 0u);
    EXPECT_EQ(depth(0, 0), 32767);

    tq_depth_mask(0);
    // The clear writes depth although the mask is off: the 32767 stored by the previous quad goes
    // back to 32768, which the check below relies on.
    tq_clear(TQ_COLOR_BUFFER_BIT);  // also resets depth to 0.5
    quad(100);
    EXPECT_NE(pixel(1, 0), 0u);
    EXPECT_EQ(depth(1, 0), 32768) << "depth writes off";

    tq_disable(TQ_DEPTH_TEST);
    tq_depth_mask(1);
    // 40000 lies behind the stored 32768 and would fail the test if it were still on.
    quad(40000);
    EXPECT_EQ(depth(1, 0), 40000) << "without the test every drawn pixel writes its depth";
}

// The 16.16 colour given to vertex 0, and the 0xAARRGGBB word it must produce.
struct colour_case {
    fixed r, g, b, a;
    uint32_t word;
};

TEST_F(Polygon, ColourBytesKeepTheirLowEightBits) {
    tq_shade_model(TQ_FLAT);
    const colour_case cases[] = {
        {65536, 32768, 0, 65536, 0xFFFF7F00},
        {0x10200, 0, 0, 65536, 0xFF000000},  // 1.0078125 gives 256, stored as 0
        {-65536, 0, 0, 0, 0x00010000},       // -255: low byte 0x01
    };
    for (const auto &c : cases) {
        std::vector<raster_vertex> q = {screen_vertex(0, 0), screen_vertex(4, 0), screen_vertex(0, 2)};
        q[0].r = c.r;
        q[0].g = c.g;
        q[0].b = c.b;
        q[0].a = c.a;
        q[1].r = q[2].r = 12345;  // flat shading: only vertex 0 counts
        draw(q);
        EXPECT_EQ(pixel(0, 0), c.word);
    }
}

TEST_F(Polygon, SmoothRedRampOverTwoHundredFiftySixPixels) {
    // The members are changed along with the viewport because pixel() uses width to find a row.
    width = 300;
    height = 4;
    tq_viewport(0, 0, width, height);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    raster_vertex tl = screen_vertex(0, 0), tr = screen_vertex(256, 0), br = screen_vertex(256, 2),
                  bl = screen_vertex(0, 2);
    tl.r = bl.r = 0;
    tr.r = br.r = 65536;
    draw({tl, tr, br, bl});
    // Red grows by 256 a column, so column k holds k / 256 and its byte is k * 255 / 256
    // truncated. The last column, 255, gives 254; full red belongs to column 256, which is
    // excluded.
    for (int k = 0; k < 256; ++k) EXPECT_EQ(pixel(k, 0) >> 16 & 0xff, static_cast<uint32_t>(k * 255 / 256)) << k;
}

// A texture of 64 x 64 texels whose word is its own index.
class Textured : public Polygon {
protected:
    int tex = 0;
    void SetUp() override {
        Polygon::SetUp();
        std::vector<uint32_t> texels(64 * 64);
        // A drawn word thus tells which texel was fetched: row * 64 + column in the low bytes,
        // with opaque alpha.
        for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | i;
        tq_gen_textures(1, &tex);
        tq_bind_texture(TQ_TEXTURE_2D, tex);
        tq_tex_image(TQ_TEXTURE_2D, 0, 3, 64, 64, 0, 703, 800, texels.data());
        tq_enable(TQ_TEXTURE_2D);
    }
    // The word drawn at (0, 0) by a one-pixel-wide quad with constant u, v
    // and colour (1.0, 1.0, 1.0, 1.0) whose bytes are 255.
    uint32_t sample(double u, double v) {
        std::vector<raster_vertex> q = {screen_vertex(0, 0), screen_vertex(1, 0), screen_vertex(1, 1),
                                        screen_vertex(0, 1)};
        for (auto &p : q) {
            p.u = static_cast<fixed>(u * 65536);
            p.v = static_cast<fixed>(v * 65536);
        }
        draw(q);
        return pixel(0, 0);
    }
};

TEST_F(Textured, NearestTexelWrapsInBothDirections) {
    // Texel index i modulated by 255: each byte b becomes b * 255 >> 8.
    auto expected = [](uint32_t index) {
        const uint32_t lo = index & 0xff, mid = index >> 8 & 0xff;
        return 0xFE000000u | (mid * 255 >> 8) << 8 | (lo * 255 >> 8);
    };
    // u = 0.5 is column 32 and v = 0.25 is row 16, so the index is 16 * 64 + 32 = 1056. Below, u =
    // -0.25 wraps to column 48.
    EXPECT_EQ(sample(0.5, 0.25), expected(1056));
    EXPECT_EQ(sample(1.0, 0.25), expected(1024)) << "u = 1.0 is column 0 again";
    EXPECT_EQ(sample(-0.25, 0.25), expected(1024 + 48));
}

TEST_F(Textured, WhiteModulationAndTexelAlpha) {
    const uint32_t white = 0xFFFFFFFF, clear_alpha = 0x00FFFFFF;
    tq_tex_image(TQ_TEXTURE_2D, 0, 3, 1, 1, 0, 703, 800, &white);
    // Even white times white loses a level, as 255 * 255 >> 8 is 254.
    EXPECT_EQ(sample(0, 0), 0xFEFEFEFEu);
    tq_tex_image(TQ_TEXTURE_2D, 0, 3, 1, 1, 0, 703, 800, &clear_alpha);
    // Alpha comes from the texel too, and with blending off the transparent pixel is still
    // written.
    EXPECT_EQ(sample(0, 0) >> 24, 0u);
}

TEST_F(Textured, MissingImagesDrawUntextured) {
    tq_delete_textures(1, &tex);  // the binding stays, the entry is gone
    EXPECT_EQ(sample(0.5, 0.5), 0xFFFFFFFFu);
    int fresh = 0;
    // Generating hands back the deleted id, so the binding left over now names an entry without an
    // image, a different case from the missing entry above.
    tq_gen_textures(1, &fresh);  // same id again, no image yet
    EXPECT_EQ(fresh, tex);
    EXPECT_EQ(sample(0.5, 0.5), 0xFFFFFFFFu);
}

// The two factors, the source and destination words, and the word expected in the buffer.
struct blend_case {
    int src, dst;
    uint32_t source, destination, result;
};

// In the first case red is (200 * 128 >> 8) + (100 * 127 >> 8) = 100 + 49 = 149. In all six cases
// the result keeps the source alpha unblended.
TEST_F(Polygon, BlendFactors) {
    tq_enable(TQ_BLEND);
    const blend_case cases[] = {
        {TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA, 0x80C80000, 0xFF640000, 0x80950000},  // red 149
        {TQ_ONE, TQ_ONE, 0xFFC80000, 0xFF640000, 0xFFFF0000},                        // 298 clamped
        {TQ_ZERO, TQ_ONE, 0x00000000, 0xFFFF0000, 0x00FE0000},                       // 255 * 255 >> 8
        {TQ_ONE, TQ_ZERO, 0x12345678, 0xFFFFFFFF, 0x12345678},                       // exact source
        {TQ_DST_ALPHA, 777, 0x10FF8040, 0x80000000, 0x107F4020},                     // 777 acts as zero
        {TQ_ONE_MINUS_DST_COLOR, TQ_SRC_COLOR, 0xFF808080, 0xFF404040, 0xFF7F7F7F},
    };
    for (const auto &c : cases) {
        // The destination is planted directly in the buffer, since each draw covers just this
        // pixel.
        state.fb.pixels[0] = c.destination;
        tq_blend_func(c.src, c.dst);
        // The source word as a flat colour whose bytes come out exactly.
        raster_vertex v = screen_vertex(0, 0);
        // Rounds up so that the later truncation lands on the wanted byte: 200 becomes 201 << 8,
        // and 201 * 255 / 256 truncates to 200.
        auto channel = [](uint32_t byte) { return static_cast<fixed>((byte * 256 + 254) / 255 << 8); };
        v.a = channel(c.source >> 24);
        v.r = channel(c.source >> 16 & 0xff);
        v.g = channel(c.source >> 8 & 0xff);
        v.b = channel(c.source & 0xff);
        tq_shade_model(TQ_FLAT);
        draw({v, screen_vertex(1, 0), screen_vertex(1, 1), screen_vertex(0, 1)});
        EXPECT_EQ(pixel(0, 0), c.result) << c.src << " " << c.dst;
    }
}

// Factors set while blending is off must have no effect at first, then apply once it is enabled.
// Keeping just the destination still costs a level per channel: 0x10, 0x20 and 0x30 become 0x0F,
// 0x1F and 0x2F.
TEST_F(Polygon, StateChangesReachTheNextPolygon) {
    auto quad = [&] { draw({screen_vertex(0, 0), screen_vertex(2, 0), screen_vertex(2, 1), screen_vertex(0, 1)}); };
    state.fb.pixels[0] = 0xFF102030;
    tq_blend_func(TQ_ZERO, TQ_ONE);
    quad();  // blending still off
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);
    tq_enable(TQ_BLEND);
    state.fb.pixels[0] = 0xFF102030;
    quad();
    EXPECT_EQ(pixel(0, 0), 0xFF0F1F2Fu);
}

TEST_F(Polygon, NothingIsDrawnWithoutBuffers) {
    // A zero width leaves no pixel buffer. Drawing and clearing must both cope with that, and a
    // later valid viewport must bring the buffer back.
    tq_viewport(0, 0, 0, 10);
    EXPECT_EQ(tq_get_pixel_data(), nullptr);
    draw({screen_vertex(0, 0), screen_vertex(20, 0), screen_vertex(0, 20)});
    tq_clear(TQ_COLOR_BUFFER_BIT);
    tq_viewport(0, 0, width, height);
    EXPECT_NE(tq_get_pixel_data(), nullptr);
}

}  // namespace
