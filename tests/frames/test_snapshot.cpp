// ombrix-snapshot as a program: its options and their errors, the title
// picture it needs, where it writes, and that its frames are the ones the
// demo's own set-up and redraw give at the 27 ms cadence.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo.h"
#include "snapshot_io.h"

namespace {

// A fresh, empty directory in the build tree for one test.
std::string fresh_dir(const std::string &name) {
    std::string dir = std::string(OUT_DIR) + "/snapshot-" + name;
    mkdir(OUT_DIR, 0777);
    std::system(("rm -rf '" + dir + "'").c_str());
    mkdir(dir.c_str(), 0777);
    char *real = realpath(dir.c_str(), nullptr);
    std::string resolved = real != nullptr ? real : dir;
    std::free(real);
    return resolved;
}

run_result snapshot(const std::vector<std::string> &args, const std::string &dir, const std::string &scratch) {
    return run_program(SNAPSHOT_BIN, args, dir, scratch);
}

bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct bad_case {
    std::vector<std::string> args;
    const char *message; // the first line of standard error
};

// Every bad option ends with status 1 before anything is set up: no
// allocation line, no file; the message names the problem and --help.
TEST(snapshot_options, bad_ones_end_with_status_1_and_a_message) {
    const std::string nowhere = std::string(OUT_DIR) + "/no-such-dir/f-%d.png";
    const bad_case cases[] = {
        {{"-s", "0x480"}, "bad size '0x480': WIDTHxHEIGHT, each side 1 to 32767"},
        {{"-s", "640x0"}, "bad size '640x0': WIDTHxHEIGHT, each side 1 to 32767"},
        {{"-s", "32768x480"}, "bad size '32768x480': WIDTHxHEIGHT, each side 1 to 32767"},
        {{"-s", "640x99999999999999999999"}, "bad size '640x99999999999999999999': WIDTHxHEIGHT, each side 1 to 32767"},
        {{"-s", "640"}, "bad size '640': WIDTHxHEIGHT, each side 1 to 32767"},
        {{"--size=640x480junk"}, "bad size '640x480junk': WIDTHxHEIGHT, each side 1 to 32767"},
        {{"-s", "-640x480"}, "bad size '-640x480': WIDTHxHEIGHT, each side 1 to 32767"},
        {{"-n", "5-3"}, "bad frame list '5-3': numbers 0 to 159072862 and ranges A-B with A <= B, joined by commas"},
        {{"-n", "1,,2"}, "bad frame list '1,,2': numbers 0 to 159072862 and ranges A-B with A <= B, joined by commas"},
        {{"--frames", "-1"}, "bad frame list '-1': numbers 0 to 159072862 and ranges A-B with A <= B, joined by commas"},
        {{"-n", "159072863"},
         "bad frame list '159072863': numbers 0 to 159072862 and ranges A-B with A <= B, joined by commas"},
        {{"-n", ""}, "bad frame list '': numbers 0 to 159072862 and ranges A-B with A <= B, joined by commas"},
        {{"--start", "-1"}, "bad start time '-1': milliseconds 0 to 4294967295"},
        {{"--start", "4294967296"}, "bad start time '4294967296': milliseconds 0 to 4294967295"},
        {{"--start", "1e3"}, "bad start time '1e3': milliseconds 0 to 4294967295"},
        {{"--start", "4294967295", "-n", "1"}, "frame 1 would be drawn at 4294967322 ms, past the 32-bit clock"},
        {{"--hack", "-2"}, "bad delay offset '-2': 0 to 2147483647"},
        {{"--hack=2147483648"}, "bad delay offset '2147483648': 0 to 2147483647"},
        {{"--hack", " 7"}, "bad delay offset ' 7': 0 to 2147483647"},
        {{"-o", "f-%s.png"}, "bad output pattern 'f-%s.png': at most one %d, %0Nd or %Nd, and %% for a percent sign"},
        {{"-o", "%d-%d.png"}, "bad output pattern '%d-%d.png': at most one %d, %0Nd or %Nd, and %% for a percent sign"},
        {{"-o", "f-%123d.png"},
         "bad output pattern 'f-%123d.png': at most one %d, %0Nd or %Nd, and %% for a percent sign"},
        {{"-o", "still.png", "-n", "0,1"}, "output pattern 'still.png' has no %d but 2 frames are chosen"},
        {{"-o", ""}, "empty output pattern"},
        {{"-j", "0"}, "bad thread count '0': 1 to 256"},
        {{"--threads=257"}, "bad thread count '257': 1 to 256"},
        {{"-j", "2x"}, "bad thread count '2x': 1 to 256"},
        {{"-s"}, "option '-s' needs a value"},
        {{"--hack"}, "option '--hack' needs a value"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-f"}, "unknown option '-f'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"640x480"}, "unexpected argument '640x480'"},
    };
    std::string dir = fresh_dir("bad-options");
    for (const bad_case &c : cases) {
        std::string shown;
        for (const std::string &a : c.args) shown += " '" + a + "'";
        run_result r = snapshot(c.args, SOURCE_DIR, dir);
        EXPECT_EQ(r.status, 1) << shown;
        EXPECT_EQ(r.err, std::string("ombrix-snapshot: ") + c.message +
                             "\nTry 'ombrix-snapshot --help' for more information.\n")
            << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_FALSE(exists(std::string(SOURCE_DIR) + "/frame-0000.png"));
}

TEST(snapshot_options, help_explains_every_option) {
    std::string dir = fresh_dir("help");
    run_result r = snapshot({"--help"}, dir, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char *word : {"-s, --size WIDTHxHEIGHT", "-n, --frames LIST", "--start MS", "--hack N", "-j, --threads N",
                             "-o, --out PATTERN", "-q, --quiet", "-h, --help", "title.ppm", "27", "SDL_VIDEODRIVER",
                             "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << "help does not mention " << word;
    EXPECT_EQ(snapshot({"-h"}, dir, dir).out, r.out);
    EXPECT_FALSE(exists(dir + "/frame-0000.png"));
}

TEST(snapshot_output, unwritable_places_end_with_status_1) {
    std::string dir = fresh_dir("unwritable");
    run_result r = snapshot({"-s", "64x48", "-o", dir + "/missing/f-%d.png"}, SOURCE_DIR, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ombrix-snapshot: cannot write into directory '" + dir + "/missing'\n");
    EXPECT_EQ(r.out, "");
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    r = snapshot({"-q", "-s", "64x48", "-o", "/dev/full"}, SOURCE_DIR, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ombrix-snapshot: cannot write /dev/full: No space left on device\n");
    EXPECT_TRUE(exists("/dev/full"));
}

struct title_case {
    const char *name;
    const char *content; // null: no title.ppm at all
    const char *loader;  // the loader's own message, as the tool passes it on
};

// The loader's message, with a line feed added where it has none, then the
// tool's own line; nothing is set up.
TEST(snapshot_title, missing_or_broken_picture_ends_with_status_1) {
    const title_case cases[] = {
        {"missing", nullptr, "failed to open title.ppm: No such file or directory\n"},
        {"not_ppm", "P5\n1 1\n255\n\x01", "file title.ppm is not a portable pixmap\n"},
        {"bad_height", "P6\n2 x\n255\n", "load_ppm: invalid height: x\n"},
        {"short_pixels", "P6\n2 2\n255\n\x01\x02\x03", "load_ppm: EOF while reading pixel data\n"},
    };
    for (const title_case &c : cases) {
        std::string dir = fresh_dir(std::string("title-") + c.name);
        if (c.content != nullptr) {
            std::FILE *f = std::fopen((dir + "/title.ppm").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(c.content, f);
            std::fclose(f);
        }
        run_result r = snapshot({"-s", "64x48", "-o", dir + "/f-%d.png"}, dir, dir);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, std::string(c.loader) + "ombrix-snapshot: cannot read title.ppm in " + dir +
                             "; run from the directory that holds the demo's title picture\n")
            << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_FALSE(exists(dir + "/f-0.png")) << c.name;
    }
}

// Ranges and repeats, a directory as the output, a name without a number,
// and the report line of each file written.
TEST(snapshot_output, file_names_and_report_lines) {
    std::string dir = fresh_dir("names");
    run_result r = snapshot({"-s", "64x48", "--start", "100", "-n", "3-5,1,4", "-o", dir}, SOURCE_DIR, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string want = "allocating: 0 mb for slime buffers\n";
    for (unsigned f : {1u, 3u, 4u, 5u}) {
        char line[256];
        std::snprintf(line, sizeof line, "%s/frame-%04u.png: frame %u at %u ms\n", dir.c_str(), f, f, 100 + 27 * f);
        want += line;
        picture p;
        EXPECT_TRUE(read_png(dir + "/frame-000" + std::to_string(f) + ".png", &p)) << f;
        EXPECT_EQ(p.w, 64);
        EXPECT_EQ(p.h, 48);
    }
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(exists(dir + "/frame-0000.png"));
    EXPECT_FALSE(exists(dir + "/frame-0002.png"));

    r = snapshot({"-q", "-s", "64x48", "-n", "2", "-o", dir + "/still%%.png"}, SOURCE_DIR, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(exists(dir + "/still%.png"));
}

// The frames the tool writes are the demo's: a child process runs init and
// redraw itself at start + 27 * k with the same size and delay offset, and
// compares its surface with the tool's pictures. The child must be a fresh
// process: the first frame and the slime ring carry state.
TEST(snapshot_frames, are_the_demos_own_at_the_27_ms_cadence) {
    const int w = 320, h = 200, offset = 9;
    const unsigned start = 1234;
    const unsigned chosen[] = {0, 7, 115};
    std::string dir = fresh_dir("same-as-demo");
    run_result r = snapshot({"-q", "-s", "320x200", "--hack", "9", "--start", "1234", "-n", "0,7,115", "-o",
                             dir + "/f-%d.png"},
                            SOURCE_DIR, dir);
    ASSERT_EQ(r.status, 0) << r.err;

    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || chdir(SOURCE_DIR) != 0) _exit(10);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        xres = w;
        yres = h;
        hack = offset;
        init();
        int next = 0;
        for (unsigned k = 0; k <= 115; ++k) {
            redraw(start + 27 * k);
            if (k != chosen[next]) continue;
            picture p;
            if (!read_png(dir + "/f-" + std::to_string(k) + ".png", &p) || p.w != w || p.h != h) _exit(11);
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                const uint32_t *row =
                    reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(fbsurf->pixels) + y * fbsurf->pitch);
                for (int x = 0; x < w; ++x) wrong += (row[x] & 0xFFFFFFu) != p.words[static_cast<std::size_t>(y) * w + x];
            }
            if (wrong != 0) {
                std::fprintf(stderr, "frame %u: %d pixels differ\n", k, wrong);
                _exit(12);
            }
            ++next;
        }
        _exit(next == 3 ? 0 : 13);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << "10: set-up, 11: unreadable picture, 12: pixels differ, 13: frames missed";
}

}  // namespace
