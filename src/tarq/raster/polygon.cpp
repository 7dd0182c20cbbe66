// tq_draw_polygon: a polygon's settings resolved into a job that owns what
// it reads, for the 16.16 filler or the centre-sampling one.
#include <algorithm>
#include <cmath>

#include "../caps.h"
#include "../internal.h"
#include "fillers.h"

namespace tq::raster {
namespace {

// The bound texture's id when texturing is on and it has an image, else 0.
int polygon_texture(uint32_t flags) {
    if (!(flags & texture_bit)) return 0;
    const int id = *rs.btex;
    if (id <= 0 || id >= TQ_MAX_TEXTURES) return 0;
    const texture_object *t = rs.textures[id];
    if (!t || !t->pixels || t->width <= 0 || t->height <= 0) return 0;
    return id;
}

// True when the primitive covers more texels than pixels. A polygon: twice
// its area on the screen against twice its area in texels (u times the
// width, v times the height), by the shoelace sums in double precision. A
// segment (two vertices): its length in texels against its length in
// pixels, both squared, in double precision. A point: never.
bool minified(const raster_vertex *v, int count, const texture_object &t) {
    if (count == 1) return false;
    if (count == 2) {
        const double dx = static_cast<double>(v[1].x) - v[0].x, dy = static_cast<double>(v[1].y) - v[0].y;
        const double du = (static_cast<double>(v[1].u) - v[0].u) * t.width;
        const double dv = (static_cast<double>(v[1].v) - v[0].v) * t.height;
        return du * du + dv * dv > dx * dx + dy * dy;
    }
    double screen = 0, texels = 0;
    for (int i = 0; i < count; ++i) {
        const raster_vertex &a = v[i], &b = v[i + 1 < count ? i + 1 : 0];
        screen += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        texels += static_cast<double>(a.u) * b.v - static_cast<double>(b.u) * a.v;
    }
    return std::fabs(texels) * t.width * t.height > std::fabs(screen);
}

}  // namespace

// The pixel pipeline's settings for a primitive whose flat colour is
// `colour`'s and whose vertices are v[0..count) (count 1 for a point, 2 for
// a segment; they choose between the minifying and the magnifying filter):
// the set-up it owns and the key of its span loop (without key_persp). `shading` receives the lighting record under per-pixel
// lighting, which setup.shading then points to.
unsigned resolve_pixels(uint32_t flags, const raster_vertex &colour, const raster_vertex *v, int count,
                        polygon_setup &setup, int &texture, shading_state &shading) {
    const bool phong = (flags & phong_bit) && (flags & lighting_bit);
    const bool smooth = flags & smooth_bit;
    setup.flat = to_bytes(colour.r, colour.g, colour.b, colour.a);
    texture = polygon_texture(flags);
    bool full_texture = false;
    if (texture) {
        const texture_object &t = *rs.textures[texture];
        setup.tex = make_sampler(t);
        full_texture = needs_full_stage(t, texture_env.env);
        if (full_texture)
            setup.stage = make_stage(t, texture_env.env, t.min_filter != t.mag_filter && minified(v, count, t),
                                     !(flags & precise_raster_bits));
    }
    setup.blend = resolve_blend(*rs.src_blend, *rs.dst_blend);
    if (phong) {
        shading = current_shading();
        setup.shading = &shading;
    }
    const bool blend = (flags & blend_bit) && !setup.blend.is_replace;
    bool tests = false;
    setup.tests = resolve_pixel_tests(flags, rs.xres, rs.yres, tests);
    return (smooth ? key_smooth : 0) | (phong ? key_phong : 0) | (texture ? key_texture : 0) |
           (full_texture ? key_texture_full : 0) | ((flags & depth_test_bit) ? key_depth_test : 0) | ((flags & depth_write_bit) ? key_depth_write : 0) |
           (blend ? key_blend : 0) | (tests ? key_tests : 0);
}

}  // namespace tq::raster

void tq_draw_polygon(const raster_vertex *v, int count) {
    using namespace tq;
    using namespace tq::raster;
    if (!v || count <= 0 || !ready()) return;

    // The settings are read once here, so the pixels are those of reading
    // them at every step: nothing can change them while one polygon is
    // drawn, and a queued polygon keeps what it read.
    const uint32_t flags = *rs.state;
    const bool phong = (flags & phong_bit) && (flags & lighting_bit);
    const bool smooth = flags & smooth_bit;

    polygon_job job{};
    job.v = v;
    job.count = count;
    shading_state shading;
    unsigned key = resolve_pixels(flags, v[0], v, count, job.setup, job.texture, shading);
    job.tests = (key & key_tests) != 0;
    job.groups = span_groups(loop_key(key));
    const bool centred = flags & precise_raster_bits;
    job.rows = find_polygon_rows(v, count);

    if (centred) {
        // Flat untextured spans without fog have nothing to correct.
        job.persp = (flags & perspective_bit) && (job.texture || smooth || phong || job.setup.tests.fog);
        key |= job.persp ? key_persp : 0;
        job.work = polygon_work_of(v, count, job.rows, pixel_work(key, true, simd_key(key)), centre_row_work);
        job.fill = centre_filler(key);
        centre_rows(v, count, job.rows.first, job.rows.last);
        job.stored = {job.rows.first, job.rows.last};
    } else {
        job.work = polygon_work_of(v, count, job.rows, pixel_work(key, false, simd_key(key)), 0);
        job.fill = fixed_filler(key);
        job.walk = fixed_walker(key);
        // The edges store rows from the first filled one down to the one
        // below the last (attributes only), nothing outside the buffer.
        job.stored = {job.rows.first, std::min(job.rows.last + 1, rs.yres)};
    }
    submit(job);
}
