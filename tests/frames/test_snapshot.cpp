// ombrix-snapshot as a program: its options and their errors, the title
// picture it needs, where it writes, and that its frames are the ones the
// demo's own set-up and redraw give at the 27 ms cadence.
#include <gtest/gtest.h>

#include <dirent.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo.h"
#include "snapshot_io.h"
#include <tarq/tarq.h>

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

run_result snapshot(const std::vector<std::string> &args, const std::string &dir, const std::string &scratch,
                    const run_setting &how = {}) {
    return run_program(SNAPSHOT_BIN, args, dir, scratch, how);
}

// The names in dir other than the caught stdout and stderr, sorted:
// pictures and any temporary files beside them.
std::vector<std::string> pictures_in(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != ".." && n != "stdout" && n != "stderr") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct bad_case {
    std::vector<std::string> args;
    const char *message;  // the first line of standard error
};

// Every bad option ends with status 1 before anything is set up: no
// allocation line, no file; the message names the problem and --help.
TEST(SnapshotOptions, bad_ones_end_with_status_1_and_a_message) {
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
        {{"--threads=257"}, "bad thread count '257': 0 to 256, 0 for one per core"},
        {{"-j", "2x"}, "bad thread count '2x': 0 to 256, 0 for one per core"},
        {{"-j-1"}, "bad thread count '-1': 0 to 256, 0 for one per core"},
        {{"-s"}, "option '-s' needs a value"},
        {{"--hack"}, "option '--hack' needs a value"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-f"}, "unknown option '-f'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"640x480"}, "unexpected argument '640x480'"},
        {{"-q", "--", "-q"}, "unexpected argument '-q'"},
        {{"-qx"}, "unknown option '-x'"},
        {{"--quiet", "-fq"}, "unknown option '-f'"},
        {{"--version=2"}, "option '--version' takes no value"},
        {{"--s", "64x48"}, "option '--s' is ambiguous"},
        {{"-q", "-n"}, "option '-n' needs a value"},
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

TEST(SnapshotOptions, help_explains_every_option) {
    std::string dir = fresh_dir("help");
    run_result r = snapshot({"--help"}, dir, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char *word : {"-s, --size=WIDTHxHEIGHT", "-n, --frames=LIST", "--start=MS", "--hack=N",
                             "-j, --threads=N", "-o, --out=PATTERN", "-q, --quiet", "-h, --help", "--version", "title.ppm", "27",
                             "SDL_VIDEODRIVER", "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << "help does not mention " << word;
    EXPECT_EQ(snapshot({"-h"}, dir, dir).out, r.out);
    EXPECT_FALSE(exists(dir + "/frame-0000.png"));
}

// The message names the system's reason, whichever part of the path fails.
TEST(SnapshotOutput, unwritable_places_end_with_status_1) {
    std::string dir = fresh_dir("unwritable");
    const std::string long_name(300, 'a');
    struct {
        std::string out, message;
    } cases[] = {
        {dir + "/missing/f-%d.png", "cannot write into directory '" + dir + "/missing': No such file or directory"},
        {dir + "/" + long_name + "/f.png",
         "cannot write into directory '" + dir + "/" + long_name + "': File name too long"},
        {dir + "/" + long_name + ".png", "cannot write " + dir + "/" + long_name + ".png: File name too long"},
    };
    for (const auto &c : cases) {
        run_result r = snapshot({"-s", "64x48", "-o", c.out}, SOURCE_DIR, dir);
        EXPECT_EQ(r.status, 1) << c.out;
        EXPECT_EQ(r.err, "ombrix-snapshot: " + c.message + "\n");
    }
    EXPECT_EQ(pictures_in(dir), std::vector<std::string>{});
    run_result r = snapshot({"-s", "64x48", "-o", dir + "/stdout/f.png"}, SOURCE_DIR, dir);
    EXPECT_EQ(r.err, "ombrix-snapshot: cannot write into directory '" + dir + "/stdout': Not a directory\n");
    EXPECT_EQ(r.out, "");
    // A file of a folder where nothing can be made: its own reason (as root,
    // who may open it, that the folder makes no files), not a missing file.
    if (exists("/proc/version")) {
        r = snapshot({"-q", "-s", "64x48", "-o", "/proc/version"}, SOURCE_DIR, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, geteuid() == 0 ? "ombrix-snapshot: cannot write /proc/version: Operation not supported\n"
                                        : "ombrix-snapshot: cannot write into directory '/proc': Permission denied\n");
    }
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    r = snapshot({"-q", "-s", "64x48", "-o", "/dev/full"}, SOURCE_DIR, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ombrix-snapshot: cannot write /dev/full: No space left on device\n");
    EXPECT_TRUE(exists("/dev/full"));
}

struct title_case {
    const char *name;
    const char *content;  // null: no title.ppm at all
    const char *loader;   // the loader's own message, as the tool passes it on
};

// The loader's message, with a line feed added where it has none, then the
// tool's own line; nothing is set up.
TEST(SnapshotTitle, missing_or_broken_picture_ends_with_status_1) {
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

// A title.ppm that is a FIFO, a folder or a device is refused at once with
// what it is; one that cannot be read, with the open's reason. SIGALRM
// ends a run that blocks, which fails the status check.
TEST(SnapshotTitle, fifo_folder_or_unreadable_picture_is_refused_at_once) {
    const std::string tool = "ombrix-snapshot: cannot read title.ppm in ";
    const std::string hint = "; run from the directory that holds the demo's title picture\n";
    struct {
        const char *name;
        int (*make)(const char *path);
        const char *loader;
    } cases[] = {
        {"fifo", [](const char *p) { return mkfifo(p, 0644); },
         "failed to open title.ppm: not a regular file (a pipe, a device or a socket)\n"},
        {"folder", [](const char *p) { return mkdir(p, 0755); }, "failed to open title.ppm: Is a directory\n"},
        {"device", [](const char *p) { return symlink("/dev/zero", p); },
         "failed to open title.ppm: not a regular file (a pipe, a device or a socket)\n"},
        {"loop", [](const char *p) { return symlink("title.ppm", p); },
         "failed to open title.ppm: Too many levels of symbolic links\n"},
    };
    for (const auto &c : cases) {
        std::string dir = fresh_dir(std::string("title-") + c.name);
        ASSERT_EQ(c.make((dir + "/title.ppm").c_str()), 0) << c.name;
        run_setting how;
        how.alarm_seconds = 20;
        run_result r = snapshot({"-s", "64x48", "-o", dir + "/f-%d.png"}, dir, dir, how);
        EXPECT_EQ(r.status, 1) << c.name << " (-1: it blocked)";
        EXPECT_EQ(r.err, std::string(c.loader) + tool + dir + hint) << c.name;
    }
}

// Ranges and repeats, a directory as the output, a name without a number,
// and the report line of each file written.
TEST(SnapshotOutput, file_names_and_report_lines) {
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
// redraw itself at start + frame_period_ms * k with the same size and delay offset, and
// compares its surface with the tool's pictures. The child must be a fresh
// process: the first frame and the slime ring carry state.
// Frames 0, 7 and 115 written by the tool match the demo's own set-up and
// redraw in a child process, with the library's precise drawing (-p) or
// without.
void expect_frames_of_the_demo(bool precise) {
    const int w = 320, h = 200, offset = 9;
    const unsigned start = 1234;
    const unsigned chosen[] = {0, 7, 115};
    std::string dir = fresh_dir(precise ? "same-as-demo-p" : "same-as-demo");
    std::vector<std::string> args = {"-q", "-s", "320x200", "--hack", "9", "--start", "1234", "-n", "0,7,115", "-o",
                                     dir + "/f-%d.png"};
    if (precise) args.insert(args.begin() + 1, "-p");
    run_result r = snapshot(args, SOURCE_DIR, dir);
    ASSERT_EQ(r.status, 0) << r.err;

    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || chdir(SOURCE_DIR) != 0) _exit(10);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        xres = w;
        yres = h;
        hack = offset;
        precision = precise ? 1 : 0;
        init();
        int next = 0;
        const int status = redraw_frames(start, 115, [&](unsigned k, unsigned) {
            if (k != chosen[next]) return 0;
            picture p;
            if (!read_png(dir + "/f-" + std::to_string(k) + ".png", &p) || p.w != w || p.h != h) return 11;
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                const uint32_t *row =
                    reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(fbsurf->pixels) + y * fbsurf->pitch);
                for (int x = 0; x < w; ++x) wrong += (row[x] & 0xFFFFFFu) != p.words[static_cast<std::size_t>(y) * w + x];
            }
            if (wrong != 0) {
                std::fprintf(stderr, "frame %u: %d pixels differ\n", k, wrong);
                return 12;
            }
            ++next;
            return 0;
        });
        if (status != 0) _exit(status);
        _exit(next == 3 ? 0 : 13);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << "10: set-up, 11: unreadable picture, 12: pixels differ, 13: frames missed";
}

// Values joined to their options, options run together and shortened long
// names are read as libc's getopt_long reads them, and the thread count in
// every form that the demo accepts too.
TEST(SnapshotOptions, joined_values_clusters_and_abbreviations) {
    std::string dir = fresh_dir("forms");
    const std::vector<std::string> cases[] = {
        {"-q", "-n5", "-s16x9", "-o", dir + "/a.png"},
        {"--quiet", "--frames=5", "--size=16x9", "--out=" + dir + "/b.png"},
        {"-qs16x9", "-n", "5", "-o" + dir + "/c.png"},
        {"--qu", "--fr=5", "--si", "16x9", "--ou", dir + "/d.png"},
        // the thread count in the demo's forms; 0 is one per core
        {"-q", "-j", "4", "-s16x9", "-o", dir + "/e.png"},
        {"-q", "-j4", "-s16x9", "-o", dir + "/f.png"},
        {"-q", "--threads", "4", "-s16x9", "-o", dir + "/g.png"},
        {"-q", "--threads=4", "-s16x9", "-o", dir + "/h.png"},
        {"-q", "-j", "0", "-s16x9", "-o", dir + "/i.png"},
    };
    for (const auto &args : cases) {
        run_result r = snapshot(args, SOURCE_DIR, dir);
        EXPECT_EQ(r.status, 0) << args[1] << ": " << r.err;
        EXPECT_EQ(r.out + r.err, "") << args[1];
    }
    EXPECT_EQ(pictures_in(dir), (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png",
                                                          "h.png", "i.png"}));
    picture p;
    ASSERT_TRUE(read_png(dir + "/d.png", &p));
    EXPECT_EQ(p.w * 1000 + p.h, 16009);

    run_result r = snapshot({"--version"}, dir, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("ombrix-snapshot ") + TQ_VERSION_STRING + " (tarq " + TQ_VERSION_STRING + ")\n");
    EXPECT_EQ(r.err, "");
}

// Report lines that cannot be written make the run fail even though every
// picture was written.
TEST(SnapshotOutput, unwritable_report_lines_end_with_status_1) {
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    std::string dir = fresh_dir("report-full");
    run_setting to_full;
    to_full.stdout_path = "/dev/full";
    run_result r = snapshot({"-s", "16x9", "-n", "0-20", "-o", dir + "/b%d.png"}, SOURCE_DIR, dir, to_full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ombrix-snapshot: cannot write the report lines on standard output: No space left on device\n");
    EXPECT_TRUE(exists(dir + "/b20.png"));
}

// The title picture is opened once, by the tool's own check; the set-up
// uses what it read.
TEST(SnapshotTitle, is_read_once) {
    std::string dir = fresh_dir("title-once");
    ASSERT_EQ(std::system(("cp '" SOURCE_DIR "/title.ppm' '" + dir + "/'").c_str()), 0);
    int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir + "/title.ppm").c_str(), IN_OPEN), 0);
    run_result r = snapshot({"-q", "-s", "64x48", "-o", dir + "/f.png"}, dir, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    int opens = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
        for (char *p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(p)->len)
            opens += (reinterpret_cast<inotify_event *>(p)->mask & IN_OPEN) != 0;
    close(watch);
    EXPECT_EQ(opens, 1);
}

// A size whose buffers exceed the machine's memory is refused before the
// title is read or anything is allocated.
TEST(SnapshotOutput, size_beyond_the_memory_is_refused_at_once) {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (memory_for(32767, 32767).total <= static_cast<uint64_t>(pages) * static_cast<uint64_t>(page))
        GTEST_SKIP() << "this machine could hold a 32767x32767 window";
    std::string dir = fresh_dir("memory");
    run_result r = snapshot({"-s", "32767x32767", "-o", dir + "/f.png"}, dir, dir);  // no title.ppm there
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("ombrix-snapshot: a 32767x32767 window needs ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(" MB this machine has\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

std::string bytes_of(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// True while process pid holds a file it is writing in dir: an unnamed one
// (O_TMPFILE, shown as "DIR/#INODE (deleted)") or a ".f.png." temporary.
bool writing_into(pid_t pid, const std::string &dir) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    bool found = false;
    if (DIR *d = opendir(fds.c_str())) {
        while (const dirent *e = readdir(d)) {
            char target[4096];
            const ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            const std::string t(target, static_cast<std::size_t>(n));
            found |= t.rfind(dir + "/#", 0) == 0 || t.rfind(dir + "/.f.png.", 0) == 0;
        }
        closedir(d);
    }
    return found;
}

// Rewriting f.png with a tall frame (a long write) and killing the tool
// while it writes: f.png keeps its old bytes and nothing else is left, also
// after SIGKILL, since the new picture has no name until it is complete.
TEST(SnapshotFiles, a_kill_during_a_write_leaves_the_old_file_and_nothing_else) {
    std::string dir = fresh_dir("killed");
    const std::string path = dir + "/f.png";
    ASSERT_EQ(snapshot({"-q", "-s", "64x48", "-o", path}, SOURCE_DIR, dir).status, 0);
    const std::string old = bytes_of(path);
    ASSERT_FALSE(old.empty());
    for (int sig : {SIGKILL, SIGTERM, SIGINT}) {
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(SOURCE_DIR) != 0) _exit(126);
            execl(SNAPSHOT_BIN, SNAPSHOT_BIN, "-q", "-s", "640x8000", "-o", path.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        bool writing = false;
        int st = 0;
        for (int tries = 0; tries < 60000 && !writing; ++tries) {
            writing = writing_into(pid, dir);
            if (!writing && waitpid(pid, &st, WNOHANG) == pid) break;
            if (!writing) usleep(1000);
        }
        ASSERT_TRUE(writing) << "no file being written appeared, signal " << sig;
        kill(pid, sig);
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << sig;
        EXPECT_EQ(bytes_of(path) == old, true) << "f.png changed, signal " << sig;
        EXPECT_EQ(pictures_in(dir), std::vector<std::string>{"f.png"}) << sig;
    }
}

// A temporary that a killed run left (as one where the system has no
// unnamed files does) is removed by the next write of that name once its
// process is gone; a live process's, and another name's, are left alone.
TEST(SnapshotFiles, a_dead_runs_temporary_is_removed_by_the_next_write) {
    std::string dir = fresh_dir("stale");
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    int st = 0;
    ASSERT_EQ(waitpid(dead, &st, 0), dead);
    const std::string stale = ".f.png." + std::to_string(dead) + "-0.tmp";
    const std::string live = ".f.png." + std::to_string(getpid()) + "-0.tmp";
    const std::string other = ".g.png." + std::to_string(dead) + "-0.tmp";
    const std::string unlike = ".f.png." + std::to_string(dead) + "-x.tmp";
    for (const std::string &n : {stale, live, other, unlike}) {
        std::FILE *f = std::fopen((dir + "/" + n).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("partial", f);
        std::fclose(f);
    }
    ASSERT_EQ(snapshot({"-q", "-s", "64x48", "-o", dir + "/f.png"}, SOURCE_DIR, dir).status, 0);
    std::vector<std::string> expected = {live, other, unlike, "f.png"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pictures_in(dir), expected);
}

// A write that fails on a full disk (here a file-size limit, as ulimit -f
// sets) names the cause, keeps the old picture and leaves nothing else.
TEST(SnapshotFiles, a_full_disk_keeps_the_old_file) {
    std::string dir = fresh_dir("full-disk");
    const std::string path = dir + "/f.png";
    ASSERT_EQ(snapshot({"-q", "-s", "64x48", "-o", path}, SOURCE_DIR, dir).status, 0);
    const std::string old = bytes_of(path);
    run_setting limited;
    limited.file_size_limit = 4096;
    ASSERT_LT(old.size(), limited.file_size_limit);
    run_result r = snapshot({"-q", "-o", path}, SOURCE_DIR, dir, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ombrix-snapshot: cannot write " + path + ": File too large\n");
    EXPECT_EQ(bytes_of(path) == old, true);
    EXPECT_EQ(pictures_in(dir), std::vector<std::string>{"f.png"});
}

// Runs the tool with standard error on a pseudo-terminal; returns all it
// wrote there.
std::string on_terminal(const std::vector<std::string> &args, const std::string &scratch) {
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(SOURCE_DIR) != 0 || !std::freopen((scratch + "/stdout").c_str(), "w", stdout)) _exit(126);
        std::vector<char *> argv{const_cast<char *>(SNAPSHOT_BIN)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(SNAPSHOT_BIN, argv.data());
        _exit(127);
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; pid > 0 && (n = read(master, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    int st = 0;
    if (pid > 0) waitpid(pid, &st, 0);
    if (master >= 0) close(master);
    return text;
}

// A run longer than the delay shows its progress on a terminal and erases
// it at the end; -q and a standard error that is no terminal show none. The
// delay is set to 0 so that the result does not depend on the machine.
TEST(SnapshotOutput, progress_on_a_terminal_only) {
    std::string dir = fresh_dir("progress");
    setenv("OMBRIX_PROGRESS_DELAY_MS", "0", 1);
    const std::vector<std::string> run = {"-s", "64x48", "-n", "0-7", "-o", dir + "/p%d.png"};
    std::string shown = on_terminal(run, dir);
    EXPECT_NE(shown.find("\rombrix-snapshot: frame "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 8, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" s left"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << "progress line not erased at the end";
    const std::string out = slurp(dir + "/stdout");
    EXPECT_EQ(out.substr(out.size() - 26), "p7.png: frame 7 at 189 ms\n") << "report lines go on";

    std::vector<std::string> quiet = run;
    quiet.insert(quiet.begin(), "-q");
    EXPECT_EQ(on_terminal(quiet, dir), "");
    run_result r = snapshot(run, SOURCE_DIR, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Delays too long for any clock are clamped as they are read (a day):
    // no overflow (the sanitizer build would stop), and no progress line.
    for (const char *huge : {"9223372036855", "99999999999999999999999999", "86400001"}) {
        setenv("OMBRIX_PROGRESS_DELAY_MS", huge, 1);
        EXPECT_EQ(on_terminal(run, dir), "") << huge;
        const std::string report = slurp(dir + "/stdout");
        EXPECT_NE(report.find("p7.png: frame 7 at 189 ms\n"), std::string::npos) << huge << ": " << report;
    }
    unsetenv("OMBRIX_PROGRESS_DELAY_MS");
}

TEST(SnapshotFrames, are_the_demos_own_at_the_27_ms_cadence) { expect_frames_of_the_demo(false); }

// -p draws with clipping, perspective correction and sub-pixel precision,
// which changes the floor: the frames must be those of the demo with the
// same setting, and differ from the default ones.
TEST(SnapshotFrames, with_p_are_the_demos_own_with_precise_drawing) {
    expect_frames_of_the_demo(true);
    const std::string dir = fresh_dir("p-differs");
    for (const char *name : {"plain", "precise"}) {
        std::vector<std::string> args = {"-q", "-s", "320x200", "--start", "1234", "-n", "7", "-o",
                                         dir + "/" + name + ".png"};
        if (std::string(name) == "precise") args.push_back("-p");
        ASSERT_EQ(snapshot(args, SOURCE_DIR, dir).status, 0) << name;
    }
    picture plain, precise;
    ASSERT_TRUE(read_png(dir + "/plain.png", &plain));
    ASSERT_TRUE(read_png(dir + "/precise.png", &precise));
    ASSERT_EQ(plain.words.size(), precise.words.size());
    int differ = 0;
    for (std::size_t i = 0; i < plain.words.size(); ++i) differ += plain.words[i] != precise.words[i];
    EXPECT_GT(differ, 100);
}

}  // namespace
