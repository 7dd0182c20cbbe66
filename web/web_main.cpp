// Browser entry, in place of the desktop main.cpp. The page passes the
// address's options as arguments; the browser calls one turn of the frame
// loop per animation frame instead of the desktop's busy loop.
//
// Besides the demo's own -s, two modes for checking and measuring, which
// render frames 0, 1, 2, ... at START + 27 * k ms as the desktop loop would
// draw them (each frame builds on the ones before), without the animation
// callback:
//   --frames LIST [--start MS] [--hack N]  prints the CRC-32 of the RGB bytes
//       of the listed frames, read back from the canvas;
//   --bench N  renders N frames and prints the time per frame.
#include <emscripten.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo.h"

#undef main

namespace {

constexpr unsigned frame_ms = 27;  // the desktop loop's frame period

// Tells the page what the demo is doing: running, stopped, refused (an
// option error) or done (a check or measurement finished).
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

// A whole decimal number of at most max.
bool read_number(const char *s, unsigned long max, unsigned long *value) {
    if (*s < '0' || *s > '9') return false;
    errno = 0;
    char *end;
    unsigned long n = std::strtoul(s, &end, 10);
    if (*end != '\0' || errno != 0 || n > max) return false;
    *value = n;
    return true;
}

// Frame numbers joined by commas, in increasing order.
bool read_frames(const char *s, std::vector<unsigned> *frames) {
    std::vector<char> copy(s, s + std::strlen(s) + 1);
    for (char *item = std::strtok(copy.data(), ","); item != nullptr; item = std::strtok(nullptr, ",")) {
        unsigned long n;
        if (!read_number(item, 100000, &n) || (!frames->empty() && n <= frames->back())) return false;
        frames->push_back(static_cast<unsigned>(n));
    }
    return !frames->empty();
}

void check_frames(const std::vector<unsigned> &frames, unsigned start) {
    std::vector<uint32_t> rgb(static_cast<std::size_t>(fbsurf->w) * static_cast<std::size_t>(fbsurf->h));
    std::size_t next = 0;
    for (unsigned k = 0; next < frames.size(); ++k) {
        redraw(start + frame_ms * k);
        if (frames[next] != k) continue;
        ++next;
        // Locking the screen copies the canvas back into the surface.
        SDL_LockSurface(fbsurf);
        surface_to_rgb(fbsurf, {rgb.data(), fbsurf->w, fbsurf->h, static_cast<std::size_t>(fbsurf->w)});
        SDL_UnlockSurface(fbsurf);
        std::printf("frame %u at %u ms: crc32 %08x\n", k, start + frame_ms * k, frame_crc(rgb));
    }
}

// The whole frame as the page draws it, then its last step on its own: the
// conversion into the surface's layout and the copy into the canvas.
void bench(unsigned n) {
    double t0 = emscripten_get_now();
    for (unsigned k = 0; k < n; ++k) redraw(frame_ms * k);
    double t1 = emscripten_get_now();
    std::vector<uint32_t> rgb(static_cast<std::size_t>(fbsurf->w) * static_cast<std::size_t>(fbsurf->h));
    pixel_view v{rgb.data(), fbsurf->w, fbsurf->h, static_cast<std::size_t>(fbsurf->w)};
    for (unsigned k = 0; k < n; ++k) {
        SDL_LockSurface(fbsurf);
        rgb_to_surface(v, fbsurf);
        SDL_UnlockSurface(fbsurf);
    }
    double t2 = emscripten_get_now();
    std::printf("%u frames at %dx%d: %.2f ms per frame, of which %.2f ms converting into the canvas\n", n, xres, yres,
                (t1 - t0) / n, (t2 - t1) / n);
}

}  // namespace

int main(int argc, char **argv) {
    // The page's own options are taken out; the rest go to the demo's parser.
    std::vector<char *> args{argv[0]};
    std::vector<unsigned> frames;
    unsigned long start = 0, hack_value = 152, bench_frames = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const char *name = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : "";
        if (std::strcmp(name, "--frames") == 0) ok = ok && read_frames(value, &frames);
        else if (std::strcmp(name, "--start") == 0) ok = ok && read_number(value, UINT32_MAX / 2, &start);
        else if (std::strcmp(name, "--hack") == 0) ok = ok && read_number(value, INT32_MAX, &hack_value);
        else if (std::strcmp(name, "--bench") == 0) ok = ok && read_number(value, 100000, &bench_frames);
        else {
            args.push_back(argv[i]);
            continue;
        }
        ++i;
    }
    if (!ok) {
        std::fputs("frames: numbers 0 to 100000 in increasing order joined by commas; t and hack: whole numbers\n",
                   stderr);
        page_state("refused");
        return 1;
    }
    args.push_back(nullptr);
    if (parse_options(static_cast<int>(args.size()) - 1, args.data()) != 0) {
        page_state("refused");
        return 1;
    }
    hack = static_cast<int>(hack_value);
    init();
    if (!frames.empty() || bench_frames > 0) {
        if (!frames.empty()) check_frames(frames, static_cast<unsigned>(start));
        else bench(static_cast<unsigned>(bench_frames));
        std::fflush(stdout);
        page_state("done");
        return 0;
    }
    page_state("running");
    // Called from each animation frame; the 27 ms pacing and the demo clock
    // are loop_step's own, as on the desktop.
    emscripten_set_main_loop(step, 0, 0);
    return 0;
}
