// The keys, and the real program started as a child process for its start-up
// failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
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

TEST(keys, a_and_z_move_the_offset_never_below_zero) {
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

TEST(keys, escape_reports_frames_over_whole_seconds) {
    struct { unsigned frames, elapsed; const char *out; } cases[] = {
        {100, 3500, "fps: 33.333 (limiter was: 37.037)\n"}, // 3.5 s count as 3
        {37, 1001, "fps: 37.000 (limiter was: 37.037)\n"},
        {0, 2000, "fps: 0.000 (limiter was: 37.037)\n"},
        {30, 1000, ""},                                     // not more than a second: no line
        {0, 0, ""},
    };
    for (const auto &c : cases) {
        int quit;
        EXPECT_EQ(keys_output({SDLK_ESCAPE}, c.frames, c.elapsed, &quit), c.out) << c.elapsed;
        EXPECT_EQ(quit, 1);
    }
}

struct run_result {
    int status = -1; // exit status, or -1 when it did not exit by itself
    std::string out, err;
};

std::string slurp(const std::string &path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs the program in directory `dir` with SDL_VIDEODRIVER=driver and no
// DISPLAY; kills it after 30 s.
run_result run_ombrix(const std::string &dir, const char *driver, const std::vector<std::string> &args) {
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
        std::vector<char *> argv{const_cast<char *>(OMBRIX_BIN)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(OMBRIX_BIN, argv.data());
        _exit(127);
    }
    run_result res;
    int wstatus = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            ADD_FAILURE() << "ombrix did not end within 30 s";
            return res;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(wstatus)) res.status = WEXITSTATUS(wstatus);
    res.out = slurp(out_path);
    res.err = slurp(err_path);
    return res;
}

class program : public testing::Test {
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

TEST_F(program, missing_title_prints_only_the_loaders_message) {
    run_result r = run_ombrix(dir, "dummy", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "failed to open title.ppm: No such file or directory\n");
    EXPECT_EQ(r.out, "allocating: 48 mb for slime buffers\n");
}

TEST_F(program, video_mode_failure) {
    copy_title();
    run_result r = run_ombrix(dir, "x11", {"-s", "800x600"}); // no DISPLAY: the mode cannot be set
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "SDL init failed\n");
    EXPECT_EQ(r.out, "allocating: 75 mb for slime buffers\n");
}

TEST_F(program, option_errors_end_before_any_set_up) {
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

}  // namespace
