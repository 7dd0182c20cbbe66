// The pixel pipeline, shared by both fillers.
//
// A filler is an attribute evaluator: the 16.16 one (ramps.cpp) steps
// wrapping ramps from the left end of a row, the centre-sampling one
// (precise.cpp) evaluates floats at pixel centres and divides by the
// interpolated 1/w. Either one hands each pixel's depth, attributes and
// texel to shade_pixels below, which runs the stages in order:
//   (scissor,) depth test, colour (flat, smooth or lit per pixel), texture,
//   (fog, alpha test,) blending, (colour mask,) store, depth write.
// The stages in brackets run behind one key bit, key_tests, with their
// settings resolved per polygon (pixel_tests.h).
// A new per-pixel stage is one more step there, reading its parameters from
// polygon_setup (resolved when the polygon is set up, so queued polygons
// own them), and, where skipping it must cost nothing, one more key bit.
// Each key is compiled into its own loop, so every bit doubles the loops:
// a stage with many values (a comparison function, say) is better a run-time
// choice behind one "stage on" bit. make_fillers builds the table of loops
// and maps the keys that have a vectorised span to it. With SSE2 every key
// but per-pixel lighting has one: the flat floors their own spans
// (span_simd.h, the centre filler's in precise.cpp), the others the same
// stages four pixels at a time (span_lanes.h; eight for the centre filler
// where the CPU has AVX2, lanes_wide.h), so a new stage is also one
// step there, and the lane tests hold the two to the same words.
#ifndef TARQ_RASTER_SPAN_H
#define TARQ_RASTER_SPAN_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "../internal.h"
#include "attributes.h"
#include "pixel.h"
#include "pixel_tests.h"
#include "rasterizer.h"
#include "texture_stage.h"

namespace tq::raster {

// Everything that shapes the spans of one polygon, resolved when it is set
// up and owned by it: nothing here points into the context.
struct polygon_setup {
    color_bytes flat;     // vertex 0's colour as bytes, for flat shading
    sampler tex;          // texels null: untextured
    texture_stage stage;  // key_texture_full only
    blend_pair blend;
    const shading_state *shading;  // per-pixel lighting only
    pixel_tests tests;             // read under key_tests only
};

// The key of a span loop: one bit per setting that shapes it.
constexpr unsigned key_smooth = 1, key_phong = 2, key_texture = 4, key_depth_test = 8, key_depth_write = 16,
                   key_blend = 32;
constexpr unsigned key_tests = 64;  // scissor, depth function, fog, alpha test, colour mask
// Textured through the full stage (filters, wraps, formats, functions);
// only with key_texture, and a key without it is drawn by the loop of the
// key without this bit.
constexpr unsigned key_texture_full = 128;
constexpr unsigned key_persp = 256;  // centre filler only: divide by the interpolated 1/w
constexpr unsigned fixed_keys = 256, centre_keys = 512;

// The key whose loop draws `key`. Keys that draw alike share one loop, so
// that the tables hold fewer instances: key_texture_full means nothing
// without key_texture, and under key_phong the colour comes from the
// lighting, so key_smooth changes nothing (the pipeline, the vectorised
// spans and the attribute groups read it only without key_phong). Of 256
// fixed and 512 centre keys, 144 and 288 loops are compiled.
constexpr unsigned loop_key(unsigned key) {
    if (!(key & key_texture)) key &= ~key_texture_full;
    if (key & key_phong) key &= ~key_smooth;
    return key;
}

// The attribute groups a span loop of key `Key` reads.
constexpr unsigned span_groups(unsigned key) {
    unsigned g = 0;
    if (key & (key_depth_test | key_depth_write)) g |= group_bit(group::depth);
    if (key & key_texture) g |= group_bit(group::texture);
    if (key & key_phong) g |= group_bit(group::lighting);
    else if (key & key_smooth) g |= group_bit(group::colour);
    if (key & key_tests) g |= group_bit(group::fog);
    return g;
}

// The keys of the flat spans of their own: flat colour, no depth test, no
// blending (the floors and the backgrounds), with or without the pixel
// tests. A filler may leave some of them to the pipeline (its `vectorised`
// is false for those, or its span hands them to shade_pixels); the other
// keys go to the lane pipeline where SSE2 is there.
constexpr bool simd_key(unsigned key) { return !(key & (key_smooth | key_phong | key_depth_test | key_blend)); }

// Calls f(std::integral_constant<int, i>) for each i of the constant array
// `Indices`, unrolled.
template <const auto &Indices, class F, std::size_t... I>
inline void each_index(F &&f, std::index_sequence<I...>) {
    (f(std::integral_constant<int, Indices[I]>{}), ...);
}
template <const auto &Indices, class F>
inline void each_index(F &&f) {
    each_index<Indices>(f, std::make_index_sequence<Indices.size()>{});
}

// A flat colour modulated by a texel depends on the texel alone, and
// magnified textures repeat a texel over many pixels: the last result is
// kept.
class texel_cache {
public:
    explicit texel_cache(color_bytes c) : colour_(c), word_(pack(modulate(c, 0))) {}
    color_bytes colour() const { return colour_; }
    uint32_t word(uint32_t texel) {
        if (texel != texel_) {
            texel_ = texel;
            word_ = pack(modulate(colour_, texel));
        }
        return word_;
    }

private:
    color_bytes colour_;
    uint32_t texel_ = 0, word_;
};

// The pipeline over n pixels from `pixel` and `depth`. The evaluator s
// gives the depth of the current pixel (depth()), prepares the others once
// it passed the depth test (at_pixel()), then gives each attribute
// (value(index into attributes)) and the texel (texel()); next() moves it
// one pixel on, drawn or rejected, and skip(k) k pixels on (as k next()).
template <unsigned Key, class Span>
inline void shade_pixels(const polygon_setup &p, Span &s, uint32_t *pixel, fixed *depth, int32_t n) {
    constexpr bool smooth = Key & key_smooth, phong = Key & key_phong, textured = Key & key_texture;
    constexpr bool depth_test = Key & key_depth_test, depth_write = Key & key_depth_write, blend = Key & key_blend;
    constexpr bool full_texture = textured && (Key & key_texture_full);
    constexpr bool tests = Key & key_tests;
    constexpr bool flat_texture = textured && !full_texture && !smooth && !phong && !blend && !tests;
    texel_cache cache(p.flat);
    // The pixel tests' settings and the sampler as locals, which the stores
    // below cannot alias, so that they stay in registers; a flat colour
    // modulated by the last texel is kept, as texel_cache keeps its word.
    [[maybe_unused]] const pixel_tests t = tests ? p.tests : pixel_tests{};
    [[maybe_unused]] const sampler tex = tests ? p.tex : sampler{};
    [[maybe_unused]] uint32_t last_texel = 0;
    [[maybe_unused]] color_bytes last_modulated = modulate(p.flat, 0);
    for (; n > 0; --n, ++pixel, ++depth, s.next()) {
        fixed z = 0;
        if constexpr (depth_test || depth_write) z = s.depth();
        if constexpr (depth_test && tests) {
            if (!compare(t.depth_func, static_cast<uint32_t>(z), static_cast<uint32_t>(*depth))) continue;
        } else if constexpr (depth_test) {
            if (!(static_cast<uint32_t>(z) < static_cast<uint32_t>(*depth))) continue;
        }
        s.at_pixel();
        uint32_t word;
        if constexpr (flat_texture) {
            word = cache.word(s.texel(p.tex));
        } else {
            color_bytes c;
            if constexpr (phong) {
                const fixed ne[6] = {s.value(attr_nx), s.value(attr_nx + 1), s.value(attr_nx + 2),
                                     s.value(attr_nx + 3), s.value(attr_nx + 4), s.value(attr_nx + 5)};
                fixed rgba[4];
                phong_shade(*p.shading, ne, rgba);
                c = to_bytes(rgba[0], rgba[1], rgba[2], rgba[3]);
            } else if constexpr (smooth) {
                c = to_bytes(s.value(attr_r), s.value(attr_g), s.value(attr_b), s.value(attr_a));
            } else {
                c = p.flat;
            }
            if constexpr (full_texture) {
                c = apply_texture(p.stage, c, filtered_texel(p.tex, p.stage, s.value(attr_u), s.value(attr_v)));
            } else if constexpr (textured && tests && !smooth && !phong) {
                const uint32_t texel = s.texel(tex);
                if (texel != last_texel) {
                    last_texel = texel;
                    last_modulated = modulate(c, texel);
                }
                c = last_modulated;
            } else if constexpr (textured) {
                c = modulate(c, s.texel(p.tex));
            }
            if constexpr (tests) {
                if (t.fog) c = apply_fog(t.fog_p, c, fog_factor(t.fog_p, s.value(attr_w)));
                if (t.alpha_func != TQ_ALWAYS && !alpha_passes(t.alpha_func, c.a, t.alpha_ref)) continue;
            }
            if constexpr (blend) c = blend_bytes(p.blend, c, *pixel);
            word = pack(c);
            if constexpr (tests)
                if (t.keep) word = (word & ~t.keep) | (*pixel & t.keep);
        }
        *pixel = word;
        if constexpr (depth_write) *depth = z;
    }
}

using row_filler = void (*)(const polygon_setup &, int first, int last);

// Asks the cache for the lines of words [p, p + n), at most prefetch_lines
// of them, to be written: a polygon's rows lie a buffer's width apart,
// which the hardware's prefetcher does not follow, and a short span is
// drawn before a miss would return. A hint only: it reads and writes
// nothing, and a long span's later lines are found by the hardware.
// Frames whose colour and depth words fit in prefetch_min_bytes are mostly
// in the caches already, where the hints cost more than they save (as
// measured on the GL programs: 1280x720 slower with them, 1920x1080 and
// 3840x2160 faster).
constexpr int prefetch_lines = 4;
constexpr int64_t prefetch_min_bytes = int64_t{12} << 20;
template <class T>
inline void prefetch_words(const T *p, int32_t n) {
#if defined(__GNUC__) || defined(__clang__)
    constexpr uintptr_t line = 64;
    const uintptr_t end = reinterpret_cast<uintptr_t>(p + n);
    uintptr_t a = reinterpret_cast<uintptr_t>(p) & ~(line - 1);
    // The hint's address is the line's, rounded down from the first word,
    // which may lie before the span (and the buffer): as an integer, not
    // a pointer past the object (GCC also drops the hints given through
    // pointers stepped here, as seen in the code it emits).
    for (int k = 0; k < prefetch_lines && a < end; ++k, a += line)
        __builtin_prefetch(reinterpret_cast<const void *>(a), 1, 3);  // NOLINT(performance-no-int-to-ptr)
#else
    (void)p;
    (void)n;
#endif
}

// Fills rows [first, last) with the evaluator Span<Key>: its start(y, col)
// sets the row's first column and returns how many pixels it draws, then
// either its vectorised span or the pipeline draws them. Under key_tests the
// rows and each span are first clamped to the scissor rectangle, the
// evaluator skipping the columns cut off at the left.
// An evaluator whose start reads only the tables and restarts it
// (Span::starts_ahead) has the next row started before a row's pixels, so
// that the start's divisions overlap them.
template <template <unsigned> class Span, unsigned Key, bool Simd>
void fill_rows(const polygon_setup &p, int first, int last) {
    if constexpr (Key & key_tests) {
        first = std::max(first, p.tests.y0);
        last = std::min(last, p.tests.y1);
    }
    auto draw = [&p](int y, Span<Key> &s, int32_t col, int32_t n) {
        if constexpr (Key & key_tests) {
            const int32_t lo = std::max(col, p.tests.x0), hi = std::min(col + n, p.tests.x1);
            if (lo > col && lo < hi) s.skip(lo - col);
            n = hi - lo;
            col = lo;
        }
        if (n <= 0) return;
        const int32_t index = rs.scanline_offset[y] + col;
        uint32_t *pixel = rs.fb->pixels + index;
        fixed *depth = rs.fb->zbuffer + index;
        if constexpr (Simd) s.simd(p, pixel, depth, n);
        else shade_pixels<Key>(p, s, pixel, depth, n);
    };
    if constexpr (requires { Span<Key>::starts_ahead; }) {
        if (first >= last) return;
        Span<Key> s[2];
        int32_t col[2] = {0, 0}, n[2] = {0, 0};
        const bool ahead =
            rs.row_hints && int64_t{rs.xres} * rs.yres * int64_t{sizeof(uint32_t) + sizeof(fixed)} >= prefetch_min_bytes;
        n[0] = s[0].start(first, col[0]);
        for (int y = first; y < last; ++y) {
            const int i = (y - first) & 1;
            if (y + 1 < last) {
                // The next row started, its lines asked for while this
                // row is drawn.
                const int j = i ^ 1;
                n[j] = s[j].start(y + 1, col[j]);
                if (ahead && n[j] > 0) {
                    const int32_t index = rs.scanline_offset[y + 1] + col[j];
                    prefetch_words(rs.fb->pixels + index, n[j]);
                    if constexpr (Key & (key_depth_test | key_depth_write)) prefetch_words(rs.fb->zbuffer + index, n[j]);
                }
            }
            draw(y, s[i], col[i], n[i]);
        }
    } else {
        for (int y = first; y < last; ++y) {
            Span<Key> s;
            int32_t col = 0;
            const int32_t n = s.start(y, col);
            draw(y, s, col, n);
        }
    }
}

template <template <unsigned> class Span, unsigned... Keys>
constexpr auto make_fillers(std::integer_sequence<unsigned, Keys...>) {
    return std::array<row_filler, sizeof...(Keys)>{
        &fill_rows<Span, loop_key(Keys), Span<loop_key(Keys)>::vectorised>...};
}

// The table of a filler's span loops, indexed by key.
template <template <unsigned> class Span, unsigned Count>
inline constexpr auto fillers = make_fillers<Span>(std::make_integer_sequence<unsigned, Count>{});

}  // namespace tq::raster

#endif
