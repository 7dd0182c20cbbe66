// The 16.16 filler: edges walked into the per-row tables with wrapping
// ramps, spans stepped from their left end.
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "../numeric.h"
#include "fillers.h"
#include "span_lanes.h"
#include "span_simd.h"

namespace tq::raster {
namespace {

// Walks one edge from its upper end to its lower end into `table`. `x` is
// stored on rows F .. F+N-1 and every other attribute on rows F .. F+N (one
// row more), rows outside the buffer or outside [lo, hi) being stepped but
// not stored. Stepping k rows at once is k wrapping additions, so the walk
// starts at the first row it stores, and a band of rows gets exactly the
// words a walk over all rows would store there.
template <unsigned Groups>
void walk_edge(edge_entry *table, const raster_vertex &top, const raster_vertex &bottom, int lo, int hi) {
    const int32_t first_row = round_fixed(top.y);
    const int32_t rows = round_fixed(bottom.y) - first_row;
    if (rows <= 0) return;
    const int64_t height = static_cast<int64_t>(bottom.y) - top.y;  // > 0 whenever rows > 0

    const int32_t k_begin = std::max<int32_t>(first_row < 0 ? -first_row : 0, lo - first_row);
    const int32_t k_last = std::min<int32_t>({rows, rs.yres - 1 - first_row, hi - 1 - first_row});
    if (k_begin > k_last) return;

    auto start = [&](fixed from, fixed to) {
        const fixed step = gradient(from, to, height);
        return ramp{wrap_add(from, wrap_mul(step, k_begin)), step};
    };
    static constexpr auto fields = attributes_in<Groups>();
    ramp x = start(top.x, bottom.x);
    std::array<ramp, attribute_count> at;
    each_index<fields>([&](auto a) { at[a] = start(top.*attributes[a].vertex, bottom.*attributes[a].vertex); });

    for (int32_t k = k_begin; k <= k_last; ++k) {
        edge_entry &e = table[first_row + k];
        if (k < rows) e.x = round_fixed(x.value);
        x.value = wrap_add(x.value, x.step);
        each_index<fields>([&](auto a) {
            e.*attributes[a].edge = at[a].value;
            at[a].value = wrap_add(at[a].value, at[a].step);
        });
    }
}

// Walks every edge in vertex order (0 to 1, ..., count-1 back to 0),
// storing rows [lo, hi) only: an edge running down the screen bounds the
// span on the right, one running up on the left, so a counter-clockwise
// polygon gets empty spans. Besides x it stores the attribute groups
// `Groups`, those the row's span loop reads (span_groups of its key): the
// others would be divided and stepped for nothing.
template <unsigned Groups>
void walk_edges(const raster_vertex *v, int count, int lo, int hi) {
    for (int i = 0; i < count; ++i) {
        const raster_vertex &a = v[i];
        const raster_vertex &b = v[i + 1 < count ? i + 1 : 0];
        if (a.y <= b.y) walk_edge<Groups>(rs.right, a, b, lo, hi);
        else walk_edge<Groups>(rs.left, b, a, lo, hi);
    }
}

// One walker per set of groups a span loop can read, indexed by the set.
template <std::size_t... G>
constexpr std::array<edge_walker, sizeof...(G)> make_walkers(std::index_sequence<G...>) {
    return {&walk_edges<static_cast<unsigned>(G)>...};
}
constexpr auto walkers = make_walkers(std::make_index_sequence<all_groups + 1>{});

// The 16.16 evaluator of a row. Per row: the running values start at the
// left entry, the gradients are ((right - left) * 65536) / (W * 65536) with
// the divisor in 32 bits, and a span that starts left of column 0 is
// advanced by whole gradients so that column 0 gets exactly its unclipped
// values. Every pixel of the span advances, drawn or rejected; attributes a
// key does not use are neither loaded nor stepped, which changes no output.
template <unsigned Key>
class ramps {
public:
    // The flat keys with a texture or the pixel tests have spans of their
    // own four pixels at a time; with SSE2 every other key but per-pixel
    // lighting goes through the lane pipeline.
    static constexpr bool vectorised =
        simd_key(Key) ? (Key & (key_texture | key_tests)) != 0 : (TQ_HAVE_SSE2 && !(Key & key_phong));

    int32_t start(int y, int32_t &col) {
        const edge_entry &l = rs.left[y];
        const edge_entry &r = rs.right[y];
        const int32_t col_begin = std::max(l.x, 0);
        const int32_t col_end = std::min(rs.xres, r.x);
        if (col_begin >= col_end) return 0;
        const int64_t span = wrap_shl(r.x - l.x, 16);
        const int32_t skip = l.x < 0 ? -l.x : 0;
        each_index<used>([&](auto a) {
            const fixed from = l.*attributes[a].edge, to = r.*attributes[a].edge;
            const fixed step = gradient(from, to, span);
            at_[a] = {wrap_add(from, wrap_mul(step, skip)), step};
        });
        col = col_begin;
        return col_end - col_begin;
    }

    fixed depth() const { return at_[attr_z].value; }
    void at_pixel() const {}
    fixed value(int a) const { return at_[a].value; }
    uint32_t texel(const sampler &t) const { return sample(t, at_[attr_u].value, at_[attr_v].value); }
    void next() {
        each_index<used>([&](auto a) { at_[a].value = wrap_add(at_[a].value, at_[a].step); });
    }
    void skip(int32_t k) {
        each_index<used>([&](auto a) { at_[a].value = wrap_add(at_[a].value, wrap_mul(at_[a].step, k)); });
    }

    void simd(const polygon_setup &p, uint32_t *pixel, fixed *depth, int32_t n) {
#if TQ_HAVE_SSE2
        if constexpr (!simd_key(Key)) {
            if (n < ramp_lanes_min) {
                shade_pixels<Key>(p, *this, pixel, depth, n);
                return;
            }
            ramp_lanes<Key> lanes(at_.data());
            lane_span<Key>(p, lanes, pixel, depth, n);
        } else {
            flat_simd(p, pixel, depth, n);
        }
#else
        flat_simd(p, pixel, depth, n);
#endif
    }

private:
    // The flat keys' own spans.
    void flat_simd(const polygon_setup &p, uint32_t *pixel, fixed *depth, int32_t n) {
        if constexpr (Key & key_tests) {
            constexpr bool depth_write = Key & key_depth_write;
            constexpr span_texture kind = !(Key & key_texture)        ? span_texture::none
                                          : !(Key & key_texture_full) ? span_texture::nearest
                                                                      : span_texture::filtered;
            if (flat_in_range(p.flat) && (kind != span_texture::filtered || fast_filtered(p.tex, p.stage)))
                tested_span<depth_write, kind>(p, pixel, depth, n, at_[attr_u], at_[attr_v], at_[attr_z], at_[attr_w]);
            else
                shade_pixels<Key>(p, *this, pixel, depth, n);
            return;
        }
        texel_cache cache(p.flat);
        if constexpr (Key & key_texture_full) {
            if (!fast_filtered(p.tex, p.stage)) {
                shade_pixels<Key>(p, *this, pixel, depth, n);
                return;
            }
            flat_filtered_span<bool(Key & key_depth_write)>(pixel, depth, n, at_[attr_u], at_[attr_v], at_[attr_z],
                                                            p.tex, p.stage, cache);
            return;
        }
        flat_textured_span<bool(Key & key_depth_write)>(pixel, depth, n, at_[attr_u], at_[attr_v], at_[attr_z],
                                                        p.tex, cache);
    }

    static constexpr auto used = attributes_in<span_groups(Key)>();
    std::array<ramp, attribute_count> at_{};
};

constexpr auto &fixed_fillers = fillers<ramps, fixed_keys>;

}  // namespace

edge_walker fixed_walker(unsigned key) { return walkers[span_groups(key) & all_groups]; }

row_filler fixed_filler(unsigned key) { return fixed_fillers[key % fixed_keys]; }

}  // namespace tq::raster
