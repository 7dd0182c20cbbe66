// Segments and points: their set-up, and their fragments handed to the
// pixel pipeline (the rule is stated in line.h).
#include "line.h"

#include <algorithm>
#include <array>
#include <utility>

#include "../caps.h"
#include "../internal.h"
#include "../numeric.h"

namespace tq::raster {
namespace {

constexpr int64_t half = 32768;

// floor(n / d) for d != 0.
int64_t floor_div(int64_t n, int64_t d) {
    int64_t q = n / d;
    if (n % d != 0 && ((n < 0) != (d < 0))) --q;
    return q;
}

// floor(n / 65536) and ceil(n / 65536); the shift is arithmetic.
int64_t floor_pixel(int64_t n) { return n >> 16; }
int64_t ceil_pixel(int64_t n) { return -((-n) >> 16); }

// A segment's steps along its major axis.
struct geometry {
    bool x_major;
    int64_t pa, qa, dp, dq;
    int64_t first;  // the first step's pixel
    int64_t count;  // steps
    int64_t dir;    // +1 or -1
};

geometry segment_geometry(const raster_vertex &a, const raster_vertex &b) {
    geometry g{};
    const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
    g.x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    g.pa = g.x_major ? a.x : a.y;
    g.qa = g.x_major ? a.y : a.x;
    g.dp = g.x_major ? dx : dy;
    g.dq = g.x_major ? dy : dx;
    if (g.dp > 0) {
        g.first = ceil_pixel(g.pa - half);
        g.count = ceil_pixel(g.pa + g.dp - half) - g.first;
        g.dir = 1;
    } else if (g.dp < 0) {
        g.first = floor_pixel(g.pa - half);
        g.count = g.first - floor_pixel(g.pa + g.dp - half);
        g.dir = -1;
    }
    return g;
}

// A vertex's 1/w as the centre filler takes it: 65536 / w in single
// precision, 0 for a w of 0.
float inverse_w(fixed w) { return w == 0 ? 0.0f : 65536.0f / static_cast<float>(w); }

// The screen fraction t (of 65536) taken back to the segment in space:
// t qB / ((65536 - t) qA + t qB), in single precision, as a fraction of
// 65536 truncated and kept within 0..65536 (0 for NaN); t itself when the
// divisor is 0.
int64_t corrected_fraction(int64_t t, float qa, float qb) {
    const float num = static_cast<float>(t) * qb;
    const float den = static_cast<float>(65536 - t) * qa + num;
    if (den == 0.0f) return t;
    const float f = num / den;
    if (f >= 1.0f) return 65536;
    if (!(f > 0.0f)) return 0;
    return static_cast<int64_t>(f * 65536.0f);
}

// The steps i in [0, count) whose pixel first + dir * i lies in [lo, hi).
std::pair<int64_t, int64_t> steps_within(const geometry &g, int64_t lo, int64_t hi) {
    int64_t begin, end;
    if (g.dir > 0) {
        begin = lo - g.first;
        end = hi - g.first;
    } else {
        begin = g.first - (hi - 1);
        end = g.first - lo + 1;
    }
    return {std::max<int64_t>(begin, 0), std::min(end, g.count)};
}

// The evaluator of one fragment's run: every attribute fixed along it.
template <unsigned Key>
struct fragment {
    std::array<fixed, attribute_count> at{};

    fixed depth() const { return at[attr_z]; }
    void at_pixel() const {}
    fixed value(int a) const { return at[a]; }
    uint32_t texel(const sampler &t) const {
        if constexpr (Key & key_persp) return sample_centre(t, at[attr_u], at[attr_v]);
        else return sample(t, at[attr_u], at[attr_v]);
    }
    void next() {}
};

// The pipeline over the pixels [x0, x1) of row y, clipped to the buffer
// and, under the pixel tests, to the scissor rectangle.
template <unsigned Key>
void shade_run(const polygon_setup &p, fragment<Key> &f, int64_t y, int64_t x0, int64_t x1) {
    int64_t lo = 0, hi = rs.xres;
    if constexpr (Key & key_tests) {
        if (y < p.tests.y0 || y >= p.tests.y1) return;
        lo = p.tests.x0, hi = p.tests.x1;
    }
    x0 = std::max(x0, lo);
    x1 = std::min(x1, hi);
    if (x0 >= x1) return;
    const int32_t index = rs.scanline_offset[y] + static_cast<int32_t>(x0);
    shade_pixels<Key>(p, f, rs.fb->pixels + index, rs.fb->zbuffer + index, static_cast<int32_t>(x1 - x0));
}

template <unsigned Key>
void fill_point(const line_job &j, int lo, int hi) {
    static constexpr auto used = attributes_in<span_groups(Key)>();
    fragment<Key> f;
    each_index<used>([&](auto a) { f.at[a] = j.a().*attributes[a].vertex; });
    const int64_t w = j.style.width;
    const int64_t x0 = floor_pixel(j.a().x - (w - 1) * half), y0 = floor_pixel(j.a().y - (w - 1) * half);
    const int64_t first = std::max<int64_t>(y0, lo), last = std::min<int64_t>(y0 + w, hi);
    for (int64_t y = first; y < last; ++y) shade_run<Key>(j.setup, f, y, x0, x0 + w);
}

template <unsigned Key>
void fill_segment(const line_job &j, int lo, int hi) {
    static constexpr auto used = attributes_in<span_groups(Key)>();
    const geometry g = segment_geometry(j.a(), j.b());
    if (g.count <= 0) return;
    const int64_t w = j.style.width;
    // Only the steps whose pixels can light the band: columns of the
    // buffer, or rows of the band.
    const auto [begin, end] = g.x_major ? steps_within(g, 0, rs.xres) : steps_within(g, lo, hi);
    const bool wide = (g.dp >= (int64_t{1} << 31)) || (g.dp <= -(int64_t{1} << 31));
    const int shift = wide ? 1 : 0;
    const float qa = inverse_w(j.a().w), qb = inverse_w(j.b().w);
    fragment<Key> f;
    for (int64_t i = begin; i < end; ++i) {
        if (j.style.stippled) {
            const uint32_t s = (j.stipple + static_cast<uint32_t>(i)) / static_cast<uint32_t>(j.style.factor);
            if (!((j.style.pattern >> (s % 16)) & 1u)) continue;
        }
        const int64_t c = g.first + g.dir * i;
        const int64_t off = c * 65536 + half - g.pa;
        const int64_t q = g.qa + floor_div((off >> shift) * (g.dq >> shift), g.dp >> shift);
        const int64_t m = floor_pixel(q - (w - 1) * half);
        if (g.x_major && (m >= hi || m + w <= lo)) continue;
        const int64_t t = (off * 65536) / g.dp;
        const int64_t tc = j.persp ? corrected_fraction(t, qa, qb) : t;
        each_index<used>([&](auto a) {
            const int64_t from = j.a().*attributes[a].vertex, to = j.b().*attributes[a].vertex;
            const int64_t v = from + floor_pixel((to - from) * (attributes[a].g == group::depth ? t : tc));
            f.at[a] = static_cast<fixed>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        });
        if (g.x_major) {
            const int64_t first = std::max<int64_t>(m, lo), last = std::min<int64_t>(m + w, hi);
            for (int64_t y = first; y < last; ++y) shade_run<Key>(j.setup, f, y, c, c + 1);
        } else {
            shade_run<Key>(j.setup, f, c, m, m + w);
        }
    }
}

// Rows [lo, hi) of the buffer, of the job.
template <unsigned Key>
void fill_line(const line_job &j, int lo, int hi) {
    lo = std::max(lo, 0);
    hi = std::min(hi, rs.yres);
    if (lo >= hi) return;
    if (j.point) fill_point<Key>(j, lo, hi);
    else fill_segment<Key>(j, lo, hi);
}

template <unsigned... Keys>
constexpr auto make_line_fillers(std::integer_sequence<unsigned, Keys...>) {
    return std::array<line_filler, sizeof...(Keys)>{&fill_line<loop_key(Keys)>...};
}
constexpr auto line_fillers = make_line_fillers(std::make_integer_sequence<unsigned, centre_keys>{});

// The rows [lo, hi) within the buffer that a job lighting rows around
// [top, bottom] (16.16) may touch: a margin of the width and one row more.
item_rows rows_around(fixed top, fixed bottom, int width) {
    const int64_t lo = floor_pixel(top) - width - 1, hi = floor_pixel(bottom) + width + 2;
    return {static_cast<int>(std::clamp<int64_t>(lo, 0, rs.yres)), static_cast<int>(std::clamp<int64_t>(hi, 0, rs.yres))};
}

// The settings shared by segments and points; false when nothing is drawn.
// `ends` are the segment's two ends, or the point (count 1).
bool set_up(line_job &job, const raster_vertex &colour, const raster_vertex *ends, int count,
            shading_state &shading) {
    if (!ready()) return false;
    const uint32_t flags = *rs.state;
    unsigned key = resolve_pixels(flags, colour, ends, count, job.setup, job.texture, shading);
    if (flags & precise_raster_bits) key |= key_persp;
    job.persp = (flags & perspective_bit) != 0;
    job.fill = line_fillers[key % centre_keys];
    return true;
}

}  // namespace

uint32_t draw_segment(const raster_vertex &a, const raster_vertex &b, const line_style &style, uint32_t stipple) {
    const geometry g = segment_geometry(a, b);
    const auto steps = static_cast<uint32_t>(static_cast<uint64_t>(g.count));
    line_job job{};
    shading_state shading;
    const raster_vertex ends[2] = {a, b};
    if (g.count <= 0 || !set_up(job, b, ends, 2, shading)) return steps;
    job.ends = ends;
    job.style = style;
    job.style.width = std::clamp(style.width, 1, max_line_width);
    job.style.factor = std::clamp(style.factor, 1, 256);
    job.stipple = stipple;
    job.stored = rows_around(std::min(a.y, b.y), std::max(a.y, b.y), job.style.width);
    job.pixels = std::min<int64_t>(g.count, int64_t{1} << 20) * job.style.width;
    submit_line(job);
    return steps;
}

void draw_point(const raster_vertex &v, int size) {
    line_job job{};
    shading_state shading;
    if (!set_up(job, v, &v, 1, shading)) return;
    job.ends = &v;
    job.point = true;
    job.style.width = std::clamp(size, 1, max_line_width);
    job.style.factor = 1;
    job.stored = rows_around(v.y, v.y, job.style.width);
    job.pixels = int64_t{job.style.width} * job.style.width;
    submit_line(job);
}

}  // namespace tq::raster

void tq_draw_line(const raster_vertex *v) {
    using namespace tq;
    if (!v) return;
    const raster::line_style style{lines.width, raster::rs.state && (*raster::rs.state & cap_bit(TQ_LINE_STIPPLE)) != 0, lines.factor, lines.pattern};
    raster::draw_segment(v[0], v[1], style, 0);
}
