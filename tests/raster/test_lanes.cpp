// The pipeline four and eight pixels at a time (eight where the CPU has
// AVX2) against the per-pixel one: for keys covering every stage, random
// settings (colours beyond 0..255, every depth, alpha and blend function,
// the colour mask, the three fogs, every wrap, filter and texture
// function) and random spans of each length, both evaluators' lane spans
// of either width must leave exactly the words and depths that
// shade_pixels leaves, and nothing outside the span.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "numeric.h"
#include "raster/lanes_wide.h"
#include "raster/precise.h"
#include "raster/span_lanes.h"

namespace {

#if TQ_HAVE_SSE2

using namespace tq;
using namespace tq::raster;

// The centre evaluator pixel by pixel, as precise.h writes its arithmetic.
template <bool Persp>
struct centre_pixels {
    const float *a0, *st;
    int32_t i;
    float rq = 1.0f;

    float at(int k) const { return a0[k] + static_cast<float>(i) * st[k]; }
    fixed depth() const { return trunc_i32(at(field_of(attr_z))); }
    void at_pixel() {
        if (Persp) {
            const float q = at(field_q);
            rq = q != 0.0f ? 1.0f / q : 0.0f;
        }
    }
    fixed value(int a) const { return trunc_i32(at(field_of(a)) * rq); }
    uint32_t texel(const sampler &t) const { return sample_centre(t, value(attr_u), value(attr_v)); }
    void next() { ++i; }
    void skip(int32_t k) { i += k; }
};

// The 16.16 evaluator pixel by pixel: each value stepped in wrapping
// integers.
struct ramp_pixels {
    ramp at[attribute_count];

    fixed depth() const { return at[attr_z].value; }
    void at_pixel() const {}
    fixed value(int a) const { return at[a].value; }
    uint32_t texel(const sampler &t) const { return sample(t, at[attr_u].value, at[attr_v].value); }
    void next() {
        for (ramp &r : at) r.value = wrap_add(r.value, r.step);
    }
    void skip(int32_t k) {
        for (ramp &r : at) r.value = wrap_add(r.value, wrap_mul(r.step, k));
    }
};

// Keys with each stage on and off, with and without perspective.
constexpr unsigned S = key_smooth, T = key_texture, F = key_texture | key_texture_full, DT = key_depth_test,
                   DW = key_depth_write, B = key_blend, X = key_tests, P = key_persp;
constexpr std::array<unsigned, 20> keys = {
    S | DT | DW | P, S | DT | DW, DT | DW, S | DT | B | P, S | DW | B | P, S | F | DT | DW | P, S | T | DT | DW,
    T | DT | DW | P, S | X | DT | DW | P, X | DT, S | F | X | B | DT | DW | P, F | X | DW, S | T | X | B | P,
    S, S | B, T | B, S | X, F | B | DT | DW, T | X | DT | DW | B, S | T | X | DW | P};

struct fixture {
    std::mt19937 rng{20270103};
    std::vector<uint32_t> texels;
    texture_object tex{};

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    int32_t any_int() { return static_cast<int32_t>(rng()); }
    int32_t between(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }
    float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    // A float of the range, or now and then one the conversions saturate
    // or turn to 0.
    float wild(float lo, float hi) {
        switch (pick(40)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -3e9f;
        case 3: return 5e9f;
        case 4: return 0.0f;
        default: return real(lo, hi);
        }
    }

    polygon_setup setup(bool coarse) {
        polygon_setup p{};
        p.flat = {between(-300, 600), between(0, 255), between(-40, 300), between(0, 255)};
        if (pick(3) == 0) p.flat = {between(0, 255), between(0, 255), between(0, 255), between(0, 255)};
        const int w = pick(2) ? 8 : 4, h = 32 / w;
        texels.resize(static_cast<std::size_t>(w * h));
        for (uint32_t &t : texels) t = static_cast<uint32_t>(rng());
        tex = {};
        tex.pixels = texels.data();
        tex.width = w;
        tex.height = h;
        tex.width_shift = w == 8 ? 3 : 2;
        tex.width_mask = w - 1;
        tex.height_mask = h - 1;
        p.tex = make_sampler(tex);
        texture_stage &st = p.stage;
        st.linear = pick(2);
        st.coarse = coarse;
        st.wrap_s = static_cast<wrap_mode>(pick(3));
        st.wrap_t = static_cast<wrap_mode>(pick(3));
        st.function = static_cast<tex_function>(pick(3));
        st.has_colour = pick(4) != 0;
        st.has_alpha = !st.has_colour || pick(2);
        st.border = static_cast<uint32_t>(rng());
        st.mask_s = st.wrap_s == wrap_mode::repeat ? w - 1 : -1;
        st.mask_t = st.wrap_t == wrap_mode::repeat ? h - 1 : -1;
        p.blend = resolve_blend(TQ_ZERO + pick(10), TQ_ZERO + pick(10));
        pixel_tests &t = p.tests;
        t.depth_func = TQ_NEVER + pick(8);
        t.alpha_func = pick(3) ? TQ_ALWAYS : TQ_NEVER + pick(8);
        t.alpha_ref = between(0, 255 * 256);
        const uint32_t keeps[4] = {0, 0xff00u, 0xff0000ffu, 0xffffffffu};
        t.keep = keeps[pick(4)];
        t.fog = pick(3) != 0;
        fog_params &f = t.fog_p;
        const int modes[3] = {TQ_FOG_LINEAR, TQ_FOG_EXP, TQ_FOG_EXP2};
        f.mode = modes[pick(3)];
        f.r = between(0, 255), f.g = between(0, 255), f.b = between(0, 255);
        const int64_t end = pick(8) ? between(-(1 << 22), 1 << 22) : any_int();
        const int64_t start = pick(8) ? (pick(6) ? between(-(1 << 22), 1 << 22) : end) : any_int();
        f.sign = end < start ? -1 : 1;
        f.end = end;
        f.range = f.sign * (end - start);
        f.scale = f.range > 0 ? (int64_t{1} << 32) / f.range : 0;
        f.density = between(0, 1 << 18);
        return p;
    }
};

// The centre evaluator's lane widths: four, and eight where the CPU has
// AVX2; the 16.16 evaluator's spans have four.
bool eight_lanes() {
#if TQ_HAVE_WIDE_LANES
    return cpu_has_avx2();
#else
    return false;
#endif
}

// A span of n pixels with 4 guard words on each side, random old words and
// depths, half the depths equal to the span's own (depth_at(j) for its
// pixel j), where the functions that differ only on equality part: the
// per-pixel pipeline over `scalar` and each width's lane span (draw(width,
// pixels, depths); eight lanes when `eight`) must leave the same words
// everywhere.
template <unsigned Key, class Scalar, class Draw, class DepthAt>
void compare_span(fixture &fx, const polygon_setup &p, Scalar scalar, Draw draw, bool eight, int32_t n,
                  DepthAt depth_at, const char *filler, int trial) {
    std::vector<uint32_t> want(static_cast<std::size_t>(n) + 8);
    std::vector<fixed> want_z(want.size());
    for (std::size_t j = 0; j < want.size(); ++j) {
        want[j] = static_cast<uint32_t>(fx.rng());
        want_z[j] = fx.between(0, 65536);
    }
    for (int32_t j = 0; j < n; ++j)
        if (fx.pick(2)) want_z[static_cast<std::size_t>(4 + j)] = depth_at(j);
    const std::vector<uint32_t> before = want;
    const std::vector<fixed> before_z = want_z;
    shade_pixels<Key>(p, scalar, want.data() + 4, want_z.data() + 4, n);
    for (int width : {4, 8}) {
        if (width == 8 && !eight) continue;
        std::vector<uint32_t> got = before;
        std::vector<fixed> got_z = before_z;
        draw(width, got.data() + 4, got_z.data() + 4);
        ASSERT_EQ(got, want) << filler << " key " << Key << ", " << width << " lanes, trial " << trial;
        ASSERT_EQ(got_z, want_z) << filler << " key " << Key << ", " << width << " lanes, trial " << trial;
    }
}

// One centre span of n pixels from pixel i0 under the settings p, with
// random first values and steps.
template <unsigned Key>
void compare_centre_span(fixture &fx, const polygon_setup &p, int32_t n, int32_t i0, int trial) {
    constexpr bool persp = Key & key_persp;
    float a0[precise_fields], st[precise_fields];
    for (int k = 0; k < precise_fields; ++k) {
        a0[k] = fx.wild(-3e5f, 3e5f);
        st[k] = fx.wild(-9e3f, 9e3f);
    }
    if (persp) a0[field_q] = fx.wild(0.01f, 40.0f), st[field_q] = fx.real(-0.01f, 0.01f);
    a0[field_of(attr_z)] = fx.real(0.0f, 65536.0f), st[field_of(attr_z)] = fx.real(-900.0f, 900.0f);
    auto draw = [&](int width, uint32_t *pixel, fixed *depth) {
#if TQ_HAVE_WIDE_LANES
        if (width == 8) return wide_centre_spans[Key](p, a0, st, i0, pixel, depth, n);
#endif
        centre_lanes<Key> lanes(a0, st, i0);
        lane_span<Key>(p, lanes, pixel, depth, n);
    };
    compare_span<Key>(
        fx, p, centre_pixels<persp>{a0, st, i0}, draw, eight_lanes(), n,
        [&](int32_t j) { return centre_pixels<persp>{a0, st, i0 + j}.depth(); }, "centre", trial);
}

template <unsigned Key>
void compare_centres(fixture &fx, int trials) {
    for (int trial = 0; trial < trials && !::testing::Test::HasFatalFailure(); ++trial) {
        const polygon_setup p = fx.setup(false);
        // Lengths across a few blocks of either width and their tails.
        compare_centre_span<Key>(fx, p, 1 + fx.pick(37), fx.pick(4), trial);
    }
}

template <unsigned Key>
void compare_ramps(fixture &fx, int trials) {
    for (int trial = 0; trial < trials && !::testing::Test::HasFatalFailure(); ++trial) {
        const polygon_setup p = fx.setup(true);
        ramp_pixels scalar{};
        for (ramp &r : scalar.at) r = {fx.any_int(), fx.pick(4) ? fx.between(-40000, 40000) : fx.any_int()};
        scalar.at[attr_z] = {fx.between(0, 1 << 16), fx.between(-900, 900)};
        const int32_t n = 1 + fx.pick(37);
        const ramp z = scalar.at[attr_z];
        auto draw = [&](int, uint32_t *pixel, fixed *depth) {
            ramp_lanes<Key> lanes(scalar.at);
            lane_span<Key>(p, lanes, pixel, depth, n);
        };
        compare_span<Key>(
            fx, p, scalar, draw, false, n, [&](int32_t j) { return wrap_add(z.value, wrap_mul(z.step, j)); }, "16.16",
            trial);
    }
}

TEST(LaneSpans, CentreLanesLeaveThePerPixelPipelinesWords) {
    fixture fx;
    each_index<keys>([&](auto key) { compare_centres<key>(fx, 400); });
}

// The lit, smooth, linearly fogged and depth-tested spans of a landscape,
// with and without perspective, at every length from one pixel to past
// two blocks of eight and from each first pixel of a block: the last
// block of each loads and stores only the span's own words.
TEST(LaneSpans, FoggedSpansOfEveryLengthLeaveThePerPixelPipelinesWords) {
    fixture fx;
    static constexpr std::array<unsigned, 2> fogged = {S | X | DT | DW | P, S | X | DT | DW};
    each_index<fogged>([&](auto key) {
        for (int32_t n = 1; n <= 17; ++n)
            for (int32_t i0 = 0; i0 < 4; ++i0)
                for (int trial = 0; trial < 6 && !::testing::Test::HasFatalFailure(); ++trial) {
                    polygon_setup p = fx.setup(false);
                    p.tests.fog = true;
                    p.tests.fog_p.mode = TQ_FOG_LINEAR;
                    p.tests.alpha_func = TQ_ALWAYS;
                    if (trial < 3) p.tests.keep = 0;
                    if (trial < 2) p.tests.depth_func = TQ_LESS;
                    compare_centre_span<key>(fx, p, n, i0, trial);
                }
    });
}

// A texture of w x h random texels for the full stage of p, its masks as
// make_stage sets them for the wraps already chosen.
void set_texture(fixture &fx, polygon_setup &p, int w, int h) {
    fx.texels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (uint32_t &t : fx.texels) t = static_cast<uint32_t>(fx.rng());
    fx.tex = {};
    fx.tex.pixels = fx.texels.data();
    fx.tex.width = w;
    fx.tex.height = h;
    p.tex = make_sampler(fx.tex);
    texture_stage &st = p.stage;
    st.mask_s = st.wrap_s == wrap_mode::repeat && (w & (w - 1)) == 0 ? w - 1 : -1;
    st.mask_t = st.wrap_t == wrap_mode::repeat && (h & (h - 1)) == 0 ? h - 1 : -1;
}

// Spans through the full texture stage at every length from one pixel to
// past two blocks of eight, from each first pixel of a block, over every
// pair of wraps, both filters and coarse or exact positions, on textures
// whose power-of-two sides repeat (the lanes find those nearest texels
// and filter them themselves, across the shifts of sides 1 to 512) and on others and
// clamped ones, whose texels and border go lane by lane; blended or not.
TEST(LaneSpans, FullStageSpansOfEveryLengthLeaveThePerPixelPipelinesWords) {
    fixture fx;
    static constexpr std::array<std::array<int, 2>, 7> sides = {
        {{1, 1}, {2, 512}, {512, 2}, {64, 64}, {16, 256}, {3, 64}, {64, 5}}};
    static constexpr std::array<unsigned, 4> textured = {S | F | DT | DW | P, F | B | P, S | F | X | DW, F | B};
    each_index<textured>([&](auto key) {
        for (int32_t n = 1; n <= 17; ++n)
            for (int trial = 0; trial < 24 && !::testing::Test::HasFatalFailure(); ++trial) {
                const bool coarse = trial % 2;
                polygon_setup p = fx.setup(coarse);
                p.stage.linear = trial % 4 >= 2;
                p.stage.wrap_s = fx.pick(3) ? wrap_mode::repeat : static_cast<wrap_mode>(fx.pick(3));
                p.stage.wrap_t = fx.pick(3) ? wrap_mode::repeat : static_cast<wrap_mode>(fx.pick(3));
                // Blending by source alpha, whose bytes in range take
                // 16-bit lanes, half the time.
                if (trial % 8 < 4) p.blend = resolve_blend(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
                const auto side = sides[static_cast<std::size_t>(fx.pick(static_cast<int>(sides.size())))];
                set_texture(fx, p, side[0], side[1]);
                if (!coarse) {
                    compare_centre_span<key>(fx, p, n, fx.pick(4), trial);
                    continue;
                }
                ramp_pixels scalar{};
                for (ramp &r : scalar.at) r = {fx.any_int(), fx.between(-40000, 40000)};
                scalar.at[attr_u] = {fx.any_int(), fx.pick(2) ? fx.between(-3000, 3000) : fx.any_int()};
                scalar.at[attr_v] = {fx.any_int(), fx.pick(2) ? fx.between(-3000, 3000) : fx.any_int()};
                scalar.at[attr_z] = {fx.between(0, 1 << 16), fx.between(-900, 900)};
                const ramp z = scalar.at[attr_z];
                constexpr unsigned flat_key = key & ~key_persp;
                auto draw = [&](int, uint32_t *pixel, fixed *depth) {
                    ramp_lanes<flat_key> lanes(scalar.at);
                    lane_span<flat_key>(p, lanes, pixel, depth, n);
                };
                compare_span<flat_key>(
                    fx, p, scalar, draw, false, n, [&](int32_t j) { return wrap_add(z.value, wrap_mul(z.step, j)); },
                    "16.16", trial);
            }
    });
}

// Linear fog's lane factors at the distances where fog_factor's cases
// meet (n at 0, at the range and beside them) and far beyond, for ends
// below and above the start, a range of one unit, ranges past 2^32 (whose
// scale is 0) and equal ends.
TEST(LaneSpans, LinearFogLanesAreFogFactorAtItsBounds) {
    const int64_t ranges[] = {1, 2, 3, 65536, 1000003, int64_t{1} << 31, (int64_t{1} << 32) - 1, int64_t{1} << 32,
                              (int64_t{1} << 32) + 5, 0};
    const int64_t ends[] = {0, 65536 * 40, -(int64_t{1} << 31), (int64_t{1} << 31) - 1};
    for (const int64_t range : ranges)
        for (const int64_t end : ends)
            for (const int64_t sign : {int64_t{1}, int64_t{-1}}) {
                fog_params f{};
                f.mode = TQ_FOG_LINEAR;
                f.end = end;
                f.sign = sign;
                f.range = range;
                f.scale = range > 0 ? (int64_t{1} << 32) / range : 0;
                std::vector<int32_t> ds;
                // n = sign * (end - d) at n0 + {-1, 0, 1}, for n0 = 0, range, range / 2.
                for (const int64_t n0 : {int64_t{0}, range, range / 2})
                    for (int64_t e = -1; e <= 1; ++e) {
                        const int64_t d = end - sign * (n0 + e);
                        if (d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())
                            ds.push_back(static_cast<int32_t>(d));
                    }
                for (const int32_t d : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0})
                    ds.push_back(d);
                while (ds.size() % 4) ds.push_back(ds.back());
                const linear_fog_terms terms(f);
                for (std::size_t i = 0; i < ds.size(); i += 4) {
                    alignas(16) int32_t got[4];
                    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ds.data() + i));
                    _mm_store_si128(reinterpret_cast<__m128i *>(got), linear_fog4(terms, d));
                    for (std::size_t j = 0; j < 4; ++j)
                        ASSERT_EQ(got[j], fog_factor(f, ds[i + j]))
                            << "distance " << ds[i + j] << ", end " << end << ", range " << range << ", sign " << sign;
                }
            }
}

TEST(LaneSpans, RampLanesLeaveThePerPixelPipelinesWords) {
    fixture fx;
    each_index<keys>([&](auto key) { compare_ramps<key & ~key_persp>(fx, 400); });
}

#else

TEST(LaneSpans, CentreLanesLeaveThePerPixelPipelinesWords) { GTEST_SKIP() << "no SSE2: every span is per pixel"; }

#endif

}  // namespace
