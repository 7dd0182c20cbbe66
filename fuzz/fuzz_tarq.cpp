// libFuzzer entry for the tarq library. Each input is read as a program: a
// sequence of tq_ calls whose operation codes and arguments come from the
// bytes. Integers are mostly small and in range, now and then wild (0,
// negative, INT_MIN, INT_MAX, 32767, 32768, 40000 or any 32 bits); floats
// are mostly small, now and then NaN, an infinity, a huge value, a
// denormal or any 32 bits. Calls include viewports (small ones that are
// drawn into, and refused sizes), state changes, matrices, textures of odd
// sizes uploaded, bound and deleted, vertex lists, raw polygons handed to
// the rasterizer, tq_phong_shade and the fixed-point functions.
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
// exactly the image given (or none, for a refused one).
#include <tarq/tarq.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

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

void fresh_context(reader &in) {
    release_all();
    state = render_state{};
    tq_init();
    const int w = 1 + in.byte() % 96;
    const int h = 1 + in.byte() % 96;
    tq_viewport(0, 0, w, h);
}

// The colour buffer agrees with the recorded size, and its last word is
// readable (the sanitizer checks the read).
void check_buffers() {
    const uint32_t *pixels = tq_get_pixel_data();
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
    tq_tex_image(target, level, 3, w, h, 0, 703, 800, null_image ? nullptr : texels.data());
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
        tq_tex_image_format(w, h, format, null_data ? nullptr : bytes.data());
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
        if (w >= 0 && w <= 9 && h >= 0 && h <= 9) tq_tex_sub_image(x, y, w, h, format, bytes.data());
        else tq_tex_sub_image(x, y, w, h, format, nullptr);
        break;
    }
    case 2: tq_pixel_store(in.integer(TQ_UNPACK_ALIGNMENT - 1, TQ_UNPACK_ALIGNMENT + 1), in.integer(-1, 9)); break;
    case 3: {
        const int values[] = {TQ_NEAREST, TQ_LINEAR, TQ_REPEAT, TQ_CLAMP_TO_EDGE, TQ_CLAMP, 0, -1, 812};
        tq_tex_parameter(in.integer(TQ_TEXTURE_MIN_FILTER - 1, TQ_TEXTURE_WRAP_T + 1), values[in.byte() % 8]);
        break;
    }
    case 4: tq_tex_border_color(in.real(), in.real(), in.real(), in.real()); break;
    default: tq_tex_env(in.integer(TQ_MODULATE - 1, TQ_DECAL + 1)); break;
    }
}
// ---- end of the texture stage's calls --------------------------------------

void textures(reader &in) {
    static int ids[TQ_MAX_TEXTURES + 8];
    switch (in.byte() % 6) {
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
        tq_delete_textures(n, null_ids ? nullptr : ids);
        break;
    }
    case 2: {
        const int target = in.integer(TQ_TEXTURE_2D, TQ_TEXTURE_2D);
        tq_bind_texture(target, in.integer(0, 10));
        break;
    }
    case 3: require(tq_is_texture(in.integer(-1, 130)) <= 1); break;
    case 4: texture_stage_calls(in); break;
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
    default: tq_destroy(); break;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    reader in(data, size);
    fresh_context(in);
    // Long inputs are cut off: the calls of one input stay a few hundred.
    for (int calls = 0; calls < 400 && !in.done(); ++calls) {
        switch (in.byte() % 16) {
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
    check_textures();
    release_all();
    return 0;
}
