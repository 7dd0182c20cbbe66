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
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif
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
    prepare_surface(fbsurf);
}

void clean_up(void) {
    tq_destroy();
    SDL_Quit();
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
void present_frame(void) {
    if (shadow_of != fbsurf) return;
    // The surface's own buffer, in the canvas's byte order (R, G, B, A),
    // receives the frame: SDL makes it at the first lock.
    if (fbsurf->pixels == nullptr) {
        SDL_LockSurface(fbsurf);
        SDL_UnlockSurface(fbsurf);
    }
    const pixel_view dst = surface_view(fbsurf);
    if (dst.pixels == nullptr || dst.w != shadow_w || dst.h != shadow_h ||
        dst.pitch != static_cast<std::size_t>(shadow_w))
        return;
    const std::size_t n = shadow.size();
    const uint32_t *in = shadow.data();
    uint32_t *out = dst.pixels;
    std::size_t i = 0;
#if defined(__wasm_simd128__)
    // Bytes B, G, R, x of each word to R, G, B, 255, four words at a time.
    const v128_t opaque = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const v128_t p = wasm_v128_load(in + i);
        const v128_t q = wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        wasm_v128_store(out + i, wasm_v128_or(q, opaque));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t p = in[i];
        out[i] = (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16 | 0xFF000000u;
    }
    // The module's memory itself is the image's data: no copy before the
    // canvas's own.
    EM_ASM(
        {
            var ctx = Module['canvas'].getContext('2d');
            ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, $0, $1 * $2 * 4), $1, $2), 0, 0);
        },
        out, shadow_w, shadow_h);
}
#endif

void redraw(unsigned t) {
#ifdef __EMSCRIPTEN__
    // The browser's surface is never 0x00RRGGBB: the frame is drawn into its
    // buffer and goes to the canvas straight from there.
    prepare_surface(fbsurf);
    if (shadow_of == fbsurf) {
        render_frame(pixel_view{shadow.data(), shadow_w, shadow_h, static_cast<std::size_t>(shadow_w)}, t);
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
