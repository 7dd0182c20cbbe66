// The keys, and the real program started as a child process for its start-up
// failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo.h"

namespace {

std::string keys_output(const std::vector<int> &keys, unsigned frames, unsigned elapsed, int *quit) {
    testing::internal::CaptureStdout();
    *quit = 0;
    for (int k : keys) *quit = key_pressed(k, frames, elapsed);
    return testing::internal::GetCapturedStdout();
}

TEST(Keys, a_and_z_move_the_offset_never_below_zero) {
    int quit;
    hack = 152;
    std::string out = keys_output(std::vector<int>(160, SDLK_z), 0, 0, &quit);
    std::string want;
    for (int v = 151; v >= 0; --v) want += std::to_string(v) + "\n";
    for (int i = 0; i < 8; ++i) want += "0\n";
    EXPECT_EQ(out, want);
    EXPECT_EQ(hack, 0);
    EXPECT_EQ(keys_output({SDLK_a, SDLK_a}, 0, 0, &quit), "1\n2\n");
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(keys_output({SDLK_q, SDLK_SPACE, SDLK_RETURN}, 0, 0, &quit), "");
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(hack, 2);
    hack = 152;
}

TEST(Keys, escape_reports_frames_over_whole_seconds) {
    struct {
        unsigned frames, elapsed;
        const char *out;
    } cases[] = {
        {100, 3500, "fps: 33.333 (limiter was: 37.037)\n"},  // 3.5 s count as 3
        {37, 1001, "fps: 37.000 (limiter was: 37.037)\n"},
        {0, 2000, "fps: 0.000 (limiter was: 37.037)\n"},
        {30, 1000, ""},  // not more than a second: no line
        {0, 0, ""},
    };
    for (const auto &c : cases) {
        int quit;
        EXPECT_EQ(keys_output({SDLK_ESCAPE}, c.frames, c.elapsed, &quit), c.out) << c.elapsed;
        EXPECT_EQ(quit, 1);
    }
}

struct run_result {
    int status = -1;  // exit status, or -1 when it did not exit by itself
    std::string out, err;
};

std::string slurp(const std::string &path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A signal sent once the program has run for a while, and a limit on its
// address space (ulimit -v), in bytes.
struct run_setting {
    int signal = 0;
    rlim_t address_space = RLIM_INFINITY;
    std::string program = OMBRIX_BIN;  // a copy elsewhere, for an installed tree
    bool unprivileged = false;         // run as nobody when the test runs as root
};

// Runs the program in directory `dir` with SDL_VIDEODRIVER=driver and no
// DISPLAY; kills it after 30 s. With how.signal, sends that signal 2 s after
// the program has printed its first line (the frame loop starts right after
// the set-up), so that more than a second of frames has passed.
run_result run_ombrix(const std::string &dir, const char *driver, const std::vector<std::string> &args,
                      const run_setting &how = {}) {
    std::string out_path = dir + "/stdout", err_path = dir + "/stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        setenv("SDL_VIDEODRIVER", driver, 1);
        unsetenv("DISPLAY");
        // Standard error is compared whole: no leak-checker statistics.
        std::string lsan = getenv("LSAN_OPTIONS") ? getenv("LSAN_OPTIONS") + std::string(":") : "";
        setenv("LSAN_OPTIONS", (lsan + "print_suppressions=0").c_str(), 1);
        const struct rlimit limit = {how.address_space, how.address_space};
        if (how.address_space != RLIM_INFINITY && setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        if (how.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        std::vector<char *> argv{const_cast<char *>(how.program.c_str())};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(how.program.c_str(), argv.data());
        _exit(127);
    }
    run_result res;
    int wstatus = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto signal_at = deadline;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (how.signal != 0 && signal_at == deadline && !slurp(out_path).empty())
            signal_at = now + std::chrono::seconds(2);
        if (now >= signal_at) {
            kill(pid, how.signal);
            signal_at = deadline + std::chrono::seconds(1);  // once
            deadline = now + std::chrono::seconds(5);        // to end after it
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            ADD_FAILURE() << "ombrix did not end in time";
            return res;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(wstatus)) res.status = WEXITSTATUS(wstatus);
    res.out = slurp(out_path);
    res.err = slurp(err_path);
    return res;
}

class Program : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/ombrix-run-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::remove((dir + "/stdout").c_str());
        std::remove((dir + "/stderr").c_str());
        std::remove((dir + "/title.ppm").c_str());
        rmdir(dir.c_str());
    }
    void copy_title() {
        std::ifstream in(TITLE_PPM, std::ios::binary);
        std::ofstream out(dir + "/title.ppm", std::ios::binary);
        out << in.rdbuf();
    }
};

// The build tree's program has no installed picture to fall back on: after
// the loader's message it says where it looked and where to run from.
TEST_F(Program, missing_title_says_where_to_run_from) {
    run_result r = run_ombrix(dir, "dummy", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "failed to open title.ppm: No such file or directory\nombrix: cannot read title.ppm in " + dir +
                         "; run from the directory that holds the demo's title picture\n");
    EXPECT_EQ(r.out, "allocating: 48 mb for slime buffers\n");
}

// A title picture that is a FIFO blocks no more: here or installed (a copy
// of the program in a private prefix, run from an empty folder), it is
// refused at once; an installed copy that cannot be read is reported with
// that reason, not as a missing title.ppm. run_ombrix fails a run that
// does not end within 30 s.
TEST_F(Program, title_that_is_a_fifo_or_unreadable_is_refused_at_once) {
    const std::string not_regular = ": not a regular file (a pipe, a device or a socket)\n";
    ASSERT_EQ(mkfifo((dir + "/title.ppm").c_str(), 0644), 0);
    run_result r = run_ombrix(dir, "dummy", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "failed to open title.ppm" + not_regular + "ombrix: cannot read title.ppm in " + dir +
                         "; run from the directory that holds the demo's title picture\n");
    std::remove((dir + "/title.ppm").c_str());

    // PREFIX/bin/ombrix and PREFIX/share/ombrix/title.ppm, readable by nobody.
    chmod(dir.c_str(), 0755);
    const std::string prefix = dir + "/prefix", bin = prefix + "/bin/ombrix";
    const std::string title = prefix + "/share/ombrix/title.ppm";
    for (const std::string &d : {prefix, prefix + "/bin", prefix + "/share", prefix + "/share/ombrix"})
        ASSERT_EQ(mkdir(d.c_str(), 0755), 0) << d;
    {
        std::ifstream in(OMBRIX_BIN, std::ios::binary);
        std::ofstream out(bin, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(chmod(bin.c_str(), 0755), 0);
    run_setting installed;
    installed.program = bin;
    const std::string seen = prefix + "/bin/../share/ombrix/title.ppm";  // as the program finds it
    ASSERT_EQ(mkfifo(title.c_str(), 0644), 0);
    r = run_ombrix(dir, "dummy", {}, installed);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "failed to open " + seen + not_regular + "ombrix: cannot read " + seen + "\n");
    std::remove(title.c_str());

    {
        std::ofstream out(title, std::ios::binary);
        out << "P6\n1 1\n255\n\x01\x02\x03";
    }
    ASSERT_EQ(chmod(title.c_str(), 0), 0);
    installed.unprivileged = true;
    r = run_ombrix(dir, "dummy", {}, installed);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "failed to open " + seen + ": Permission denied\nombrix: cannot read " + seen + "\n");
    std::remove(title.c_str());
    std::remove(bin.c_str());
    for (const std::string &d : {prefix + "/share/ombrix", prefix + "/share", prefix + "/bin", prefix})
        rmdir(d.c_str());
}

TEST_F(Program, video_mode_failure) {
    copy_title();
    run_result r = run_ombrix(dir, "x11", {"-s", "800x600"});  // no DISPLAY: the mode cannot be set
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "SDL init failed\n");
    EXPECT_EQ(r.out, "allocating: 75 mb for slime buffers\n");
}

TEST_F(Program, option_errors_end_before_any_set_up) {
    copy_title();
    run_result r = run_ombrix(dir, "dummy", {"-s", "32768x600"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "-s must be followed by WIDTHxHEIGHT\n");
    EXPECT_EQ(r.out, "");
    r = run_ombrix(dir, "dummy", {"-", "-q"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "invalid option: -q\n");
    EXPECT_EQ(r.out, "");
}

// SIGINT and SIGTERM end the running demo through the same way out as Esc:
// the frame-rate line, the clean-up, and 128 + the signal's number as the
// status.
TEST_F(Program, stop_signals_end_it_like_esc) {
    copy_title();
    for (int sig : {SIGINT, SIGTERM}) {
        run_setting how;
        how.signal = sig;
        run_result r = run_ombrix(dir, "dummy", {"-s", "320x240"}, how);
        EXPECT_EQ(r.status, 128 + sig);
        EXPECT_EQ(r.err, "");
        const std::string first = "allocating: 12 mb for slime buffers\nfps: ";
        EXPECT_EQ(r.out.rfind(first, 0), 0u) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 23)), " (limiter was: 37.037)\n")
            << r.out;
    }
}

// A size the machine cannot hold is refused before anything is allocated.
TEST_F(Program, sizes_beyond_the_memory_are_refused_at_once) {
    copy_title();
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    const uint64_t physical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
    if (memory_for(20000, 20000).total <= physical) GTEST_SKIP() << "this machine could hold a 20000x20000 window";
    run_result r = run_ombrix(dir, "dummy", {"-s", "20000x20000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "a 20000x20000 window needs " + std::to_string((memory_for(20000, 20000).total >> 20) + 1) +
                         " MB of memory (47217 MB of it for the slime ring), more than the " +
                         std::to_string(physical >> 20) + " MB this machine has\n");
}

#if defined(__SANITIZE_ADDRESS__)
#define OMBRIX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMBRIX_SANITIZED 1
#endif
#endif

// Under an address-space limit the room it leaves decides: 2000 pixels
// wide needs about 562 MB, 640 wide about 130 MB.
TEST_F(Program, an_address_space_limit_is_honoured) {
#ifdef OMBRIX_SANITIZED
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space";
#endif
    run_setting how;
    how.address_space = rlim_t{400} << 20;
    run_result r = run_ombrix(dir, "dummy", {"-s", "2000x1000"}, how);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("a 2000x1000 window needs 562 MB of memory (474 MB of it for the slime ring), more than the ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find(" MB that the address-space limit (400 MB, ulimit -v) leaves\n"), std::string::npos) << r.err;
    // Accepted: the ring is allocated, then the missing title ends the run.
    r = run_ombrix(dir, "dummy", {}, how);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "allocating: 48 mb for slime buffers\n");
    EXPECT_EQ(r.err.rfind("failed to open title.ppm: No such file or directory\nombrix: cannot read title.ppm in ", 0), 0u)
        << r.err;
}

// The ring's size follows the width alone, and the default window's ring
// is the 50688000 bytes of its allocation line (plus its row extents).
TEST(Memory, need_follows_the_buffers) {
    EXPECT_EQ(memory_for(640, 480).ring, 50688000u + 110u * 360 * 8);
    EXPECT_EQ(memory_for(32767, 1).ring, memory_for(32767, 32767).ring);
    EXPECT_EQ(memory_for(32767, 1).ring >> 20, 126720u);  // 126705 MB of words
    EXPECT_EQ(memory_for(640, 480).surface, 640u * 480 * 4);
    EXPECT_EQ(memory_for(640, 480).band, 640u * 360 * 8 + 360u * 132);
    EXPECT_EQ(memory_for(1, 1).ring, 0u);  // no band rows at all
}

}  // namespace
