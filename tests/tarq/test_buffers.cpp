// The colour and depth buffers, the viewport and clearing, and the
// rasterizer's per-row tables that the viewport sets up.
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "fresh_context.h"
#include "raster/rasterizer.h"

namespace {

edge_entry *const &left_edge = tq::raster::rs.left;
edge_entry *const &right_edge = tq::raster::rs.right;

using Buffers = FreshContext;

constexpr uint32_t pixel_sentinel = 0xdeadbeef;
constexpr fixed depth_sentinel = 0x12345678;

std::size_t words() { return static_cast<std::size_t>(state.fb.width) * static_cast<std::size_t>(state.fb.height); }

void fill_sentinels() {
    for (std::size_t i = 0; i < words(); ++i) {
        state.fb.pixels[i] = pixel_sentinel;
        state.fb.zbuffer[i] = depth_sentinel;
    }
}

// Counts of pixels and depths equal to the given values.
std::size_t count_pixels(uint32_t value) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < words(); ++i) n += state.fb.pixels[i] == value;
    return n;
}
std::size_t count_depths(fixed value) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < words(); ++i) n += state.fb.zbuffer[i] == value;
    return n;
}

// Checks that both tables and the row offsets are sized for the buffer.
void expect_tables_for_buffer() {
    const auto &rs = tq::raster::rs;
    ASSERT_NE(left_edge, nullptr);
    ASSERT_NE(right_edge, nullptr);
    ASSERT_NE(rs.scanline_offset, nullptr);
    EXPECT_EQ(rs.fb, &state.fb);
    EXPECT_EQ(rs.xres, state.fb.width);
    EXPECT_EQ(rs.yres, state.fb.height);
    for (int y = 0; y < state.fb.height; ++y) {
        EXPECT_EQ(rs.scanline_offset[y], y * state.fb.width) << "row " << y;
        // Every row of both tables must be writable (the sanitizer build
        // catches tables sized for an older buffer).
        left_edge[y].x = y;
        right_edge[y].x = -y;
    }
}

TEST_F(Buffers, ViewportAllocatesAndIgnoresTheOffset) {
    tq_viewport(10, 20, 320, 240);
    EXPECT_EQ(state.fb.width, 320);
    EXPECT_EQ(state.fb.height, 240);
    ASSERT_NE(state.fb.pixels, nullptr);
    ASSERT_NE(state.fb.zbuffer, nullptr);
    EXPECT_EQ(tq_get_pixel_data(), state.fb.pixels);
    fill_sentinels();
    tq_clear_color(1.0f, 0.5f, 0.0f, 1.0f);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    EXPECT_EQ(count_pixels(0xFFFF7F00u), words());
    expect_tables_for_buffer();
}

struct MaskCase {
    unsigned mask;
    bool colour, depth;
};

// 300 and 301 are tested as bit masks: 0x12C and 0x12D.
const MaskCase mask_cases[] = {
    {TQ_COLOR_BUFFER_BIT, true, true},
    {TQ_DEPTH_BUFFER_BIT, true, true},
    {TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT, true, true},
    {1, false, true},
    {2, false, false},
    {0, false, false},
    {0x10, false, false},
    {0x100, true, true},
    {0xfffffed2u, false, false},  // every bit but those of 0x12D
};

TEST_F(Buffers, ClearMasks) {
    tq_viewport(0, 0, 7, 5);
    tq_clear_color(1.0f, 0.5f, 0.0f, 1.0f);
    tq_clear_depth(1.0f);
    for (const MaskCase &c : mask_cases) {
        fill_sentinels();
        tq_clear(c.mask);
        EXPECT_EQ(count_pixels(c.colour ? 0xFFFF7F00u : pixel_sentinel), words()) << "mask " << c.mask;
        EXPECT_EQ(count_depths(c.depth ? 65536 : depth_sentinel), words()) << "mask " << c.mask;
    }
}

struct ColourCase {
    float r, g, b, a;
    uint32_t pixel;
};

// Each component times 255.0, truncated, low 8 bits, as 0xAARRGGBB.
const ColourCase colour_cases[] = {
    {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF7F00u},
    {0.0f, 0.0f, 0.0f, 0.0f, 0x00000000u},
    {0.2f, 0.4f, 0.6f, 0.8f, 0xCC336699u},
    {1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
    {0.999f, 0.004f, 0.0039f, 0.5f, 0x7FFE0100u},
    {2.0f, -1.0f, 0.0f, 1.0f, 0xFFFE0100u},  // out of range: low 8 bits of 510 and -255
    {1e10f, 0.0f, 0.0f, 0.0f, 0x00FF0000u},  // saturated to INT_MAX
    {NAN, 0.0f, 0.0f, 1.0f, 0xFF000000u},    // NaN truncates to 0
};

const struct {
    float depth;
    fixed value;
} depth_cases[] = {
    {1.0f, 65536},
    {0.5f, 32768},
    {0.0f, 0},
    {-1.0f, -65536},
    {0.3f, 19660},
    {-0.3f, -19660},
    {1e10f, INT_MAX},
    {-1e10f, INT_MIN},
    {NAN, 0},
};

TEST_F(Buffers, ClearValuesConvertToTheBufferFormats) {
    tq_viewport(0, 0, 3, 2);
    for (const ColourCase &c : colour_cases) {
        tq_clear_color(c.r, c.g, c.b, c.a);
        tq_clear(TQ_COLOR_BUFFER_BIT);
        EXPECT_EQ(count_pixels(c.pixel), words()) << std::hex << c.pixel << " got " << state.fb.pixels[0];
    }
    for (const auto &c : depth_cases) {
        tq_clear_depth(c.depth);
        tq_clear(1);
        EXPECT_EQ(count_depths(c.value), words()) << c.depth << " got " << state.fb.zbuffer[0];
    }
}

TEST_F(Buffers, SecondViewportReplacesBuffersAndTables) {
    tq_viewport(0, 0, 16, 8);
    expect_tables_for_buffer();
    tq_viewport(0, 0, 40, 30);  // larger: a buffer or table of the old size would overflow
    EXPECT_EQ(state.fb.width, 40);
    EXPECT_EQ(state.fb.height, 30);
    ASSERT_NE(state.fb.pixels, nullptr);
    fill_sentinels();
    tq_clear_depth(0.5f);
    tq_clear(TQ_DEPTH_BUFFER_BIT);
    EXPECT_EQ(count_depths(32768), words());
    expect_tables_for_buffer();

    tq_viewport(0, 0, 40, 30);  // same size: still fresh buffers and tables
    expect_tables_for_buffer();
    tq_viewport(0, 0, 9, 3);
    expect_tables_for_buffer();
}

TEST_F(Buffers, OneRowBuffer) {
    tq_viewport(0, 0, 5, 1);
    expect_tables_for_buffer();
    EXPECT_EQ(tq::raster::rs.scanline_offset[0], 0);
    tq_viewport(0, 0, 1, 1);
    expect_tables_for_buffer();
}

TEST_F(Buffers, LargestSidesAreAccepted) {
    for (auto [w, h] : {std::pair{TQ_MAX_SIZE, 1}, std::pair{1, TQ_MAX_SIZE}}) {
        tq_viewport(0, 0, w, h);
        ASSERT_NE(state.fb.pixels, nullptr) << w << "x" << h;
        tq_clear_color(0, 0, 1, 0);
        tq_clear(TQ_COLOR_BUFFER_BIT);
        EXPECT_EQ(count_pixels(0xFFu), words());
        expect_tables_for_buffer();
    }
}

// A size the library cannot draw into leaves no buffers, exactly like a
// failed allocation; the requested size is kept.
TEST_F(Buffers, RefusedSizesLeaveNoBuffers) {
    const std::pair<int, int> sizes[] = {
        {0, 10},
        {10, 0},
        {0, 0},
        {-5, 10},
        {10, -1},
        {TQ_MAX_SIZE + 1, 1},
        {1, TQ_MAX_SIZE + 1},
        {INT_MAX, INT_MAX},
        {INT_MIN, 5},
        {65536, 65536},
    };
    for (auto [w, h] : sizes) {
        tq_viewport(0, 0, 4, 4);
        ASSERT_NE(state.fb.pixels, nullptr);
        tq_viewport(0, 0, w, h);
        EXPECT_EQ(state.fb.pixels, nullptr) << w << "x" << h;
        EXPECT_EQ(state.fb.zbuffer, nullptr) << w << "x" << h;
        EXPECT_EQ(tq_get_pixel_data(), nullptr);
        EXPECT_EQ(state.fb.width, w);
        EXPECT_EQ(state.fb.height, h);
        tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);  // writes nothing
        EXPECT_EQ(state.fb.pixels, nullptr);
    }
    tq_viewport(0, 0, 6, 2);  // recovers
    ASSERT_NE(state.fb.pixels, nullptr);
    tq_clear_color(0, 0, 0, 1);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    EXPECT_EQ(count_pixels(0xFF000000u), words());
    expect_tables_for_buffer();
}

// The record's sides are public; a clear must still stay inside what was
// allocated when they are changed behind the library's back.
TEST_F(Buffers, ClearStaysInsideTheAllocatedBuffers) {
    tq_viewport(0, 0, 4, 3);
    state.fb.width = 400;
    state.fb.height = 300;
    tq_clear_color(1, 1, 1, 1);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    state.fb.width = 4;
    state.fb.height = 3;
    EXPECT_EQ(count_pixels(0xFFFFFFFFu), words());
}

TEST_F(Buffers, DestroyIsSafeToRepeatAndViewportFollows) {
    tq_viewport(0, 0, 8, 8);
    tq_destroy();
    EXPECT_EQ(state.fb.pixels, nullptr);
    EXPECT_EQ(state.fb.zbuffer, nullptr);
    EXPECT_EQ(tq_get_pixel_data(), nullptr);
    tq_clear(TQ_COLOR_BUFFER_BIT);  // no buffers: nothing written
    tq_destroy();
    EXPECT_EQ(state.fb.pixels, nullptr);
    tq_viewport(0, 0, 8, 8);
    ASSERT_NE(state.fb.pixels, nullptr);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    EXPECT_EQ(count_pixels(0u), words());  // clear values of a fresh program are zero
}

TEST_F(Buffers, RasterizerSetupResult) {
    tq_viewport(0, 0, 8, 4);
    EXPECT_EQ(tq_rasterizer_setup(&state.fb), 0);
    expect_tables_for_buffer();
    EXPECT_EQ(tq_rasterizer_setup(nullptr), -1);

    state.fb.height = 0;
    EXPECT_EQ(tq_rasterizer_setup(&state.fb), -1);
    state.fb.height = 4;
    EXPECT_EQ(tq_rasterizer_setup(&state.fb), 0);
    expect_tables_for_buffer();
}

}  // namespace
