// Golden scenes: each is drawn from a fresh context and its colour and depth
// words are compared exactly with the committed references (hashes in
// golden.txt, the colour picture in png/), at several thread counts with
// every polygon cut into bands. Every polygon is also drawn by
// the reference rasterizer, which must agree word for word. On failure the
// actual picture and a difference picture go to golden-out/ in the build
// tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "golden_io.h"
#include "raster/bands.h"
#include "raster/lanes_wide.h"
#include "reference_lines.h"
#include "reference_raster.h"
#include "scenes.h"

namespace golden {
// Names the scene in test output instead of dumping its bytes.
void PrintTo(const scene &s, std::ostream *out) { *out << s.name; }
}  // namespace golden

namespace {

std::vector<std::uint32_t> ref_pixels;
std::vector<fixed> ref_depths;
ref_target ref;

void draw_reference(const raster_vertex *v, int count) { reference_draw_polygon(v, count, ref); }
void draw_reference_line(const tq::drawn_line &l) { reference_draw_line(l, ref); }

// Writes the actual picture, and beside it one that is red where its colour
// differs from `expected` (an RGB picture of the same size, if there is one)
// and a dimmed copy of the actual picture elsewhere.
std::string write_failure_pictures(const std::string &name, const golden::picture &p,
                                   const std::vector<std::uint32_t> *expected) {
    std::filesystem::create_directories(OUT_DIR);
    const std::string actual = std::string(OUT_DIR) + "/" + name + ".actual.png";
    golden::write_png(actual, p.colour.data(), p.width, p.height);
    std::string text = "actual picture: " + actual;
    if (expected) {
        std::vector<std::uint32_t> diff(p.colour.size());
        for (std::size_t i = 0; i < diff.size(); ++i) {
            const std::uint32_t w = p.colour[i];
            diff[i] = ((w ^ (*expected)[i]) & 0xffffffu) ? 0xff0000u : ((w >> 2) & 0x3f3f3fu);
        }
        const std::string path = std::string(OUT_DIR) + "/" + name + ".diff.png";
        golden::write_png(path, diff.data(), p.width, p.height);
        text += "\ndifference picture: " + path;
    }
    return text;
}

// Where the spans take eight lanes: one thread drawing with four instead,
// so that both widths draw every scene on this machine.
constexpr int four_lanes = -2;

bool eight_lanes() {
#if TQ_HAVE_WIDE_LANES
    return tq::raster::cpu_has_avx2();
#else
    return false;
#endif
}

// Thread counts every scene is drawn with: none set (drawn at once, call
// by call), one (queued and drawn in bands one after the other), a few
// that cut the rows unevenly, and one per core (0); and four_lanes.
constexpr int count_not_set = -1;

std::vector<int> thread_counts() {
    std::vector<int> counts{count_not_set, 1, 2, 3, 7};
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (std::find(counts.begin(), counts.end(), cores) == counts.end()) counts.push_back(0);
    if (eight_lanes()) counts.push_back(four_lanes);
    return counts;
}

void set_eight_lanes([[maybe_unused]] bool on) {
#if TQ_HAVE_WIDE_LANES
    tq::raster::wide_lanes = on && tq::raster::cpu_has_avx2();
#endif
}

class Golden : public ::testing::TestWithParam<std::tuple<golden::scene, int>> {
protected:
    void TearDown() override {
        golden::on_polygon = nullptr;
        golden::on_line = nullptr;
        release_context();
        tq::raster::rs.band_limit = {};
        set_eight_lanes(true);
    }
};

TEST_P(Golden, MatchesReferenceAndReferenceRasterizer) {
    const golden::scene &s = std::get<0>(GetParam());
    golden::fresh_context(s.width, s.height, s);
    ASSERT_NE(state.fb.pixels, nullptr);
    // The scenes are small: with the limits at their least, every polygon
    // of two rows or more is cut into bands, as many as the threads take,
    // and one thread draws a flush in bands too.
    const int threads = std::get<1>(GetParam());
    if (threads == four_lanes) set_eight_lanes(false);
    if (threads != count_not_set) tq_set_thread_count(threads == four_lanes ? 1 : threads);
    tq::raster::rs.band_limit = {1, 1, 1};
    const std::size_t n = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
    ref_pixels.assign(state.fb.pixels, state.fb.pixels + n);
    ref_depths.assign(state.fb.zbuffer, state.fb.zbuffer + n);
    ref = ref_target_for_state(ref_pixels.data(), ref_depths.data(), s.width, s.height);
    golden::on_polygon = draw_reference;
    golden::on_line = draw_reference_line;
    s.draw(s.width, s.height);
    golden::on_polygon = nullptr;
    golden::on_line = nullptr;
    // With several threads the polygons since the last flush are still
    // queued; the hook above reads none of tarq's buffers or tables.
    tq_finish();

    golden::picture p;
    p.width = s.width;
    p.height = s.height;
    p.colour.assign(state.fb.pixels, state.fb.pixels + n);
    p.depth.assign(state.fb.zbuffer, state.fb.zbuffer + n);

    // The library against the reference rasterizer.
    for (std::size_t i = 0; i < n; ++i) {
        if (p.colour[i] != ref_pixels[i] || p.depth[i] != ref_depths[i]) {
            ADD_FAILURE() << s.name << ": library and reference rasterizer differ first at (" << i % s.width << ", "
                          << i / s.width << "): library 0x" << std::hex << p.colour[i] << " depth " << std::dec
                          << p.depth[i] << ", reference 0x" << std::hex << ref_pixels[i] << " depth " << std::dec
                          << ref_depths[i];
            break;
        }
    }

    // The committed references.
    const auto read = [](const std::string &path, std::vector<std::uint32_t> &words, int &w, int &h, std::string &) {
        return golden::read_png(path, words, w, h);
    };
    const golden::scene_check c = golden::check_scene(s, p, GOLDEN_DIR, read);
    if (!c.problems.empty()) {
        std::string problems;
        for (const std::string &line : c.problems) problems += line + "\n";
        ADD_FAILURE() << s.name << " does not match its reference (golden_update rewrites them, see the README):\n"
                      << problems << write_failure_pictures(s.name, p, c.expected.empty() ? nullptr : &c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Golden, ::testing::Combine(::testing::ValuesIn(golden::scenes()), ::testing::ValuesIn(thread_counts())),
                         [](const auto &info) {
                             const int n = std::get<1>(info.param);
                             const std::string scene = std::get<0>(info.param).name;
                             if (n == four_lanes) return scene + "_j1_lanes4";
                             if (n == count_not_set) return scene + "_at_once";
                             return scene + "_j" + (n > 0 ? std::to_string(n) : std::string("cores"));
                         });

// A reference line for a scene that no longer exists is a leftover.
TEST(GoldenTable, NamesOnlyExistingScenes) {
    std::map<std::string, golden::reference> table;
    std::string error;
    ASSERT_TRUE(golden::read_table(std::string(GOLDEN_DIR) + "/golden.txt", table, error)) << error;
    for (const auto &[name, r] : table) {
        bool known = false;
        for (const golden::scene &s : golden::scenes()) known = known || name == s.name;
        EXPECT_TRUE(known) << name << " is in golden.txt but not a scene";
    }
}

// The hash is FNV-1a 64 over little-endian bytes: the empty input gives the
// offset basis, and one word is four bytes, low byte first.
TEST(GoldenHash, IsFnv1aOverLittleEndianBytes) {
    EXPECT_EQ(golden::fnv1a(static_cast<const std::uint32_t *>(nullptr), 0), 0xcbf29ce484222325ull);
    const std::uint32_t word = 0x64636261u;  // the bytes "abcd"
    EXPECT_EQ(golden::fnv1a(&word, 1), 0xfc179f83ee0724ddull);
}

}  // namespace
