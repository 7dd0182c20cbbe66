// The program's driver: options, set-up, and the busy frame loop with its
// 27 ms limiter.
#include "demo.h"

#include <cstdio>
#include <cstdlib>

unsigned timer(void) {
    static uint32_t start_time = 0; // 0: the clock has not started
    if (start_time == 0) start_time = SDL_GetTicks();
    return SDL_GetTicks() - start_time;
}

int key_pressed(int sym, unsigned frames, unsigned elapsed) {
    switch (sym) {
    case SDLK_ESCAPE:
        if (elapsed > 1000) {
            // Frames over whole seconds, so 2.9 s count as 2.
            float count = static_cast<float>(frames);
            float seconds = static_cast<float>(elapsed / 1000);
            std::printf("fps: %.3f (limiter was: %.3f)\n", static_cast<double>(count / seconds), 1000.0 / 27);
            std::fflush(stdout);
        }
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
    SDL_Event event;
    // Only key presses count; the window system's quit request is ignored
    // like every other event.
    while (SDL_PollEvent(&event))
        if (event.type == SDL_KEYDOWN && key_pressed(event.key.keysym.sym, loop.frames, loop.elapsed)) return 1;
    loop.elapsed = timer();
    if (loop.elapsed - loop.last_frame < 27) return 0;
    redraw(loop.elapsed);
    ++loop.frames;
    loop.last_frame = loop.elapsed;
    return 0;
}

extern "C" int SDL_main(int argc, char **argv) {
    if (parse_options(argc, argv) != 0) return 1;
    init();
    std::atexit(clean_up);

    loop_state loop;
    for (;;) // busy: no sleep between frames
        if (loop_step(loop)) std::exit(0);
}
