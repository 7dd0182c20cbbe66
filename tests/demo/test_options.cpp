// Command-line parsing: accepted sizes, the -s and invalid-option messages,
// and the arguments that are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "demo.h"

namespace {

struct option_case {
    std::vector<std::string> args;  // after the program name
    int status;
    int w, h, full;   // globals afterwards (defaults unless set)
    const char *err;  // standard error
};

// A row as GoogleTest shows it in a failure: its arguments (the default
// printer would dump the record's bytes, heap addresses included).
void PrintTo(const option_case &c, std::ostream *os) { *os << testing::PrintToString(c.args); }

const char *const size_msg = "-s must be followed by WIDTHxHEIGHT\n";

const option_case option_cases[] = {
    {{}, 0, 640, 480, 0, ""},
    {{"-s", "800x600", "-f"}, 0, 800, 600, 1, ""},
    {{"-s", "800x600junk"}, 0, 800, 600, 0, ""},
    {{"-s", "80a0x600"}, 0, 80, 600, 0, ""},
    {{"-s", "320x200", "-s", "1024x768"}, 0, 1024, 768, 0, ""},  // the last -s wins
    {{"-f", "-f"}, 0, 640, 480, 1, ""},
    {{"hello", "-quiet", "--help", "-fs"}, 0, 640, 480, 0, ""},
    {{"-"}, 0, 640, 480, 0, ""},                            // a lone - is not an option
    {{"-", "-q"}, 1, 640, 480, 0, "invalid option: -q\n"},  // ... and parsing goes on after it
    {{"-q"}, 1, 640, 480, 0, "invalid option: -q\n"},
    {{"-s", "800x600", "-x"}, 1, 800, 600, 0, "invalid option: -x\n"},
    {{"-s", "x600"}, 1, 640, 480, 0, size_msg},
    {{"-s", "800"}, 1, 640, 480, 0, size_msg},
    {{"-s", "800x"}, 1, 640, 480, 0, size_msg},
    {{"-s", "800xy600"}, 1, 640, 480, 0, size_msg},
    {{"-s"}, 1, 640, 480, 0, size_msg},
    {{"-f", "-s"}, 1, 640, 480, 1, size_msg},
    {{"-s", "-f"}, 1, 640, 480, 0, size_msg},
    // Sides the library cannot render, and numbers too long for an int.
    {{"-s", "0x600"}, 1, 640, 480, 0, size_msg},
    {{"-s", "800x0"}, 1, 640, 480, 0, size_msg},
    {{"-s", "32768x600"}, 1, 640, 480, 0, size_msg},
    {{"-s", "800x32768"}, 1, 640, 480, 0, size_msg},
    {{"-s", "99999999999999999999x600"}, 1, 640, 480, 0, size_msg},
    {{"-s", "800x4294967297"}, 1, 640, 480, 0, size_msg},
    {{"-s", "32767x1"}, 0, 32767, 1, 0, ""},
    {{"-s", "0001x0002"}, 0, 1, 2, 0, ""},
    {{"-p", "-s", "800x600"}, 0, 800, 600, 0, ""},
    {{"-p", "-x"}, 1, 640, 480, 0, "invalid option: -x\n"},
};

// parse_options on the program name and args; returns its status and puts
// what it printed on standard error into *err.
int parse(const std::vector<std::string> &args, std::string *err) {
    std::vector<std::string> storage = args;
    storage.insert(storage.begin(), "ombrix");
    std::vector<char *> argv;
    for (std::string &s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    const int status = parse_options(static_cast<int>(storage.size()), argv.data());
    *err = testing::internal::GetCapturedStderr();
    return status;
}

class Options : public testing::TestWithParam<option_case> {};

TEST_P(Options, status_globals_and_message) {
    const option_case &c = GetParam();
    xres = 640;
    yres = 480;
    fullscreen = 0;
    precision = 0;
    std::string err;
    int status = parse(c.args, &err);

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(xres, c.w);
    EXPECT_EQ(yres, c.h);
    EXPECT_EQ(fullscreen, c.full);
    EXPECT_EQ(precision, std::find(c.args.begin(), c.args.end(), "-p") != c.args.end() ? 1 : 0);
}

// The thread count as -j N, -jN, --threads N or --threads=N, 0 (one per
// core, as tq_set_thread_count(0)) to 256, digits only; anything else is
// refused with the message and status 1 and leaves the count as it was.
// The snapshot tool reads the same forms (test_snapshot.cpp).
TEST(ThreadOption, accepted_forms_counts_and_refusals) {
    const char *const msg_j = "-j must be followed by a thread count, 0 to 256 (0: one per core)\n";
    const char *const msg_long = "--threads must be followed by a thread count, 0 to 256 (0: one per core)\n";
    struct thread_case {
        std::vector<std::string> args;
        int status, threads;
        const char *err;
    } cases[] = {
        {{}, 0, -1, ""},
        {{"-j", "1"}, 0, 1, ""},
        {{"-j4"}, 0, 4, ""},
        {{"--threads", "4"}, 0, 4, ""},
        {{"--threads=4"}, 0, 4, ""},
        {{"-j", "0"}, 0, 0, ""},
        {{"-j0", "-s", "800x600"}, 0, 0, ""},
        {{"--threads", "256", "-s", "800x600"}, 0, 256, ""},
        {{"-j", "3", "-j", "7"}, 0, 7, ""},
        {{"-j3", "--threads=5", "-f"}, 0, 5, ""},
        {{"-j", "257"}, 1, -1, msg_j},
        {{"-j257"}, 1, -1, msg_j},
        {{"-j", "99999999999999999999"}, 1, -1, msg_j},
        {{"-j", "4x"}, 1, -1, msg_j},
        {{"-j4x"}, 1, -1, msg_j},
        {{"-j", "-4"}, 1, -1, msg_j},
        {{"-j", ""}, 1, -1, msg_j},
        {{"-j"}, 1, -1, msg_j},
        {{"--threads"}, 1, -1, msg_long},
        {{"--threads="}, 1, -1, msg_long},
        {{"--threads=x"}, 1, -1, msg_long},
        {{"--threads", "4", "-q"}, 1, 4, "invalid option: -q\n"},
        {{"--threadsx", "4"}, 0, -1, ""},  // another long option, skipped
    };
    for (const thread_case &c : cases) {
        render_threads = -1;  // not a count the parser gives
        std::string err;
        const int status = parse(c.args, &err);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(render_threads, c.threads);
        EXPECT_EQ(err, c.err);
    }
    render_threads = 0;
    xres = 640;
    yres = 480;
    fullscreen = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, Options, testing::ValuesIn(option_cases), [](const auto &i) {
    // Test names may hold letters, digits and underscores only: the row's
    // number, then its arguments with '-' as D.
    std::string name = std::to_string(i.index);
    if (i.param.args.empty()) name += "_no_arguments";
    for (const std::string &a : i.param.args) {
        name += '_';
        for (char ch : a) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : ch == '-' ? 'D'
                                                                                                : '_';
    }
    return name;
});

}  // namespace
