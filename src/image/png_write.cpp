// PNG writer over libpng's classic interface, one row at a time, into a
// temporary file that replaces the final name only once it is complete.
#include "png_write.h"

#include <fcntl.h>
#include <png.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// libpng reports errors by longjmp back into write_png_rgb; it prints
// nothing here, the caller sees -1.
void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

// Everything that must survive the longjmp lives here, outside the frame
// that setjmp saves, so no local needs to be volatile.
struct writer {
    std::FILE *f = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep row = nullptr;
};

// Runs the whole write; returns 0, or -1 after a libpng error.
int write_rows(writer *w, const uint32_t *words, int width, int height, size_t stride) {
    if (setjmp(png_jmpbuf(w->png))) return -1;
    png_init_io(w->png, w->f);
    // The demo's frames are mostly flat colour: the strongest compression
    // keeps the committed pictures small at little cost.
    png_set_compression_level(w->png, 9);
    png_set_IHDR(w->png, w->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w->png, w->info);
    for (int y = 0; y < height; ++y) {
        const uint32_t *src = words + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            w->row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            w->row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            w->row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(w->png, w->row);
    }
    png_write_end(w->png, w->info);
    return 0;
}

// The temporary file of the write in progress, for png_write_abandon: set
// only once the name is complete, cleared before it changes.
char pending_path[4096];
volatile sig_atomic_t pending = 0;

// Writes the picture into the open stream f; 0, or -1 with errno as the
// failing call left it (0 after an error of libpng's own).
int write_stream(std::FILE *f, png_bytep row, const uint32_t *words, int width, int height, size_t stride) {
    writer w;
    w.f = f;
    w.row = row;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (w.png != nullptr) w.info = png_create_info_struct(w.png);
    errno = 0;
    int result = w.info != nullptr ? write_rows(&w, words, width, height, stride) : -1;
    int err = errno;
    png_destroy_write_struct(&w.png, &w.info);  // either may be null
    if (result == 0 && std::fflush(f) != 0) {
        result = -1;
        err = errno;
    }
    errno = err;
    return result;
}

// Creates a new file for the picture in the folder of `target`, named after
// it, with the mode a fresh file would get (or the old file's, when mode is
// not 0). Returns the descriptor, or -1 with errno set.
int create_temporary(const std::string &target, mode_t mode, std::string *name) {
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    // Kept short, so that any name that fits the folder has a temporary that fits too.
    const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 200);
    for (unsigned n = 0;; ++n) {
        *name = dir + "." + base + "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp";
        int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (mode != 0) fchmod(fd, mode);
            return fd;
        }
        if (errno != EEXIST || n == 99) return -1;
    }
}

// Makes a rename in the folder of `target` last through a crash; a folder
// that cannot be opened or synced (some file systems) is no failure.
void sync_folder(const std::string &target) {
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/"
                                                                          : target.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The whole picture under a temporary name, synced to the disk, then
// renamed over `target` in one step: the final name holds the old file or
// the complete new one, never part of one.
int write_replacing(const std::string &target, mode_t mode, png_bytep row, const uint32_t *words, int width,
                    int height, size_t stride) {
    std::string temporary;
    // Signals wait while the file is made and its name recorded, so that a
    // handler calling png_write_abandon never misses a file that exists.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    int fd = create_temporary(target, mode, &temporary);
    if (fd >= 0 && temporary.size() < sizeof pending_path) {
        std::memcpy(pending_path, temporary.c_str(), temporary.size() + 1);
        pending = 1;
    }
    const int open_error = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = open_error;
    if (fd < 0) return -1;
    std::FILE *f = fdopen(fd, "wb");
    int result = -1, err = errno;
    if (f == nullptr) {
        err = errno;
        close(fd);
    } else {
        result = write_stream(f, row, words, width, height, stride);
        err = errno;
        if (result == 0 && fsync(fileno(f)) != 0) {
            result = -1;
            err = errno;
        }
        // A full disk may show only when the stream is closed.
        if (std::fclose(f) != 0 && result == 0) {
            result = -1;
            err = errno;
        }
    }
    if (result == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) {
        result = -1;
        err = errno;
    }
    if (result != 0) unlink(temporary.c_str());
    pending = 0;
    if (result == 0) sync_folder(target);
    errno = err;
    return result;
}

}  // namespace

extern "C" void png_write_abandon(void) {
    if (pending) unlink(pending_path);
}

extern "C" int write_png_rgb(const char *path, const uint32_t *words, int width, int height, size_t stride_words) {
    // PNG sides are limited to 2^31 - 1, which an int already keeps.
    if (path == nullptr || words == nullptr || width < 1 || height < 1 || stride_words < static_cast<size_t>(width))
        return -1;
    png_bytep row = static_cast<png_bytep>(std::malloc(static_cast<size_t>(width) * 3));
    if (row == nullptr) return -1;
    int result = -1;
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        // A device or a pipe (/dev/stdout, /dev/full) cannot be replaced by
        // a rename and is written in place.
        std::FILE *f = std::fopen(path, "wb");
        if (f != nullptr) {
            result = write_stream(f, row, words, width, height, stride_words);
            int err = errno;
            if (std::fclose(f) != 0 && result == 0) {
                result = -1;
                err = errno;
            }
            errno = err;
        }
    } else {
        // A symbolic link keeps pointing where it did: the file it names is
        // the one replaced.
        std::string target = path;
        mode_t mode = 0;
        if (stat(path, &st) == 0) {
            mode = st.st_mode & 0777;
            if (char *real = realpath(path, nullptr)) {
                target = real;
                std::free(real);
            }
        }
        result = write_replacing(target, mode, row, words, width, height, stride_words);
    }
    int err = errno;
    std::free(row);
    errno = err;
    return result;
}
