// One frame: the turning floor copied into the band, the swinging cube laid
// over it through the slime ring, and on the first frame the title.
#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <tarq/tarq.h>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

bool canvas_order = false;

void store_words(uint32_t *to, const uint32_t *from, std::size_t n) {
    if (!canvas_order) {
        std::memcpy(to, from, n * sizeof(uint32_t));
        return;
    }
    std::size_t i = 0;
#if defined(__wasm_simd128__)
    // Bytes B, G, R, x of each word to R, G, B, 255, four words at a time.
    const v128_t opaque = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const v128_t p = wasm_v128_load(from + i);
        const v128_t q = wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        wasm_v128_store(to + i, wasm_v128_or(q, opaque));
    }
#endif
    for (; i < n; ++i) to[i] = view_word(from[i]);
}

namespace {

// Row y of a view, found through its pitch.
uint32_t *surface_row(const pixel_view &s, int y) { return s.pixels + static_cast<std::size_t>(y) * s.pitch; }

// The band rows that fall inside a surface h rows high: first .. first+rows-1.
void visible_band_rows(int h, int *first, int *rows) {
    int lo = std::max(0, -band_top);
    int hi = std::min(vp_y, h - band_top);
    *first = lo;
    *rows = std::max(0, hi - lo);
}

struct band_copy {
    const pixel_view *s;
    const uint32_t *buf;
    std::size_t cols;
};

void copy_band_rows(void *ctx, int lo, int hi) {
    const band_copy &c = *static_cast<const band_copy *>(ctx);
    for (int r = lo; r < hi; ++r)
        store_words(surface_row(*c.s, band_top + r), c.buf + static_cast<std::size_t>(r) * vp_x, c.cols);
}

}  // namespace

// The rows are shared out among the library's threads.
void copy_band(const pixel_view &s, const uint32_t *buf) {
    int first, rows;
    visible_band_rows(s.h, &first, &rows);
    band_copy c{&s, buf, static_cast<std::size_t>(std::min(vp_x, s.w))};
    tq_parallel_rows(first, first + rows, rows_worth_a_thread(vp_x), &copy_band_rows, &c);
}

void copy_title(const pixel_view &s) {
    if (logo_pix == nullptr) return;
    int rows = std::min(logo_y, s.h);
    std::size_t cols = static_cast<std::size_t>(std::max(0, std::min(logo_x, s.w)));
    for (int y = 0; y < rows; ++y)
        store_words(surface_row(s, y), logo_pix + static_cast<std::size_t>(y) * logo_x, cols);
}

float clock_units(unsigned t) { return static_cast<float>(t * (1.0 / 9.0)); }

float floor_angle(unsigned t) { return static_cast<float>(clock_units(t) * 0.25); }

float cube_tilt(unsigned t) { return static_cast<float>(45 * std::cos(clock_units(t) / 150.0)); }

float cube_swing(unsigned t) {
    const float a = clock_units(t);
    return static_cast<float>(90 * std::cos(a * 0.005) + std::sin(double(a * 0.01f)));
}

void floor_pass(unsigned t) {
    tq_load_identity();
    tq_translate(0.0, -1.0, -3.5);
    tq_rotate(floor_angle(t), 0.0, 1.0, 0.0);
    tq_disable(TQ_LIGHTING);
    tq_enable(TQ_TEXTURE_2D);
    draw_plane(4.5, 4.5, 7, 1.0, 1.0, 1.0);
    tq_disable(TQ_TEXTURE_2D);
    tq_enable(TQ_LIGHTING);
}

void cube_pass(unsigned t) {
    tq_load_identity();
    tq_translate(0.0, 0.0, -3.5);
    tq_rotate(cube_tilt(t), 1.0, 0.0, 0.0);
    tq_rotate(cube_swing(t), 0.0, 1.0, 0.0);
    draw_cube(1.0, 1.0, 0.6, 0.4, 20.0);
}

void render_frame(const pixel_view &s, unsigned t) {
    int hoff = (xres - slime_vp_x) / 2;

    tq_clear(TQ_COLOR_BUFFER_BIT);
    floor_pass(t);
    if (const uint32_t *buf = tq_get_pixel_data()) copy_band(s, buf);

    tq_clear(TQ_COLOR_BUFFER_BIT);
    cube_pass(t);

    if (const uint32_t *buf = tq_get_pixel_data()) {
        int first, rows;
        visible_band_rows(s.h, &first, &rows);
        int cols = std::max(0, std::min(slime_vp_x, s.w - hoff));
        if (cols == 0) rows = 0;  // still captured, nothing to show
        uint32_t *dst = rows > 0 ? surface_row(s, band_top + first) + hoff : nullptr;
        slime(dst, s.pitch, buf + hoff, first, rows, cols);
    }

    if (title_pending) copy_title(s);
    title_pending = 0;
}

int render_frames(const std::function<void(unsigned t)> &draw, unsigned start, unsigned last,
                  const frame_callback &on_frame) {
    for (unsigned k = 0;; ++k) {
        const unsigned t = start + frame_period_ms * k;
        draw(t);
        if (const int status = on_frame(k, t)) return status;
        if (k == last) return 0;
    }
}

int render_frames(const pixel_view &view, unsigned start, unsigned last, const frame_callback &on_frame) {
    return render_frames([&view](unsigned t) { render_frame(view, t); }, start, last, on_frame);
}
