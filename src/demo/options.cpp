// Command line: -f for full screen, -s WIDTHxHEIGHT for the window size, -p
// for the library's precise drawing (clipping, perspective, sub-pixel), -j N
// for the threads that draw; and the number and size parsers that every
// program of the demo reads its values with.
#include "render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int xres = 640;
int yres = 480;
int fullscreen = 0;
int precision = 0;
int render_threads = 0;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The leading decimal digits of p, like atoi, but saturating just above
// max_side so that no digit string can overflow; sets *end past them.
int leading_number(const char *p, const char **end) {
    long n = 0;
    while (is_digit(*p)) {
        if (n <= max_side) n = n * 10 + (*p - '0');
        ++p;
    }
    *end = p;
    return static_cast<int>(n > max_side ? max_side + 1 : n);
}

// The value of a thread option at argv[*i], in any of its forms: "-j N",
// "-jN", "--threads N", "--threads=N". Returns the option's name as
// written (for the message) and sets *value (null when it is missing) and
// *used (the arguments it takes); returns null for any other argument.
const char *thread_option(int argc, char **argv, int i, const char **value, int *used) {
    const char *arg = argv[i];
    const char *name = nullptr;
    const char *joined = nullptr;
    if (std::strncmp(arg, "-j", 2) == 0) {
        name = "-j";
        joined = arg[2] != '\0' ? arg + 2 : nullptr;
    } else if (std::strncmp(arg, "--threads", 9) == 0 && (arg[9] == '\0' || arg[9] == '=')) {
        name = "--threads";
        joined = arg[9] == '=' ? arg + 10 : nullptr;
    } else {
        return nullptr;
    }
    *used = joined != nullptr ? 1 : 2;
    *value = joined;
    if (joined == nullptr && i + 1 < argc) *value = argv[i + 1];
    return name;
}

}  // namespace

bool read_number(const char *text, uint64_t max, uint64_t *value) {
    if (*text == '\0') return false;
    uint64_t n = 0;
    for (; *text != '\0'; ++text) {
        if (!is_digit(*text)) return false;
        n = n * 10 + static_cast<uint64_t>(*text - '0');
        if (n > max) return false;  // max below 2^63 / 10 keeps n from wrapping
    }
    *value = n;
    return true;
}

bool read_size(const char *text, int *w, int *h) {
    const char *x = std::strchr(text, 'x');
    if (x == nullptr) return false;
    const std::string width(text, x);
    uint64_t a, b;
    if (!read_number(width.c_str(), max_side, &a) || !read_number(x + 1, max_side, &b) || a < 1 || b < 1) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

bool read_leading_size(const char *text, int *w, int *h) {
    if (!is_digit(text[0])) return false;
    const char *x = std::strchr(text, 'x');
    if (x == nullptr || !is_digit(x[1])) return false;
    const char *end;
    int width = leading_number(text, &end);
    int height = leading_number(x + 1, &end);
    if (width < 1 || width > max_side || height < 1 || height > max_side) return false;
    *w = width;
    *h = height;
    return true;
}

bool read_thread_count(const char *text, int *count) {
    uint64_t n;
    if (!read_number(text, max_threads, &n)) return false;
    *count = static_cast<int>(n);
    return true;
}

bool read_frame_list(const char *text, uint64_t max, std::vector<unsigned> *frames) {
    const std::string arg = text;
    std::vector<unsigned> list;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = arg.find(',', pos);
        const std::string item = arg.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        const std::size_t dash = item.find('-');
        uint64_t a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!read_number(item.c_str(), max, &a)) return false;
            b = a;
        } else if (!read_number(item.substr(0, dash).c_str(), max, &a) ||
                   !read_number(item.substr(dash + 1).c_str(), max, &b) || b < a) {
            return false;
        }
        // A range is written out frame by frame: refuse lists that would
        // take more memory than any sensible run.
        if (b - a >= 10000000 || list.size() > 10000000) return false;
        for (uint64_t f = a; f <= b; ++f) list.push_back(static_cast<unsigned>(f));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    *frames = list;
    return true;
}

int parse_options(int argc, char **argv) {
    int i = 1;
    while (i < argc) {
        const char *arg = argv[i];
        const char *value = nullptr;
        int used = 0;
        if (const char *name = thread_option(argc, argv, i, &value, &used)) {
            if (value == nullptr || !read_thread_count(value, &render_threads)) {
                std::fprintf(stderr, "%s must be followed by a thread count, 0 to %d (0: one per core)\n", name,
                             max_threads);
                return 1;
            }
            i += used;
            continue;
        }
        // Not an option (a lone "-" included), or another long one: skipped.
        if (arg[0] != '-' || arg[1] == '\0' || arg[2] != '\0') {
            ++i;
            continue;
        }
        if (arg[1] == 'f') {
            fullscreen = 1;
            ++i;
        } else if (arg[1] == 'p') {
            precision = 1;
            ++i;
        } else if (arg[1] == 's') {
            if (i + 1 >= argc || !read_leading_size(argv[i + 1], &xres, &yres)) {
                std::fputs("-s must be followed by WIDTHxHEIGHT\n", stderr);
                return 1;
            }
            i += 2;
        } else {
            std::fprintf(stderr, "invalid option: %s\n", arg);
            return 1;
        }
    }
    return 0;
}
