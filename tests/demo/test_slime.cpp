// The slime compositor on synthetic frames: which past frame each row
// shows, only non-zero words drawn, nothing outside the window written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo.h"

namespace {

// Age in frames of what band row r shows, as the delay line is meant to
// work: the delay falls by one frame every two rows, shifted by hack, and
// wraps after 110 frames.
int age_of_row(int r, int h) {
    int step = (r + h) / 2 % slime_frames;
    return step == 0 ? 0 : slime_frames - step;
}

TEST(SlimePattern, worked_example_of_the_default_offset) {
    // With hack 152: rows 0-1 show a frame 34 old, the age falls to 0 at
    // rows 68-69, jumps to the oldest at 70-71, is 0 again at 288-289, and
    // the last row of a 360-row band is 75 frames old.
    EXPECT_EQ(age_of_row(0, 152), 34);
    EXPECT_EQ(age_of_row(1, 152), 34);
    EXPECT_EQ(age_of_row(66, 152), 1);
    EXPECT_EQ(age_of_row(68, 152), 0);
    EXPECT_EQ(age_of_row(69, 152), 0);
    EXPECT_EQ(age_of_row(70, 152), 109);
    EXPECT_EQ(age_of_row(288, 152), 0);
    EXPECT_EQ(age_of_row(359, 152), 75);
    EXPECT_EQ(age_of_row(2, 0), 109);
}

// Word of frame n at window row r, column c of the cube pass: distinct per
// frame and column, and 0 (nothing drawn) on a diagonal pattern.
uint32_t cube_word(int n, int r, int c) {
    if ((r + c + n) % 7 == 0) return 0;
    return static_cast<uint32_t>(n + 1) << 12 | static_cast<uint32_t>(c);
}

constexpr uint32_t floor_word = 0x00ABCDEFu;

struct slime_case {
    int hack;
    int first, rows, cols;  // the part of the window inside the surface
};

// Names the case in test output (and keeps the printer off padding bytes).
inline void PrintTo(const slime_case &c, std::ostream *os) { *os << "hack " << c.hack << " rows " << c.first << "+" << c.rows << " cols " << c.cols; }

// Runs `count` frames through a freshly allocated ring for a 640x480 window
// and returns each frame's band (xres words per row, floor_word where no
// cube word was drawn). The whole band is checked: columns outside the
// window must keep the floor.
std::vector<std::vector<uint32_t>> run_frames(const slime_case &c, int count) {
    xres = 640;
    yres = 480;
    set_geometry();
    testing::internal::CaptureStdout();
    alloc_slime();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "allocating: 48 mb for slime buffers\n");
    hack = c.hack;
    int hoff = (xres - slime_vp_x) / 2;

    std::vector<uint32_t> cube(static_cast<std::size_t>(vp_x) * vp_y);
    std::vector<std::vector<uint32_t>> out;
    for (int n = 0; n < count; ++n) {
        for (int r = 0; r < vp_y; ++r)
            for (int x = 0; x < vp_x; ++x)
                cube[static_cast<std::size_t>(r) * vp_x + x] = cube_word(n, r, x - hoff);
        std::vector<uint32_t> band(static_cast<std::size_t>(xres) * c.rows, floor_word);
        slime(band.data() + hoff, static_cast<std::size_t>(xres), cube.data() + hoff, c.first, c.rows, c.cols);
        out.push_back(std::move(band));
    }
    hack = 152;
    return out;
}

class SlimeFrames : public testing::TestWithParam<slime_case> {};

TEST_P(SlimeFrames, rows_show_their_delayed_frame) {
    const slime_case &c = GetParam();
    const int count = 2 * slime_frames + 10;  // through the ring twice
    std::vector<std::vector<uint32_t>> bands = run_frames(c, count);
    int hoff = (xres - slime_vp_x) / 2;
    for (int n = 0; n < count; ++n) {
        int wrong = 0;
        for (int r = c.first; r < c.first + c.rows; ++r) {
            int shown = n - age_of_row(r, c.hack);  // frame shown by this row; < 0: none yet
            for (int x = 0; x < xres; ++x) {
                int col = x - hoff;
                uint32_t want = floor_word;
                if (col >= 0 && col < c.cols && shown >= 0 && cube_word(shown, r, col) != 0)
                    want = cube_word(shown, r, col);
                uint32_t got = bands[n][static_cast<std::size_t>(r - c.first) * xres + x];
                if (got != want && ++wrong <= 3)
                    ADD_FAILURE() << "frame " << n << " row " << r << " column " << x << ": " << std::hex << got
                                  << " instead of " << want;
            }
        }
        ASSERT_EQ(wrong, 0) << "frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SlimeFrames,
                         testing::Values(slime_case{152, 0, 360, 320},  // the default
                                         slime_case{0, 0, 360, 320},
                                         slime_case{3, 0, 360, 320},     // odd offset: pairs shift by a row
                                         slime_case{152, 30, 300, 320},  // window cropped to a 300-row surface
                                         slime_case{152, 0, 360, 100}),  // surface narrower than the window
                         [](const auto &i) {
                             const slime_case &c = i.param;
                             return "hack" + std::to_string(c.hack) + "_rows" + std::to_string(c.first) + "_" +
                                    std::to_string(c.first + c.rows) + "_cols" + std::to_string(c.cols);
                         });

TEST(SlimePattern, first_frame_shows_only_the_current_rows) {
    std::vector<std::vector<uint32_t>> bands = run_frames({152, 0, 360, 320}, 1);
    std::vector<int> rows_with_cube;
    for (int r = 0; r < 360; ++r)
        for (int x = 0; x < 640; ++x)
            if (bands[0][static_cast<std::size_t>(r) * 640 + x] != floor_word) {
                rows_with_cube.push_back(r);
                break;
            }
    EXPECT_EQ(rows_with_cube, (std::vector<int>{68, 69, 288, 289}));
}

TEST(SlimePattern, offset_220_looks_like_0) {
    std::vector<std::vector<uint32_t>> zero = run_frames({0, 0, 360, 320}, 120);
    std::vector<std::vector<uint32_t>> wrapped = run_frames({220, 0, 360, 320}, 120);
    EXPECT_TRUE(zero == wrapped);
    std::vector<std::vector<uint32_t>> other = run_frames({2, 0, 360, 320}, 120);
    EXPECT_FALSE(zero == other);
}

}  // namespace
