// Surfaces whose channels are not in 0x00RRGGBB order (a browser's keeps red
// in the low byte): the conversion both ways, and whole frames drawn into
// such a surface, which must read back as the frames of a 0x00RRGGBB one.
#include <gtest/gtest.h>

#include <vector>

#include "demo.h"
#include "scene_fixture.h"
#include "surface.h"
#include <tarq/tarq.h>

namespace {

struct layout_case {
    const char *name;
    uint32_t rmask, gmask, bmask, amask;
    uint32_t word_of_123456;  // how 0x123456 is stored
};

inline void PrintTo(const layout_case &c, std::ostream *os) { *os << c.name; }

const layout_case layouts[] = {
    {"xrgb", 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 0x00123456},
    {"abgr", 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, 0xFF563412},
    {"rgbx", 0xFF000000, 0x00FF0000, 0x0000FF00, 0, 0x12345600},
    {"bgra", 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, 0x563412FF},
};

class Layout : public testing::TestWithParam<layout_case> {};

// Into the surface and back, through the pitch, nothing written beside it.
TEST_P(Layout, words_convert_both_ways) {
    const layout_case &c = GetParam();
    std::vector<uint32_t> rgb = {0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0x000060, 0xFFFFFF};
    pixel_view src{rgb.data(), 3, 2, 3};
    test_surface ts(3, 2, 1, c.rmask, c.gmask, c.bmask, c.amask);
    EXPECT_EQ(is_rgb_layout(ts.s->format), c.word_of_123456 == 0x00123456);

    rgb_to_surface(src, ts.s);
    EXPECT_EQ(ts.at(0, 0), c.word_of_123456);
    int stray = 0;
    for (int y = -1; y <= 2; ++y)
        for (int x = 0; x < ts.stride; ++x) stray += (y < 0 || y >= 2 || x >= 3) && ts.at(x, y) != sentinel;
    EXPECT_EQ(stray, 0);

    std::vector<uint32_t> back(6, sentinel);
    surface_to_rgb(ts.s, {back.data(), 3, 2, 3});
    EXPECT_EQ(back, rgb);
}

INSTANTIATE_TEST_SUITE_P(Table, Layout, testing::ValuesIn(layouts), [](const auto &i) { return i.param.name; });

// A run of frames, the title's included, into a surface of the given
// layout, each read back as 0x00RRGGBB.
std::vector<std::vector<uint32_t>> run_frames(const layout_case &c, const std::vector<uint32_t> &logo) {
    constexpr int w = 320, h = 240;
    set_up_scene(w, h);
    logo_pix = const_cast<uint32_t *>(logo.data());
    logo_x = 40;
    logo_y = 30;
    title_pending = 1;

    test_surface ts(w, h, 5, c.rmask, c.gmask, c.bmask, c.amask);
    // A 0x00RRGGBB surface is drawn over what it holds: start it with the
    // background that the other layouts' buffers start with.
    if (is_rgb_layout(ts.s->format)) SDL_FillRect(ts.s, nullptr, 0x60);
    std::vector<std::vector<uint32_t>> frames;
    int stray = 0, transparent = 0;
    const auto draw = [&ts](unsigned t) { render_frame(ts.s, t); };
    render_frames(draw, 0, 7, [&](unsigned, unsigned) {
        std::vector<uint32_t> rgb(w * h);
        surface_to_rgb(ts.s, {rgb.data(), w, h, w});
        frames.push_back(rgb);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) transparent += (ts.at(x, y) & c.amask) != c.amask;
        return 0;
    });
    for (int y = -1; y <= h; ++y)
        for (int x = 0; x < ts.stride; ++x)
            if (y < 0 || y >= h || x >= w) stray += ts.at(x, y) != sentinel;
    EXPECT_EQ(stray, 0) << c.name;
    EXPECT_EQ(transparent, 0) << c.name;
    logo_pix = nullptr;
    tq_delete_textures(1, &floor_tex);  // the next set-up forgets the texture table
    tq_destroy();
    return frames;
}

TEST(LayoutFrames, match_the_frames_of_a_0x00rrggbb_surface) {
    std::vector<uint32_t> logo(40 * 30);
    for (std::size_t i = 0; i < logo.size(); ++i) logo[i] = 0x00305000u | static_cast<uint32_t>(i * 7 % 256);
    auto want = run_frames(layouts[0], logo);
    ASSERT_EQ(want.size(), 8u);
    EXPECT_EQ(want[0][0], logo[0]) << "no title in the first frame";
    EXPECT_EQ(want[7][0], logo[0]) << "the title's strip was not kept";
    EXPECT_EQ(want[0][319], 0x60u) << "no background beside the title";
    for (std::size_t i = 1; i < std::size(layouts); ++i) {
        auto got = run_frames(layouts[i], logo);
        for (std::size_t k = 0; k < want.size(); ++k) EXPECT_TRUE(got[k] == want[k]) << layouts[i].name << " frame " << k;
    }
}

}  // namespace
