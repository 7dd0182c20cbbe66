// Rasterizer set-up: the bindings to the context and the per-row tables.
#include <cstdlib>
#include <cstring>

#include "../caps.h"
#include "../numeric.h"
#include "pixel_tests.h"
#include "precise.h"
#include "queue.h"
#include "rasterizer.h"

namespace tq::raster {
rasterizer rs;
}  // namespace tq::raster

using tq::raster::rs;

int tq_rasterizer_setup(frame_buffer *fb) {
    if (!fb) return -1;
    tq::raster::flush(tq::raster::flush_reason::buffers);
    rs.fb = fb;
    rs.xres = fb->width;
    rs.yres = fb->height;

    std::free(rs.left);
    std::free(rs.right);
    std::free(rs.scanline_offset);
    std::free(rs.centre_left);
    std::free(rs.centre_right);
    rs.left = rs.right = nullptr;
    rs.centre_left = rs.centre_right = nullptr;
    rs.scanline_offset = nullptr;
    if (rs.yres <= 0 || rs.xres <= 0 || rs.yres > TQ_MAX_SIZE || rs.xres > TQ_MAX_SIZE) return -1;

    // Zero-filled, so that even a first polygon that is not convex reads
    // defined values from rows it did not write.
    const auto rows = static_cast<std::size_t>(rs.yres);
    rs.left = static_cast<edge_entry *>(std::calloc(rows, sizeof(edge_entry)));
    rs.right = static_cast<edge_entry *>(std::calloc(rows, sizeof(edge_entry)));
    rs.scanline_offset = static_cast<int *>(std::calloc(rows, sizeof(int)));
    rs.centre_left = static_cast<tq::raster::precise_end *>(std::calloc(rows, sizeof(tq::raster::precise_end)));
    rs.centre_right = static_cast<tq::raster::precise_end *>(std::calloc(rows, sizeof(tq::raster::precise_end)));
    if (!rs.left || !rs.right || !rs.scanline_offset || !rs.centre_left || !rs.centre_right) return -1;

    int offset = 0;
    for (int y = 0; y < rs.yres; ++y) {
        rs.scanline_offset[y] = offset;
        offset += rs.xres;
    }
    return 0;
}

// The bindings are read only when a polygon is set up: queued polygons
// keep what they read then, so changing a binding needs no flush.
void tq_rstate_sptr(const uint32_t *flags) { rs.state = flags; }

void tq_rstate_tptr(texture_object *const *textures, const int *bound_tex) {
    rs.textures = textures;
    rs.btex = bound_tex;
}

void tq_rstate_blend_ptr(const int *src_blend, const int *dst_blend) {
    rs.src_blend = src_blend;
    rs.dst_blend = dst_blend;
}

namespace tq::raster {
namespace {

// A colour or reference in 0..1 (a NaN is 0) times `scale`, rounded.
int32_t unit_to(float c, double scale) {
    const double v = c >= 1.0f ? 1.0 : (c > 0.0f ? static_cast<double>(c) : 0.0);
    return trunc_i32(v * scale + 0.5);
}

int32_t clamp_to(int64_t v, int32_t hi) { return static_cast<int32_t>(v < 0 ? 0 : (v > hi ? hi : v)); }

}  // namespace

namespace {

// The last active resolution and what it was made from, for polygons that
// follow each other under the same settings (read and written by the
// thread that submits, as the settings are). Compared byte for byte, so a
// change of any field, even -0 to +0, makes a new one.
struct resolved_tests {
    bool valid = false;
    uint32_t flags = 0;
    int xres = 0, yres = 0;
    pixel_settings settings;
    pixel_tests tests;
};
resolved_tests last_tests;

constexpr uint32_t pixel_test_bits = depth_test_bit | alpha_test_bit | scissor_bit | fog_bit;

}  // namespace

pixel_tests resolve_pixel_tests(uint32_t flags, int xres, int yres, bool &active) {
    const pixel_settings &s = pixel_state;
    pixel_tests t{};
    active = ((flags & depth_test_bit) && s.depth_func != TQ_LESS) ||
             (flags & (alpha_test_bit | scissor_bit | fog_bit)) || s.colour_keep != 0;
    if (!active) return t;  // read under key_tests only
    resolved_tests &last = last_tests;
    flags &= pixel_test_bits;
    if (last.valid && last.flags == flags && last.xres == xres && last.yres == yres &&
        std::memcmp(&last.settings, &s, sizeof s) == 0)
        return last.tests;
    t.depth_func = s.depth_func;
    t.alpha_func = (flags & alpha_test_bit) ? s.alpha_func : TQ_ALWAYS;
    t.alpha_ref = unit_to(s.alpha_ref, 255.0 * 256.0);
    t.keep = s.colour_keep;
    t.x0 = t.y0 = 0;
    t.x1 = xres;
    t.y1 = yres;
    const bool scissor = flags & scissor_bit;
    if (scissor) {
        t.x0 = clamp_to(s.scissor[0], xres);
        t.y0 = clamp_to(s.scissor[1], yres);
        t.x1 = clamp_to(int64_t{s.scissor[0]} + s.scissor[2], xres);
        t.y1 = clamp_to(int64_t{s.scissor[1]} + s.scissor[3], yres);
    }
    t.fog = flags & fog_bit;
    if (t.fog) {
        fog_params &f = t.fog_p;
        f.mode = s.fog_mode;
        f.r = unit_to(s.fog_colour[0], 255.0);
        f.g = unit_to(s.fog_colour[1], 255.0);
        f.b = unit_to(s.fog_colour[2], 255.0);
        const int64_t end = to_fixed(s.fog_end), start = to_fixed(s.fog_start);
        f.sign = end < start ? -1 : 1;
        f.end = end;
        f.range = f.sign * (end - start);
        f.scale = f.range > 0 ? (int64_t{1} << 32) / f.range : 0;
        f.density = to_fixed(s.fog_density);
    }
    last.flags = flags;
    last.xres = xres;
    last.yres = yres;
    std::memcpy(&last.settings, &s, sizeof s);
    last.tests = t;
    last.valid = true;
    return t;
}

}  // namespace tq::raster
