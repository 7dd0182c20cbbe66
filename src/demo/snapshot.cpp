// ombrix-snapshot: the demo's frames as PNG files, without a display.
//
// It runs the demo's own set-up (init) on SDL's dummy video driver, renders
// frames 0, 1, 2, ... exactly as the main loop calls redraw, at the steady
// 27 ms cadence from a chosen start time, and writes the chosen frames of
// the whole window surface. Every frame from 0 on is rendered, because the
// slime ring and the first frame's title carry state from one frame to the
// next.
#include "demo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image_ppm.h"
#include "png_write.h"

namespace {

const char *const prog = "ombrix-snapshot";
constexpr unsigned frame_ms = 27; // the main loop's frame period

const char *const usage_text =
    "Usage: ombrix-snapshot [OPTION]...\n"
    "Renders the Ombrix demo without a display and writes chosen frames of the\n"
    "whole window as RGB PNG files. Frame k is drawn at START + 27 * k ms of the\n"
    "demo clock, as the demo's main loop draws it; frames 0 up to the last chosen\n"
    "one are all rendered, since each frame builds on the ones before. Reads\n"
    "title.ppm from the working directory, like the demo.\n"
    "\n"
    "  -s, --size WIDTHxHEIGHT  window size, each side 1 to 32767 (default 640x480)\n"
    "  -n, --frames LIST        frames to write: numbers and ranges A-B joined by\n"
    "                           commas, e.g. 0,120,300 or 100-160 (default 0)\n"
    "      --start MS           demo clock of frame 0 in milliseconds (default 0)\n"
    "      --hack N             delay offset of the slime compositor, the value the\n"
    "                           a and z keys change (default 152)\n"
    "  -o, --out PATTERN        output file name; one printf conversion %d (with an\n"
    "                           optional 0 flag and width, e.g. %04d) takes the frame\n"
    "                           number, %% is a percent sign; without a conversion\n"
    "                           only one frame may be chosen. An existing directory\n"
    "                           means DIR/frame-%04d.png (default frame-%04d.png)\n"
    "  -j, --threads N          threads that draw, 1 to 256 (default one per online\n"
    "                           core); every count gives the same pictures\n"
    "  -q, --quiet              print nothing but errors\n"
    "  -h, --help               show this text and exit\n"
    "\n"
    "The video driver is SDL's dummy one unless SDL_VIDEODRIVER is set.\n"
    "Exit status: 0 when every chosen frame was written, 1 on a bad option, a\n"
    "missing or unreadable title.ppm, a failed set-up or a file not written.\n";

struct options {
    int width = 640, height = 480;
    std::vector<unsigned> frames{0}; // sorted, no repeats
    unsigned start = 0;
    int hack = 152;
    std::string out = "frame-%04d.png";
    bool quiet = false;
};

// A whole decimal number of digits only, at most max; false otherwise.
bool read_number(const char *s, uint64_t max, uint64_t *value) {
    if (*s == '\0') return false;
    uint64_t n = 0;
    for (; *s != '\0'; ++s) {
        if (*s < '0' || *s > '9') return false;
        n = n * 10 + static_cast<uint64_t>(*s - '0');
        if (n > max) return false;
    }
    *value = n;
    return true;
}

// WIDTHxHEIGHT with nothing else, each side 1 to max_side.
bool read_size(const std::string &arg, int *w, int *h) {
    std::size_t x = arg.find('x');
    if (x == std::string::npos) return false;
    uint64_t a, b;
    if (!read_number(arg.substr(0, x).c_str(), max_side, &a) || !read_number(arg.substr(x + 1).c_str(), max_side, &b))
        return false;
    if (a < 1 || b < 1) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

// Frame numbers and ranges A-B (A <= B) joined by commas. The limit keeps
// every frame's clock within 32 bits whatever the start, and the list small.
constexpr uint64_t max_frame = UINT32_MAX / frame_ms;

bool read_frames(const std::string &arg, std::vector<unsigned> *frames) {
    std::vector<unsigned> list;
    std::size_t pos = 0;
    for (;;) {
        std::size_t comma = arg.find(',', pos);
        std::string item = arg.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        std::size_t dash = item.find('-');
        uint64_t a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!read_number(item.c_str(), max_frame, &a)) return false;
            b = a;
        } else if (!read_number(item.substr(0, dash).c_str(), max_frame, &a) ||
                   !read_number(item.substr(dash + 1).c_str(), max_frame, &b) || b < a) {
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

// Counts the pattern's frame-number conversions: %d or %0Nd / %Nd with at
// most two width digits; %% is a literal percent. Returns -1 for any other
// use of %, so the pattern is safe to hand to snprintf with one argument.
int count_conversions(const std::string &p) {
    int n = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '%') continue;
        ++i;
        if (i < p.size() && p[i] == '%') continue;
        if (i < p.size() && p[i] == '0') ++i;
        for (int digits = 0; digits < 2 && i < p.size() && p[i] >= '0' && p[i] <= '9'; ++digits) ++i;
        if (i >= p.size() || p[i] != 'd') return -1;
        ++n;
    }
    return n;
}

std::string expand(const std::string &pattern, unsigned frame) {
    std::vector<char> buf(pattern.size() + 128); // a width has at most two digits
    std::snprintf(buf.data(), buf.size(), pattern.c_str(), static_cast<int>(frame));
    return buf.data();
}

bool is_directory(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int fail(const std::string &message) {
    std::fprintf(stderr, "%s: %s\n", prog, message.c_str());
    return 1;
}

int bad_option(const std::string &message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", prog, message.c_str(), prog);
    return 1;
}

// Returns -1 when the options are good, else the exit status (0 after
// --help, 1 after an error message).
int parse(int argc, char **argv, options *o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool has_value = false;
        // --name=value as well as --name value.
        if (arg.rfind("--", 0) == 0) {
            std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                has_value = true;
            }
        }
        auto name_is = [&arg](const char *s, const char *l) { return (s != nullptr && arg == s) || arg == l; };
        if (name_is("-h", "--help")) {
            if (has_value) return bad_option("option '--help' takes no value");
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (name_is("-q", "--quiet")) {
            if (has_value) return bad_option("option '--quiet' takes no value");
            o->quiet = true;
            continue;
        }
        bool known = name_is("-s", "--size") || name_is("-n", "--frames") || name_is(nullptr, "--start") ||
                     name_is(nullptr, "--hack") || name_is("-o", "--out") || name_is("-j", "--threads");
        if (!known) {
            if (arg[0] == '-' && arg.size() > 1) return bad_option("unknown option '" + arg + "'");
            return bad_option("unexpected argument '" + arg + "'");
        }
        if (!has_value) {
            if (i + 1 >= argc) return bad_option("option '" + arg + "' needs a value");
            value = argv[++i];
        }
        uint64_t n;
        if (name_is("-s", "--size")) {
            if (!read_size(value, &o->width, &o->height))
                return bad_option("bad size '" + value + "': WIDTHxHEIGHT, each side 1 to " +
                                  std::to_string(max_side));
        } else if (name_is("-n", "--frames")) {
            if (!read_frames(value, &o->frames))
                return bad_option("bad frame list '" + value + "': numbers 0 to " + std::to_string(max_frame) +
                                  " and ranges A-B with A <= B, joined by commas");
        } else if (arg == "--start") {
            if (!read_number(value.c_str(), UINT32_MAX, &n))
                return bad_option("bad start time '" + value + "': milliseconds 0 to " + std::to_string(UINT32_MAX));
            o->start = static_cast<unsigned>(n);
        } else if (arg == "--hack") {
            if (!read_number(value.c_str(), INT32_MAX, &n))
                return bad_option("bad delay offset '" + value + "': 0 to " + std::to_string(INT32_MAX));
            o->hack = static_cast<int>(n);
        } else if (name_is("-j", "--threads")) {
            if (!read_thread_count(value.c_str(), &render_threads))
                return bad_option("bad thread count '" + value + "': 1 to " + std::to_string(max_threads));
        } else {
            if (value.empty()) return bad_option("empty output pattern");
            o->out = value;
        }
    }

    if (is_directory(o->out)) o->out += "/frame-%04d.png";
    int conversions = count_conversions(o->out);
    if (conversions < 0 || conversions > 1)
        return bad_option("bad output pattern '" + o->out + "': at most one %d, %0Nd or %Nd, and %% for a percent sign");
    if (conversions == 0 && o->frames.size() > 1)
        return bad_option("output pattern '" + o->out + "' has no %d but " + std::to_string(o->frames.size()) +
                          " frames are chosen");
    uint64_t last_time = o->start + uint64_t{frame_ms} * o->frames.back();
    if (last_time > UINT32_MAX)
        return bad_option("frame " + std::to_string(o->frames.back()) + " would be drawn at " +
                          std::to_string(last_time) + " ms, past the 32-bit clock");
    return -1;
}

// Loads title.ppm once before the set-up does, so that a missing or broken
// picture gets the loader's own message followed by a line that says what
// the tool needed. The loader ends some messages without a line feed; its
// output is caught in a temporary file and passed on with one added.
bool title_readable(void) {
    std::fflush(stderr);
    std::FILE *caught = std::tmpfile();
    int saved = caught != nullptr ? dup(STDERR_FILENO) : -1;
    if (saved >= 0) dup2(fileno(caught), STDERR_FILENO);
    int w = 0, h = 0;
    uint32_t *pix = load_image("title.ppm", &w, &h);
    std::free(pix);
    if (saved >= 0) {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        std::string text;
        std::rewind(caught);
        for (int c; (c = std::fgetc(caught)) != EOF;) text += static_cast<char>(c);
        if (!text.empty() && text.back() != '\n') text += '\n';
        std::fputs(text.c_str(), stderr);
    }
    if (caught != nullptr) std::fclose(caught);
    return pix != nullptr;
}

// The demo's set-up reports its own failures and calls exit(1); this adds
// the tool's line to whatever it said.
bool in_set_up = false;
void after_set_up_failure(void) {
    if (in_set_up) std::fprintf(stderr, "%s: the demo's set-up failed for a %dx%d window\n", prog, xres, yres);
}

}  // namespace

int main(int argc, char **argv) {
    options o;
    int status = parse(argc, argv, &o);
    if (status >= 0) return status;

    // The first frame is the one with the title; check for the picture before
    // allocating the slime ring.
    if (!title_readable()) {
        std::vector<char> cwd(4096);
        const char *where = getcwd(cwd.data(), cwd.size()) != nullptr ? cwd.data() : ".";
        return fail(std::string("cannot read title.ppm in ") + where +
                    "; run from the directory that holds the demo's title picture");
    }

    std::string first_dir = expand(o.out, o.frames.front());
    std::size_t slash = first_dir.rfind('/');
    first_dir = slash == std::string::npos ? "." : slash == 0 ? "/" : first_dir.substr(0, slash);
    if (!is_directory(first_dir) || access(first_dir.c_str(), W_OK) != 0)
        return fail("cannot write into directory '" + first_dir + "'");

    if (o.quiet && std::freopen("/dev/null", "w", stdout) == nullptr) return fail("cannot silence standard output");
    setenv("SDL_VIDEODRIVER", "dummy", 0); // kept when the user chose one
    xres = o.width;
    yres = o.height;
    hack = o.hack;
    in_set_up = true;
    std::atexit(after_set_up_failure);
    init();
    in_set_up = false;
    std::atexit(clean_up);

    // render_frame writes 0x00RRGGBB words; a driver the user chose may give
    // another layout, which the PNG writer would misread.
    const SDL_PixelFormat *fmt = fbsurf->format;
    if (fmt->BitsPerPixel != 32 || fmt->Rmask != 0x00FF0000u || fmt->Gmask != 0x0000FF00u || fmt->Bmask != 0x000000FFu)
        return fail("the video driver gave a surface that is not 32-bit 0x00RRGGBB; unset SDL_VIDEODRIVER");

    std::size_t next = 0;
    for (unsigned k = 0; next < o.frames.size(); ++k) {
        redraw(o.start + frame_ms * k); // as the main loop calls it
        if (o.frames[next] != k) continue;
        ++next;
        std::string path = expand(o.out, k);
        if (SDL_MUSTLOCK(fbsurf)) SDL_LockSurface(fbsurf);
        errno = 0;
        int result = write_png_rgb(path.c_str(), static_cast<const uint32_t *>(fbsurf->pixels), fbsurf->w, fbsurf->h,
                                   static_cast<std::size_t>(fbsurf->pitch) / sizeof(uint32_t));
        int err = errno;
        if (SDL_MUSTLOCK(fbsurf)) SDL_UnlockSurface(fbsurf);
        if (result != 0)
            return fail("cannot write " + path + (err != 0 ? std::string(": ") + std::strerror(err) : std::string()));
        if (!o.quiet) {
            std::printf("%s: frame %u at %u ms\n", path.c_str(), k, o.start + frame_ms * k);
            std::fflush(stdout);
        }
    }
    return 0;
}
