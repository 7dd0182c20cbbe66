// ombrix-snapshot: the demo's frames as PNG files, without a display.
//
// It runs the demo's own set-up (init) on SDL's dummy video driver, renders
// frames 0, 1, 2, ... exactly as the main loop calls redraw, at the steady
// 27 ms cadence from a chosen start time, and writes the chosen frames of
// the whole window surface. Every frame from 0 on is rendered, because the
// slime ring and the first frame's title carry state from one frame to the
// next.
#include "demo.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image_ppm.h"
#include "png_write.h"
#include <tarq/tarq.h>

namespace {

const char *const prog = "ombrix-snapshot";

const char *const usage_text =
    "Usage: ombrix-snapshot [OPTION]...\n"
    "Renders the Ombrix demo without a display and writes chosen frames of the\n"
    "whole window as RGB PNG files. Frame k is drawn at START + 27 * k ms of the\n"
    "demo clock, as the demo's main loop draws it; frames 0 up to the last chosen\n"
    "one are all rendered, since each frame builds on the ones before. Reads\n"
    "title.ppm from the working directory, like the demo.\n"
    "\n"
    "  -s, --size=WIDTHxHEIGHT  window size, each side 1 to 32767 (default 640x480)\n"
    "  -n, --frames=LIST        frames to write: numbers and ranges A-B joined by\n"
    "                           commas, e.g. 0,120,300 or 100-160 (default 0)\n"
    "      --start=MS           demo clock of frame 0 in milliseconds (default 0)\n"
    "      --hack=N             delay offset of the slime compositor, the value the\n"
    "                           a and z keys change (default 152)\n"
    "  -o, --out=PATTERN        output file name; one printf conversion %d (with an\n"
    "                           optional 0 flag and width, e.g. %04d) takes the frame\n"
    "                           number, %% is a percent sign; without a conversion\n"
    "                           only one frame may be chosen. An existing directory\n"
    "                           means DIR/frame-%04d.png (default frame-%04d.png)\n"
    "  -p, --precision          draw with tarq's clipping, perspective correction\n"
    "                           and sub-pixel precision\n"
    "  -j, --threads=N          threads that draw, 0 to 256, 0 for one per core (the\n"
    "                           default); every count gives the same pictures\n"
    "  -q, --quiet              print nothing but errors: no report lines, and no\n"
    "                           progress line (shown on a terminal for long runs)\n"
    "  -h, --help               show this text and exit\n"
    "      --version            show the program's and the library's version and exit\n"
    "\n"
    "A value follows its option as the next argument or joined to it (-n5,\n"
    "--frames=5); long options may be shortened to any unique beginning.\n"
    "Each file is written under a temporary name in its folder and renamed into\n"
    "place once complete, so a file is never left half written. A size whose\n"
    "buffers this machine cannot hold is refused before anything is set up.\n"
    "The video driver is SDL's dummy one unless SDL_VIDEODRIVER is set.\n"
    "Exit status: 0 when every chosen frame was written and reported, 1 on a bad\n"
    "option, a size too large for the machine, a missing or unreadable\n"
    "title.ppm, a failed set-up, a file not written or report lines that could\n"
    "not be written.\n";

struct options {
    int width = 640, height = 480;
    std::vector<unsigned> frames{0};  // sorted, no repeats
    unsigned start = 0;
    int hack = 152;
    std::string out = "frame-%04d.png";
    bool quiet = false;
};

// Frame numbers and ranges: the limit keeps every frame's clock within 32
// bits whatever the start.
constexpr uint64_t max_frame = UINT32_MAX / frame_period_ms;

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
    std::vector<char> buf(pattern.size() + 128);  // a width has at most two digits
    std::snprintf(buf.data(), buf.size(), pattern.c_str(), static_cast<int>(frame));
    return buf.data();
}

bool is_directory(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The progress line on standard error, for runs longer than a second when
// it is a terminal: frames rendered, their total and the time left, drawn
// over itself and erased before any other line is written. The environment
// variable OMBRIX_PROGRESS_DELAY_MS sets another delay (the tests use 0, so
// that they do not depend on the machine's speed).
struct progress_line {
    bool on = false;
    bool shown = false;
    std::chrono::milliseconds delay{1000};
    std::chrono::steady_clock::time_point start, last;

    void show(unsigned done, unsigned total) {
        if (!on || done >= total) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start < delay || now - last < std::chrono::milliseconds(200)) return;
        last = now;
        const double spent = std::chrono::duration<double>(now - start).count();
        const double left = spent / done * (total - done);
        std::fprintf(stderr, "\r%s: frame %u of %u, %.0f s left\033[K", prog, done, total, left);
        std::fflush(stderr);
        shown = true;
    }
    void clear() {
        if (!shown) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown = false;
    }
};
progress_line progress;

int fail(const std::string &message) {
    progress.clear();
    std::fprintf(stderr, "%s: %s\n", prog, message.c_str());
    return 1;
}

int bad_option(const std::string &message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", prog, message.c_str(), prog);
    return 1;
}

// Option codes of the options without a short form.
enum { opt_start = 256,
       opt_hack,
       opt_version };

const option long_options[] = {
    {"size", required_argument, nullptr, 's'},
    {"frames", required_argument, nullptr, 'n'},
    {"start", required_argument, nullptr, opt_start},
    {"hack", required_argument, nullptr, opt_hack},
    {"out", required_argument, nullptr, 'o'},
    {"quiet", no_argument, nullptr, 'q'},
    {"precision", no_argument, nullptr, 'p'},
    {"threads", required_argument, nullptr, 'j'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};

// The option as the user wrote it, for messages: a long one up to any '=',
// a short one as -C.
std::string written(const char *arg, int code) {
    std::string a = arg != nullptr ? arg : "";
    if (a.rfind("--", 0) == 0) return a.substr(0, a.find('='));
    return std::string("-") + static_cast<char>(code);
}

// Whether the long option name (without --) is the beginning of more than
// one option name.
bool ambiguous(const std::string &name) {
    int matches = 0;
    for (const option *o = long_options; o->name != nullptr; ++o)
        if (std::string(o->name).rfind(name, 0) == 0) ++matches;
    return matches > 1;
}

// Returns -1 when the options are good, else the exit status (0 after
// --help or --version, 1 after an error message).
int parse(int argc, char **argv, options *o) {
    opterr = 0;  // the messages below are the program's own
    // '+': the options end at the first other argument, which is an error;
    // ':': a missing value is told apart from an unknown option.
    for (;;) {
        const int c = getopt_long(argc, argv, "+:s:n:o:j:pqh", long_options, nullptr);
        if (c == -1) break;
        const char *current = argv[optind - 1];
        const std::string value = optarg != nullptr ? optarg : "";
        uint64_t n;
        switch (c) {
        case 'h':
            std::fputs(usage_text, stdout);
            return 0;
        case opt_version:
            // The program's own version, and the library's it runs with
            // (a shared tarq may be another than the one it was built with).
            std::printf("%s %s (tarq %s)\n", prog, TQ_VERSION_STRING, tq_version());
            return 0;
        case 'q':
            o->quiet = true;
            break;
        case 'p':
            precision = 1;
            break;
        case 's':
            if (!read_size(value.c_str(), &o->width, &o->height))
                return bad_option("bad size '" + value + "': WIDTHxHEIGHT, each side 1 to " +
                                  std::to_string(max_side));
            break;
        case 'n':
            if (!read_frame_list(value.c_str(), max_frame, &o->frames))
                return bad_option("bad frame list '" + value + "': numbers 0 to " + std::to_string(max_frame) +
                                  " and ranges A-B with A <= B, joined by commas");
            break;
        case opt_start:
            if (!read_number(value.c_str(), UINT32_MAX, &n))
                return bad_option("bad start time '" + value + "': milliseconds 0 to " + std::to_string(UINT32_MAX));
            o->start = static_cast<unsigned>(n);
            break;
        case opt_hack:
            if (!read_number(value.c_str(), INT32_MAX, &n))
                return bad_option("bad delay offset '" + value + "': 0 to " + std::to_string(INT32_MAX));
            o->hack = static_cast<int>(n);
            break;
        case 'j':
            if (!read_thread_count(value.c_str(), &render_threads))
                return bad_option("bad thread count '" + value + "': 0 to " + std::to_string(max_threads) +
                                  ", 0 for one per core");
            break;
        case 'o':
            if (value.empty()) return bad_option("empty output pattern");
            o->out = value;
            break;
        case ':':
            return bad_option("option '" + written(current, optopt) + "' needs a value");
        default:  // '?'
            // An option without a value given one (--help=yes) comes back
            // with its own code, an unknown short one with its letter, an
            // unknown or ambiguous long one with 0.
            if (optopt == 'q' || optopt == 'p' || optopt == 'h' || optopt == opt_version)
                return bad_option("option '" + written(current, optopt) + "' takes no value");
            if (optopt != 0) return bad_option(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            if (ambiguous(written(current, 0).substr(2)))
                return bad_option("option '" + written(current, 0) + "' is ambiguous");
            return bad_option("unknown option '" + written(current, 0) + "'");
        }
    }
    if (optind < argc) return bad_option(std::string("unexpected argument '") + argv[optind] + "'");

    if (is_directory(o->out)) o->out += "/frame-%04d.png";
    int conversions = count_conversions(o->out);
    if (conversions < 0 || conversions > 1)
        return bad_option("bad output pattern '" + o->out + "': at most one %d, %0Nd or %Nd, and %% for a percent sign");
    if (conversions == 0 && o->frames.size() > 1)
        return bad_option("output pattern '" + o->out + "' has no %d but " + std::to_string(o->frames.size()) +
                          " frames are chosen");
    uint64_t last_time = o->start + uint64_t{frame_period_ms} * o->frames.back();
    if (last_time > UINT32_MAX)
        return bad_option("frame " + std::to_string(o->frames.back()) + " would be drawn at " +
                          std::to_string(last_time) + " ms, past the 32-bit clock");
    return -1;
}

// Loads the title picture into the demo's title globals, before the set-up,
// which then uses it as it is instead of reading the file again; a missing
// or broken picture gets the loader's own message followed by a line that
// says what the tool needed.
bool read_title(void) {
    logo_pix = read_title_picture(&logo_x, &logo_y);
    return logo_pix != nullptr;
}

// The demo's set-up reports its own failures and calls exit(1); this adds
// the tool's line to whatever it said.
bool in_set_up = false;
void after_set_up_failure(void) {
    if (in_set_up) std::fprintf(stderr, "%s: the demo's set-up failed for a %dx%d window\n", prog, xres, yres);
}

// SIGINT and SIGTERM (which the video layer would turn into a quit event
// that nothing here reads) end the program as they would without handlers,
// after removing the temporary file of a picture being written.
void on_stop_signal(int sig) {
    png_write_abandon();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

int main(int argc, char **argv) {
    options o;
    int status = parse(argc, argv, &o);
    if (status >= 0) return status;
    // Past a file-size limit (ulimit -f) a write fails with "File too large"
    // and is reported like any failed write, instead of the signal killing
    // the program halfway through a file.
    signal(SIGXFSZ, SIG_IGN);

    const std::string refusal = memory_refusal(o.width, o.height);
    if (!refusal.empty()) return fail(refusal);

    // The first frame is the one with the title; check for the picture before
    // allocating the slime ring.
    if (!read_title()) return fail(title_failure());

    std::string first_dir = expand(o.out, o.frames.front());
    std::size_t slash = first_dir.rfind('/');
    first_dir = slash == std::string::npos ? "." : slash == 0 ? "/"
                                                              : first_dir.substr(0, slash);
    struct stat st;
    int dir_error = 0;
    if (stat(first_dir.c_str(), &st) != 0 || access(first_dir.c_str(), W_OK) != 0)
        dir_error = errno;
    else if (!S_ISDIR(st.st_mode))
        dir_error = ENOTDIR;
    if (dir_error != 0)
        return fail("cannot write into directory '" + first_dir + "': " + std::strerror(dir_error));

    if (o.quiet && std::freopen("/dev/null", "w", stdout) == nullptr) return fail("cannot silence standard output");
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // kept when the user chose one
    xres = o.width;
    yres = o.height;
    hack = o.hack;
    in_set_up = true;
    std::atexit(after_set_up_failure);
    init();
    in_set_up = false;
    std::atexit(clean_up);
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // The PNG writer reads 0x00RRGGBB words; a surface in another layout (a
    // driver the user chose) is converted into this buffer first.
    if (fbsurf->format->BitsPerPixel != 32)
        return fail("the video driver gave a surface that is not 32-bit; unset SDL_VIDEODRIVER");
    std::vector<uint32_t> rgb;
    if (!is_rgb_layout(fbsurf->format)) rgb.resize(static_cast<std::size_t>(fbsurf->w) * fbsurf->h);

    progress.on = !o.quiet && isatty(STDERR_FILENO);
    // Clamped while it is read, before any arithmetic: a day is as good as
    // never, and keeps every later conversion of the delay in range.
    if (const char *d = std::getenv("OMBRIX_PROGRESS_DELAY_MS"); d != nullptr && *d >= '0' && *d <= '9') {
        constexpr long most = 24L * 60 * 60 * 1000;
        long ms = 0;
        for (; *d >= '0' && *d <= '9'; ++d) ms = std::min(most, ms * 10 + (*d - '0'));
        progress.delay = std::chrono::milliseconds(ms);
    }
    progress.start = std::chrono::steady_clock::now();
    const unsigned total = o.frames.back() + 1;
    int report_error = 0;  // errno of the first report line that could not be written
    std::size_t next = 0;
    // Frames drawn as the main loop draws them; the chosen ones are written.
    const auto keep = [&](unsigned k, unsigned t) {
        if (o.frames[next] == k) {
            ++next;
            std::string path = expand(o.out, k);
            if (SDL_MUSTLOCK(fbsurf)) SDL_LockSurface(fbsurf);
            errno = 0;
            pixel_view frame = surface_view(fbsurf);
            if (!rgb.empty()) {
                frame = {rgb.data(), fbsurf->w, fbsurf->h, static_cast<std::size_t>(fbsurf->w)};
                surface_to_rgb(fbsurf, frame);
            }
            int result = write_png_rgb(path.c_str(), frame.pixels, frame.w, frame.h, frame.pitch);
            int err = errno;
            if (SDL_MUSTLOCK(fbsurf)) SDL_UnlockSurface(fbsurf);
            if (result != 0)
                return fail("cannot write " + path + (err != 0 ? std::string(": ") + std::strerror(err) : std::string()));
            if (!o.quiet) {
                progress.clear();
                errno = 0;
                std::printf("%s: frame %u at %u ms\n", path.c_str(), k, t);
                if (std::fflush(stdout) != 0 && report_error == 0) report_error = errno != 0 ? errno : EIO;
            }
        }
        progress.show(k + 1, total);
        return 0;
    };
    if (const int failed = redraw_frames(o.start, o.frames.back(), keep)) return failed;
    progress.clear();
    errno = 0;
    if (std::fflush(stdout) != 0 && report_error == 0) report_error = errno;
    if (std::ferror(stdout))
        return fail(std::string("cannot write the report lines on standard output: ") +
                    std::strerror(report_error != 0 ? report_error : EIO));
    return 0;
}
