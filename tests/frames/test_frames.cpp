// Golden frames: the demo rendered by ombrix-snapshot at fixed sizes, delay
// offsets and times, with several thread counts, compared exactly with the
// committed references. The
// rows come from frames.txt, which tools/update_frames.sh reads as well. On
// a mismatch the actual frame and a difference picture (differing pixels
// magenta over the dimmed reference) stay in the build tree, and the first
// differing pixels are printed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "frames_table.h"
#include "snapshot_io.h"
#include "png_write.h"

// Names the row in test output instead of dumping its bytes.
void PrintTo(const golden_row &r, std::ostream *os) { *os << r.name; }

namespace {

// Compares one frame; on a mismatch writes the difference picture beside
// the actual one and reports where the pictures part.
void compare(const std::string &ref_path, const std::string &actual_path, const std::string &diff_path) {
    picture ref, actual;
    ASSERT_TRUE(read_png(actual_path, &actual)) << "ombrix-snapshot wrote no readable " << actual_path;
    struct stat st;
    ASSERT_EQ(stat(ref_path.c_str(), &st), 0)
        << "no reference " << ref_path << " (actual frame: " << actual_path
        << "); look at it, then make the references with tools/update_frames.sh";
    ASSERT_TRUE(read_png(ref_path, &ref)) << "cannot decode the reference " << ref_path;
    ASSERT_EQ(actual.w, ref.w) << actual_path;
    ASSERT_EQ(actual.h, ref.h) << actual_path;

    std::vector<uint32_t> diff(ref.words.size());
    std::size_t differing = 0;
    std::ostringstream first;
    for (std::size_t i = 0; i < ref.words.size(); ++i) {
        if (actual.words[i] == ref.words[i]) {
            diff[i] = ref.words[i] >> 2 & 0x3F3F3Fu;
            continue;
        }
        diff[i] = 0xFF00FFu;
        if (++differing <= 8) {
            char line[96];
            std::snprintf(line, sizeof line, "\n  (%zu, %zu): reference %06X, actual %06X", i % ref.w, i / ref.w,
                          ref.words[i], actual.words[i]);
            first << line;
        }
    }
    if (differing == 0) {
        std::remove(actual_path.c_str());
        return;
    }
    write_png_rgb(diff_path.c_str(), diff.data(), ref.w, ref.h, static_cast<std::size_t>(ref.w));
    ADD_FAILURE() << differing << " pixels differ from " << ref_path << "; actual " << actual_path << ", difference "
                  << diff_path << "; first ones:" << first.str();
}

// Thread counts every row is drawn with: one, a few that cut the rows
// unevenly, and one per core.
std::vector<int> thread_counts() {
    std::vector<int> counts{1, 2, 3, 7};
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores > 0 && std::find(counts.begin(), counts.end(), cores) == counts.end()) counts.push_back(cores);
    return counts;
}

class GoldenFrames : public testing::TestWithParam<std::tuple<golden_row, int>> {};

TEST_P(GoldenFrames, frames_match_the_references) {
    const golden_row &r = std::get<0>(GetParam());
    const std::string threads = std::to_string(std::get<1>(GetParam()));
    ASSERT_TRUE(r.error.empty()) << FRAMES_TABLE << ": " << r.error;
    ASSERT_FALSE(r.frames.empty());
    std::string out = std::string(OUT_DIR) + "/" + r.name + "-j" + threads;
    mkdir(OUT_DIR, 0777);
    mkdir(out.c_str(), 0777);
    std::string list;
    for (unsigned f : r.frames) {
        if (!list.empty()) list += ',';
        list += std::to_string(f);
        std::remove((out + "/" + frame_name(r.name, f) + ".png").c_str());
        std::remove((out + "/" + frame_name(r.name, f) + "-diff.png").c_str());
    }
    // Run from the source tree: the tool reads the committed title.ppm.
    run_result run = run_program(SNAPSHOT_BIN,
                                 {"-q", "-j", threads, "-s", r.size, "--hack", r.hack, "--start", r.start, "-n", list, "-o",
                                  out + "/" + r.name + "-%04d.png"},
                                 SOURCE_DIR, out);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    for (unsigned f : r.frames) {
        SCOPED_TRACE("frame " + std::to_string(f));
        std::string base = frame_name(r.name, f);
        compare(std::string(REF_DIR) + "/" + base + ".png", out + "/" + base + ".png", out + "/" + base + "-diff.png");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenFrames, testing::Combine(testing::ValuesIn(read_frames_table(FRAMES_TABLE)), testing::ValuesIn(thread_counts())),
                         [](const auto &i) {
                             return std::get<0>(i.param).name + "_j" + std::to_string(std::get<1>(i.param));
                         });

}  // namespace
