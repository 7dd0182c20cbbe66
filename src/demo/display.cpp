// The display: SDL set-up and clean-up, and frames drawn into SDL surfaces.
#include "demo.h"

#include <cstdio>
#include <cstdlib>

#include <tarq/tarq.h>

SDL_Surface *fbsurf = nullptr;

void init(void) {
    set_geometry();
    alloc_slime();
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO); // a failure shows in the video mode below
    fbsurf = SDL_SetVideoMode(xres, yres, 32, fullscreen ? SDL_FULLSCREEN : 0);
    if (fbsurf == nullptr) {
        std::fputs("SDL init failed\n", stderr);
        std::exit(1);
    }
    SDL_EnableKeyRepeat(250, 30);
    SDL_WM_SetCaption("Ombrix - Kedrak / Pirnok", nullptr);
    setup_context();
    make_floor_texture();
    load_title();
    SDL_FillRect(fbsurf, nullptr, 0x60); // dark blue wherever neither band nor title reaches
}

void clean_up(void) {
    tq_destroy();
    SDL_Quit();
}

pixel_view surface_view(SDL_Surface *s) {
    return {static_cast<uint32_t *>(s->pixels), s->w, s->h, static_cast<std::size_t>(s->pitch) / sizeof(uint32_t)};
}

void render_frame(SDL_Surface *s, unsigned t) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    render_frame(surface_view(s), t);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void redraw(unsigned t) {
    render_frame(fbsurf, t);
    SDL_Flip(fbsurf);
}
