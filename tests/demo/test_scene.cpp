// Band geometry, the title's colour order and placement, the band copy, and
// whole frames rendered into off-screen surfaces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo.h"
#include "scene_fixture.h"
#include "surface.h"
#include <tarq/tarq.h>

namespace {

struct geometry_case {
    int xres, yres;
    int vp_y, band_top, voffset, slime_vp_x;
};

// Names the case in test output (and keeps the printer off padding bytes).
inline void PrintTo(const geometry_case &c, std::ostream *os) { *os << c.xres << "x" << c.yres; }

const geometry_case geometry_cases[] = {
    {640, 480, 360, 60, 38400, 320},
    {640, 360, 360, 0, 0, 320},         // the band fills the window
    {640, 481, 360, 60, 38400, 320},    // odd difference: 60 rows above, 61 below
    {640, 300, 360, -30, -19200, 320},  // shorter than the band
    {800, 600, 450, 75, 60000, 400},
    {1024, 768, 576, 96, 98304, 512},
    {1920, 1080, 1080, 0, 0, 960},
    {1, 1, 0, 0, 0, 0},
};

class Geometry : public testing::TestWithParam<geometry_case> {};

TEST_P(Geometry, band_and_slime_window) {
    const geometry_case &c = GetParam();
    xres = c.xres;
    yres = c.yres;
    set_geometry();
    EXPECT_EQ(vp_x, c.xres);
    EXPECT_EQ(vp_y, c.vp_y);
    EXPECT_EQ(band_top, c.band_top);
    EXPECT_EQ(voffset, c.voffset);
    EXPECT_EQ(slime_vp_x, c.slime_vp_x);
    EXPECT_EQ(slime_vp_y, c.vp_y);
}

INSTANTIATE_TEST_SUITE_P(Table, Geometry, testing::ValuesIn(geometry_cases), [](const auto &i) {
    return std::to_string(i.param.xres) + "x" + std::to_string(i.param.yres);
});

// The loader keeps red in the low byte; load_title leaves 0x00RRGGBB words.
TEST(Title, loads_in_surface_colour_order) {
    char dir[] = "/tmp/ombrix-title-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/title.ppm";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const unsigned char ppm[] = "P6\n3 1\n255\n\xFF\x00\x00\x00\x00\xFF\x11\x22\x33";
    std::fwrite(ppm, 1, sizeof ppm - 1, f);
    std::fclose(f);

    std::vector<char> cwd(4096);
    ASSERT_NE(getcwd(cwd.data(), cwd.size()), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    load_title();
    ASSERT_EQ(chdir(cwd.data()), 0);
    std::remove(path.c_str());
    rmdir(dir);

    ASSERT_NE(logo_pix, nullptr);
    EXPECT_EQ(logo_x, 3);
    EXPECT_EQ(logo_y, 1);
    EXPECT_EQ(logo_pix[0], 0x00FF0000u);  // red
    EXPECT_EQ(logo_pix[1], 0x000000FFu);  // blue
    EXPECT_EQ(logo_pix[2], 0x00112233u);
    std::free(logo_pix);
    logo_pix = nullptr;
}

// A test band: every word distinct and non-zero.
std::vector<uint32_t> numbered_band() {
    std::vector<uint32_t> buf(static_cast<std::size_t>(vp_x) * vp_y);
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = 0x01000000u + static_cast<uint32_t>(i);
    return buf;
}

struct copy_case {
    int w, h, pad;
};

// Names the case in test output (and keeps the printer off padding bytes).
inline void PrintTo(const copy_case &c, std::ostream *os) { *os << c.w << "x" << c.h << " pad " << c.pad; }

class BandCopy : public testing::TestWithParam<copy_case> {};

// The band lands at row band_top through the pitch, cropped to the rows and
// columns of the surface; nothing else is written.
TEST_P(BandCopy, lands_in_the_band_rows_only) {
    const copy_case &c = GetParam();
    xres = c.w;
    yres = c.h;
    set_geometry();
    std::vector<uint32_t> band = numbered_band();
    test_surface ts(c.w, c.h, c.pad);
    copy_band(surface_view(ts.s), band.data());
    int wrong = 0;
    for (int y = -1; y <= c.h; ++y)
        for (int x = 0; x < ts.stride; ++x) {
            int r = y - band_top;
            bool inside = y >= 0 && y < c.h && x < c.w && r >= 0 && r < vp_y;
            uint32_t want = inside ? band[static_cast<std::size_t>(r) * vp_x + x] : sentinel;
            if (ts.at(x, y) != want && ++wrong <= 5) ADD_FAILURE() << "word at " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BandCopy,
                         testing::Values(copy_case{640, 480, 0}, copy_case{640, 480, 24}, copy_case{640, 481, 0},
                                         copy_case{640, 360, 8}, copy_case{640, 300, 0},
                                         copy_case{640, 300, 16}),
                         [](const auto &i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h) + "_pad" +
                                    std::to_string(i.param.pad);
                         });

struct title_case {
    int logo_w, logo_h, w, h, pad;
};

// Names the case in test output (and keeps the printer off padding bytes).
inline void PrintTo(const title_case &c, std::ostream *os) { *os << c.logo_w << "x" << c.logo_h << " on " << c.w << "x" << c.h << " pad " << c.pad; }

class TitleCopy : public testing::TestWithParam<title_case> {};

// The picture keeps its shape whatever its width and never runs past the
// surface's rows or columns.
TEST_P(TitleCopy, row_by_row_into_the_corner) {
    const title_case &c = GetParam();
    std::vector<uint32_t> logo(static_cast<std::size_t>(c.logo_w) * c.logo_h);
    for (std::size_t i = 0; i < logo.size(); ++i) logo[i] = 0x00500000u + static_cast<uint32_t>(i);
    logo_pix = logo.data();
    logo_x = c.logo_w;
    logo_y = c.logo_h;
    test_surface ts(c.w, c.h, c.pad);
    copy_title(surface_view(ts.s));
    logo_pix = nullptr;
    int wrong = 0;
    for (int y = -1; y <= c.h; ++y)
        for (int x = 0; x < ts.stride; ++x) {
            bool inside = y >= 0 && y < c.h && y < c.logo_h && x < c.w && x < c.logo_w;
            uint32_t want = inside ? logo[static_cast<std::size_t>(y) * c.logo_w + x] : sentinel;
            if (ts.at(x, y) != want && ++wrong <= 5) ADD_FAILURE() << "word at " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, TitleCopy,
                         testing::Values(title_case{640, 480, 640, 480, 0}, title_case{320, 100, 640, 480, 0},
                                         title_case{640, 480, 800, 600, 12}, title_case{1000, 700, 640, 480, 0},
                                         title_case{700, 200, 640, 300, 4}),
                         [](const auto &i) {
                             const title_case &c = i.param;
                             return std::to_string(c.logo_w) + "x" + std::to_string(c.logo_h) + "_into_" +
                                    std::to_string(c.w) + "x" + std::to_string(c.h) + "_pad" + std::to_string(c.pad);
                         });

// One of the checker's two colours, 0xFFAA40 and 0x80FFA0, as the texture
// modulation by white leaves them (within two steps per channel).
bool is_floor(uint32_t w) {
    auto near = [w](uint32_t c) {
        for (int shift = 0; shift < 24; shift += 8) {
            int d = static_cast<int>(w >> shift & 0xFF) - static_cast<int>(c >> shift & 0xFF);
            if (d < -2 || d > 2) return false;
        }
        return true;
    };
    return near(0xFFAA40) || near(0x80FFA0);
}

// First frame: the title over the top; second frame: the floor in the band
// and the title's strips kept; rows are found through the pitch.
TEST(Frame, title_first_then_floor_in_the_band) {
    set_up_scene(640, 480);
    std::vector<uint32_t> logo(640 * 480);
    for (std::size_t i = 0; i < logo.size(); ++i) logo[i] = 0x00300000u | static_cast<uint32_t>(i % 0xFFFF);
    logo_pix = logo.data();
    logo_x = 640;
    logo_y = 480;
    title_pending = 1;
    test_surface ts(640, 480, 32);
    SDL_FillRect(ts.s, nullptr, 0x60);

    render_frame(ts.s, frame_period_ms);
    EXPECT_EQ(title_pending, 0);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (ts.at(x, y) != logo[static_cast<std::size_t>(y) * 640 + x]) ++wrong;
    EXPECT_EQ(wrong, 0) << "first frame is not the title";

    render_frame(ts.s, 2 * frame_period_ms);
    logo_pix = nullptr;
    int strip_wrong = 0, floor_words = 0, stray = 0;
    for (int y = -1; y <= 480; ++y)
        for (int x = 0; x < ts.stride; ++x) {
            bool surface = y >= 0 && y < 480 && x < 640;
            if (!surface) stray += ts.at(x, y) != sentinel;
            else if (y < 60 || y >= 420) strip_wrong += ts.at(x, y) != logo[static_cast<std::size_t>(y) * 640 + x];
            else floor_words += is_floor(ts.at(x, y));
        }
    EXPECT_EQ(strip_wrong, 0);
    EXPECT_EQ(stray, 0);
    EXPECT_GT(floor_words, 640 * 360 / 8) << "no checkered floor in the band";
    tq_destroy();
}

// A window less tall than the band: the band's middle rows fill it, the
// cube's window included, and nothing lands outside the surface.
TEST(Frame, short_window_crops_the_band) {
    set_up_scene(640, 300);
    test_surface ts(640, 300, 8);
    int floor_words = 0, stray = 0;
    for (unsigned t = frame_period_ms; t <= 30 * frame_period_ms; t += frame_period_ms) render_frame(ts.s, t);
    for (int y = -1; y <= 300; ++y)
        for (int x = 0; x < ts.stride; ++x) {
            if (y >= 0 && y < 300 && x < 640) floor_words += is_floor(ts.at(x, y));
            else stray += ts.at(x, y) != sentinel;
        }
    EXPECT_EQ(stray, 0);
    EXPECT_GT(floor_words, 640 * 300 / 10);
    tq_destroy();
}

}  // namespace
