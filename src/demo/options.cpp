// Command line: -f for full screen, -s WIDTHxHEIGHT for the window size, -p
// for the library's precise drawing (clipping, perspective, sub-pixel), -j N
// for the threads that draw.
#include "render.h"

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

// WIDTHxHEIGHT: a digit first, an x, a digit right after the first x; each
// number is read from its leading digits, the rest ignored (800x600junk is
// 800 by 600). Sides the library cannot render (0, or above max_side) are
// refused too.
bool read_size(const char *arg, int *w, int *h) {
    if (!is_digit(arg[0])) return false;
    const char *x = std::strchr(arg, 'x');
    if (x == nullptr || !is_digit(x[1])) return false;
    const char *end;
    int width = leading_number(arg, &end);
    int height = leading_number(x + 1, &end);
    if (width < 1 || width > max_side || height < 1 || height > max_side) return false;
    *w = width;
    *h = height;
    return true;
}

}  // namespace

bool read_thread_count(const char *arg, int *count) {
    if (!is_digit(arg[0])) return false;
    const char *end;
    const int n = leading_number(arg, &end);
    if (*end != '\0' || n < 1 || n > max_threads) return false;
    *count = n;
    return true;
}

int parse_options(int argc, char **argv) {
    int i = 1;
    while (i < argc) {
        const char *arg = argv[i];
        const bool threads = std::strcmp(arg, "-j") == 0 || std::strcmp(arg, "--threads") == 0;
        if (threads) {
            if (i + 1 >= argc || !read_thread_count(argv[i + 1], &render_threads)) {
                std::fprintf(stderr, "%s must be followed by a thread count, 1 to %d\n", arg, max_threads);
                return 1;
            }
            i += 2;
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
            if (i + 1 >= argc || !read_size(argv[i + 1], &xres, &yres)) {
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
