// The PNG writer: pictures read back through libpng word for word, padded
// rows, the alpha byte ignored, refused arguments and failed writes, and
// what a replaced picture keeps.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "snapshot_io.h"
#include "png_write.h"

namespace {

// A file in the build tree's output directory, made here so that these
// tests do not depend on another test having made it first.
std::string scratch(const std::string &name) {
    std::filesystem::create_directories(OUT_DIR);
    return std::string(OUT_DIR) + "/png-" + name + ".png";
}

struct round_trip_case {
    const char *name;
    int w, h, pad;  // pad: words after each row that must not be written
};

void PrintTo(const round_trip_case &c, std::ostream *os) { *os << c.name; }

class PngRoundTrip : public testing::TestWithParam<round_trip_case> {};

// Every word distinct in all three colour bytes, alpha bytes set, padding
// filled with a colour that must not appear.
TEST_P(PngRoundTrip, gives_back_every_colour_byte) {
    const round_trip_case &c = GetParam();
    std::size_t stride = static_cast<std::size_t>(c.w) + c.pad;
    std::vector<uint32_t> words(stride * c.h, 0x00FFFFFFu);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            uint32_t i = static_cast<uint32_t>(y * c.w + x);
            words[y * stride + x] = (i * 0x9E3779B1u) ^ (i << 24);  // alpha byte varies too
        }
    std::string path = scratch(c.name);
    ASSERT_EQ(write_png_rgb(path.c_str(), words.data(), c.w, c.h, stride), 0);
    picture p;
    ASSERT_TRUE(read_png(path, &p));
    EXPECT_TRUE(p.rgb8) << "not an 8-bit RGB file";
    ASSERT_EQ(p.w, c.w);
    ASSERT_EQ(p.h, c.h);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            uint32_t want = words[y * stride + x] & 0x00FFFFFFu;
            if (p.words[static_cast<std::size_t>(y) * c.w + x] != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Table, PngRoundTrip,
                         testing::Values(round_trip_case{"one_pixel", 1, 1, 0}, round_trip_case{"padded", 7, 3, 5},
                                         round_trip_case{"wide", 1000, 2, 0}, round_trip_case{"tall", 3, 400, 1}),
                         [](const auto &i) { return std::string(i.param.name); });

// Red, green and blue land in their own channels (a swapped order would
// still round-trip through a reader with the same mistake).
TEST(PngWriter, channels_in_order) {
    const uint32_t words[3] = {0x00FF0000u, 0x0000FF00u, 0xFF0000FFu};
    std::string path = scratch("channels");
    ASSERT_EQ(write_png_rgb(path.c_str(), words, 3, 1, 3), 0);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    img.format = PNG_FORMAT_RGB;
    unsigned char bytes[9];
    ASSERT_EQ(PNG_IMAGE_SIZE(img), sizeof bytes);
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, bytes, 0, nullptr));
    const unsigned char want[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(bytes[i], want[i]) << "byte " << i;
    std::remove(path.c_str());
}

TEST(PngWriter, refuses_bad_arguments_without_a_file) {
    const uint32_t words[4] = {1, 2, 3, 4};
    std::string path = scratch("refused");
    std::remove(path.c_str());
    struct {
        const uint32_t *words;
        int w, h;
        std::size_t stride;
    } cases[] = {
        {words, 0, 1, 1},
        {words, 1, 0, 1},
        {words, -1, 1, 1},
        {words, 2, 2, 1},
        {nullptr, 1, 1, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(write_png_rgb(path.c_str(), c.words, c.w, c.h, c.stride), -1) << c.w << "x" << c.h;
        struct stat st;
        EXPECT_NE(stat(path.c_str(), &st), 0) << "a file was left for " << c.w << "x" << c.h;
    }
    EXPECT_EQ(write_png_rgb(nullptr, words, 1, 1, 1), -1);
}

TEST(PngWriter, failed_writes_report_and_leave_devices_alone) {
    const uint32_t words[4] = {1, 2, 3, 4};
    EXPECT_EQ(write_png_rgb("/nonexistent-dir/x.png", words, 2, 2, 2), -1);
    struct stat st;
    if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full on this machine";
    EXPECT_EQ(write_png_rgb("/dev/full", words, 2, 2, 2), -1);
    ASSERT_EQ(stat("/dev/full", &st), 0) << "the writer removed /dev/full";
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Replacing a picture keeps what the user set up around it: the old file's
// permission bits, and a symbolic link, whose target is what gets replaced.
TEST(PngWriter, replacing_keeps_the_mode_and_symbolic_links) {
    const uint32_t words[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    const std::string target = scratch("replaced"), link = scratch("link");
    std::remove(target.c_str());
    std::remove(link.c_str());
    ASSERT_EQ(write_png_rgb(target.c_str(), words, 1, 1, 1), 0);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(write_png_rgb(link.c_str(), words, 2, 2, 2), 0);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    picture p;
    ASSERT_TRUE(read_png(target, &p));
    EXPECT_EQ(p.words, std::vector<uint32_t>(words, words + 4));
    std::remove(link.c_str());
    std::remove(target.c_str());
}

}  // namespace
