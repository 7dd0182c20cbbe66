// ombrix's man page against the program: every option the parser takes and
// every exit status the program ends with appear in docs/man/ombrix.1, and
// every option the page lists is one the parser takes. (The page of
// ombrix-snapshot is checked against its --help by man_ombrix_snapshot.)
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "demo.h"

namespace {

// The page as text: roff's \- is a dash, font changes go.
std::string page_text() {
    std::ifstream in(MAN_PAGE);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = std::regex_replace(ss.str(), std::regex(R"(\\-)"), "-");
    return std::regex_replace(s, std::regex(R"(\\f[BIRP])"), "");
}

bool mentions(const std::string &text, const std::string &word) {
    return std::regex_search(text, std::regex("(^|[^A-Za-z0-9-])" + word + "([^A-Za-z0-9-]|$)"));
}

// parse_options on the program name and one argument: its status and what
// it printed on standard error.
int parse_one(const std::string &arg, std::string *err) {
    std::string name = "ombrix", a = arg;
    char *argv[] = {name.data(), a.data(), nullptr};
    testing::internal::CaptureStderr();
    const int status = parse_options(2, argv);
    *err = testing::internal::GetCapturedStderr();
    xres = 640;
    yres = 480;
    fullscreen = 0;
    precision = 0;
    render_threads = 0;
    return status;
}

// An option is taken when the parser does not call it invalid: a flag is
// accepted, an option that wants a value says what must follow it.
bool taken(const std::string &option) {
    std::string err;
    const int status = parse_one(option, &err);
    if (status == 0) return err.empty() && option.size() == 2;
    return err.rfind(option + " must be followed by", 0) == 0;
}

TEST(ManPage, ListsEveryOptionOfTheParserAndNoOther) {
    const std::string page = page_text();
    ASSERT_FALSE(page.empty()) << MAN_PAGE;
    const std::string chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int options = 0;
    for (char c : chars) {
        const std::string option = std::string("-") + c;
        if (!taken(option)) continue;
        ++options;
        EXPECT_TRUE(mentions(page, option)) << option << " is taken by the parser but not in the page";
    }
    EXPECT_GE(options, 4);  // -f, -p, -s, -j
    // Every option a heading (.TP) of the OPTIONS section names is one the
    // parser takes.
    const std::size_t from = page.find("\n.SH OPTIONS\n"), to = page.find("\n.SH ", from + 1);
    ASSERT_NE(from, std::string::npos);
    const std::string section = page.substr(from, to - from);
    const std::regex listed(R"(\n\.TP\n\.(?:B|BI|BR) (--?[A-Za-z0-9][A-Za-z0-9-]*)(?:[ ,"]+(--[a-z][a-z-]*))?)");
    int names = 0;
    for (auto it = std::sregex_iterator(section.begin(), section.end(), listed); it != std::sregex_iterator(); ++it) {
        for (int g = 1; g <= 2; ++g) {
            if (!(*it)[g].matched) continue;
            ++names;
            EXPECT_TRUE(taken((*it)[g].str())) << (*it)[g].str() << " is in the page but the parser refuses it";
        }
    }
    EXPECT_GE(names, options);
}

// The statuses the program ends with (tests program.*): 0 after Esc, 1 on
// any failure, 128 + the signal's number after SIGINT and SIGTERM.
TEST(ManPage, ListsEveryExitStatus) {
    const std::string page = page_text();
    const std::size_t from = page.find("\n.SH EXIT STATUS\n");
    ASSERT_NE(from, std::string::npos);
    const std::string section = page.substr(from, page.find("\n.SH ", from + 1) - from);
    for (int status : {0, 1, 128 + SIGINT, 128 + SIGTERM})
        EXPECT_TRUE(mentions(section, std::to_string(status))) << "exit status " << status;
}

}  // namespace
