// Texture objects: ids, binding and images.
#include <cstdlib>
#include <cstring>

#include <tarq/tarq.h>

#include "internal.h"
#include "raster/queue.h"
#include "texels.h"

namespace tq {
texture_settings texture_env;
}  // namespace tq

namespace {

bool valid_id(int id) { return id >= 1 && id < TQ_MAX_TEXTURES; }

// log2 of a power-of-two width, else 0: double a power from 1 while it is
// below the width, at most 4096 times.
int find_width_shift(int width) {
    long long power = 1;
    int count = 0;
    while (count <= 4095 && power < width) {
        power *= 2;
        ++count;
    }
    return power == width ? count : 0;
}

// The bound texture, or null.
texture_object *bound() { return tq_is_texture(state.bound_tex) ? state.textures[state.bound_tex] : nullptr; }

// The bytes a row of `width` texels of `format` takes, padded to the unpack
// alignment.
std::size_t row_bytes(int width, int format) {
    const std::size_t align = static_cast<std::size_t>(tq::texture_env.unpack_alignment);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(tq::texel_bytes(format));
    return (bytes + align - 1) / align * align;
}

// Words of the base format `base` for rows of `width` texels of `format`
// from `data` (null: zero bytes), `height` rows, into `out` with `stride`
// words between rows.
void convert_rows(uint32_t *out, std::size_t stride, int width, int height, int format, int base,
                  const unsigned char *data) {
    const std::size_t pitch = row_bytes(width, format), bpp = static_cast<std::size_t>(tq::texel_bytes(format));
    const unsigned char zero[4] = {};
    for (int y = 0; y < height; ++y) {
        uint32_t *row = out + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const unsigned char *texel =
                data ? data + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * bpp : zero;
            row[x] = tq::base_word(tq::rgba_word(texel, format), base);
        }
    }
}

// Releases the bound texture's image; it keeps its parameters.
void drop_image(texture_object *t) {
    std::free(t->pixels);
    t->pixels = nullptr;
    t->width = t->height = t->width_shift = t->width_mask = t->height_mask = 0;
}

// Allocates a width x height image for t; false (and no image) for sides
// outside 1..TQ_MAX_SIZE or a failed allocation.
bool new_image(texture_object *t, int width, int height) {
    // An image of the same size keeps its block (nothing queued samples it
    // any more), so replacing an image every frame does not allocate.
    if (t->pixels && t->width == width && t->height == height) return true;
    drop_image(t);
    if (width <= 0 || height <= 0 || width > TQ_MAX_SIZE || height > TQ_MAX_SIZE) return false;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    t->pixels = static_cast<uint32_t *>(std::malloc(bytes));
    if (!t->pixels) return false;
    t->width = width;
    t->height = height;
    t->width_shift = find_width_shift(width);
    t->width_mask = width - 1;
    t->height_mask = height - 1;
    return true;
}

constexpr unsigned char byte_of(float c) {
    if (!(c > 0.0f)) return 0;  // NaN too
    if (c >= 1.0f) return 255;
    // c * 255 rounded half up: twice it truncated (c * 510 is exact
    // doubling), plus one, halved.
    return static_cast<unsigned char>((static_cast<int>(c * 510.0f) + 1) / 2);
}

}  // namespace

void tq_gen_textures(int n, int *ids) {
    if (!ids || n <= 0) return;
    for (int i = 0; i < n; ++i) ids[i] = 0;
    int written = 0;
    for (int id = 1; id < TQ_MAX_TEXTURES && written < n; ++id) {
        if (state.textures[id]) continue;
        auto *t = static_cast<texture_object *>(std::calloc(1, sizeof(texture_object)));
        if (!t) return;  // out of memory: the remaining ids stay 0
        state.textures[id] = t;
        ids[written++] = id;
    }
}

void tq_delete_textures(int n, const int *ids) {
    if (!ids) return;
    for (int i = 0; i < n; ++i) {
        const int id = ids[i];
        if (!valid_id(id) || !state.textures[id]) continue;
        tq::raster::release_texels(id);
        std::free(state.textures[id]->pixels);
        std::free(state.textures[id]);
        state.textures[id] = nullptr;
    }
}

int tq_is_texture(int id) { return valid_id(id) && state.textures[id] ? 1 : 0; }

void tq_bind_texture(int /*target*/, int id) { state.bound_tex = tq_is_texture(id) ? id : 0; }

void tq_tex_image(int target, int /*level*/, int /*components*/, int width, int height, int /*border*/,
                  int /*format*/, int /*type*/, const void *pixels) {
    if (!tq_is_texture(state.bound_tex)) return;
    tq::raster::release_texels(state.bound_tex);  // queued polygons may sample the old image
    texture_object *t = state.textures[state.bound_tex];
    const int shift = find_width_shift(width);
    t->target = target;
    t->format = TQ_RGBA;

    // A refused image or a failed allocation leaves the texture without an
    // image, so the sampler never reads a block that does not match the
    // stored size.
    std::free(t->pixels);
    t->pixels = nullptr;
    t->width = t->height = t->width_shift = t->width_mask = t->height_mask = 0;
    if (!pixels || width <= 0 || height <= 0 || width > TQ_MAX_SIZE || height > TQ_MAX_SIZE) return;

    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    auto *block = static_cast<uint32_t *>(std::malloc(bytes));
    if (!block) return;
    std::memcpy(block, pixels, bytes);
    t->pixels = block;
    t->width = width;
    t->height = height;
    t->width_shift = shift;
    t->width_mask = width - 1;
    t->height_mask = height - 1;
}

void tq_tex_image_format(int width, int height, int format, const void *data) {
    texture_object *t = bound();
    if (!t || tq::texel_bytes(format) == 0) return;
    tq::raster::release_texels(state.bound_tex);  // queued polygons may sample the old image
    t->format = format;
    if (!new_image(t, width, height)) return;
    convert_rows(t->pixels, static_cast<std::size_t>(width), width, height, format, format,
                 static_cast<const unsigned char *>(data));
}

void tq_tex_sub_image(int x, int y, int width, int height, int format, const void *data) {
    texture_object *t = bound();
    if (!t || !t->pixels || !data || tq::texel_bytes(format) == 0 || width <= 0 || height <= 0) return;
    if (x < 0 || y < 0 || static_cast<long long>(x) + width > t->width || static_cast<long long>(y) + height > t->height)
        return;
    tq::raster::release_texels(state.bound_tex);  // queued polygons sample these words
    const std::size_t stride = static_cast<std::size_t>(t->width);
    convert_rows(t->pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x), stride, width, height,
                 format, t->format ? t->format : TQ_RGBA, static_cast<const unsigned char *>(data));
}

void tq_pixel_store(int pname, int value) {
    if (pname == TQ_UNPACK_ALIGNMENT && (value == 1 || value == 2 || value == 4 || value == 8))
        tq::texture_env.unpack_alignment = value;
}

void tq_tex_parameter(int pname, int value) {
    texture_object *t = bound();
    if (!t) return;
    const bool filter = value == TQ_NEAREST || value == TQ_LINEAR;
    const bool wrap = value == TQ_REPEAT || value == TQ_CLAMP_TO_EDGE || value == TQ_CLAMP;
    switch (pname) {
    case TQ_TEXTURE_MIN_FILTER:
        if (filter) t->min_filter = value;
        break;
    case TQ_TEXTURE_MAG_FILTER:
        if (filter) t->mag_filter = value;
        break;
    case TQ_TEXTURE_WRAP_S:
        if (wrap) t->wrap_s = value;
        break;
    case TQ_TEXTURE_WRAP_T:
        if (wrap) t->wrap_t = value;
        break;
    default: break;
    }
}

void tq_tex_border_color(float r, float g, float b, float a) {
    texture_object *t = bound();
    if (!t) return;
    t->border = static_cast<uint32_t>(byte_of(a)) << 24 | static_cast<uint32_t>(byte_of(r)) << 16 |
                static_cast<uint32_t>(byte_of(g)) << 8 | byte_of(b);
}

void tq_tex_env(int mode) {
    if (mode == TQ_MODULATE || mode == TQ_REPLACE || mode == TQ_DECAL) tq::texture_env.env = mode;
}
