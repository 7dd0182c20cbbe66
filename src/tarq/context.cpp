// The context record, its defaults and the setters that only store into it.
#include <tarq/tarq.h>

#include "caps.h"
#include "internal.h"
#include "raster/pixel_tests.h"
#include "raster/queue.h"

// The setters store here directly and tq_init hands out addresses of its fields, so the record has
// to stay in one place.
render_state state;

namespace {

void copy4(float *dst, const float *v) {
    for (int i = 0; i < 4; ++i) dst[i] = v[i];
}

// Shifting 1u by a negative count or by 32 and more is undefined, so such codes are stopped before
// cap_bit.
bool is_bit(int cap) { return cap >= 0 && cap < 32; }

}  // namespace

void tq_init(void) {
    tq::raster::resize_pool(1, false);
    // The default projection: 45 degrees, aspect 1.333333 (six decimals, not
    // 4/3), near 1, far 1000, on the identity.
    tq_matrix_mode(TQ_PROJECTION);
    state.flags = tq::default_flags;
    tq::pixel_state = tq::pixel_settings{};
    tq_load_identity();
    tq_perspective(45.0f, 1.333333f, 1.0f, 1000.0f);
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();

    for (auto &t : state.textures) t = nullptr;
    tq::texture_env = tq::texture_settings{};

    const float light0[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    copy4(state.light_pos[0], light0);

    for (int i = 0; i < 3; ++i) {
        state.mat_ambient[i] = 0.0f;
        state.mat_specular[i] = 0.0f;
    }
    for (float &c : state.ambient) c = 0.0f;
    state.bound_tex = 0;
    state.prim = TQ_TRIANGLES;
    state.mvp_valid = 0;
    state.color[0] = state.color[1] = state.color[2] = 0;
    state.color[3] = 65536;
    state.normal[0] = state.normal[1] = state.normal[2] = 0;
    state.texcoord[0] = state.texcoord[1] = 0;
    const float diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    copy4(state.mat_diffuse, diffuse);
    state.mat_shininess = 1.0f;
    state.src_blend = TQ_ONE;
    state.dst_blend = TQ_ZERO;
    state.front_face = TQ_CW;
    state.cull_face = TQ_BACK;
    tq::lines = {};
    tq::polygon_offset = {};
    for (auto &plane : state.clip_plane)
        for (float &e : plane) e = 0.0f;

    state.fb.zbuffer = nullptr;
    state.fb.pixels = nullptr;

    tq_rstate_sptr(&state.flags);
    tq_rstate_tptr(state.textures, &state.bound_tex);
    tq_rstate_blend_ptr(&state.src_blend, &state.dst_blend);
}

void tq_enable(int cap) {
    if (is_bit(cap)) state.flags |= tq::cap_bit(cap);
}

void tq_disable(int cap) {
    if (is_bit(cap)) state.flags &= ~tq::cap_bit(cap);
}

void tq_shade_model(int mode) {
    if (mode == TQ_SMOOTH) tq_enable(TQ_SMOOTH);
    else if (mode == TQ_FLAT) tq_disable(TQ_SMOOTH);
}

// Clearing bit 9 turns the default 0x301 into 0x101.
void tq_depth_mask(int write) {
    if (write) tq_enable(tq::depth_write_cap);
    else tq_disable(tq::depth_write_cap);
}

void tq_blend_func(int src, int dst) {
    state.src_blend = src;
    state.dst_blend = dst;
}

void tq_front_face(int mode) {
    if (mode == TQ_CW || mode == TQ_CCW) state.front_face = mode;
}

void tq_cull_face(int mode) {
    if (mode == TQ_FRONT || mode == TQ_BACK || mode == TQ_FRONT_AND_BACK) state.cull_face = mode;
}

// Going through tq_enable and tq_disable brings their flush along, as the local viewer is one of
// shading_bits.
void tq_light_model(int pname, int value) {
    if (pname != TQ_LIGHT_MODEL_LOCAL_VIEWER) return;
    if (value) tq_enable(TQ_LIGHT_MODEL_LOCAL_VIEWER);
    else tq_disable(TQ_LIGHT_MODEL_LOCAL_VIEWER);
}

void tq_light_modelv(int pname, const float *v) {
    if (pname != TQ_LIGHT_MODEL_AMBIENT || !v) return;
    copy4(state.ambient, v);
}

void tq_material(int pname, float value) {
    if (pname != TQ_SHININESS) return;
    state.mat_shininess = value;
}

void tq_materialv(int pname, const float *v) {
    if (!v) return;
    switch (pname) {
    case TQ_AMBIENT: copy4(state.mat_ambient, v); break;
    case TQ_DIFFUSE: copy4(state.mat_diffuse, v); break;
    case TQ_AMBIENT_AND_DIFFUSE:
        copy4(state.mat_ambient, v);
        copy4(state.mat_diffuse, v);
        break;
    case TQ_SPECULAR: copy4(state.mat_specular, v); break;
    default: break;
    }
}
