// ombrix's man page against the program: every option the parser takes and
// every exit status the program ends with appear in docs/man/ombrix.1, and
// every option the page lists is one the parser takes. (The page of
// ombrix-snapshot is checked against its --help by man_ombrix_snapshot.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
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
    const std::string raw = ss.str();
    std::string s;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '-') {
            s += '-';
            ++i;
        } else if (raw[i] == '\\' && i + 2 < raw.size() && raw[i + 1] == 'f') {
            i += 2;
        } else {
            s += raw[i];
        }
    }
    return s;
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// word appears in text with no letter, digit or dash on either side.
bool mentions(const std::string &text, const std::string &word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at > 0 && word_char(text[at - 1]);
        const bool after = at + word.size() < text.size() && word_char(text[at + word.size()]);
        if (!before && !after) return true;
    }
    return false;
}

// The section of the page from ".SH name" to the next ".SH".
std::string section(const std::string &page, const std::string &name) {
    const std::size_t from = page.find("\n.SH " + name + "\n");
    if (from == std::string::npos) return "";
    return page.substr(from, page.find("\n.SH ", from + 1) - from);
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
    const std::string options_section = section(page, "OPTIONS");
    ASSERT_FALSE(options_section.empty());
    std::istringstream lines(options_section);
    int names = 0;
    bool heading = false;
    for (std::string line; std::getline(lines, line);) {
        if (heading && line.rfind(".B", 0) == 0) {
            std::istringstream words(line);
            for (std::string w; words >> w;) {
                w.erase(std::remove_if(w.begin(), w.end(), [](char c) { return c == '"' || c == ','; }), w.end());
                if (w.size() < 2 || w[0] != '-') continue;
                ++names;
                EXPECT_TRUE(taken(w)) << w << " is in the page but the parser refuses it";
            }
        }
        heading = line == ".TP";
    }
    EXPECT_GE(names, options);
}

// The statuses the program ends with (tests program.*): 0 after Esc, 1 on
// any failure, 128 + the signal's number after SIGINT and SIGTERM.
TEST(ManPage, ListsEveryExitStatus) {
    const std::string statuses = section(page_text(), "EXIT STATUS");
    ASSERT_FALSE(statuses.empty());
    for (int status : {0, 1, 128 + SIGINT, 128 + SIGTERM})
        EXPECT_TRUE(mentions(statuses, std::to_string(status))) << "exit status " << status;
}

}  // namespace
