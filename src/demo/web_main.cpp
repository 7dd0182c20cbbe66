// Browser entry, in place of the desktop main.cpp. The page passes the
// address's options as arguments; the browser calls one turn of the frame
// loop per animation frame instead of the desktop's busy loop.
//
// Besides the demo's own options, two modes for checking and measuring,
// which render frames 0, 1, 2, ... as the desktop loop would draw them
// (render_frames), without the animation callback:
//   --frames LIST [--start MS] [--hack N]  prints the CRC-32 of the RGB bytes
//       of the listed frames, read back from the canvas;
//   --bench N  renders 2N frames and prints the time per frame of the first
//       N and of the next N.
// A bad value is refused with a message that names the page's parameter
// (frames, t, hack, bench); the demo's own options get the desktop's
// messages, and a size the module's memory cannot hold the desktop's
// refusal, before anything is allocated.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tarq/tarq.h>

#include "demo.h"

#undef main

namespace {

// Tells the page what the demo is doing: running, stopped, refused (a bad
// parameter, or a size the module's memory cannot hold) or done (a check
// or measurement finished).
void page_state(const char *state) {
    EM_ASM({ if (typeof ombrix_state === 'function') ombrix_state(UTF8ToString($0)); }, state);
}

loop_state loop;

void step() {
    if (loop_step(loop) == 0) return;
    emscripten_cancel_main_loop();
    clean_up();
    std::puts("stopped (Esc); reload the page to start again");
    std::fflush(stdout);
    page_state("stopped");
}

// The CRC-32 of zlib and PNG over the frame's bytes R, G, B, row by row.
uint32_t frame_crc(const std::vector<uint32_t> &rgb) {
    static uint32_t table[256];
    if (table[1] == 0)
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t w : rgb)
        for (int shift = 16; shift >= 0; shift -= 8) crc = table[(crc ^ (w >> shift)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The largest frame and frame count of the page's modes.
constexpr uint64_t max_page_frame = 100000;

// The values of the page's own parameters.
struct page_values {
    std::vector<unsigned> frames;
    uint64_t start = 0, hack = 152, bench = 0;
};

// Reads the page option `name` with its value into v: 1 when it is one, 0
// when it is not (the demo's own), -1 after the message of a bad value,
// which names the parameter as the address writes it.
int read_page_option(const char *name, const char *value, page_values *v) {
    const auto refuse = [value](const char *parameter, const std::string &what) {
        std::fprintf(stderr, "bad %s value '%s': %s\n", parameter, value, what.c_str());
        return -1;
    };
    if (std::strcmp(name, "--frames") == 0) {
        if (!read_frame_list(value, max_page_frame, &v->frames))
            return refuse("frames", "frame numbers 0 to " + std::to_string(max_page_frame) +
                                        " and ranges A-B with A <= B, joined by commas");
    } else if (std::strcmp(name, "--start") == 0) {
        // With the largest frame, the clock stays within 32 bits.
        if (!read_number(value, INT32_MAX, &v->start)) return refuse("t", "milliseconds 0 to 2147483647");
    } else if (std::strcmp(name, "--hack") == 0) {
        if (!read_number(value, INT32_MAX, &v->hack)) return refuse("hack", "0 to 2147483647");
    } else if (std::strcmp(name, "--bench") == 0) {
        if (!read_number(value, max_page_frame, &v->bench) || v->bench == 0)
            return refuse("bench", "a number of frames, 1 to " + std::to_string(max_page_frame));
    } else {
        return 0;
    }
    return 1;
}

void check_frames(const std::vector<unsigned> &frames, unsigned start) {
    std::vector<uint32_t> rgb(static_cast<std::size_t>(fbsurf->w) * static_cast<std::size_t>(fbsurf->h));
    std::size_t next = 0;
    redraw_frames(start, frames.back(), [&](unsigned k, unsigned t) {
        if (frames[next] != k) return 0;
        ++next;
        // Locking the screen copies the canvas back into the surface.
        SDL_LockSurface(fbsurf);
        surface_to_rgb(fbsurf, {rgb.data(), fbsurf->w, fbsurf->h, static_cast<std::size_t>(fbsurf->w)});
        SDL_UnlockSurface(fbsurf);
        std::printf("frame %u at %u ms: crc32 %08x\n", k, t, frame_crc(rgb));
        return 0;
    });
}

// The whole frame as the page draws it, over frames 0 to n - 1 and then
// over frames n to 2n - 1, once the engine has compiled the module's hot
// code with its optimising compiler (a page starts with its baseline code
// and swaps it in during the first hundred frames or so); then the frame's
// last step on its own, the copy into the canvas. Frame 0 is also given
// alone: it is the first call of most of the module's functions, which the
// engine compiles then, and it copies the title.
void bench(unsigned n) {
    double t0 = emscripten_get_now(), t1 = t0, first = t0;
    redraw_frames(0, 2 * n - 1, [&](unsigned k, unsigned) {
        if (k == 0) first = emscripten_get_now();
        if (k == n - 1) t1 = emscripten_get_now();
        return 0;
    });
    double t2 = emscripten_get_now();
    for (unsigned k = 0; k < n; ++k) present_frame();
    double t3 = emscripten_get_now();
    const int threads = tq_get_thread_count();
    std::printf(
        "%u frames at %dx%d on %d thread%s: %.3f ms per frame, then %.3f ms over frames %u to %u, of which "
        "%.3f ms putting it into the canvas; frame 0 alone %.3f ms\n",
        n, xres, yres, threads, threads == 1 ? "" : "s", (t1 - t0) / n, (t2 - t1) / n, n, 2 * n - 1,
        (t3 - t2) / n, first - t0);
}

}  // namespace

int main(int argc, char **argv) {
    // The page's own options are taken out; the rest go to the demo's start.
    std::vector<char *> args{argv[0]};
    page_values v;
    for (int i = 1; i < argc; ++i) {
        const int page_option = read_page_option(argv[i], i + 1 < argc ? argv[i + 1] : "", &v);
        if (page_option < 0) {
            page_state("refused");
            return 1;
        }
        if (page_option == 0) args.push_back(argv[i]);
        else ++i;
    }
    args.push_back(nullptr);
    hack = static_cast<int>(v.hack);
    if (start_demo(static_cast<int>(args.size()) - 1, args.data()) != 0) {
        page_state("refused");
        return 1;
    }
    if (!v.frames.empty() || v.bench > 0) {
        // The threads that draw: the page's test checks that the threaded
        // module uses them.
        if (!v.frames.empty()) std::printf("drawing with %d thread%s\n", tq_get_thread_count(), tq_get_thread_count() == 1 ? "" : "s");
        if (!v.frames.empty()) check_frames(v.frames, static_cast<unsigned>(v.start));
        else bench(static_cast<unsigned>(v.bench));
        std::fflush(stdout);
        page_state("done");
        return 0;
    }
    page_state("running");
    // Called from each animation frame; the pacing and the demo clock are
    // loop_step's own, as on the desktop.
    emscripten_set_main_loop(step, 0, 0);
    return 0;
}
