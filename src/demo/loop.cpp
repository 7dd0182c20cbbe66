// The program's driver: options, set-up, and the busy frame loop with its
// 27 ms limiter, which Esc, SIGINT and SIGTERM end.
#include "demo.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

unsigned timer(void) {
    static uint32_t start_time = 0;  // 0: the clock has not started
    if (start_time == 0) start_time = SDL_GetTicks();
    return SDL_GetTicks() - start_time;
}

namespace {

// The frame-rate line of a run that ends, when more than a second has passed.
void report_rate(unsigned frames, unsigned elapsed) {
    if (elapsed <= 1000) return;
    // Frames over whole seconds, so 2.9 s count as 2.
    float count = static_cast<float>(frames);
    float seconds = static_cast<float>(elapsed / 1000);
    std::printf("fps: %.3f (limiter was: %.3f)\n", static_cast<double>(count / seconds), 1000.0 / frame_period_ms);
    std::fflush(stdout);
}

void on_stop_signal(int sig) { stop_signal = sig; }

}  // namespace

volatile sig_atomic_t stop_signal = 0;

void catch_stop_signals(void) {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // the display's system calls carry on
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int key_pressed(int sym, unsigned frames, unsigned elapsed) {
    switch (sym) {
    case SDLK_ESCAPE:
        report_rate(frames, elapsed);
        return 1;
    case SDLK_a:
        ++hack;
        std::printf("%d\n", hack);
        std::fflush(stdout);
        return 0;
    case SDLK_z:
        if (hack > 0) --hack;
        std::printf("%d\n", hack);
        std::fflush(stdout);
        return 0;
    default:
        return 0;
    }
}

int loop_step(loop_state &loop) {
    // A signal ends the run as Esc does, frame-rate line included, so that
    // `timeout 10 ombrix` measures the rate too; the status tells the two
    // apart as a shell would.
    if (const int sig = stop_signal) {
        report_rate(loop.frames, loop.elapsed);
        loop.status = 128 + sig;
        return 1;
    }
    SDL_Event event;
    // Only key presses count; the window system's quit request is ignored
    // like every other event.
    while (SDL_PollEvent(&event))
        if (event.type == SDL_KEYDOWN && key_pressed(event.key.keysym.sym, loop.frames, loop.elapsed)) return 1;
    loop.elapsed = timer();
    if (loop.elapsed - loop.last_frame < frame_period_ms) return 0;
    redraw(loop.elapsed);
    ++loop.frames;
    loop.last_frame = loop.elapsed;
    return 0;
}

int start_demo(int argc, char **argv) {
    if (parse_options(argc, argv) != 0) return 1;
    const std::string refusal = memory_refusal(xres, yres);
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    init();
    return 0;
}

extern "C" int SDL_main(int argc, char **argv) {
    if (start_demo(argc, argv) != 0) return 1;
    std::atexit(clean_up);
    catch_stop_signals();

    loop_state loop;
    for (;;)  // busy: no sleep between frames
        if (loop_step(loop)) std::exit(loop.status);
}
