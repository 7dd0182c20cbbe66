// The exactness runs' own PNG decoder against libpng: every committed
// reference picture decodes to the same words, so neither can drift from
// the other; pictures libpng writes with every compression level and every
// row filter come back word for word; damaged and unsupported files are
// refused without touching the outputs.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "png_decode.h"
#include "png_read.h"

namespace {

// 0x00RRGGBB words that differ in every byte from their neighbours, so
// that a wrong filter predictor or a misplaced copy shows.
std::vector<std::uint32_t> pattern(int w, int h) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(w) * h);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t noise = (seed >> 8) & 0x3f3f3fu;
            words[static_cast<std::size_t>(y) * w + x] =
                ((static_cast<std::uint32_t>(x * 5) & 0xffu) << 16 | (static_cast<std::uint32_t>(y * 3) & 0xffu) << 8 |
                 (static_cast<std::uint32_t>(x + y) & 0xffu)) ^
                noise;
        }
    return words;
}

// A PNG written by libpng into memory: colour type and bit depth as given,
// the words' bytes as samples (RGB, or RGB plus an opaque alpha, or the red
// byte as grey).
std::vector<std::uint8_t> libpng_file(const std::vector<std::uint32_t> &words, int w, int h, int level, int filters,
                                      int colour_type = PNG_COLOR_TYPE_RGB, int interlace = PNG_INTERLACE_NONE,
                                      int strategy = Z_DEFAULT_STRATEGY) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng failed to write the test picture";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto *v = static_cast<std::vector<std::uint8_t> *>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_compression_level(png, level);
    png_set_compression_strategy(png, strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, colour_type, interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = colour_type == PNG_COLOR_TYPE_RGB ? 3 : colour_type == PNG_COLOR_TYPE_RGBA ? 4
                                                                                                    : 1;
    std::vector<png_byte> rows(static_cast<std::size_t>(w) * channels * h);
    std::vector<png_bytep> pointers(h);
    for (int y = 0; y < h; ++y) {
        pointers[y] = &rows[static_cast<std::size_t>(y) * w * channels];
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = words[static_cast<std::size_t>(y) * w + x];
            const png_byte rgba[4] = {static_cast<png_byte>(v >> 16), static_cast<png_byte>(v >> 8),
                                      static_cast<png_byte>(v), 0xff};
            for (int c = 0; c < channels; ++c) pointers[y][x * channels + c] = rgba[c];
        }
    }
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PngDecode, CommittedPicturesDecodeAsLibpngReadsThem) {
    int checked = 0;
    for (const char *dir : {SOURCE_DIR "/tests/golden/png", SOURCE_DIR "/tests/frames/ref"}) {
        for (const auto &entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".png") continue;
            const std::string path = entry.path().string();
            SCOPED_TRACE(path);
            int lw = 0, lh = 0, rgb8 = 0;
            std::uint32_t *by_libpng = read_png_rgb(path.c_str(), &lw, &lh, &rgb8);
            ASSERT_NE(by_libpng, nullptr);
            std::vector<std::uint32_t> expected(by_libpng, by_libpng + static_cast<std::size_t>(lw) * lh);
            std::free(by_libpng);
            ASSERT_EQ(rgb8, 1) << "the reference pictures are 8-bit RGB";

            std::vector<std::uint8_t> file;
            ASSERT_TRUE(exact::read_file(path, file));
            std::vector<std::uint32_t> words;
            int w = 0, h = 0;
            std::string error;
            ASSERT_TRUE(exact::decode_png_rgb8(file, words, w, h, error)) << error;
            EXPECT_EQ(w, lw);
            EXPECT_EQ(h, lh);
            EXPECT_TRUE(words == expected);
            ++checked;
        }
    }
    EXPECT_GE(checked, 20);
}

struct written_case {
    const char *name;
    int level;     // zlib level: 0 gives stored blocks
    int filters;   // the row filters libpng may choose from
    int strategy;  // Z_FIXED forces the fixed codes
};

void PrintTo(const written_case &c, std::ostream *os) { *os << c.name; }

class PngWritten : public testing::TestWithParam<written_case> {};

// 157 x 150: more than 64 KiB of rows, so a stored stream has several blocks.
TEST_P(PngWritten, ComesBackWordForWord) {
    const written_case &c = GetParam();
    const int w = 157, h = 150;
    const std::vector<std::uint32_t> words = pattern(w, h);
    const std::vector<std::uint8_t> file =
        libpng_file(words, w, h, c.level, c.filters, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, c.strategy);
    std::vector<std::uint32_t> decoded;
    int dw = 0, dh = 0;
    std::string error;
    ASSERT_TRUE(exact::decode_png_rgb8(file, decoded, dw, dh, error)) << error;
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    EXPECT_TRUE(decoded == words);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PngWritten,
    testing::Values(written_case{"stored", 0, PNG_FILTER_NONE, Z_DEFAULT_STRATEGY},
                    written_case{"fixed_codes_sub", 6, PNG_FILTER_SUB, Z_FIXED},
                    written_case{"fast_up", 1, PNG_FILTER_UP, Z_DEFAULT_STRATEGY},
                    written_case{"best_average", 9, PNG_FILTER_AVG, Z_DEFAULT_STRATEGY},
                    written_case{"best_paeth", 9, PNG_FILTER_PAETH, Z_DEFAULT_STRATEGY},
                    written_case{"best_any", 9, PNG_ALL_FILTERS, Z_DEFAULT_STRATEGY}),
    [](const auto &info) { return std::string(info.param.name); });

// Refused files leave the outputs as they were.
void expect_refused(const std::vector<std::uint8_t> &file, const char *why) {
    std::vector<std::uint32_t> words{7};
    int w = -1, h = -1;
    std::string error;
    EXPECT_FALSE(exact::decode_png_rgb8(file, words, w, h, error)) << why;
    EXPECT_FALSE(error.empty()) << why;
    EXPECT_EQ(words, std::vector<std::uint32_t>{7}) << why;
    EXPECT_EQ(w, -1) << why;
    EXPECT_EQ(h, -1) << why;
}

TEST(PngDecode, RefusesDamagedAndOtherKindsOfPicture) {
    const int w = 40, h = 30;
    const std::vector<std::uint32_t> words = pattern(w, h);
    const std::vector<std::uint8_t> good = libpng_file(words, w, h, 9, PNG_ALL_FILTERS);
    ASSERT_GT(good.size(), 100u);

    for (std::size_t keep : {std::size_t{0}, std::size_t{7}, std::size_t{30}, good.size() / 2, good.size() - 13})
        expect_refused(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(keep)), "truncated");

    // A flipped bit inside the compressed rows: a bad code, a distance out
    // of reach, or rows that no longer match the zlib checksum.
    for (std::size_t at : {std::size_t{60}, good.size() / 2, good.size() - 20}) {
        std::vector<std::uint8_t> damaged = good;
        damaged[at] ^= 0x10;
        expect_refused(damaged, "damaged data");
    }

    expect_refused(libpng_file(words, w, h, 9, PNG_ALL_FILTERS, PNG_COLOR_TYPE_RGBA), "RGBA");
    expect_refused(libpng_file(words, w, h, 9, PNG_ALL_FILTERS, PNG_COLOR_TYPE_GRAY), "grey");
    expect_refused(libpng_file(words, w, h, 9, PNG_ALL_FILTERS, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7), "interlaced");
}

}  // namespace
