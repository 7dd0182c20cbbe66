// libFuzzer entry for the tarq library. Each input is read as a program: a
// sequence of tq_ calls whose operation codes and arguments come from the
// bytes. Integers are mostly small and in range, now and then wild (0,
// negative, INT_MIN, INT_MAX, 32767, 32768, 40000 or any 32 bits); floats
// are mostly small, now and then NaN, an infinity, a huge value, a
// denormal or any 32 bits. Calls include viewports (small ones that are
// drawn into, and refused sizes), state changes, matrices, textures of odd
// sizes uploaded, bound and deleted, vertex lists, raw polygons handed to
// the rasterizer, tq_phong_shade and the fixed-point functions, and the
// threads: tq_set_thread_count between any two calls (inside a frame too,
// with polygons and clears queued), tq_finish, tq_get_pixel_data and
// tq_parallel_rows with any arguments, on the program's own rows and on the
// colour buffer's.
//
// Each input runs twice: first with the thread counts it asks for (and,
// when it asks, band limits lowered so that its small buffers are drawn in
// many bands), then on one thread. After every call that must have drawn
// the queue (a flush point) the colour and depth buffers are read straight
// from state.fb and digested; the two runs must give the same digests, so
// a flush point that forgets to flush, a band that draws wrong rows or an
// item drawn out of order stops the fuzzer. The texture calls that draw
// the queue only for a texture a queued polygon samples must leave it
// empty when one does.
//
// Every input starts from a fresh context (textures deleted, buffers
// released, `state` zeroed, tq_init) and gives everything back at the end,
// so nothing it allocated outlives it but the rasterizer's row tables,
// which the next viewport replaces.
//
// Besides the sanitizers' checks, the entry aborts when the library breaks
// its contract: a colour buffer whose size disagrees with the record, a
// texture with an image but impossible masks, a trigonometry result out of
// -65536..65536, an id of tq_gen_textures that names no texture, a
// tq_is_texture result other than 0 or 1, a viewport that gives buffers for
// a refused size or none for an accepted one, an upload that does not leave
// exactly the image given (or none, for a refused one), a tq_parallel_rows
// whose calls do not tile its range exactly once, or a nested one that
// does not run its range in place.
#include <tarq/tarq.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "raster/bands.h"
#include "raster/queue.h"
#include "texels.h"

namespace {

// Reads the input front to back; past its end every read gives zeros.
class reader {
public:
    reader(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}

    bool done() const { return p_ >= end_; }

    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }

    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return v;
    }

    // Mostly a value in lo..hi; one read in eight a wild one.
    int integer(int lo, int hi) {
        const uint8_t sel = byte();
        if (sel % 8 != 7) {
            const long long span = static_cast<long long>(hi) - lo + 1;
            return static_cast<int>(lo + static_cast<long long>(byte()) % span);
        }
        static constexpr int wild[] = {0, -1, 1, -2, std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max(), 32767, 32768, 40000, -32768,
                                       65535, 65536, 127, 128, 255, 256};
        const uint8_t k = byte();
        if (k < 16 * 12) return wild[k % 16];
        return static_cast<int>(u32());
    }

    // Mostly a small float (steps of 1/32 in -4..4); one read in four a
    // special one.
    float real() {
        const uint8_t sel = byte();
        switch (sel % 32) {
        case 24: return std::numeric_limits<float>::quiet_NaN();
        case 25: return std::numeric_limits<float>::infinity();
        case 26: return -std::numeric_limits<float>::infinity();
        case 27: return (byte() & 1) ? 3.4028235e38f : -1e30f;
        case 28: return std::numeric_limits<float>::denorm_min() * static_cast<float>(byte());
        case 29: {
            const uint32_t bits = u32();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        case 30: return static_cast<float>(static_cast<int16_t>(byte() << 8 | byte())) / 16.0f;
        case 31: return (byte() & 1) ? -0.0f : 1e6f;
        default: return static_cast<float>(static_cast<int8_t>(byte())) / 32.0f;
        }
    }

    void reals(float *v, int n) {
        for (int i = 0; i < n; ++i) v[i] = real();
    }

    // A 16.16 value: mostly a pixel position or attribute near the buffer,
    // sometimes any 32 bits.
    fixed fixed_value(int extent) {
        const uint8_t sel = byte();
        if (sel % 4 == 3) return static_cast<fixed>(u32());
        const int whole = static_cast<int>(byte() % (3 * extent + 1)) - extent;
        return static_cast<fixed>(static_cast<uint32_t>(whole) << 16 | (byte() << 8));
    }

private:
    const uint8_t *p_;
    const uint8_t *end_;
};

void require(bool ok) {
    if (!ok) std::abort();
}

// What one run of an input records: the digests of the buffers at its
// flush points, and whether it honours the thread calls.
struct run_record {
    bool threaded = false;
    std::vector<uint64_t> digests;
};
run_record *run = nullptr;

// Called right after a call that draws the queue before it returns: the
// buffers are read directly, without another flush.
void flushed() {
    uint64_t h = 1469598103934665603u;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211u; };
    mix(static_cast<uint32_t>(state.fb.width));
    mix(static_cast<uint32_t>(state.fb.height));
    if (state.fb.pixels && state.fb.zbuffer) {
        const size_t n = static_cast<size_t>(state.fb.width) * static_cast<size_t>(state.fb.height);
        for (size_t i = 0; i < n; ++i) mix(uint64_t{state.fb.pixels[i]} << 32 | static_cast<uint32_t>(state.fb.zbuffer[i]));
    }
    run->digests.push_back(h);
}

// True when a queued polygon samples texture `id` (only with threads).
bool queued_sampler_of(int id) {
    const auto &marks = tq::raster::rs.queue.textures;
    return id >= 0 && id < TQ_MAX_TEXTURES && tq::raster::queued_items() > 0 && (marks[id / 64] >> (id % 64) & 1u);
}

// The largest buffer and image, in pixels, that an input may really
// allocate; bigger sizes the library would accept are cut down to it.
constexpr long long max_pixels = 1 << 16;

bool accepted_side(int n) { return n >= 1 && n <= TQ_MAX_SIZE; }

// A side for a buffer or an image: mostly 1..96, sometimes wild.
int side(reader &in) { return in.integer(1, 96); }

// Keeps a size the library would accept within max_pixels.
void keep_modest(int &w, int &h) {
    if (accepted_side(w) && accepted_side(h) && static_cast<long long>(w) * h > max_pixels)
        h = static_cast<int>(max_pixels / w);
}

void release_all() {
    int ids[TQ_MAX_TEXTURES - 1];
    for (int i = 0; i < TQ_MAX_TEXTURES - 1; ++i) ids[i] = i + 1;
    tq_delete_textures(TQ_MAX_TEXTURES - 1, ids);
    tq_destroy();
}

// tq_viewport leaves the new buffers' words undefined; the program gives
// them known ones (it may write them after a flush point), so that both
// runs of an input start from the same words.
void fill_buffers() {
    if (!state.fb.pixels || !state.fb.zbuffer) return;
    const size_t n = static_cast<size_t>(state.fb.width) * static_cast<size_t>(state.fb.height);
    for (size_t i = 0; i < n; ++i) {
        state.fb.pixels[i] = 0x5a000000u ^ static_cast<uint32_t>(i * 2654435761u);
        state.fb.zbuffer[i] = static_cast<fixed>(0x7f000000u - static_cast<uint32_t>(i) * 977u);
    }
}

void fresh_context(reader &in) {
    release_all();
    state = render_state{};
    tq_init();
    const int w = 1 + in.byte() % 96;
    const int h = 1 + in.byte() % 96;
    tq_viewport(0, 0, w, h);
    fill_buffers();
}

// The colour buffer agrees with the recorded size, and its last word is
// readable (the sanitizer checks the read). It reads state.fb rather than
// calling tq_get_pixel_data, which would draw the queue after every call.
void check_buffers() {
    const uint32_t *pixels = state.fb.pixels;
    if (!pixels) return;
    const int w = state.fb.width, h = state.fb.height;
    require(accepted_side(w) && accepted_side(h) && state.fb.zbuffer);
    const size_t last = static_cast<size_t>(w) * static_cast<size_t>(h) - 1;
    volatile uint32_t sink = pixels[0] ^ pixels[last] ^ static_cast<uint32_t>(state.fb.zbuffer[last]);
    (void)sink;
}

void check_textures() {
    for (int id = 1; id < TQ_MAX_TEXTURES; ++id) {
        const texture_object *t = state.textures[id];
        require(tq_is_texture(id) == (t ? 1 : 0));
        if (!t || !t->pixels) continue;
        require(accepted_side(t->width) && accepted_side(t->height));
        require(t->width_mask == t->width - 1 && t->height_mask == t->height - 1);
        require(t->width_shift >= 0 && t->width_shift < 16);
        volatile uint32_t sink = t->pixels[static_cast<size_t>(t->width) * t->height - 1];
        (void)sink;
    }
    require(tq_is_texture(0) == 0 && tq_is_texture(TQ_MAX_TEXTURES) == 0 && tq_is_texture(-1) == 0);
}

void texture_image(reader &in) {
    int w, h;
    switch (in.byte() % 8) {
    case 0: w = 1, h = 1; break;
    case 1: w = 3, h = 5; break;
    case 2: w = 64, h = 1; break;
    case 3: w = 0, h = 1 + in.byte() % 8; break;
    case 4:
        w = -static_cast<int>(in.byte());
        h = in.integer(-4, 4);
        break;
    default:
        w = side(in);
        h = side(in);
        break;
    }
    keep_modest(w, h);
    const bool null_image = in.byte() % 16 == 0;
    std::vector<uint32_t> texels;
    if (accepted_side(w) && accepted_side(h)) {
        texels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        const uint32_t seed = in.u32();
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = seed * static_cast<uint32_t>(i + 1) ^ 0x80808080u;
    } else {
        texels.resize(1);  // a refused size must not read even this far
    }
    const int target = in.integer(TQ_TEXTURE_2D, TQ_TEXTURE_2D);
    const int level = in.integer(0, 0);
    const int bound = state.bound_tex;
    const bool had_texture = tq_is_texture(bound);
    const bool sampled = queued_sampler_of(bound);
    tq_tex_image(target, level, 3, w, h, 0, 703, 800, null_image ? nullptr : texels.data());
    // It draws the queue when a queued polygon samples the image it
    // replaces, and leaves the queue alone otherwise.
    require(!sampled || tq::raster::queued_items() == 0);
    // A bound texture gets exactly the image given, or none for a refused one.
    if (had_texture) {
        const texture_object *t = state.textures[bound];
        const bool accepted = accepted_side(w) && accepted_side(h) && !null_image;
        require(accepted ? t->pixels && t->width == w && t->height == h &&
                               std::memcmp(t->pixels, texels.data(), texels.size() * sizeof(uint32_t)) == 0
                         : !t->pixels);
    }
}

// ---- Texture formats, sub-images, filters, wraps and functions -------------
// Every call of the texture stage with codes in and around its ranges,
// sides of every class and rectangles anywhere; the image of an accepted
// upload must have the size given.
void texture_stage_calls(reader &in) {
    const int formats[] = {TQ_RGB, TQ_RGBA, TQ_LUMINANCE, TQ_ALPHA, TQ_LUMINANCE_ALPHA, 0, TQ_RGB - 1, 835};
    const int format = formats[in.byte() % 8];
    switch (in.byte() % 6) {
    case 0: {
        int w = (in.byte() & 1) ? side(in) : in.integer(-3, 9), h = (in.byte() & 1) ? side(in) : in.integer(-3, 9);
        keep_modest(w, h);
        const int align = 8;  // enough bytes for any alignment tq_pixel_store accepts
        std::vector<unsigned char> bytes;
        if (accepted_side(w) && accepted_side(h))
            bytes.resize((static_cast<size_t>(w) * 4 + align) * static_cast<size_t>(h), static_cast<unsigned char>(in.byte()));
        const bool null_data = bytes.empty() || in.byte() % 8 == 0;
        const int bound = state.bound_tex;
        const bool sampled = queued_sampler_of(bound);
        tq_tex_image_format(w, h, format, null_data ? nullptr : bytes.data());
        // Replacing the image of a texture a queued polygon samples draws
        // the queue (a refused call changes nothing, and may leave it).
        require(!sampled || tq::texel_bytes(format) == 0 || tq::raster::queued_items() == 0);
        if (tq_is_texture(bound) && format >= TQ_RGB && format <= TQ_LUMINANCE_ALPHA) {
            const texture_object *t = state.textures[bound];
            require(accepted_side(w) && accepted_side(h) ? (!t->pixels || (t->width == w && t->height == h)) : !t->pixels);
        }
        break;
    }
    case 1: {
        const int x = (in.byte() & 1) ? in.integer(-2, 70) : static_cast<int>(in.u32());
        const int y = (in.byte() & 1) ? in.integer(-2, 70) : static_cast<int>(in.u32());
        const int w = (in.byte() & 1) ? in.integer(-1, 9) : static_cast<int>(in.u32());
        const int h = (in.byte() & 1) ? in.integer(-1, 9) : static_cast<int>(in.u32());
        // Bytes for a rectangle of up to 9 x 9 texels of 4 bytes in rows of
        // up to 8-byte alignment; larger ones (read only when wholly inside
        // an image) get no data, which the call must refuse.
        std::vector<unsigned char> bytes(9 * (9 * 4 + 8), static_cast<unsigned char>(in.byte()));
        const bool sampled = queued_sampler_of(state.bound_tex);
        const int before = tq::raster::queued_items();
        const texture_object *t = tq_is_texture(state.bound_tex) ? state.textures[state.bound_tex] : nullptr;
        const bool inside = t && t->pixels && w > 0 && h > 0 && x >= 0 && y >= 0 &&
                            static_cast<long long>(x) + w <= t->width && static_cast<long long>(y) + h <= t->height;
        const bool small = w >= 0 && w <= 9 && h >= 0 && h <= 9;
        tq_tex_sub_image(x, y, w, h, format, small ? bytes.data() : nullptr);
        // Writing into a texture a queued polygon samples draws the queue; a
        // refused rectangle leaves it as it was.
        if (sampled && inside && small && tq::texel_bytes(format) != 0) require(tq::raster::queued_items() == 0);
        else if (!inside || !small) require(tq::raster::queued_items() == before);
        break;
    }
    // Arguments are read into locals first: the order in which a call's
    // arguments are evaluated differs between compilers, and the seeds must
    // mean the same calls under each.
    case 2: {
        const int pname = in.integer(TQ_UNPACK_ALIGNMENT - 1, TQ_UNPACK_ALIGNMENT + 1);
        tq_pixel_store(pname, in.integer(-1, 9));
        break;
    }
    case 3: {
        const int values[] = {TQ_NEAREST, TQ_LINEAR, TQ_REPEAT, TQ_CLAMP_TO_EDGE, TQ_CLAMP, 0, -1, 812};
        const int pname = in.integer(TQ_TEXTURE_MIN_FILTER - 1, TQ_TEXTURE_WRAP_T + 1);
        tq_tex_parameter(pname, values[in.byte() % 8]);
        break;
    }
    case 4: {
        float c[4];
        in.reals(c, 4);
        tq_tex_border_color(c[0], c[1], c[2], c[3]);
        break;
    }
    default: tq_tex_env(in.integer(TQ_MODULATE - 1, TQ_DECAL + 1)); break;
    }
}
// ---- end of the texture stage's calls --------------------------------------

// Selector bytes 0 to 5 mean what they meant before the texture stage's
// calls were added (the seeds are written in them); 6 reaches those calls.
void textures(reader &in) {
    static int ids[TQ_MAX_TEXTURES + 8];
    switch (in.byte() % 7) {
    case 0: {
        const int n = in.integer(0, 4) % (TQ_MAX_TEXTURES + 8);
        const bool null_ids = in.byte() % 16 == 0;
        tq_gen_textures(n, null_ids ? nullptr : ids);
        for (int i = 0; i < n && !null_ids; ++i) require(ids[i] == 0 || tq_is_texture(ids[i]) == 1);
        break;
    }
    case 1: {
        const int n = in.integer(0, 4) % (TQ_MAX_TEXTURES + 8);
        for (int i = 0; i < n; ++i) ids[i] = (in.byte() & 1) ? state.bound_tex : in.integer(-2, 130);
        const bool null_ids = in.byte() % 16 == 0;
        bool sampled = false;
        for (int i = 0; i < n && !null_ids; ++i) sampled = sampled || queued_sampler_of(ids[i]);
        tq_delete_textures(n, null_ids ? nullptr : ids);
        // The queue is drawn when a queued polygon samples one of the
        // textures freed; a null list is ignored.
        require(!sampled || tq::raster::queued_items() == 0);
        break;
    }
    case 2: {
        const int target = in.integer(TQ_TEXTURE_2D, TQ_TEXTURE_2D);
        tq_bind_texture(target, in.integer(0, 10));
        break;
    }
    case 3: require(tq_is_texture(in.integer(-1, 130)) <= 1); break;
    case 6: texture_stage_calls(in); break;
    default: texture_image(in); break;
    }
}

void matrices(reader &in) {
    float v[16];
    switch (in.byte() % 12) {
    case 0: tq_matrix_mode(in.integer(99, 102)); break;
    case 1: tq_load_identity(); break;
    case 2:
        in.reals(v, 16);
        tq_load_matrix((in.byte() % 16) ? v : nullptr);
        break;
    case 3:
        in.reals(v, 16);
        tq_mult_matrix((in.byte() % 16) ? v : nullptr);
        break;
    case 4: tq_push_matrix(); break;
    case 5: tq_pop_matrix(); break;
    case 6: in.reals(v, 3), tq_translate(v[0], v[1], v[2]); break;
    case 7: in.reals(v, 4), tq_rotate(v[0] * 90, v[1], v[2], v[3]); break;
    case 8: in.reals(v, 3), tq_rotate_euler(v[0] * 90, v[1] * 90, v[2] * 90); break;
    case 9: in.reals(v, 3), tq_scale(v[0], v[1], v[2]); break;
    case 10: in.reals(v, 4), tq_perspective(v[0] * 30, v[1], v[2], v[3] * 100); break;
    default: tq_matrix_mode((in.byte() & 1) ? TQ_MODELVIEW : TQ_PROJECTION); break;
    }
}

void settings(reader &in) {
    float v[4];
    switch (in.byte() % 10) {
    // Up to the last capability, TQ_SUBPIXEL_PRECISION (bits 16 to 18 select
    // the clipper and the centre-sampling span filler).
    case 0: tq_enable(in.integer(0, TQ_SUBPIXEL_PRECISION)); break;
    case 1: tq_disable(in.integer(0, TQ_SUBPIXEL_PRECISION)); break;
    case 2: tq_shade_model(in.integer(0, 16)); break;
    case 3: tq_depth_mask(in.integer(0, 2)); break;
    case 4: {
        const int src = in.integer(497, 512);
        tq_blend_func(src, in.integer(497, 512));
        break;
    }
    case 5: {
        const int pname = in.integer(10, 13);
        tq_light_model(pname, in.integer(0, 2));
        break;
    }
    case 6: {
        in.reals(v, 4);
        const int pname = in.integer(10, 13);
        tq_light_modelv(pname, (in.byte() % 16) ? v : nullptr);
        break;
    }
    case 7: {
        const int pname = in.integer(400, 407);
        tq_material(pname, in.real() * 16);
        break;
    }
    case 8: {
        in.reals(v, 4);
        const int pname = in.integer(399, 407);
        tq_materialv(pname, (in.byte() % 16) ? v : nullptr);
        break;
    }
    default: {
        in.reals(v, 4);
        const int light = in.integer(TQ_LIGHT0 - 1, TQ_LIGHT3 + 1);
        const int pname = in.integer(399, 401);
        tq_light(light, pname, (in.byte() % 16) ? v : nullptr);
        break;
    }
    }
}

void buffers(reader &in) {
    switch (in.byte() % 5) {
    case 0: {
        int w = side(in);
        int h = side(in);
        keep_modest(w, h);
        const int x = in.integer(0, 4);
        tq_viewport(x, in.integer(0, 4), w, h);
        // Sides in 1..TQ_MAX_SIZE give buffers (these are small enough that
        // the allocation does not fail), any other leaves none.
        fill_buffers();
        flushed();
        require((tq_get_pixel_data() != nullptr) == (accepted_side(w) && accepted_side(h)));
        require(state.fb.width == w && state.fb.height == h);
        break;
    }
    case 1: {
        float c[4];
        in.reals(c, 4);
        tq_clear_color(c[0], c[1], c[2], c[3]);
        break;
    }
    case 2: tq_clear_depth(in.real()); break;
    case 3: tq_clear((in.byte() & 1) ? in.u32() : static_cast<unsigned>(in.integer(299, 302))); break;
    default:
        tq_destroy();
        flushed();
        break;
    }
}

// A list of vertices, with attribute changes between them.
void vertices(reader &in) {
    tq_begin(in.integer(TQ_LINES, TQ_QUADS));
    const int n = in.byte() % 13;
    for (int i = 0; i < n && !in.done(); ++i) {
        float p[4];
        in.reals(p, 4);
        switch (in.byte() % 8) {
        case 0: tq_color3(p[0], p[1], p[2]); break;
        case 1: tq_color4(p[0], p[1], p[2], p[3]); break;
        case 2: tq_normal(p[0], p[1], p[2]); break;
        case 3: tq_tex_coord(p[0], p[1]); break;
        default: tq_vertex(p[0], p[1], p[2] - 3); break;
        }
    }
    if (in.byte() & 1) tq_end();
}

// Screen-space polygons straight to the rasterizer, with any contents.
void polygon(reader &in) {
    raster_vertex v[8];
    const int extent = state.fb.width > 0 && state.fb.width < 1000 ? state.fb.width : 100;
    const int count = in.integer(3, 5) % 9;
    static_assert(sizeof(raster_vertex) == 16 * sizeof(fixed));
    std::memset(v, 0, sizeof v);
    for (raster_vertex &r : v) {
        fixed f[16];
        f[0] = in.fixed_value(extent);  // x
        f[1] = in.fixed_value(extent);  // y
        const bool raw = in.byte() & 1;
        for (int k = 2; k < 16; ++k) f[k] = raw ? static_cast<fixed>(in.u32()) : in.fixed_value(1);
        std::memcpy(&r, f, sizeof f);
        if (in.done()) break;
    }
    tq_draw_polygon(count >= 0 ? v : nullptr, count);
    if (in.byte() % 8 == 0) tq_draw_line(v);
}

void arithmetic(reader &in) {
    const fixed a = static_cast<fixed>(in.u32());
    switch (in.byte() % 3) {
    case 0: {
        const fixed s = fixed_sin(a), c = fixed_cos(a);
        require(s >= -65536 && s <= 65536 && c >= -65536 && c <= 65536);
        break;
    }
    case 1: (void)fixed_mul(a, static_cast<fixed>(in.u32())); break;
    default: {
        int c[4] = {1, 2, 3, 4};
        const bool null_out = in.byte() % 8 == 0;
        fixed n[6];
        n[0] = static_cast<fixed>(in.u32());
        n[1] = in.fixed_value(2);
        n[2] = in.fixed_value(2);
        n[3] = static_cast<fixed>(in.u32());
        n[4] = in.fixed_value(200);
        n[5] = in.fixed_value(200);
        tq_phong_shade(n[0], n[1], n[2], n[3], n[4], n[5], &c[0], null_out ? nullptr : &c[1], &c[2], &c[3]);
        break;
    }
    }
}

// ---- Pixel tests and fog -------------------------------------------------
// The switches (bits 26 to 28), every comparison and fog mode with codes
// on both sides of their ranges, scissor rectangles anywhere (ints at their
// limits included) and any floats for references, ranges, densities and
// colours.
void pixel_tests(reader &in) {
    float v[4];
    switch (in.byte() % 9) {
    case 0: tq_enable(in.integer(TQ_ALPHA_TEST, TQ_FOG)); break;
    case 1: tq_disable(in.integer(TQ_ALPHA_TEST, TQ_FOG)); break;
    case 2: tq_depth_func(in.integer(TQ_NEVER - 1, TQ_ALWAYS + 1)); break;
    case 3: {
        const int func = in.integer(TQ_NEVER - 1, TQ_ALWAYS + 1);
        tq_alpha_func(func, in.real());
        break;
    }
    case 4: {
        int r[4];
        for (int &k : r) k = (in.byte() % 8) ? in.integer(-40, 140) : static_cast<int>(in.u32());
        tq_scissor(r[0], r[1], r[2], r[3]);
        break;
    }
    case 5: {
        const uint8_t m = in.byte();
        tq_color_mask(m & 1, m & 2, m & 4, m & 8);
        break;
    }
    case 6: tq_fog_mode(in.integer(TQ_FOG_LINEAR - 1, TQ_FOG_EXP2 + 1)); break;
    case 7:
        in.reals(v, 2);
        tq_fog_range(v[0] * 16, v[1] * 16);
        tq_fog_density(in.real());
        break;
    default: in.reals(v, 4), tq_fog_color(v[0], v[1], v[2], v[3]); break;
    }
}
// ---- end of pixel tests and fog -------------------------------------------

// ---- Face culling, strips, fans and polygons, user clip planes ----------
// (Every call and code of these: the winding and culling settings, valid
// and not; the culling and clip-plane capabilities; planes of any floats,
// under whatever modelview the input built; lists in every mode from
// TQ_LINES to TQ_LINE_LOOP, long enough to pass the polygon
// limit, with tq_end or without it.)

// A list of n vertices around a centre, with attribute changes now and then.
void long_list(reader &in) {
    const int mode = in.integer(TQ_LINES, TQ_LINE_LOOP);
    tq_begin(mode);
    const int n = (in.byte() & 1) ? in.byte() % 16 : TQ_MAX_POLYGON_VERTICES - 8 + in.byte() % 64;
    const float cx = in.real(), cy = in.real(), z = in.real() - 2, radius = in.real() * 4;
    const int turn = (in.byte() & 1) ? 1 : -1;  // either winding
    for (int i = 0; i < n && !in.done(); ++i) {
        if (in.byte() % 8 == 0) {
            float c[4];
            in.reals(c, 4);
            tq_color4(c[0], c[1], c[2], c[3]);
            tq_tex_coord(c[2], c[3]);
            tq_normal(c[0], c[1], c[3]);
        }
        const double a = turn * 6.283185307179586 * i / (n > 0 ? n : 1);
        tq_vertex(cx + radius * static_cast<float>(std::cos(a)), cy + radius * static_cast<float>(std::sin(a)),
                  z + ((i % 5 == 4) ? in.real() : 0.0f));
    }
    if (in.byte() % 4) tq_end();
    if (in.byte() % 8 == 0) tq_end();  // a second tq_end draws nothing more
}

void faces_and_planes(reader &in) {
    switch (in.byte() % 5) {
    case 0: tq_front_face(in.integer(TQ_CW - 1, TQ_CCW + 1)); break;
    case 1: tq_cull_face(in.integer(TQ_FRONT - 1, TQ_FRONT_AND_BACK + 1)); break;
    case 2: {
        float eq[4];
        in.reals(eq, 4);
        const int plane = in.integer(TQ_CLIP_PLANE0 - 1, TQ_CLIP_PLANE5 + 1);
        tq_clip_plane(plane, (in.byte() % 16) ? eq : nullptr);
        break;
    }
    case 3: {
        const int cap = in.integer(TQ_CULL_FACE, TQ_CLIP_PLANE5 + 1);
        if (in.byte() & 1) tq_enable(cap);
        else tq_disable(cap);
        break;
    }
    default: long_list(in); break;
    }
    // Only the codes the setters take are ever stored.
    require(state.front_face == TQ_CW || state.front_face == TQ_CCW);
    require(state.cull_face == TQ_FRONT || state.cull_face == TQ_BACK || state.cull_face == TQ_FRONT_AND_BACK);
}
// ---- end of face culling, strips, fans and polygons, user clip planes ----

// ---- Lines and points ------------------------------------------------------
// (Every call and code of these, and polygon offset: widths, sizes, stipple
// and offset settings of any value, the stipple and offset capabilities,
// lists of every line and point mode with any vertices, and segments
// straight to the rasterizer, near the buffer or anywhere.)

void lines_and_points(reader &in) {
    switch (in.byte() % 7) {
    case 0: tq_line_width(in.real() * ((in.byte() & 1) ? 1.0f : 64.0f)); break;
    case 1: tq_point_size(in.real() * ((in.byte() & 1) ? 1.0f : 64.0f)); break;
    case 2: tq_line_stipple(in.integer(-2, 300), in.u32()); break;
    case 3:
        if (in.byte() & 1) tq_enable(TQ_LINE_STIPPLE);
        else tq_disable(TQ_LINE_STIPPLE);
        break;
    case 5:
        tq_polygon_offset(in.real() * 64.0f, in.real() * 65536.0f);
        if (in.byte() & 1) tq_enable(TQ_POLYGON_OFFSET_FILL);
        else tq_disable(TQ_POLYGON_OFFSET_FILL);
        break;
    case 4: {
        const int modes[] = {TQ_LINES, TQ_POINTS, TQ_LINE_STRIP, TQ_LINE_LOOP};
        tq_begin(modes[in.byte() % 4]);
        const int n = in.byte() % 12;
        for (int i = 0; i < n && !in.done(); ++i) {
            float p[3];
            in.reals(p, 3);
            if (in.byte() % 4 == 0) tq_color4(p[1], p[0], p[2], in.real());
            tq_vertex(p[0], p[1], p[2] - 2);
        }
        if (in.byte() % 4) tq_end();
        break;
    }
    default: {
        raster_vertex v[2];
        const int extent = state.fb.width > 0 && state.fb.width < 1000 ? state.fb.width : 100;
        std::memset(v, 0, sizeof v);
        for (raster_vertex &r : v) {
            fixed f[16];
            for (int k = 0; k < 16; ++k) f[k] = in.fixed_value(k < 2 ? extent : 1);
            std::memcpy(&r, f, sizeof f);
        }
        tq_draw_line((in.byte() % 16) ? v : nullptr);
        break;
    }
    }
}
// ---- end of lines and points ----------------------------------------------

// A thread count: mostly 1 to 8, now and then 0 or negative (one per core
// the process may use), rarely above the largest (256 are then made).
int thread_count_arg(reader &in) {
    static constexpr int usual[] = {1, 2, 3, 4, 2, 3, 5, 8, 0, -1, 1, 2, 3, 4, 6, 16};
    const uint8_t b = in.byte();
    if (b != 255) return usual[b % 16];
    static constexpr int large[] = {256, std::numeric_limits<int>::max(), 1000, std::numeric_limits<int>::min()};
    return large[in.byte() % 4];
}

// The calls of one tq_parallel_rows, checked afterwards: they must tile
// [first, last) exactly, and a nested call must run its range in place.
struct row_calls {
    std::mutex m;
    std::vector<std::pair<int, int>> ranges;
    bool nest = false;
};

void inner_rows(void *ctx, int lo, int hi) {
    auto *seen = static_cast<std::vector<std::pair<int, int>> *>(ctx);
    seen->emplace_back(lo, hi);  // this thread's own vector: it runs in place
}

void record_rows(void *ctx, int lo, int hi) {
    auto *calls = static_cast<row_calls *>(ctx);
    require(lo < hi);
    if (calls->nest) {
        std::vector<std::pair<int, int>> seen;
        tq_parallel_rows(lo, hi, 1, &inner_rows, &seen);
        require(seen.size() == 1 && seen[0].first == lo && seen[0].second == hi);
    }
    std::lock_guard<std::mutex> lk(calls->m);
    calls->ranges.emplace_back(lo, hi);
}

void program_rows(reader &in) {
    const int first = in.integer(-8, 200);
    const int last = in.integer(-8, 400);
    const int grain = in.integer(-2, 64);
    const bool null_fn = in.byte() % 32 == 0;
    row_calls calls;
    calls.nest = in.byte() % 4 == 0;
    tq_parallel_rows(first, last, grain, null_fn ? nullptr : &record_rows, &calls);
    if (null_fn || first >= last) {
        require(calls.ranges.empty());
        return;
    }
    std::sort(calls.ranges.begin(), calls.ranges.end());
    long long at = first;
    for (const auto &r : calls.ranges) {
        require(r.first == at);
        at = r.second;
    }
    require(at == last);
    // A range of fewer than two grains runs as one call.
    const long long rows = static_cast<long long>(last) - first;
    if (rows < 2LL * std::max(grain, 1)) require(calls.ranges.size() == 1);
}

// Rows of the colour buffer changed by the program between tq_finish and
// the next drawing call, spread over the threads.
struct buffer_rows {
    uint32_t *pixels;
    int width;
    uint32_t key;
};

void xor_rows(void *ctx, int lo, int hi) {
    const auto *b = static_cast<const buffer_rows *>(ctx);
    for (int y = lo; y < hi; ++y)
        for (int x = 0; x < b->width; ++x) b->pixels[static_cast<size_t>(y) * b->width + x] ^= b->key * (y + 1);
}

void threads(reader &in) {
    switch (in.byte() % 8) {
    case 0:
    case 1: {
        const int n = thread_count_arg(in);
        if (run->threaded) {
            tq_set_thread_count(n);
            require(tq_get_thread_count() >= 1 && tq_get_thread_count() <= 256);
        }
        flushed();
        break;
    }
    case 2:
        tq_finish();
        flushed();
        break;
    case 3: {
        uint32_t *p = tq_get_pixel_data();
        flushed();
        require(p == state.fb.pixels);
        break;
    }
    case 4:
    case 5: program_rows(in); break;
    case 6: {
        const int grain = in.integer(0, 16);
        const uint32_t key = in.u32();
        tq_finish();
        if (!state.fb.pixels) break;
        buffer_rows b{state.fb.pixels, state.fb.width, key | 1};
        tq_parallel_rows(0, state.fb.height, grain, &xor_rows, &b);
        flushed();
        break;
    }
    default: {
        // Bands of one row (or a few) for the small buffers here, as the
        // golden tests do; the pictures must not change.
        static constexpr tq::raster::band_limits limits[] = {{1, 1}, {2, 64}, {8, 16384}, {1, 500}};
        tq::raster::rs.band_limit = limits[in.byte() % 4];
        break;
    }
    }
}

void run_program(const uint8_t *data, size_t size, run_record &record) {
    run = &record;
    reader in(data, size);
    tq::raster::rs.band_limit = {};
    fresh_context(in);
    // Long inputs are cut off: the calls of one input stay a few hundred.
    for (int calls = 0; calls < 400 && !in.done(); ++calls) {
        const uint8_t op = in.byte();
        if (op >= 0xf0) {
            threads(in);
            check_buffers();
            continue;
        }
        switch (op % 19) {
        case 0: buffers(in); break;
        case 1:
        case 2: settings(in); break;
        case 3:
        case 4: matrices(in); break;
        case 5:
        case 6: textures(in); break;
        case 7:
        case 8:
        case 9: vertices(in); break;
        case 10:
        case 11: polygon(in); break;
        case 12: arithmetic(in); break;
        case 16: faces_and_planes(in); break;
        case 17: pixel_tests(in); break;
        case 18: lines_and_points(in); break;
        default: {
            // A small known-visible quad through the whole pipeline.
            tq_begin(TQ_QUADS);
            const float d = static_cast<float>(in.byte()) / 128.0f;
            tq_tex_coord(0, 0), tq_vertex(-d, -d, -2);
            tq_tex_coord(0, 1), tq_vertex(-d, d, -2);
            tq_tex_coord(1, 1), tq_vertex(d, d, -2);
            tq_tex_coord(1, 0), tq_vertex(d, -d, -2);
            tq_end();
            break;
        }
        }
        check_buffers();
    }
    tq_finish();
    flushed();
    check_textures();
    release_all();
    tq::raster::rs.band_limit = {};
    run = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    run_record threaded, single;
    threaded.threaded = true;
    run_program(data, size, threaded);
    run_program(data, size, single);
    require(threaded.digests == single.digests);
    return 0;
}
