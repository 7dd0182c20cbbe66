// The display: SDL set-up and clean-up, and frames drawn into SDL surfaces.
#include "demo.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <tarq/tarq.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

SDL_Surface *fbsurf = nullptr;

namespace {

constexpr uint32_t background = 0x000060;  // dark blue wherever neither band nor title reaches

// Frames for a surface in another layout are drawn here, in 0x00RRGGBB, and
// converted into the surface whole after each frame. The buffer keeps the
// picture from one frame to the next (the title's strips outside the band
// are drawn only once), so it is made once per surface and never reread
// from the surface.
SDL_Surface *shadow_of = nullptr;
int shadow_w = 0, shadow_h = 0;
std::vector<uint32_t> shadow;

#ifdef __EMSCRIPTEN__
// The surface whose buffer frames are drawn into in the canvas's order.
SDL_Surface *canvas_of = nullptr;
#endif

// Where one 8-bit channel goes in a surface word: the mask's lowest bit,
// and how many low bits a narrower channel drops.
struct channel {
    int shift;
    int loss;
};

channel channel_of(uint32_t mask) {
    if (mask == 0) return {0, 8};
    int width = std::popcount(mask);
    return {std::countr_zero(mask), width < 8 ? 8 - width : 0};
}

// A channel of a surface word back to 8 bits, as SDL_GetRGB reads it.
uint32_t channel_value(uint32_t word, uint32_t mask) {
    channel c = channel_of(mask);
    return mask == 0 ? 0 : ((word & mask) >> c.shift << c.loss) & 0xFF;
}

}  // namespace

bool is_rgb_layout(const SDL_PixelFormat *f) {
    return f->BitsPerPixel == 32 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu;
}

void rgb_to_surface(const pixel_view &src, SDL_Surface *s) {
    const SDL_PixelFormat *f = s->format;
    channel r = channel_of(f->Rmask), g = channel_of(f->Gmask), b = channel_of(f->Bmask);
    uint32_t opaque = f->Amask;  // the alpha bits all set: the picture is opaque
    pixel_view dst = surface_view(s);
    int w = std::min(src.w, dst.w), h = std::min(src.h, dst.h);
    for (int y = 0; y < h; ++y) {
        const uint32_t *in = src.pixels + static_cast<std::size_t>(y) * src.pitch;
        uint32_t *out = dst.pixels + static_cast<std::size_t>(y) * dst.pitch;
        for (int x = 0; x < w; ++x) {
            uint32_t p = in[x];
            out[x] = ((p >> 16 & 0xFF) >> r.loss << r.shift & f->Rmask) | ((p >> 8 & 0xFF) >> g.loss << g.shift & f->Gmask) |
                     ((p & 0xFF) >> b.loss << b.shift & f->Bmask) | opaque;
        }
    }
}

void surface_to_rgb(SDL_Surface *s, const pixel_view &dst) {
    const SDL_PixelFormat *f = s->format;
    pixel_view src = surface_view(s);
    int w = std::min(src.w, dst.w), h = std::min(src.h, dst.h);
    for (int y = 0; y < h; ++y) {
        const uint32_t *in = src.pixels + static_cast<std::size_t>(y) * src.pitch;
        uint32_t *out = dst.pixels + static_cast<std::size_t>(y) * dst.pitch;
        for (int x = 0; x < w; ++x) {
            uint32_t p = in[x];
            out[x] = channel_value(p, f->Rmask) << 16 | channel_value(p, f->Gmask) << 8 | channel_value(p, f->Bmask);
        }
    }
}

void prepare_surface(SDL_Surface *s) {
    if (is_rgb_layout(s->format) || (shadow_of == s && shadow_w == s->w && shadow_h == s->h)) return;
    shadow.assign(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h), background);
    shadow_of = s;
    shadow_w = s->w;
    shadow_h = s->h;
}

namespace {

// init's display steps, between the slime ring and the rendering context.
void open_display(void) {
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);  // a failure shows in the video mode below
    fbsurf = SDL_SetVideoMode(xres, yres, 32, fullscreen ? SDL_FULLSCREEN : 0);
    if (fbsurf == nullptr) {
        std::fputs("SDL init failed\n", stderr);
        std::exit(1);
    }
    SDL_EnableKeyRepeat(250, 30);
    SDL_WM_SetCaption("Ombrix - Kedrak / Pirnok", nullptr);
}

}  // namespace

void init(void) {
    start_scene(xres, yres, open_display);
    load_title();
    SDL_FillRect(fbsurf, nullptr, SDL_MapRGB(fbsurf->format, background >> 16, background >> 8 & 0xFF, background & 0xFF));
#ifndef __EMSCRIPTEN__
    // (A browser's surface is drawn in its own order; see redraw.)
    prepare_surface(fbsurf);
#endif
}

void clean_up(void) {
    tq_destroy();
    SDL_Quit();
#ifdef __EMSCRIPTEN__
    canvas_of = nullptr;
    canvas_order = false;
#endif
    shadow_of = nullptr;
    std::vector<uint32_t>().swap(shadow);
}

pixel_view surface_view(SDL_Surface *s) {
    return {static_cast<uint32_t *>(s->pixels), s->w, s->h, static_cast<std::size_t>(s->pitch) / sizeof(uint32_t)};
}

void render_frame(SDL_Surface *s, unsigned t) {
    prepare_surface(s);
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    if (!is_rgb_layout(s->format)) {
        pixel_view v{shadow.data(), s->w, s->h, static_cast<std::size_t>(s->w)};
        render_frame(v, t);
        rgb_to_surface(v, s);
    } else {
        render_frame(surface_view(s), t);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

#ifdef __EMSCRIPTEN__
namespace {

// The browser's surface keeps red in the low byte, the canvas's own byte
// order R, G, B, A: frames are drawn into it in that order (canvas_order)
// and its buffer goes to the canvas as it is. SDL makes the buffer at the
// first lock; it keeps the picture from one frame to the next (the title's
// strips outside the band are drawn only once).
bool canvas_layout(SDL_Surface *s) {
    const SDL_PixelFormat *f = s->format;
    return f->BitsPerPixel == 32 && f->Rmask == 0x000000FFu && f->Gmask == 0x0000FF00u && f->Bmask == 0x00FF0000u &&
           s->pitch == s->w * 4;
}

// The surface as a view in the canvas's order, its buffer made and filled
// with the background the first time; nothing when it is not in that order.
bool canvas_view(pixel_view *v) {
    if (fbsurf == nullptr || !canvas_layout(fbsurf)) return false;
    if (fbsurf->pixels == nullptr) {
        SDL_LockSurface(fbsurf);
        SDL_UnlockSurface(fbsurf);
    }
    if (fbsurf->pixels == nullptr) return false;
    *v = surface_view(fbsurf);
    if (canvas_of != fbsurf) {
        canvas_of = fbsurf;
        canvas_order = true;
        std::fill_n(v->pixels, static_cast<std::size_t>(v->w) * static_cast<std::size_t>(v->h), view_word(background));
    }
    return true;
}

}  // namespace

void present_frame(void) {
    pixel_view v;
    if (!canvas_view(&v)) return;
    // The module's memory itself is the image's data, no copy before the
    // canvas's own, where it can be: an image cannot be made over a shared
    // memory (the threaded module's), whose frame is copied into an image
    // of its own. Either image is made once, and again only when the
    // memory, the place or the size changes.
    EM_ASM(
        {
            var page = Module['ombrixPresent'] || (Module['ombrixPresent'] = {});
            var heap = HEAPU8;
            if (page.heap != heap.buffer || page.at != $0 || page.w != $1 || page.h != $2) {
                page.heap = heap.buffer;
                page.at = $0;
                page.w = $1;
                page.h = $2;
                page.shared = typeof SharedArrayBuffer != 'undefined' && heap.buffer instanceof SharedArrayBuffer;
                page.image = page.shared ? new ImageData($1, $2)
                                         : new ImageData(new Uint8ClampedArray(heap.buffer, $0, $1 * $2 * 4), $1, $2);
                page.context = Module['canvas'].getContext('2d');
            }
            if (page.shared) page.image.data.set(heap.subarray($0, $0 + $1 * $2 * 4));
            page.context.putImageData(page.image, 0, 0);
        },
        v.pixels, v.w, v.h);
}
#endif

void redraw(unsigned t) {
#ifdef __EMSCRIPTEN__
    // The frame is drawn into the surface's buffer in the canvas's order and
    // goes to the canvas straight from there.
    if (pixel_view v; canvas_view(&v)) {
        render_frame(v, t);
        present_frame();
        return;
    }
#endif
    render_frame(fbsurf, t);
    SDL_Flip(fbsurf);
}

int redraw_frames(unsigned start, unsigned last, const frame_callback &on_frame) {
    return render_frames(redraw, start, last, on_frame);
}
