// PNG writer over libpng's classic interface, one row at a time, into a
// temporary file that replaces the final name only once it is complete.
// Where the system has unnamed files (O_TMPFILE, Linux), the temporary has
// no name while it is written, so a write killed at any point leaves
// nothing behind; it gets one only for the instant between the link and
// the rename.
#include "png_write.h"

#include <dirent.h>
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
#include <vector>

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

// The folder of `target`, as open() takes it.
std::string folder_of(const std::string &target) {
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/"
                                                         : target.substr(0, slash);
}

// The temporaries' names: ".NAME.PID-N.tmp" beside the final name, with the
// name cut short so that any name that fits the folder has one that fits.
std::string temporary_prefix(const std::string &target) {
    const std::size_t slash = target.rfind('/');
    std::string prefix(1, '.');
    prefix.append(target, slash == std::string::npos ? 0 : slash + 1, 200);
    prefix += '.';
    return prefix;
}

std::string temporary_name(const std::string &target, unsigned n) {
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    return dir + temporary_prefix(target) + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp";
}

// The process in "PID-N.tmp", the end of a temporary's name, or 0 when it
// is not of that form.
long owner_of_tail(const std::string &tail) {
    const std::size_t dash = tail.find('-');
    if (tail.size() < 7 || dash == 0 || dash == std::string::npos || dash > 9 ||
        tail.compare(tail.size() - 4, 4, ".tmp") != 0)
        return 0;
    const std::string digits = tail.substr(0, tail.size() - 4);  // PID-N
    if (dash + 1 == digits.size() || digits.find_first_not_of("0123456789-") != std::string::npos ||
        digits.find('-', dash + 1) != std::string::npos)
        return 0;
    return std::strtol(digits.substr(0, dash).c_str(), nullptr, 10);
}

// The process that made a temporary ".NAME.PID-N.tmp", or 0.
long temporary_owner(const std::string &name) {
    if (name.size() < 8 || name[0] != '.') return 0;
    const std::size_t dot = name.rfind('.', name.size() - 5);
    return dot == 0 || dot == std::string::npos ? 0 : owner_of_tail(name.substr(dot + 1));
}

// Removes the temporaries of `target` that a process killed during its
// write left behind (where no unnamed file could be used, or in the instant
// between link and rename): names of this form whose process no longer
// exists, regular files of this user. A folder is read once per process;
// later writes there remove what that reading found under their own name.
void remove_stale_temporaries(const std::string &target) {
    static std::string read_folder;
    static std::vector<std::string> stale;
    const std::string dir = folder_of(target);
    if (dir != read_folder) {
        read_folder = dir;
        stale.clear();
        if (DIR *d = opendir(dir.c_str())) {
            while (const dirent *e = readdir(d)) {
                const long pid = temporary_owner(e->d_name);
                if (pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                    stale.emplace_back(e->d_name);
            }
            closedir(d);
        }
    }
    const std::string prefix = temporary_prefix(target);
    const std::string base = dir == "." && target.find('/') == std::string::npos ? "" : dir + "/";
    for (std::size_t i = 0; i < stale.size();) {
        struct stat st;
        const std::string path = base + stale[i];
        if (stale[i].compare(0, prefix.size(), prefix) != 0 || owner_of_tail(stale[i].substr(prefix.size())) == 0) {
            ++i;
            continue;
        }
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) unlink(path.c_str());
        stale.erase(stale.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Records `name` for png_write_abandon, or clears the record when null.
void set_pending(const char *name) {
    pending = 0;
    if (name != nullptr && std::strlen(name) < sizeof pending_path) {
        std::memcpy(pending_path, name, std::strlen(name) + 1);
        pending = 1;
    }
}

// Blocks every signal for its lifetime, so that a handler calling
// png_write_abandon never misses a temporary that exists.
class signals_held {
public:
    signals_held() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~signals_held() {
        const int err = errno;
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
        errno = err;
    }

private:
    sigset_t before_;
};

// The reason to report when a new file cannot be made in the folder of an
// existing `target` with ENOENT, which only file systems that make no files
// at all say (/proc, for one): the target's own refusal to be written, or
// failing that EOPNOTSUPP. Other errors are reported as they are.
int creation_error(const std::string &target, int err) {
    struct stat st;
    if (err != ENOENT || stat(folder_of(target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return err;
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? EOPNOTSUPP : errno;
    close(fd);
    return EOPNOTSUPP;
}

// Creates a new named file for the picture in the folder of `target`, with
// the mode a fresh file would get (or the old file's, when mode is not 0),
// and records it for png_write_abandon. Returns the descriptor, or -1 with
// errno set.
int create_temporary(const std::string &target, mode_t mode, std::string *name) {
    signals_held held;
    for (unsigned n = 0;; ++n) {
        *name = temporary_name(target, n);
        int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (mode != 0) fchmod(fd, mode);
            set_pending(name->c_str());
            return fd;
        }
        if (errno != EEXIST || n == 99) {
            errno = creation_error(target, errno);
            return -1;
        }
    }
}

// Makes a rename in the folder of `target` last through a crash; a folder
// that cannot be opened or synced (some file systems) is no failure.
void sync_folder(const std::string &target) {
    int fd = open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Writes the whole picture into fd and syncs it to the disk; the stream is
// closed (and with it fd) only when `keep` is null, else handed back there
// open. Returns 0, or -1 with errno set.
int write_synced(int fd, png_bytep row, const uint32_t *words, int width, int height, size_t stride,
                 std::FILE **keep) {
    std::FILE *f = fdopen(fd, "wb");
    if (f == nullptr) {
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    int result = write_stream(f, row, words, width, height, stride);
    int err = errno;
    if (result == 0 && fsync(fileno(f)) != 0) {
        result = -1;
        err = errno;
    }
    if (keep != nullptr && result == 0) {
        *keep = f;
        return 0;
    }
    // A full disk may show only when the stream is closed.
    if (std::fclose(f) != 0 && result == 0) {
        result = -1;
        err = errno;
    }
    errno = err;
    return result;
}

#if defined(O_TMPFILE)
// The write through an unnamed file: written and synced without a name,
// then linked under the final name when there is none yet, or under a
// temporary name and renamed over it. Returns 0 or -1 with errno set, or 1
// when the system has no unnamed files here or cannot link one (no /proc):
// the caller then writes through a named temporary.
int write_unnamed(const std::string &target, mode_t mode, png_bytep row, const uint32_t *words, int width,
                  int height, size_t stride) {
    const int fd = open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return 1;
    if (mode != 0) fchmod(fd, mode);
    std::FILE *f = nullptr;
    if (write_synced(fd, row, words, width, height, stride, &f) != 0) return -1;  // nothing to remove
    const std::string self = "/proc/self/fd/" + std::to_string(fileno(f));
    // Links the file under `name`: through /proc, or without it by the
    // descriptor (which needs a privilege). Linking is unavailable when
    // both fail with ENOENT or EPERM; any other error is the name's own.
    const auto link_as = [&](const std::string &name) {
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != ENOENT) return -1;
        return linkat(fileno(f), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    };
    const auto unavailable = [](int e) { return e == ENOENT || e == EPERM; };
    int result = -1, err = 0;
    if (mode == 0 && link_as(target) == 0) {
        result = 0;  // a new name: the link itself is the one step
    } else if (mode == 0 && errno != EEXIST) {
        err = errno;
        result = unavailable(err) ? 1 : -1;
    } else {
        std::string temporary;
        for (unsigned n = 0; result != 0 && n < 100; ++n) {
            temporary = temporary_name(target, n);
            signals_held held;
            if (link_as(temporary) == 0) {
                set_pending(temporary.c_str());
                result = 0;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (result != 0) {
            err = errno;
            result = unavailable(err) ? 1 : -1;
        } else if (std::rename(temporary.c_str(), target.c_str()) != 0) {
            result = -1;
            err = errno;
            unlink(temporary.c_str());
        }
        set_pending(nullptr);
    }
    if (std::fclose(f) != 0 && result == 0) {
        result = -1;
        err = errno;
    }
    if (result == 0) sync_folder(target);
    errno = err;
    return result;
}
#endif

// The whole picture under a temporary name, synced to the disk, then
// renamed over `target` in one step: the final name holds the old file or
// the complete new one, never part of one.
int write_replacing(const std::string &target, mode_t mode, png_bytep row, const uint32_t *words, int width,
                    int height, size_t stride) {
    remove_stale_temporaries(target);
#if defined(O_TMPFILE)
    const int unnamed = write_unnamed(target, mode, row, words, width, height, stride);
    if (unnamed <= 0) return unnamed;
#endif
    std::string temporary;
    const int fd = create_temporary(target, mode, &temporary);
    if (fd < 0) return -1;
    int result = write_synced(fd, row, words, width, height, stride, nullptr);
    int err = errno;
    if (result == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) {
        result = -1;
        err = errno;
    }
    if (result != 0) unlink(temporary.c_str());
    set_pending(nullptr);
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
