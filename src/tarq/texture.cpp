// Texture objects: ids, binding and images.
#include <cstdlib>
#include <cstring>

#include <tarq/tarq.h>

#include "raster/queue.h"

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
