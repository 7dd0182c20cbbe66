#include "image_ppm.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Largest pixel buffer the loader agrees to allocate: 1 GiB, i.e. 2^28
// pixels (16384 x 16384). A header asking for more is refused before any
// allocation; it is either a damaged file or not a picture we could use.
constexpr uint64_t max_image_bytes = uint64_t(1) << 30;

// The header's whitespace: what isspace accepts in the "C" locale.
bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

// The token reader behind read_to_wspace. With skip_trailing false it stops
// right after the character that ended the token; the maximum value needs
// that, since exactly one whitespace byte separates it from the raster and
// the raster may well begin with a byte that looks like whitespace.
int read_token(FILE *f, char *buf, int size, bool skip_trailing) {
    int count = 0;
    int c = fgetc(f);
    // count + 1 >= size is count >= size - 1 without the overflow for INT_MIN.
    while (c != EOF && !is_space(c) && count + 1 < size) {
        if (c == '#') {
            // A comment runs to the end of its line. A line feed or carriage
            // return right after that line end is dropped as well, so that a
            // comment can split a token ("64#note\n0" reads as 640).
            do {
                c = fgetc(f);
            } while (c != EOF && c != '\n' && c != '\r');
            c = fgetc(f);
            if (c == '\n' || c == '\r')
                c = fgetc(f);
            continue;
        }
        buf[count++] = char(c);
        c = fgetc(f);
    }
    // A buffer of size 0 (or less) has no room even for the terminator.
    if (size > 0)
        buf[count] = '\0';
    if (skip_trailing) {
        do {
            c = fgetc(f);
        } while (is_space(c));
        if (c != EOF)
            ungetc(c, f);
    }
    return count;
}

// The value of the leading digits of s, as atoi would give it, but without
// atoi's undefined behaviour: returns false when the number does not fit an
// int. s must start with a digit.
bool leading_int(const char *s, int *value) {
    int v = 0;
    for (; is_digit(*s); ++s) {
        int d = *s - '0';
        if (v > (INT_MAX - d) / 10)
            return false;
        v = v * 10 + d;
    }
    *value = v;
    return true;
}

// Writes "load_ppm: invalid <what>: " and the first n bytes of a token.
// The token comes from the file, so only printable ASCII is written as it
// is; every other byte (control codes that could drive the terminal, bytes
// of 128 and up, a zero byte) is shown as \xNN.
void report_token(const char *what, const char *token, int n) {
    fprintf(stderr, "load_ppm: invalid %s: ", what);
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(token[i]);
        if (c >= 0x20 && c < 0x7f)
            fputc(c, stderr);
        else
            fprintf(stderr, "\\x%02x", c);
    }
}

// Reads a width or height token into buf (64 bytes), its length into
// *length. Returns 1 with *value set, 0 for an empty token (silently), -1
// after writing the invalid-<what> message for a token that is not a number
// or does not fit an int.
int read_dimension(FILE *f, char *buf, const char *what, int *value, int *length) {
    const int n = read_to_wspace(f, buf, 64);
    *length = n;
    if (n == 0)
        return 0;
    if (!is_digit(buf[0]) || !leading_int(buf, value)) {
        report_token(what, buf, n);
        return -1;
    }
    return 1;
}

}  // namespace

extern "C" int check_ppm(FILE *f) {
    if (fseek(f, 0, SEEK_SET) != 0)
        return 0;
    if (fgetc(f) != 'P')
        return 0;
    return fgetc(f) == '6';
}

extern "C" int read_to_wspace(FILE *f, char *buf, int size) {
    return read_token(f, buf, size, true);
}

#if defined(_WIN32)
// Opens path for reading if it is a regular file. Windows has no named
// pipes or devices in the file system's folders, so opening cannot block;
// a folder or a device name is still refused before anything is read.
static FILE *open_regular(const char *path) {
    FILE *f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "failed to open %s: %s\n", path, strerror(errno));
        return nullptr;
    }
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        fprintf(stderr, "failed to open %s: %s\n", path, "not a regular file");
        fclose(f);
        return nullptr;
    }
    return f;
}
#else
// Opens path for reading if it is a regular file. The open does not wait:
// a FIFO would block until a writer came, a device may block or never end,
// so the file is opened non-blocking and checked with fstat before anything
// is read. Every refusal is reported with its own reason.
static FILE *open_regular(const char *path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "failed to open %s: %s\n", path, strerror(errno));
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        fprintf(stderr, "failed to open %s: %s\n", path, strerror(errno));
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        fprintf(stderr, "failed to open %s: %s\n", path,
                S_ISDIR(st.st_mode) ? strerror(EISDIR) : "not a regular file (a pipe, a device or a socket)");
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *f = fdopen(fd, "rb");
    if (!f) {
        fprintf(stderr, "failed to open %s: %s\n", path, strerror(errno));
        close(fd);
    }
    return f;
}
#endif

extern "C" uint32_t *load_image(const char *path, int *width, int *height) {
    FILE *f = open_regular(path);
    if (!f) return nullptr;
    if (!check_ppm(f)) {
        fprintf(stderr, "file %s is not a portable pixmap\n", path);
        fclose(f);
        return nullptr;
    }
    fseek(f, 0, SEEK_SET);

    char buf[64];
    read_to_wspace(f, buf, sizeof buf);  // the magic number, already checked

    int w = 0, h = 0, length = 0;
    if (read_dimension(f, buf, "width", &w, &length) <= 0 || read_dimension(f, buf, "height", &h, &length) <= 0) {
        fclose(f);
        return nullptr;
    }
    // Both sizes are below 2^31, so the byte count is exact in 64 bits. A
    // size too large to allocate is blamed on the height, the token that made
    // it so; buf still holds that token.
    uint64_t bytes = uint64_t(w) * uint64_t(h) * 4;
    if (bytes > max_image_bytes || bytes > SIZE_MAX) {
        report_token("height", buf, length);
        fclose(f);
        return nullptr;
    }

    const int maxval_length = read_token(f, buf, sizeof buf, false);
    if (maxval_length == 0) {
        fclose(f);
        return nullptr;
    }
    int maxval = 0;
    if (!is_digit(buf[0]) || !leading_int(buf, &maxval) || maxval != 255) {
        report_token("or unsupported max value", buf, maxval_length);
        fclose(f);
        return nullptr;
    }

    // A picture with no pixels still gets a real buffer, so that null only
    // ever means failure (malloc(0) may legitimately return null).
    uint32_t *pixels = static_cast<uint32_t *>(malloc(bytes > 0 ? size_t(bytes) : 4));
    if (!pixels) {
        fputs("load_ppm: malloc failed", stderr);
        fclose(f);
        return nullptr;
    }
    size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; ++i) {
        int r = fgetc(f);
        int g = fgetc(f);
        int b = fgetc(f);
        if (r == EOF || g == EOF || b == EOF) {
            free(pixels);
            fclose(f);
            fputs("load_ppm: EOF while reading pixel data", stderr);
            return nullptr;
        }
        pixels[i] = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
    }
    fclose(f);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return pixels;
}
