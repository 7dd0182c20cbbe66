// libFuzzer entry for the command-line parser. The input is split at its
// zero bytes into arguments (at most 64 after the program name), each in a
// block of its own exactly as long as the string, so that the sanitizer
// sees any read past an argument's end; parse_options then reads them
// with the option globals at their start-up values.
//
// Besides the sanitizers' checks, the entry aborts when the parser breaks
// its contract: a result other than 0 or 1; after success a window side
// outside 1..max_side, a full-screen flag that does not match whether -f
// was given, or a size other than that of the last -s.
#include "demo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

// The leading decimal digits of s, or -1 when there are none or the
// number exceeds max_side.
long leading_digits(const char *s) {
    if (*s < '0' || *s > '9') return -1;
    long n = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        n = n * 10 + (*s - '0');
        if (n > max_side) return -1;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    constexpr size_t max_args = 64;
    std::vector<char *> argv;
    argv.push_back(strdup("ombrix"));
    size_t start = 0;
    for (size_t i = 0; i <= size && argv.size() <= max_args; ++i) {
        if (i < size && data[i] != 0)
            continue;
        if (i == size && start == size)
            break;  // an empty input has no arguments; a final zero byte ends the list
        char *arg = static_cast<char *>(std::malloc(i - start + 1));
        std::memcpy(arg, data + start, i - start);
        arg[i - start] = '\0';
        argv.push_back(arg);
        start = i + 1;
    }
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);

    xres = 640;
    yres = 480;
    fullscreen = 0;
    const int rc = parse_options(argc, argv.data());
    require(rc == 0 || rc == 1);

    if (rc == 0) {
        require(xres >= 1 && xres <= max_side && yres >= 1 && yres <= max_side);
        // Neither -f nor -s can be the value of an -s (that starts with a
        // digit), so after success every one of them was read as an option.
        bool f_given = false;
        int last_s = 0;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "-f") == 0)
                f_given = true;
            if (std::strcmp(argv[i], "-s") == 0)
                last_s = i;
        }
        require(fullscreen == (f_given ? 1 : 0));
        if (last_s != 0) {
            require(last_s + 1 < argc);
            const char *value = argv[last_s + 1];
            require(xres == leading_digits(value));
            const char *x = std::strchr(value, 'x');
            require(x != nullptr && yres == leading_digits(x + 1));
        } else {
            require(xres == 640 && yres == 480);
        }
    }

    for (char *arg : argv)
        std::free(arg);
    return 0;
}
