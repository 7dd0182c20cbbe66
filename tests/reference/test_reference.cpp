// The library's rasterizer against the literal reference: random polygons in
// random states compared word for word after every polygon, and worked
// examples checked on both.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "context_reset.h"
#include "numeric.h"
#include "raster/rasterizer.h"
#include "reference_raster.h"

namespace {

edge_entry *const &right_edge = tq::raster::rs.right;

// A texture of the given size holding `texels`; returns its id.
int make_texture(int width, int height, const std::vector<std::uint32_t> &texels) {
    int id = 0;
    tq_gen_textures(1, &id);
    tq_bind_texture(TQ_TEXTURE_2D, id);
    tq_tex_image(TQ_TEXTURE_2D, 0, 3, width, height, 0, 0, 0, texels.data());
    // The new texture is still bound on return. The worked examples count on that: they enable
    // texturing and draw without another bind.
    return id;
}

std::string describe(const raster_vertex &v) {
    // The text fits: fifteen integers of at most 11 characters and 32 characters of labels and
    // spaces come to 197.
    char text[256];
    std::snprintf(text, sizeof text,
                  "x %d y %d z %d rgba %d %d %d %d uv %d %d n %d %d %d e %d %d %d", v.x, v.y, v.z, v.r, v.g,
                  v.b, v.a, v.u, v.v, v.nx, v.ny, v.nz, v.ex, v.ey, v.ez);
    return text;
}

// ---- Random polygons -------------------------------------------------------

// Draws from a fixed-seed mt19937 whose sequence the standard fixes; the
// helpers below avoid the library-defined distributions so that a seed means
// the same polygons everywhere.
struct Dice {
    // Each helper advances this one generator, so adding, removing or reordering a draw anywhere
    // changes all the polygons and states after it, and with them the number that change a word.
    std::mt19937 gen;
    explicit Dice(std::uint32_t seed) : gen(seed) {}
    std::uint32_t bits() { return gen(); }
    // Gives 0 to n - 1. n must be positive: zero would divide by zero, and a negative one would
    // turn into a huge unsigned divisor.
    int below(int n) { return static_cast<int>(gen() % static_cast<std::uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // A 16.16 value between lo and hi (whole units), any fraction.
    fixed range(int lo, int hi) {
        // The + 1 below makes `hi` itself reachable: range(0, 1) has a span of 65536 and takes a
        // remainder by 65537, giving 0 to 65536. The remainder is cast back to signed before a
        // negative `lo` is added, which unsigned arithmetic would wrap.
        const std::int64_t span = (static_cast<std::int64_t>(hi) - lo) * 65536;
        return static_cast<fixed>(static_cast<std::int64_t>(lo) * 65536 +
                                  static_cast<std::int64_t>(gen() % static_cast<std::uint64_t>(span + 1)));
    }
};

// A screen position class: mostly around the buffer, sometimes far outside
// it, sometimes a hair from a row or column boundary.
fixed coordinate(Dice &d, int side) {
    // For a side of 64, 70 in 100 values fall between -23 and 87, 10 in 100 anywhere within 16000
    // of the origin, and the rest within two 65536ths of a half.
    const int kind = d.below(100);
    if (kind < 70) return d.range(-side / 3 - 2, side + side / 3 + 2);
    if (kind < 80) return d.range(-16000, 16000);
    // Boundaries lie at the halves, hence the 0x8000. For a side of 64 the whole part runs from -2
    // to 65, so the rows and columns just outside the buffer are tried too.
    const fixed boundary = tq::int_to_fixed(d.below(side + 4) - 2) + 0x8000;
    return tq::wrap_add(boundary, d.below(5) - 2);
}

fixed colour(Dice &d) {
    // Four in five colours are ordinary, 15 in 100 lie up to two units beyond 0 to 1, and the rest
    // are arbitrary words, so that the two rasterizers must also agree on colours that are out of
    // range or overflow.
    const int kind = d.below(100);
    if (kind < 80) return d.range(0, 1);
    if (kind < 95) return d.range(-2, 3);
    return static_cast<fixed>(d.bits());
}

// One value in twenty is an arbitrary word, to compare overflow in the attribute steps as well.
fixed any_value(Dice &d, int lo, int hi) { return d.chance(95) ? d.range(lo, hi) : static_cast<fixed>(d.bits()); }

// precise: w varies (mostly 0.1 to 4, now and then any 32 bits), for the
// perspective-correct filler.
std::vector<raster_vertex> random_polygon(Dice &d, int width, int height, bool precise) {
    const int shape = d.below(100);
    // 3 in 100 polygons have one or two vertices, 47 are triangles and 50 are quads. The short
    // ones check that both sides treat a degenerate count alike.
    const int count = shape < 3 ? 1 + d.below(2) : (shape < 50 ? 3 : 4);
    std::vector<raster_vertex> v(static_cast<std::size_t>(count));
    for (raster_vertex &p : v) {
        p.x = coordinate(d, width);
        p.y = coordinate(d, height);
        p.z = any_value(d, -2, 2);
        p.w = 65536;
        p.r = colour(d), p.g = colour(d), p.b = colour(d), p.a = colour(d);
        p.u = any_value(d, -4, 4);
        p.v = any_value(d, -4, 4);
        p.nx = d.range(-1, 1), p.ny = d.range(-1, 1), p.nz = d.range(-1, 1);
        p.ex = d.range(-8, 8), p.ey = d.range(-8, 8), p.ez = d.range(-20, 0);
        // 6554 is about 0.1 in 16.16, and the largest sum, 268697, about 4.1. The draws here are
        // made only for precise runs, so the same seed gives other polygons with and without the
        // flag.
        if (precise) p.w = d.chance(97) ? 6554 + d.below(4 * 65536) : static_cast<fixed>(d.bits());
    }
    // Most quads are convex, around a centre, in either winding; the rest keep
    // their four independent corners.
    if (count == 4 && d.chance(70)) {
        // Corner 0 serves as the centre. Its position is copied first because the loop overwrites
        // that corner on its first pass.
        const fixed cx = v[0].x, cy = v[0].y;
        const double radius = 1 + d.below(width);
        // Rows grow downward, so a growing angle turns clockwise on the screen. That winding is
        // the one that fills, and it gets the larger share.
        const bool clockwise = d.chance(60);
        double angle = d.below(360);
        for (int i = 0; i < 4; ++i) {
            // The first of the four steps merely turns the starting angle. The three between
            // corners are at most 119 degrees each, 357 in all, so the corners stay in order
            // around the circle and the quad is convex.
            angle += (clockwise ? 1 : -1) * (20 + d.below(100));  // steps add up to less than a full turn
            const double a = angle * 3.141592653589793 / 180;
            v[static_cast<std::size_t>(i)].x = tq::wrap_add(cx, static_cast<fixed>(radius * std::cos(a) * 65536));
            v[static_cast<std::size_t>(i)].y = tq::wrap_add(cy, static_cast<fixed>(radius * std::sin(a) * 65536));
        }
    }
    return v;
}

// The order matters: random_state usually picks among the first ten entries, and the invalid codes
// must stay in the last two places to remain rare.
const int blend_codes[] = {500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 499, 510};

// precise: perspective correction, sub-pixel precision or both, which draw
// through the centre-sampling filler.
void random_state(Dice &d, const std::vector<int> &texture_ids, bool precise) {
    std::uint32_t flags = 0;
    if (d.chance(60)) flags |= 1u << 0;  // smooth
    if (d.chance(50)) flags |= 1u << TQ_TEXTURE_2D;
    if (d.chance(50)) flags |= 1u << TQ_DEPTH_TEST;
    if (d.chance(60)) flags |= 1u << 9;  // depth write
    if (d.chance(50)) flags |= 1u << TQ_BLEND;
    // The three branches exclude each other, so both flags together, which select per-pixel
    // lighting, come up in 6 of 100 states. The later branches set one flag without the other.
    if (d.chance(6)) flags |= (1u << TQ_LIGHTING) | (1u << TQ_PHONG);
    else if (d.chance(10)) flags |= 1u << TQ_PHONG;  // without lighting: no effect
    else if (d.chance(10)) flags |= 1u << TQ_LIGHTING;
    // Puts a random mix into the four flag bits from TQ_LIGHT0 up, whether or not lighting is on.
    flags |= (d.bits() & 0xfu) << TQ_LIGHT0;
    if (d.chance(30)) flags |= 1u << TQ_LIGHT_MODEL_LOCAL_VIEWER;
    if (precise) {
        // 0 gives perspective correction alone, 1 sub-pixel precision alone and 2 both. No value
        // gives neither, so a precise run never falls back to the ordinary filler.
        const int k = d.below(3);
        flags |= (k != 1 ? 1u << TQ_PERSPECTIVE_CORRECTION : 0) | (k != 0 ? 1u << TQ_SUBPIXEL_PRECISION : 0);
    }
    // The whole word is replaced, so no flag survives from the polygon before or from tq_init.
    state.flags = flags;
    // Mostly valid codes, an invalid one now and then, and the unblended pair
    // often enough to see it skip the blend.
    if (d.chance(10)) {
        tq_blend_func(TQ_ONE, TQ_ZERO);
    } else {
        tq_blend_func(blend_codes[d.below(d.chance(90) ? 10 : 12)], blend_codes[d.below(d.chance(90) ? 10 : 12)]);
    }
    // Written straight into the record, so that the deleted id and the one without an image reach
    // the rasterizers whatever tq_bind_texture would do with them.
    state.bound_tex = texture_ids[static_cast<std::size_t>(d.below(static_cast<int>(texture_ids.size())))];
}

// The bound texture's filters, wraps, base format and border, and the
// texture function, from their own dice (so that the other draws keep
// their sequence): the defaults a third of the time, an ignored code now
// and then.
void random_texture_settings(Dice &d) {
    const int filters[] = {TQ_NEAREST, TQ_LINEAR, TQ_LINEAR, 0};
    const int wraps[] = {TQ_REPEAT, TQ_CLAMP_TO_EDGE, TQ_CLAMP, 0};
    const int formats[] = {TQ_RGBA, TQ_RGB, TQ_LUMINANCE, TQ_ALPHA, TQ_LUMINANCE_ALPHA, 0};
    const int functions[] = {TQ_MODULATE, TQ_REPLACE, TQ_DECAL, TQ_DECAL + 1};
    if (state.bound_tex <= 0 || !state.textures[state.bound_tex]) return;
    texture_object &t = *state.textures[state.bound_tex];
    if (d.chance(33)) {
        t.min_filter = t.mag_filter = t.wrap_s = t.wrap_t = t.format = 0;
        tq_tex_env(TQ_MODULATE);
        return;
    }
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, filters[d.below(4)]);
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, filters[d.below(4)]);
    tq_tex_parameter(TQ_TEXTURE_WRAP_S, wraps[d.below(4)]);
    tq_tex_parameter(TQ_TEXTURE_WRAP_T, wraps[d.below(4)]);
    t.format = formats[d.below(6)];  // the words stay as they are: both rasterizers read them alike
    t.border = d.bits();
    tq_tex_env(functions[d.below(4)]);
}

struct Mismatch {
    bool found = false;
    int x = 0, y = 0;
    bool depth = false;
};

Mismatch first_difference(const std::vector<std::uint32_t> &pixels, const std::vector<fixed> &depths, int width,
                          int height) {
    Mismatch m;
    // Scans row by row and stops at the first differing word. At width 64, index 130 is reported
    // as column 2, row 2.
    for (int i = 0; i < width * height && !m.found; ++i) {
        if (state.fb.pixels[i] != pixels[static_cast<std::size_t>(i)] ||
            state.fb.zbuffer[i] != depths[static_cast<std::size_t>(i)]) {
            m = {true, i % width, i / width, state.fb.zbuffer[i] != depths[static_cast<std::size_t>(i)]};
        }
    }
    return m;
}

void randomise_buffers(Dice &d, std::vector<std::uint32_t> &pixels, std::vector<fixed> &depths, int n) {
    for (int i = 0; i < n; ++i) {
        // One draw feeds both sides, so library and reference start from identical words. Depths
        // mostly lie between -1 and 2 and polygon depths between -2 and 2, so the depth test both
        // passes and fails.
        state.fb.pixels[i] = pixels[static_cast<std::size_t>(i)] = d.bits();
        state.fb.zbuffer[i] = depths[static_cast<std::size_t>(i)] = d.chance(90) ? d.range(-1, 2) : static_cast<fixed>(d.bits());
    }
}

struct RandomRun {
    std::uint32_t seed;
    int width, height, polygons;
    // The floors are a quarter of the polygons, except for the 1x1 buffer, where 60 of 3000 are
    // asked for because few polygons cover its single pixel.
    int min_changed;  // polygons that must change some word: the run really draws
    bool precise = false;
};

// Names the case in test output (and keeps the printer off padding bytes).
inline void PrintTo(const RandomRun &c, std::ostream *os) {
    *os << c.width << "x" << c.height << " seed " << c.seed << (c.precise ? " precise" : "");
}

class RandomPolygons : public ::testing::TestWithParam<RandomRun> {
protected:
    void TearDown() override { release_context(); }
};

TEST_P(RandomPolygons, LibraryMatchesReferenceAfterEveryPolygon) {
    const RandomRun run = GetParam();
    reset_context();
    tq_viewport(0, 0, run.width, run.height);
    ASSERT_NE(state.fb.pixels, nullptr);
    Dice d(run.seed);

    // Lights and material for the per-pixel lit polygons.
    const float directional[4] = {0.3f, -0.5f, -1.0f, 0.0f};
    const float positional[4] = {-4.0f, 3.0f, 2.0f, 1.0f};
    const float beside[4] = {5.0f, 0.0f, -8.0f, 1.0f};
    tq_light(TQ_LIGHT0, TQ_POSITION, directional);
    tq_light(TQ_LIGHT1, TQ_POSITION, positional);
    tq_light(TQ_LIGHT2, TQ_POSITION, beside);
    const float diffuse[4] = {0.7f, 0.4f, 0.9f, 0.6f};
    const float specular[4] = {0.8f, 0.8f, 0.5f, 1.0f};
    const float ambient[4] = {0.1f, 0.05f, 0.2f, 1.0f};
    tq_materialv(TQ_DIFFUSE, diffuse);
    tq_materialv(TQ_SPECULAR, specular);
    tq_material(TQ_SHININESS, 12.0f);
    tq_light_modelv(TQ_LIGHT_MODEL_AMBIENT, ambient);

    // Power-of-two and other sizes, a texture without an image, a deleted
    // id, and no texture at all.
    std::vector<int> ids = {0};
    const int sizes[][2] = {{1, 1}, {2, 8}, {16, 16}, {64, 32}, {3, 5}, {48, 20}, {7, 1}, {5, 64}};
    for (const auto &s : sizes) {
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(s[0] * s[1]));
        for (std::uint32_t &t : texels) t = d.bits();
        ids.push_back(make_texture(s[0], s[1], texels));
    }
    int empty = 0, deleted = 0;
    tq_gen_textures(1, &empty);
    tq_gen_textures(1, &deleted);
    tq_delete_textures(1, &deleted);
    ids.push_back(empty);
    ids.push_back(deleted);

    const int n = run.width * run.height;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(n));
    std::vector<fixed> depths(static_cast<std::size_t>(n));
    const ref_target target = ref_target_for_state(pixels.data(), depths.data(), run.width, run.height);

    int changed = 0;  // polygons that changed some word, so that the run is known to draw
    Dice texture_dice(run.seed ^ 0x5eed7e57u);
    for (int i = 0; i < run.polygons; ++i) {
        if (i % 200 == 0) randomise_buffers(d, pixels, depths, n);
        const std::vector<std::uint32_t> before(pixels);
        const std::vector<fixed> depth_before(depths);
        random_state(d, ids, run.precise);
        random_texture_settings(texture_dice);
        const std::vector<raster_vertex> v = random_polygon(d, run.width, run.height, run.precise);
        tq_draw_polygon(v.data(), static_cast<int>(v.size()));
        reference_draw_polygon(v.data(), static_cast<int>(v.size()), target);

        const Mismatch m = first_difference(pixels, depths, run.width, run.height);
        if (m.found) {
            std::string text = "seed " + std::to_string(run.seed) + ", buffer " + std::to_string(run.width) + "x" +
                               std::to_string(run.height) + ", polygon " + std::to_string(i) + " of " +
                               std::to_string(v.size()) + " vertices\n";
            char line[200];
            std::snprintf(line, sizeof line, "flags 0x%x, blend %d %d, bound texture %d\n", state.flags,
                          state.src_blend, state.dst_blend, state.bound_tex);
            text += line;
            if (state.bound_tex > 0 && state.textures[state.bound_tex]) {
                const texture_object &t = *state.textures[state.bound_tex];
                std::snprintf(line, sizeof line, "texture %dx%d format %d filters %d %d wraps %d %d border 0x%08x\n",
                              t.width, t.height, t.format, t.min_filter, t.mag_filter, t.wrap_s, t.wrap_t, t.border);
                text += line;
            }
            for (const raster_vertex &p : v) text += "  " + describe(p) + "\n";
            const int k = m.y * run.width + m.x;
            std::snprintf(line, sizeof line,
                          "first difference at (%d, %d): library 0x%08x depth %d, reference 0x%08x depth %d\n", m.x,
                          m.y, state.fb.pixels[k], state.fb.zbuffer[k], pixels[static_cast<std::size_t>(k)],
                          depths[static_cast<std::size_t>(k)]);
            text += line;
            ADD_FAILURE() << text;
            return;
        }
        changed += before != pixels || depth_before != depths;
    }
    EXPECT_GE(changed, run.min_changed) << changed << " of " << run.polygons << " polygons changed a word";
}

// Sized to run in a few seconds under the sanitizers.
INSTANTIATE_TEST_SUITE_P(Buffers, RandomPolygons,
                         ::testing::Values(RandomRun{20240611u, 64, 48, 8000, 2000}, RandomRun{7u, 37, 21, 3000, 750},
                                           RandomRun{99u, 1, 1, 3000, 60},
                                           RandomRun{31337u, 160, 120, 1500, 375},
                                           RandomRun{15u, 64, 48, 6000, 1500, true},
                                           RandomRun{1515u, 37, 21, 3000, 750, true},
                                           RandomRun{151515u, 160, 120, 1500, 375, true}),
                         [](const auto &info) {
                             // Test names must be unique within the suite. Three sizes appear
                             // twice, and the suffix tells the ordinary run from the precise one.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    (info.param.precise ? "_precise" : "");
                         });

// ---- Worked examples -------------------------------------------------------

// An opaque white vertex at (x, y) pixels.
raster_vertex at(double x, double y) {
    // Depth, texture coordinates and normals stay zero. A depth of 0 equals the cleared buffer and
    // so fails the depth test, which is on after tq_init. Examples that set no depth therefore
    // switch that test off.
    raster_vertex v{};
    v.x = static_cast<fixed>(x * 65536);
    v.y = static_cast<fixed>(y * 65536);
    v.w = 65536;
    v.r = v.g = v.b = v.a = 65536;
    return v;
}

// An axis-aligned rectangle, clockwise on the screen, with `left` and
// `right` giving the attributes of its left and right corners.
std::vector<raster_vertex> rect(double x0, double y0, double x1, double y1,
                                const std::function<void(raster_vertex &)> &left = {},
                                const std::function<void(raster_vertex &)> &right = {}) {
    // The corners run top left, top right, bottom right, bottom left, so 0 and 3 are on the left
    // and 1 and 2 on the right. An empty callback leaves its two corners white.
    std::vector<raster_vertex> v = {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
    if (left) left(v[0]), left(v[3]);
    if (right) right(v[1]), right(v[2]);
    return v;
}

struct PixelCheck {
    int x, y;
    std::uint32_t colour;
    // Wider than `fixed`, so a stored depth compares without conversion trouble. Any negative
    // value turns the check off, which means an example cannot expect a negative depth.
    std::int64_t depth;  // -1: not checked
};

struct Example {
    const char *name;
    int width, height;
    std::function<void()> setup;  // after tq_init, tq_viewport and a clear to zeros
    std::vector<raster_vertex> polygon;
    std::vector<PixelCheck> checks;
    // Counts drawn pixels only where the colour buffer starts at zero. Examples that fill it
    // first, as the blending ones do, must give -1.
    int drawn;  // expected number of non-zero colour words, -1: not checked
};

// Names the case in test output (and keeps the printer off padding bytes).
inline void PrintTo(const Example &c, std::ostream *os) { *os << c.name; }

// Colour 0x??RR0000 with red byte `red` from a flat polygon: the 16.16 value
// whose byte is exactly `byte` ((c >> 8) * 0xff00 >> 16 == byte).
fixed for_byte(int byte) { return (byte == 0 ? 0 : byte + 1) << 8; }

// Changes the library's buffer alone. It is called from `setup`, before the test copies the
// buffers for the reference, so both sides start from this word.
void fill_colour(std::uint32_t word) {
    for (int i = 0; i < state.fb.width * state.fb.height; ++i) state.fb.pixels[i] = word;
}
void fill_depth(fixed z) {
    for (int i = 0; i < state.fb.width * state.fb.height; ++i) state.fb.zbuffer[i] = z;
}

void flat_blend(int src, int dst) {
    tq_shade_model(TQ_FLAT);
    tq_disable(TQ_DEPTH_TEST);
    tq_enable(TQ_BLEND);
    tq_blend_func(src, dst);
}
// Applied to the left corners alone. That is enough under flat shading, where vertex 0, the top
// left corner, gives the colour of the whole polygon.
const auto red200_alpha128 = [](raster_vertex &v) {
    v.r = for_byte(200), v.g = 0, v.b = 0, v.a = for_byte(128);
};

// A 64x64 texture, black but for one white texel.
void one_white_texel(int index) {
    // The index is row * 64 + column: u = 0.5 and v = 0.25 give column 32 and row 16, which is
    // 1056. Reading any other texel gives black, so a white pixel proves which one was read.
    std::vector<std::uint32_t> texels(64 * 64, 0xff000000u);
    texels[static_cast<std::size_t>(index)] = 0xffffffffu;
    make_texture(64, 64, texels);
    tq_enable(TQ_TEXTURE_2D);
    tq_disable(TQ_DEPTH_TEST);
}
std::function<void(raster_vertex &)> uv(double u, double v) {
    // Captures by value, because the returned function is called after the parameters of `uv` are
    // gone.
    return [u, v](raster_vertex &p) {
        p.u = static_cast<fixed>(u * 65536);
        p.v = static_cast<fixed>(v * 65536);
    };
}

// The polygons are built together with the list, but each `setup` runs later inside the test, once
// there is a context to change. In the clipped span, red at column 0 is 10 * 4369 = 43690; shifted
// right by 8 that is 170, and 170 * 0xff00 >> 16 is 169, the 0xa9 expected.
std::vector<Example> examples() {
    return {
        {"ClippedSpanKeepsItsColumnZeroValues", 16, 4, [] { tq_disable(TQ_DEPTH_TEST); }, rect(
                                                                                              -10, 0, 5, 2, [](raster_vertex &v) { v.z = 0, v.r = 0, v.g = 0, v.b = 0; }, [](raster_vertex &v) { v.z = 15 << 16, v.g = 0, v.b = 0; }),
         // red steps 65536 / 15 = 4369 a column: column 0 holds 10 steps
         {{0, 0, 0xffa90000u, 10 << 16}, {4, 1, 0xffed0000u, 14 << 16}, {5, 0, 0, 0}},
         2 * 5},
        {"RedRampGivesKTimes255Over256", 260, 2, [] { tq_disable(TQ_DEPTH_TEST); }, rect(
                                                                                        0, 0, 256, 2, [](raster_vertex &v) { v.r = 0, v.g = 0, v.b = 0; }, [](raster_vertex &v) { v.g = 0, v.b = 0; }),
         {{0, 0, 0xff000000u, -1}, {1, 0, 0xff000000u, -1}, {2, 0, 0xff010000u, -1}, {127, 1, 0xff7e0000u, -1}, {128, 0, 0xff7f0000u, -1}, {255, 0, 0xfffe0000u, -1}, {256, 0, 0, -1}},
         2 * 256},
        {"EqualDepthFails", 8, 4, [] { fill_depth(0x8000); }, rect(
                                                                  0, 0, 8, 4, [](raster_vertex &v) { v.z = 0x8000; }, [](raster_vertex &v) { v.z = 0x8000; }),
         {{0, 0, 0, 0x8000}},
         0},
        {"DepthBelowTheStoredOnePassesAndIsWritten", 8, 4, [] { fill_depth(0x8000); }, rect(
                                                                                           0, 0, 8, 4, [](raster_vertex &v) { v.z = 0x7fff; }, [](raster_vertex &v) { v.z = 0x7fff; }),
         {{0, 0, 0xffffffffu, 0x7fff}, {7, 3, 0xffffffffu, 0x7fff}},
         32},
        {"NegativeDepthNeverPassesAgainstAPositiveOne", 8, 4, [] { fill_depth(0x8000); }, rect(
                                                                                              0, 0, 8, 4, [](raster_vertex &v) { v.z = -65536; }, [](raster_vertex &v) { v.z = -65536; }),
         {{3, 2, 0, 0x8000}},
         0},
        {"DepthMaskOffLeavesTheDepthBuffer", 8, 4, [] { fill_depth(0x8000), tq_depth_mask(0); }, rect(
                                                                                                     0, 0, 8, 4, [](raster_vertex &v) { v.z = 100; }, [](raster_vertex &v) { v.z = 100; }),
         {{3, 2, 0xffffffffu, 0x8000}},
         32},
        {"SrcAlphaOneMinusSrcAlphaGives149", 8, 4, [] { fill_colour(0xff640000u), flat_blend(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA); }, rect(0, 0, 8, 4, red200_alpha128), {{2, 1, 0x80950000u, -1}}, -1},
        {"OneOneClampsTo255", 8, 4, [] { fill_colour(0xff640000u), flat_blend(TQ_ONE, TQ_ONE); }, rect(0, 0, 8, 4, red200_alpha128), {{2, 1, 0x80ff0000u, -1}}, -1},
        {"ZeroOneOverFullRedGives254", 8, 4, [] { fill_colour(0xffff0000u), flat_blend(TQ_ZERO, TQ_ONE); }, rect(0, 0, 8, 4, red200_alpha128), {{2, 1, 0x80fe0000u, -1}}, -1},
        {"OneZeroWithBlendingOnIsTheUnblendedPixel", 8, 4, [] { fill_colour(0xff640000u), flat_blend(TQ_ONE, TQ_ZERO); }, rect(0, 0, 8, 4, red200_alpha128), {{2, 1, 0x80c80000u, -1}}, -1},
        {"WhiteTexelOnWhiteGivesFEFEFEFE", 8, 4, [] { one_white_texel(0); }, rect(0, 0, 8, 4), {{0, 0, 0xfefefefeu, -1}}, 32},
        {"TexelWithAlphaZeroGivesAlphaZero", 8, 4, [] {
             // The texel has alpha 0 and white colour bytes. The pixels are written all the same,
             // and their non-zero colour bytes let the count reach 32.
             make_texture(1, 1, {0x00ffffffu});
             tq_enable(TQ_TEXTURE_2D);
             tq_disable(TQ_DEPTH_TEST);
         },
         rect(0, 0, 8, 4),
         {{5, 3, 0x00fefefeu, -1}},
         32},
        {"HalfAndQuarterReadTexel1056", 8, 4, [] { one_white_texel(1056); }, rect(0, 0, 8, 4, uv(0.5, 0.25), uv(0.5, 0.25)), {{3, 1, 0xfefefefeu, -1}}, 32},
        {"UOfOneWrapsToColumnZero", 8, 4, [] { one_white_texel(0); }, rect(0, 0, 8, 4, uv(1.0, 0), uv(1.0, 0)), {{3, 1, 0xfefefefeu, -1}}, 32},
        {"UOfMinusAQuarterIsColumn48", 8, 4, [] { one_white_texel(48); }, rect(0, 0, 8, 4, uv(-0.25, 0), uv(-0.25, 0)), {{3, 1, 0xfefefefeu, -1}}, 32},
        {"FlatTakesVertexZeroColour", 8, 4, [] { tq_shade_model(TQ_FLAT), tq_disable(TQ_DEPTH_TEST); }, [] {
             // The other corners get different colours, so interpolation would show at the far
             // corner (7, 3). Green 32768 becomes 128 after the shift by 8 and 127, or 0x7f, after
             // scaling.
             std::vector<raster_vertex> v = rect(0, 0, 8, 4);
             v[0].r = 65536, v[0].g = 32768, v[0].b = 0, v[0].a = 65536;
             v[1].r = 0, v[2].g = 0, v[3].b = 65536;
             return v; }(), {{0, 0, 0xffff7f00u, -1}, {7, 3, 0xffff7f00u, -1}}, 32},
        {"ClockwiseTriangleFillsRows10To19", 32, 32, [] { tq_disable(TQ_DEPTH_TEST); }, {at(10, 10), at(20, 10), at(10, 20)}, {{10, 10, 0xffffffffu, -1}, {10, 19, 0xffffffffu, -1}, {10, 20, 0, -1}, {10, 9, 0, -1}}, -1},
        {"CounterClockwiseTriangleFillsNothing", 32, 32, [] { tq_disable(TQ_DEPTH_TEST); }, {at(10, 10), at(10, 20), at(20, 10)}, {}, 0},
    };
}

class WorkedExample : public ::testing::TestWithParam<Example> {
protected:
    void TearDown() override { release_context(); }
};

// Checks the buffers left by one drawing against the example.
void check(const Example &e, const std::uint32_t *pixels, const fixed *depths, const char *who) {
    int drawn = 0;
    for (int i = 0; i < e.width * e.height; ++i) drawn += pixels[i] != 0;
    if (e.drawn >= 0) {
        EXPECT_EQ(drawn, e.drawn) << who << ": non-zero colour words";
    }
    for (const PixelCheck &c : e.checks) {
        const int k = c.y * e.width + c.x;
        EXPECT_EQ(pixels[k], c.colour) << who << " colour at (" << c.x << ", " << c.y << ")";
        if (c.depth >= 0) {
            EXPECT_EQ(depths[k], c.depth) << who << " depth at (" << c.x << ", " << c.y << ")";
        }
    }
}

TEST_P(WorkedExample, LibraryAndReferenceGiveTheWorkedResult) {
    const Example &e = GetParam();
    reset_context();
    tq_viewport(0, 0, e.width, e.height);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    e.setup();
    const int n = e.width * e.height;
    std::vector<std::uint32_t> pixels(state.fb.pixels, state.fb.pixels + n);
    std::vector<fixed> depths(state.fb.zbuffer, state.fb.zbuffer + n);

    tq_draw_polygon(e.polygon.data(), static_cast<int>(e.polygon.size()));
    check(e, state.fb.pixels, state.fb.zbuffer, "library");
    reference_draw_polygon(e.polygon.data(), static_cast<int>(e.polygon.size()),
                           ref_target_for_state(pixels.data(), depths.data(), e.width, e.height));
    check(e, pixels.data(), depths.data(), "reference");
}

INSTANTIATE_TEST_SUITE_P(Rasterizer, WorkedExample, ::testing::ValuesIn(examples()),
                         [](const auto &info) { return std::string(info.param.name); });

// An edge running down from (10, 2.25) to (20, 6.75) steps 2.2222137 a row:
// columns 10, 12, 14, 17, 19 in rows 2 to 6, and its other attributes reach
// one row further, to row 7.
TEST(EdgeWalk, DescendingEdgeWritesItsColumnsAndOneMoreRowOfAttributes) {
    reset_context();
    tq_viewport(0, 0, 32, 16);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    raster_vertex a = at(10, 2.25), b = at(20, 6.75), c = at(5, 6.75);
    a.z = 0;
    b.z = c.z = 0x48000;  // 4.5 over 4.5 rows: one per row
    const raster_vertex v[] = {a, b, c};
    std::vector<std::uint32_t> pixels(32 * 16);
    std::vector<fixed> depths(32 * 16);

    tq_draw_polygon(v, 3);
    reference_draw_polygon(v, 3, ref_target_for_state(pixels.data(), depths.data(), 32, 16));
    const int columns[] = {10, 12, 14, 17, 19};
    for (int row = 2; row <= 6; ++row) {
        EXPECT_EQ(right_edge[row].x, columns[row - 2]) << "library row " << row;
        EXPECT_EQ(ref_right_edge()[row].x, columns[row - 2]) << "reference row " << row;
    }
    EXPECT_EQ(right_edge[7].z, 5 << 16);
    EXPECT_EQ(ref_right_edge()[7].z, 5 << 16);
    release_context();
}

}  // namespace
