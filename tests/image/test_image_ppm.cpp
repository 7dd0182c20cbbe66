#include "image_ppm.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The two #if
// lines are nested because a preprocessor without __has_feature could not parse the call if both
// stood in one condition.
#define OMBRIX_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OMBRIX_TEST_ASAN 1
#endif
#ifdef OMBRIX_TEST_ASAN
// From the sanitizer runtime (GCC does not install its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

using namespace std::string_literals;

namespace {

// Bytes handed out by the allocator and not yet freed.
size_t heap_in_use() {
#ifdef OMBRIX_TEST_ASAN
    // The sanitizer replaces malloc, so mallinfo2 would not see its blocks.
    return __sanitizer_get_current_allocated_bytes();
#else
    // glibc counts blocks it maps separately in hblkhd, not in uordblks. Large pixel buffers are
    // usually mapped, so both are needed to notice one that was not freed.
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
#endif
}

// Number of file descriptors the process has open.
int open_fds() {
    // The count includes "." and ".." and the descriptor of this directory stream. These are the
    // same in each call, so they cancel out when two counts are subtracted.
    DIR *d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    int n = 0;
    while (readdir(d))
        ++n;
    closedir(d);
    return n;
}

// The process id and the serial number keep names apart between test processes running at once and
// between calls in one process. The caller removes the file. EXPECT is used because ASSERT cannot
// return from a function with a result.
std::string write_fixture(const std::string &bytes) {
    static int serial = 0;
    std::string path = testing::TempDir() + "ombrix_ppm_" + std::to_string(getpid()) + "_" +
                       std::to_string(serial++) + ".ppm";
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

// A negative value that no picture size can equal, so a failed load that wrote to width or height
// is noticed.
constexpr int untouched = -12345;

// The caller must free pixels; err holds all that the call wrote to stderr.
struct load_result {
    uint32_t *pixels;
    int width = untouched;
    int height = untouched;
    std::string err;
    int fd_change;
    long heap_change;  // meaningful only when pixels is null
};

// The order matters: capturing stderr itself opens a descriptor and allocates, so it starts before
// the first counts and ends after the last. The heap is measured innermost, so that what open_fds
// allocates stays outside the measured span.
load_result load(const std::string &path) {
    load_result r;
    testing::internal::CaptureStderr();
    int fds = open_fds();
    size_t heap = heap_in_use();
    r.pixels = load_image(path.c_str(), &r.width, &r.height);
    r.heap_change = long(heap_in_use()) - long(heap);
    r.fd_change = open_fds() - fds;
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

// The s suffix keeps the zero bytes; a plain literal converted to std::string would end at the
// first one, after a single byte.
const std::string red_blue = "\xFF\x00\x00\x00\x00\xFF"s;  // the 2 x 1 picture's raster

// Each word holds red in its low byte, then green, then blue: the bytes 00 00 FF become
// 0x00FF0000.
struct good_case {
    const char *name;
    std::string bytes;
    int width, height;
    std::vector<uint32_t> words;
};

TEST(LoadImage, LoadsValidPictures) {
    // Just one whitespace byte separates the max value from the raster. In "255\n \x01\x02" the
    // space is therefore the red sample 0x20, giving 0x00020120. In the over-long token, 62 zeros
    // and the 2 make 63 characters, the X is dropped and 1 is left as the height.
    const good_case cases[] = {
        {"2x1 example", "P6\n2 1\n255\n" + red_blue, 2, 1, {0x000000FF, 0x00FF0000}},
        {"comment after magic, LF", "P6\n# made by hand\n2 1\n255\n" + red_blue, 2, 1, {0xFF, 0xFF0000}},
        {"comment after magic, CRLF", "P6\r\n# made by hand\r\n2 1\r\n255\n" + red_blue, 2, 1, {0xFF, 0xFF0000}},
        {"two comments in a row", "P6\n# one\n# two\n2 1\n255\n" + red_blue, 2, 1, {0xFF, 0xFF0000}},
        // The comment joins "0" and "2" into one token: width 02, not 0.
        {"comment inside the width", "P6\n0#c\n2 1\n255\n" + red_blue, 2, 1, {0xFF, 0xFF0000}},
        {"raster starts with a space", "P6\n1 1\n255\n \x01\x02"s, 1, 1, {0x00020120}},
        {"raster starts with a line feed", "P6\n1 1\n255\n\n\x01\x02"s, 1, 1, {0x0002010A}},
        {"CRLF after the max value: LF is the first sample", "P6\r\n1 1\r\n255\r\n\x01\x02"s, 1, 1, {0x0002010A}},
        {"atoi prefix and leading zeros", "P6 2x 1 0255\n" + red_blue, 2, 1, {0xFF, 0xFF0000}},
        {"tab, vertical tab and form feed", "P6\t2\v\f1\t255\t" + red_blue, 2, 1, {0xFF, 0xFF0000}},
        // The 64th character of an over-long token is dropped; what follows
        // it is the next token.
        {"over-long token splits", "P6 " + std::string(62, '0') + "2X1 255\n" + red_blue, 2, 1, {0xFF, 0xFF0000}},
        {"bytes after the raster", "P6\n2 1\n255\n" + red_blue + "junk", 2, 1, {0xFF, 0xFF0000}},
        {"zero width", "P6\n0 3\n255\n", 0, 3, {}},
    };
    for (const good_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = write_fixture(c.bytes);
        load_result r = load(path);
        // ASSERT, because the copy below reads through the pointer. With zero width the loader
        // must still return a non-null pointer, and the copy is empty.
        ASSERT_NE(r.pixels, nullptr) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.fd_change, 0);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        std::vector<uint32_t> words(r.pixels, r.pixels + size_t(c.width) * size_t(c.height));
        EXPECT_EQ(words, c.words);
        free(r.pixels);
        remove(path.c_str());
    }
}

// The second pixel shows that the width is still used internally when the caller does not ask for
// it.
TEST(LoadImage, AcceptsNullSizePointers) {
    std::string path = write_fixture("P6\n2 1\n255\n" + red_blue);
    uint32_t *pixels = load_image(path.c_str(), nullptr, nullptr);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[1], 0x00FF0000u);
    free(pixels);
    remove(path.c_str());
}

// The message is compared with the whole of stderr, so a missing or extra line feed fails; an
// empty one means the loader must stay silent.
struct bad_case {
    const char *name;
    std::string bytes;
    std::string message;  // "{path}" stands for the file's path
};

TEST(LoadImage, RefusesBadFilesWithExactMessage) {
    const std::string eof = "load_ppm: EOF while reading pixel data";
    // At four bytes a pixel, 16384 x 16384 is exactly 2^30 bytes; one more row adds 65536 and is
    // refused, with the height named. The literal after \x9b is split because a hex escape would
    // otherwise take the 2 as another digit.
    const bad_case cases[] = {
        {"P3 text form", "P3\n2 1\n255\n255 0 0 0 0 255\n", "file {path} is not a portable pixmap\n"},
        {"empty file", "", "file {path} is not a portable pixmap\n"},
        {"only a P", "P", "file {path} is not a portable pixmap\n"},
        {"ends after the magic", "P6\n", ""},
        {"ends after the width", "P6 2\n", ""},
        {"ends before the max value", "P6 2 1\n", ""},
        {"width is only a comment", "P6\n# nothing else\n", ""},
        {"width not a number", "P6 -2 1 255\n", "load_ppm: invalid width: -2"},
        {"height not a number", "P6 2 x1 255\n", "load_ppm: invalid height: x1"},
        {"max value 65535", "P6 2 1 65535\n" + red_blue, "load_ppm: invalid or unsupported max value: 65535"},
        {"max value not a number", "P6 2 1 max\n" + red_blue, "load_ppm: invalid or unsupported max value: max"},
        // 2^32 + 255: wraps to 255 in 32-bit arithmetic.
        {"max value beyond int", "P6 1 1 4294967551\n\x01\x02\x03"s,
         "load_ppm: invalid or unsupported max value: 4294967551"},
        {"one byte short", "P6\n2 1\n255\n\xFF\x00\x00\x00\x00"s, eof},
        {"no raster", "P6 2 1 255\n", eof},
        {"no byte after the max value", "P6 2 1 255", eof},
        {"width beyond int", "P6 2147483648 1 255\n", "load_ppm: invalid width: 2147483648"},
        {"height far beyond int", "P6 1 99999999999999999999 255\n", "load_ppm: invalid height: 99999999999999999999"},
        {"huge byte count", "P6 2147483647 2147483647 255\n", "load_ppm: invalid height: 2147483647"},
        {"just over 1 GiB", "P6 16384 16385 255\n", "load_ppm: invalid height: 16385"},
        // Bytes from the file other than printable ASCII are shown escaped,
        // so a token cannot drive the terminal; printable ones stay as they are.
        {"escape codes in the width", "P6\n\x1b[2J\x1b[31m 4\n255\n"s, "load_ppm: invalid width: \\x1b[2J\\x1b[31m"},
        {"bytes 0, 127 and 233 in the height", "P6 2 x\x00\x7f\xe9 255\n"s, "load_ppm: invalid height: x\\x00\\x7f\\xe9"},
        {"escape after the digits of a huge height", "P6 16384 16385\x1b]0;t\x07 255\n"s,
         "load_ppm: invalid height: 16385\\x1b]0;t\\x07"},
        {"escape in the max value",
         "P6 2 1 \x9b"
         "2J\n"s,
         "load_ppm: invalid or unsupported max value: \\x9b2J"},
        {"backslash and punctuation kept", "P6 \\x41~ 1 255\n", "load_ppm: invalid width: \\x41~"},
        // Exactly 1 GiB is allowed: the buffer is allocated, then the raster runs out.
        {"1 GiB, raster short", "P6 16384 16384 255\n" + red_blue, eof},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = write_fixture(c.bytes);
        std::string message = c.message;
        // The path is known only at run time, so it is filled in here; messages without the mark
        // stay as they are.
        size_t at = message.find("{path}");
        if (at != std::string::npos)
            message.replace(at, 6, path);
        load_result r = load(path);
        EXPECT_EQ(r.pixels, nullptr);
        // Does nothing on the expected null, but releases the picture if a bad file was accepted,
        // as the EXPECT above lets the loop go on.
        free(r.pixels);
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(r.width, untouched);
        EXPECT_EQ(r.height, untouched);
        EXPECT_EQ(r.fd_change, 0);
        // Covers the 1 GiB case too, where the buffer must be released after the raster runs out.
        EXPECT_EQ(r.heap_change, 0);
        remove(path.c_str());
    }
}

TEST(LoadImage, MissingFile) {
    std::string path = testing::TempDir() + "ombrix_ppm_does_not_exist.ppm";
    // A leftover file of this name would make the open succeed.
    remove(path.c_str());
    load_result r = load(path);
    EXPECT_EQ(r.pixels, nullptr);
    EXPECT_EQ(r.err, "failed to open " + path + ": " + strerror(ENOENT) + "\n");
    EXPECT_EQ(r.width, untouched);
    EXPECT_EQ(r.height, untouched);
    EXPECT_EQ(r.fd_change, 0);
}

// load_image(path) in a child process that alarm() ends if the call
// blocks, as nobody when `unprivileged` and the test runs as root. Returns
// the child's status (0: null result, sizes untouched, no descriptor left
// open; -1: killed, for one by the alarm) and what it wrote on stderr.
std::pair<int, std::string> load_in_child(const std::string &path, bool unprivileged = false) {
    const std::string err_path = testing::TempDir() + "ombrix_ppm_err_" + std::to_string(getpid());
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(10);
        if (!freopen(err_path.c_str(), "w", stderr)) _exit(3);
        if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        const int fds = open_fds();
        int w = untouched, h = untouched;
        uint32_t *pixels = load_image(path.c_str(), &w, &h);
        fflush(stderr);
        _exit(pixels == nullptr && w == untouched && h == untouched && open_fds() == fds ? 0 : 1);
    }
    int st = 0;
    if (pid < 0 || waitpid(pid, &st, 0) != pid) return {-2, ""};
    std::string err;
    if (FILE *f = fopen(err_path.c_str(), "rb")) {
        for (int c; (c = fgetc(f)) != EOF;)
            err += char(c);
        fclose(f);
    }
    remove(err_path.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, err};
}

// Paths that are not regular files are refused at once, each with what it
// is; nothing is left open. A FIFO without a writer would block an open
// that waits.
TEST(LoadImage, RefusesWhatIsNotARegularFileWithoutBlocking) {
    const std::string fifo = testing::TempDir() + "ombrix_ppm_fifo_" + std::to_string(getpid());
    remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string not_regular = ": not a regular file (a pipe, a device or a socket)\n";
    const struct {
        std::string path, message;
    } cases[] = {
        {fifo, "failed to open " + fifo + not_regular},
        {"/dev/zero", "failed to open /dev/zero" + not_regular},
        {testing::TempDir(), "failed to open " + testing::TempDir() + ": " + strerror(EISDIR) + "\n"},
        {fifo + "/x", "failed to open " + fifo + "/x: " + strerror(ENOTDIR) + "\n"},
    };
    for (const auto &c : cases) {
        const auto [status, err] = load_in_child(c.path);
        EXPECT_EQ(status, 0) << c.path << " (-1: it blocked)";
        EXPECT_EQ(err, c.message);
    }
    remove(fifo.c_str());
}

// A file that exists but may not be read says so, not that it is missing.
TEST(LoadImage, UnreadableFileNamesItsReason) {
    const std::string path = write_fixture("P6\n1 1\n255\n\x01\x02\x03");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const auto [status, err] = load_in_child(path, true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "failed to open " + path + ": " + strerror(EACCES) + "\n");
    remove(path.c_str());
}

// The stream is left at its end, so a rewind must come before reading. The file vanishes when the
// caller closes it.
FILE *stream_of(const std::string &bytes) {
    FILE *f = tmpfile();
    EXPECT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    return f;
}

// c is an int so that a byte 0xFF is not mistaken for EOF.
std::string rest_of(FILE *f) {
    std::string s;
    for (int c; (c = fgetc(f)) != EOF;)
        s += char(c);
    return s;
}

// The position afterwards tells how many bytes were read: a first byte other than P stops at 1.
// Without a rewind inside check_ppm, even the valid stream would give EOF at once.
TEST(CheckPpm, RewindsAndReadsSecondByteOnlyAfterP) {
    struct {
        std::string bytes;
        int result;
        long position;
    } cases[] = {
        {"P6\n1 1\n255\n", 1, 2},
        {"P7", 0, 2},
        {"Q6", 0, 1},
        {"", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        FILE *f = stream_of(c.bytes);  // left positioned at the end
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(check_ppm(f), c.result);
        EXPECT_EQ(ftell(f), c.position);
        fclose(f);
    }
}

// The size counts the terminator, so 4 leaves room for "abc"; d is dropped and the next call
// starts at e. Whitespace after a token is consumed as a run: after "12" the spaces, tab and line
// feed go, and "#c" remains.
TEST(ReadToWspace, TokensCommentsAndLimit) {
    struct {
        const char *name;
        std::string bytes;
        int size;
        std::vector<std::string> tokens;
        std::string rest;
    } cases[] = {
        {"comment inside a token, LF", "64#note\n0 next", 64, {"640"}, "next"},
        {"comment inside a token, CRLF", "64#note\r\n0 next", 64, {"640"}, "next"},
        {"empty line after a comment is dropped", "64#note\n\n0 next", 64, {"640"}, "next"},
        {"two comments inside a token", "1#a\n#b\n2  \t\n#c\n", 64, {"12"}, "#c\n"},
        {"comment runs to the end of the file", "tok#no line end", 64, {"tok"}, ""},
        {"leading whitespace ends an empty token", "  \nlead", 64, {""}, "lead"},
        // The character that hits the limit is read and dropped.
        {"limit of 3 characters", "abcdefg h", 4, {"abc", "efg", "h"}, ""},
        {"size 1 stores nothing", "xy z", 1, {"", ""}, "z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FILE *f = stream_of(c.bytes);
        ASSERT_NE(f, nullptr);
        rewind(f);
        for (const std::string &want : c.tokens) {
            char buf[64];
            // Filled with a nonzero byte so that the terminator must come from the call itself,
            // not from a zero already there.
            memset(buf, '!', sizeof buf);
            int n = read_to_wspace(f, buf, c.size);
            EXPECT_EQ(n, int(want.size()));
            EXPECT_EQ(std::string(buf), want);
        }
        EXPECT_EQ(rest_of(f), c.rest);
        fclose(f);
    }
}

// With no room even for a terminator the buffer stays unchanged, yet one character, the a, is
// still taken from the stream.
TEST(ReadToWspace, SizeZeroWritesNothing) {
    FILE *f = stream_of("ab c");
    ASSERT_NE(f, nullptr);
    rewind(f);
    char canary = '!';
    EXPECT_EQ(read_to_wspace(f, &canary, 0), 0);
    EXPECT_EQ(canary, '!');
    EXPECT_EQ(rest_of(f), "b c");
    fclose(f);
}

}  // namespace
