#include "compare_scenes.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <tarq/tarq.h>

namespace compare {

namespace {

// Loads the matrices tarq builds for these calls into the scene.
template <class Camera>
void matrices(scene &s, float fovy, float aspect, float znear, float zfar, Camera camera) {
    // Starts from a blank global state so that nothing left by an earlier drawing can enter the
    // matrices; whatever context was there is overwritten.
    state = render_state{};
    tq_init();
    tq_matrix_mode(TQ_PROJECTION);
    tq_load_identity();
    tq_perspective(fovy, aspect, znear, zfar);
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();
    camera();
    // The scene keeps copies because the next scene, and each tarq drawing, resets the state they
    // come from.
    for (int i = 0; i < 16; ++i) {
        s.projection[i] = state.projection[i];
        s.modelview[i] = state.modelview[i];
    }
}

// An axis-aligned rectangle of the plane y = h from (x0, z0) to (x1, z1),
// clockwise seen from above, coloured and textured as affine functions of x
// and z.
polygon floor_quad(float x0, float z0, float x1, float z1, float h) {
    auto at = [h](float x, float z) {
        // Over the floor's range of -20 to 20 in x and z, red runs from 0.4 to 0.8, green from 0.5
        // to 0.9 and blue from 0.7 down to 0.3. Neighbouring tiles get equal values at shared
        // corners, so the pattern runs on across the seams.
        return point{x, h, z, 0.6f + 0.01f * x, 0.7f + 0.01f * z, 0.5f - 0.005f * (x + z), 0.4f * x, 0.4f * z};
    };
    return {{at(x0, z0), at(x1, z0), at(x1, z1), at(x0, z1)}};
}

scene floor_scene(float aspect) {
    scene s{"floor", {}, {}, true, false, {}};
    matrices(s, 60.0f, aspect, 0.1f, 80.0f, [] {
        tq_rotate(14, 1, 0, 0);
        tq_rotate(30, 0, 1, 0);
        tq_translate(0.3f, -0.45f, 0.7f);
    });
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const float x = -20.0f + 5.0f * i, z = -20.0f + 5.0f * j;
            s.polygons.push_back(floor_quad(x, z, x + 5, z + 5, 0));
        }
    return s;
}

// The camera inside a box, near a corner and turned: every wall cuts the
// near plane. Walls are wound clockwise seen from inside.
scene box_scene(float aspect) {
    scene s{"inside_box", {}, {}, true, true, {}};
    matrices(s, 75.0f, aspect, 0.05f, 20.0f, [] {
        tq_rotate(-15, 1, 0, 0);
        tq_rotate(-40, 0, 1, 0);
        tq_rotate(8, 0, 0, 1);
        tq_translate(-1.2f, 0.7f, -1.1f);
    });
    // Corners 0 to 3 are the bottom at y = -1, and corner k + 4 lies directly above corner k.
    const float c[8][3] = {{-2, -1, -2}, {2, -1, -2}, {2, -1, 2}, {-2, -1, 2}, {-2, 1.5f, -2}, {2, 1.5f, -2}, {2, 1.5f, 2}, {-2, 1.5f, 2}};
    // The first face is the wall at z = -2: seen from inside, corners 4, 5, 1, 0 are top left, top
    // right, bottom right, bottom left.
    const int faces[6][4] = {{4, 5, 1, 0}, {6, 7, 3, 2}, {5, 6, 2, 1}, {7, 4, 0, 3}, {7, 6, 5, 4}, {0, 1, 2, 3}};
    for (const auto &f : faces) {
        polygon q;
        for (int k : f) {
            const float *p = c[k];
            // Mixing two coordinates in both u and v keeps them independent on walls of all three
            // directions; plain x and y, for example, would leave v constant on the floor and
            // ceiling.
            q.p.push_back({p[0], p[1], p[2], 0.5f + 0.1f * p[0], 0.5f + 0.15f * p[1], 0.5f - 0.1f * p[2],
                           0.7f * (p[0] + p[2]), 0.7f * (p[1] - p[2])});
        }
        s.polygons.push_back(q);
    }
    return s;
}

// Long triangles around the line of sight, each tilted its own way, from
// behind the camera far ahead, depth tested.
scene planks_scene(float aspect) {
    scene s{"near_angles", {}, {}, false, true, {}};
    matrices(s, 60.0f, aspect, 0.2f, 40.0f, [] {});
    for (int k = 0; k < 12; ++k) {
        // The planks stand 30 degrees apart, with tilts from -40 degrees for k = 0 to 37 for k =
        // 11. Both rotations are about the eye, so each plane stays 0.5 away from it and the
        // clockwise order seen from there is kept.
        const double a = 2 * 3.141592653589793 * k / 12, tilt = (-40.0 + 7.0 * k) * 3.141592653589793 / 180;
        // A plank in the plane y = 0.5 rotated by tilt about x, then by a about z.
        auto at = [&](float x, float z) {
            const double y1 = 0.5 * std::cos(tilt) - z * std::sin(tilt), z1 = 0.5 * std::sin(tilt) + z * std::cos(tilt);
            const double x2 = x * std::cos(a) - y1 * std::sin(a), y2 = x * std::sin(a) + y1 * std::cos(a);
            const float fx = static_cast<float>(x2), fy = static_cast<float>(y2), fz = static_cast<float>(z1);
            return point{fx, fy, fz, 0.5f + 0.03f * fx, 0.5f + 0.03f * fy, 0.6f + 0.02f * fz, 0, 0};
        };
        s.polygons.push_back({{at(-0.15f, 3), at(0.15f, 3), at(0.15f, -14)}});
        s.polygons.push_back({{at(-0.15f, 3), at(0.15f, -14), at(-0.15f, -14)}});
    }
    return s;
}

// Slivers a fraction of a pixel to a few pixels wide, and triangles seen
// nearly edge-on.
scene thin_scene(float aspect) {
    scene s{"thin_triangles", {}, {}, false, false, {}};
    matrices(s, 45.0f, aspect, 1.0f, 50.0f, [] { tq_translate(0, 0, -3); });
    for (int i = 0; i < 40; ++i) {
        // Widths grow from 0.0005 to 0.0161 units. At distance 3 a 45 degree view is about 2.49
        // units high, so with 720 rows that is roughly 0.14 to 4.7 pixels.
        const float x = -1.6f + 0.06f * i, w = 0.0005f + 0.0004f * i;
        auto at = [](float px, float py) {
            return point{px, py, 0, 0.5f + 0.2f * px, 0.5f + 0.3f * py, 0.8f, 0, 0};
        };
        s.polygons.push_back({{at(x, 1.1f), at(x + w, 1.1f), at(x + 0.3f, -1.1f)}});
    }
    for (int k = 0; k < 6; ++k) {
        // Turns of 80 to 88.5 degrees about the vertical shrink a base 2 units wide to about 0.35
        // and 0.05 units across, while its depth spans nearly 2 units.
        const double a = (80.0 + 1.7 * k) * 3.141592653589793 / 180;
        auto at = [&](float px, float py) {
            const float x = static_cast<float>(px * std::cos(a)) - 1.0f + 0.4f * k;
            const float z = static_cast<float>(-px * std::sin(a));
            return point{x, py, z, 0.9f, 0.5f + 0.2f * py, 0.3f + 0.1f * px, 0, 0};
        };
        s.polygons.push_back({{at(-1, 0.4f), at(1, 0.3f), at(0, -0.4f)}});
    }
    return s;
}

// The floor again, with an RGB texture filtered linearly both ways: the
// near quads magnify it, the far ones minify it.
scene filtered_floor_scene(float aspect) {
    scene s = floor_scene(aspect);
    s.name = "filtered_floor";
    s.max_difference = 3.0;
    texture_setup t;
    t.format = TQ_RGB;
    t.min_filter = t.mag_filter = TQ_LINEAR;
    s.textures = {t};
    return s;
}

// A point of a quad standing across the view at depth z: texture
// coordinates from c0 to c1 over it.
point wall_point(float x, float y, float z, float u, float v) {
    return {x, y, z, 0.9f - 0.05f * y, 0.8f + 0.03f * x, 0.7f, u, v};
}

// Four walls turned towards the camera, texture coordinates -0.6 to 1.6:
// clamped to the edge and filtered, clamped in a border and filtered,
// clamped to the edge in s and repeated in t, nearest, and clamped in a
// border, nearest.
scene clamped_scene(float aspect) {
    scene s{"clamped_walls", {}, {}, true, true, {}};
    s.max_difference = 3.0;
    matrices(s, 50.0f, aspect, 0.5f, 40.0f, [] { tq_rotate(-12, 0, 1, 0); });
    const int wraps[4][3] = {{TQ_CLAMP_TO_EDGE, TQ_CLAMP_TO_EDGE, TQ_LINEAR},
                             {TQ_CLAMP, TQ_CLAMP, TQ_LINEAR},
                             {TQ_CLAMP_TO_EDGE, TQ_REPEAT, TQ_NEAREST},
                             {TQ_CLAMP, TQ_CLAMP, TQ_NEAREST}};
    s.textures.clear();
    for (int i = 0; i < 4; ++i) {
        texture_setup t;
        t.format = TQ_RGB;
        t.width = 4, t.height = 4;
        t.wrap_s = wraps[i][0], t.wrap_t = wraps[i][1];
        t.min_filter = t.mag_filter = wraps[i][2];
        t.border[0] = 0.2f, t.border[1] = 0.4f, t.border[2] = 0.9f, t.border[3] = 1;
        s.textures.push_back(t);
        const float x = i % 2 ? 0.1f : -2.3f, y = i < 2 ? 0.1f : -1.9f, z = -5.0f - i * 0.7f;
        polygon q{{wall_point(x, y + 1.8f, z, -0.6f, -0.6f), wall_point(x + 2.2f, y + 1.8f, z - 1.5f, 1.6f, -0.6f),
                   wall_point(x + 2.2f, y, z - 1.5f, 1.6f, 1.6f), wall_point(x, y, z, -0.6f, 1.6f)},
                  i};
        s.polygons.push_back(q);
    }
    return s;
}

// Tiles of every base format under each texture function they define,
// blended by source alpha over an opaque untextured wall; half of them
// filtered linearly.
scene formats_scene(float aspect) {
    scene s{"formats_functions", {}, {}, true, true, {}};
    s.max_difference = 3.0;
    s.ops.blend = true;
    matrices(s, 50.0f, aspect, 0.5f, 40.0f, [] { tq_rotate(8, 1, 0, 0); });
    s.polygons.push_back({{wall_point(-4, 2.5f, -7, 0, 0), wall_point(4, 2.5f, -7, 0, 0), wall_point(4, -2.5f, -7, 0, 0),
                           wall_point(-4, -2.5f, -7, 0, 0)},
                          -1});
    const int tiles[][2] = {{TQ_RGB, TQ_MODULATE}, {TQ_RGBA, TQ_MODULATE}, {TQ_LUMINANCE, TQ_MODULATE}, {TQ_ALPHA, TQ_MODULATE}, {TQ_LUMINANCE_ALPHA, TQ_MODULATE}, {TQ_RGB, TQ_REPLACE}, {TQ_RGBA, TQ_REPLACE}, {TQ_LUMINANCE, TQ_REPLACE}, {TQ_ALPHA, TQ_REPLACE}, {TQ_LUMINANCE_ALPHA, TQ_REPLACE}, {TQ_RGB, TQ_DECAL}, {TQ_RGBA, TQ_DECAL}};
    s.textures.clear();
    for (int i = 0; i < 12; ++i) {
        texture_setup t;
        t.format = tiles[i][0];
        t.env = tiles[i][1];
        t.width = 4, t.height = 4;
        t.min_filter = t.mag_filter = i % 2 ? TQ_LINEAR : TQ_NEAREST;
        s.textures.push_back(t);
        const float x = -3.6f + (i % 4) * 1.8f, y = 2.2f - (i / 4) * 1.5f;
        polygon q{{wall_point(x, y, -6, 0, 0), wall_point(x + 1.6f, y, -6, 1, 0), wall_point(x + 1.6f, y - 1.3f, -6, 1, 1),
                   wall_point(x, y - 1.3f, -6, 0, 1)},
                  i};
        s.polygons.push_back(q);
    }
    return s;
}

int gl_code(int tq) {
    switch (tq) {
    case TQ_NEAREST: return GL_NEAREST;
    case TQ_LINEAR: return GL_LINEAR;
    case TQ_REPEAT: return GL_REPEAT;
    case TQ_CLAMP_TO_EDGE: return GL_CLAMP_TO_EDGE;
    case TQ_CLAMP: return GL_CLAMP;
    case TQ_RGB: return GL_RGB;
    case TQ_RGBA: return GL_RGBA;
    case TQ_LUMINANCE: return GL_LUMINANCE;
    case TQ_ALPHA: return GL_ALPHA;
    case TQ_LUMINANCE_ALPHA: return GL_LUMINANCE_ALPHA;
    case TQ_REPLACE: return GL_REPLACE;
    case TQ_DECAL: return GL_DECAL;
    default: return GL_MODULATE;
    }
}

// ---- The pixel tests and fog ----

// Alpha rising from 0 to 1 across each 5-unit floor quad (affine on it).
void alpha_across_quads(scene &s) {
    for (polygon &q : s.polygons) {
        const float x0 = q.p[0].x;
        for (point &p : q.p) p.a = (p.x - x0) / 5.0f;
    }
}

// The floor with alpha rising across each quad, cut by the alpha test
// GREATER 0.5.
scene alpha_scene(float aspect) {
    scene s = floor_scene(aspect);
    s.name = "alpha_test";
    s.max_difference = 3.0;
    alpha_across_quads(s);
    s.ops.alpha_func = 4;
    s.ops.alpha_ref = 0.5f;
    return s;
}

// The camera inside the box, drawn through a scissor rectangle.
scene scissor_scene(float aspect) {
    scene s = box_scene(aspect);
    s.name = "scissor";
    s.max_difference = 3.0;
    s.ops.scissor = true;
    const float box[4] = {0.2f, 0.15f, 0.55f, 0.6f};
    for (int i = 0; i < 4; ++i) s.ops.scissor_box[i] = box[i];
    return s;
}

// The floor in linear, exp and exp2 fog, without the quads that reach
// behind the eye: tarq's distance is the eye depth at each pixel, while
// OpenGL takes |eye z| at each vertex and interpolates that, which differs
// on a polygon crossing the eye's plane (its cut vertex then keeps a far
// distance from the vertex behind the eye).
scene fog_scene(float aspect, int mode) {
    scene s = floor_scene(aspect);
    std::vector<polygon> ahead;
    for (const polygon &q : s.polygons) {
        bool in_front = true;
        for (const point &p : q.p) {
            const float *m = s.modelview + 8;  // the row giving eye z
            in_front = in_front && m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3] < 0.0f;
        }
        if (in_front) ahead.push_back(q);
    }
    s.polygons = ahead;
    static const char *names[3] = {"fog_linear", "fog_exp", "fog_exp2"};
    s.name = names[mode];
    s.max_difference = 3.0;
    s.ops.fog = mode;
    s.ops.fog_start = 1.0f;
    s.ops.fog_end = 22.0f;
    s.ops.fog_density = mode == 1 ? 0.12f : 0.07f;
    const float colour[3] = {0.75f, 0.8f, 0.9f};
    for (int i = 0; i < 3; ++i) s.ops.fog_colour[i] = colour[i];
    return s;
}

// The planks against a depth buffer cleared to 0 with GREATER: the far
// end of each one wins.
scene greater_scene(float aspect) {
    scene s = planks_scene(aspect);
    s.name = "depth_greater";
    s.max_difference = 3.0;
    s.ops.depth_func = 4;
    s.ops.clear_depth = 0.0f;
    return s;
}

// The floor with green masked off.
scene mask_scene(float aspect) {
    scene s = floor_scene(aspect);
    s.name = "colour_mask";
    s.max_difference = 3.0;
    s.ops.colour_mask[1] = false;
    return s;
}

// Fog, blending and the alpha test together on the floor.
scene fog_blend_alpha_scene(float aspect) {
    scene s = fog_scene(aspect, 0);
    s.name = "fog_blend_alpha";
    alpha_across_quads(s);
    s.ops.alpha_func = 4;
    s.ops.alpha_ref = 0.25f;
    s.ops.blend = true;
    return s;
}

// The floor filtered linearly in exp fog, alpha rising across each quad and
// cut by the alpha test: the texture stage and the pixel tests in one
// pipeline.
scene filtered_fog_alpha_scene(float aspect) {
    scene s = fog_scene(aspect, 1);
    s.name = "filtered_fog_alpha";
    alpha_across_quads(s);
    s.ops.alpha_func = 4;
    s.ops.alpha_ref = 0.35f;
    texture_setup t;
    t.format = TQ_RGB;
    t.min_filter = t.mag_filter = TQ_LINEAR;
    s.textures = {t};
    return s;
}

// ---- Strips and fans, culling, user clip planes ---------------------------

// A colour and texture coordinate that are affine functions of the
// position, or with `index` >= 0 a colour of its own for flat shading.
point shaded(float x, float y, float z, int index = -1) {
    if (index < 0)
        return {x, y, z, 0.55f + 0.12f * x, 0.5f + 0.2f * y, 0.7f + 0.04f * z, 0.5f * x + 0.3f * z, 0.5f * y - 0.2f * z};
    const float t = static_cast<float>(index) * 0.61803f;
    const float f = t - std::floor(t);
    return {x, y, z, 0.2f + 0.7f * f, 0.9f - 0.6f * f, f < 0.5f ? 0.8f : 0.3f, 0, 0};
}

// A triangle-strip ribbon on the ground from behind the camera far ahead, a
// quad-strip tube beside it closed by a fan, and a polygon standing on the
// left, all clockwise seen from where they face the camera. Flat, each
// vertex has its own colour, so the provoking vertex shows.
scene strip_scene(float aspect, bool flat) {
    scene s{flat ? "strips_flat" : "strips_fans", {}, {}, !flat, true, {}};
    s.flat = flat;
    s.max_difference = 3.0;
    matrices(s, 60.0f, aspect, 0.2f, 40.0f, [] { tq_rotate(8, 1, 0, 0); });
    int index = 0;
    auto at = [&](float x, float y, float z) { return shaded(x, y, z, flat ? index++ : -1); };
    polygon ribbon{{}, 0, TQ_TRIANGLE_STRIP};
    for (int k = 0; k < 30; ++k) {
        const float z = 1.0f - 0.9f * static_cast<float>(k / 2);
        ribbon.p.push_back(at(k % 2 ? -2.2f : 0.3f, -0.7f, z));
    }
    s.polygons.push_back(ribbon);
    constexpr int sides = 20;
    const float cx = 1.0f, cy = 0.1f, r = 0.45f;
    polygon tube{{}, 0, TQ_QUAD_STRIP};
    for (int k = 0; k <= sides; ++k) {
        const double a = 2 * 3.141592653589793 * k / sides;
        const float x = cx + r * static_cast<float>(std::cos(a)), y = cy + r * static_cast<float>(std::sin(a));
        tube.p.push_back(at(x, y, -9.0f));
        tube.p.push_back(at(x, y, 0.6f));
    }
    s.polygons.push_back(tube);
    polygon cap{{at(cx, cy, -9.0f)}, 0, TQ_TRIANGLE_FAN};
    for (int k = 0; k <= sides; ++k) {
        const double a = -2 * 3.141592653589793 * k / sides;
        cap.p.push_back(at(cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a)), -9.0f));
    }
    s.polygons.push_back(cap);
    polygon sign{{}, 0, TQ_POLYGON};
    for (int k = 0; k < 7; ++k) {
        const double a = 3.141592653589793 * (0.5 - 2.0 * k / 7);
        sign.p.push_back(at(-1.4f + 0.6f * static_cast<float>(std::cos(a)), 0.5f + 0.6f * static_cast<float>(std::sin(a)), -5.0f));
    }
    s.polygons.push_back(sign);
    return s;
}

// Cubes wound counter-clockwise seen from outside, as GL programs wind
// them, going away from the camera, the first one cut by the near plane.
std::vector<polygon> gl_cubes() {
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {1, 5, 6, 2}, {4, 0, 3, 7}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    const float centres[4][2] = {{0.9f, -0.5f}, {-0.8f, -2.5f}, {0.4f, -4.5f}, {-0.3f, -7.0f}};
    std::vector<polygon> out;
    for (const auto &centre : centres) {
        const float x0 = centre[0], z0 = centre[1], h = 0.5f;
        // Corners 0-3 on the near face (z0 + h) counter-clockwise seen from
        // the front, 4-7 behind them.
        const float corner[8][3] = {{x0 - h, -h, z0 + h}, {x0 + h, -h, z0 + h}, {x0 + h, h, z0 + h}, {x0 - h, h, z0 + h}, {x0 - h, -h, z0 - h}, {x0 + h, -h, z0 - h}, {x0 + h, h, z0 - h}, {x0 - h, h, z0 - h}};
        for (const auto &f : faces) {
            polygon q;
            for (int k : f) q.p.push_back(shaded(corner[k][0], corner[k][1], corner[k][2]));
            out.push_back(q);
        }
    }
    return out;
}

scene cull_scene(float aspect, const char *name, int cull, bool culling) {
    scene s{name, {}, {}, false, true, gl_cubes()};
    s.front_face = TQ_CCW;
    s.cull_face = cull;
    s.culling = culling;
    s.max_difference = 3.0;
    matrices(s, 60.0f, aspect, 0.3f, 30.0f, [] {
        tq_rotate(10, 1, 0, 0);
        tq_rotate(-12, 0, 1, 0);
        tq_translate(0, -0.3f, 0);
    });
    return s;
}

// The textured floor of the first scene with the cubes on it, cut by three
// user planes given in the turned object space.
scene clip_plane_scene(float aspect) {
    scene s = floor_scene(aspect);
    s.name = "clip_planes";
    s.depth_test = true;
    s.front_face = TQ_CCW;
    s.max_difference = 3.0;
    for (polygon &q : s.polygons) std::swap(q.p[1], q.p[3]);  // counter-clockwise, as the cubes
    for (const polygon &q : gl_cubes()) s.polygons.push_back(q);
    s.clip_planes = {{-1, 0, -0.3f, 2.5f}, {0.4f, 0, 1, 6}, {0, -1, 0.1f, 0.9f}};
    return s;
}

// A wireframe floor of line strips along both axes, smooth-coloured, with
// closed squares standing on it and a fan of segments in the air, depth
// tested, lines `width` wide.
scene lines_scene(float aspect, const char *name, float width) {
    scene s{name, {}, {}, false, true, {}};
    s.line_width = width;
    s.max_difference = 3.0;
    s.min_iou = 0.995;
    matrices(s, 60.0f, aspect, 0.3f, 40.0f, [] {
        tq_rotate(18, 1, 0, 0);
        tq_rotate(25, 0, 1, 0);
        tq_translate(0.2f, -1.2f, -1.0f);
    });
    auto at = [](float x, float y, float z) {
        return point{x, y, z, 0.5f + 0.02f * x, 0.6f + 0.015f * z, 0.4f + 0.1f * y, 0, 0};
    };
    for (int i = 0; i <= 12; ++i) {
        const float c = -12.0f + 2.0f * i;
        polygon along_x{{}, 0, TQ_LINE_STRIP}, along_z{{}, 0, TQ_LINE_STRIP};
        for (int k = 0; k <= 6; ++k) {
            along_x.p.push_back(at(-12.0f + 4.0f * k, 0, c));
            along_z.p.push_back(at(c, 0, -12.0f + 4.0f * k));
        }
        s.polygons.push_back(along_x);
        s.polygons.push_back(along_z);
    }
    for (int i = 0; i < 4; ++i) {
        const float x = -6.0f + 4.0f * i, z = -4.0f - 2.0f * i;
        s.polygons.push_back({{at(x, 0.1f, z), at(x + 2, 0.1f, z), at(x + 2, 2.1f, z + 1), at(x, 2.1f, z + 1)}, 0, TQ_LINE_LOOP});
    }
    polygon fan{{}, 0, TQ_LINES};
    for (int i = 0; i < 20; ++i) {
        const double a = 6.283185307179586 * i / 20 + 0.1;
        fan.p.push_back(at(0, 3, -8));
        fan.p.push_back(at(3 * static_cast<float>(std::cos(a)), 3 + 3 * static_cast<float>(std::sin(a)), -8.5f));
    }
    s.polygons.push_back(fan);
    return s;
}

// A floor of tiles and four upright panels, filled and pushed back by
// polygon offset, then outlined by line loops through the same corners:
// the outlines show whole over their own faces.
scene offset_scene(float aspect) {
    scene s{"polygon_offset", {}, {}, false, true, {}};
    s.line_width = 1;
    s.offset = true;
    s.offset_factor = 1;
    s.offset_units = 2;
    s.culling = false;
    s.max_difference = 3.0;
    s.min_iou = 0.995;
    matrices(s, 60.0f, aspect, 0.3f, 40.0f, [] {
        tq_rotate(30, 1, 0, 0);
        tq_rotate(25, 0, 1, 0);
        tq_translate(1.0f, -6.0f, -2.0f);
    });
    auto face_and_outline = [&s](std::vector<point> corners) {
        s.polygons.push_back({corners, 0, 0});
        for (point &p : corners) {
            p.r *= 0.25f;
            p.g *= 0.25f;
            p.b = 0.1f;
        }
        s.polygons.push_back({corners, 0, TQ_LINE_LOOP});
    };
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const float x = -12.0f + 4.0f * i, z = -12.0f + 4.0f * j;
            polygon tile = floor_quad(x, z, x + 4, z + 4, 0);
            for (point &p : tile.p) p.b = (i + j) % 2 ? 0.9f : 0.5f;
            face_and_outline(tile.p);
        }
    auto at = [](float x, float y, float z) {
        return point{x, y, z, 0.9f - 0.02f * x, 0.5f + 0.1f * y, 0.3f + 0.02f * z, 0, 0};
    };
    for (int i = 0; i < 4; ++i) {
        const float x = -6.0f + 4.0f * i, z = -4.0f - 2.0f * i;
        face_and_outline({at(x, 0.0f, z), at(x + 2.5f, 0.0f, z + 0.5f), at(x + 2.5f, 2.5f, z + 1), at(x, 2.5f, z + 0.5f)});
    }
    return s;
}

// The thin wireframe stippled, dash and dot (21 pixels on, 9 off, 9 on,
// 9 off), as separate segments: each starts the pattern afresh.
scene stippled_lines_scene(float aspect) {
    scene s = lines_scene(aspect, "lines_stipple", 1);
    s.stipple_factor = 3;
    s.stipple_pattern = 0x1c7f;
    s.min_iou = 0.96;
    std::vector<polygon> segments;
    for (const polygon &q : s.polygons) {
        polygon list{{}, 0, TQ_LINES};
        const std::size_t n = q.p.size();
        if (q.mode == TQ_LINES) list.p = q.p;
        for (std::size_t i = 0; q.mode != TQ_LINES && i + 1 < n + (q.mode == TQ_LINE_LOOP); ++i) {
            list.p.push_back(q.p[i]);
            list.p.push_back(q.p[(i + 1) % n]);
        }
        segments.push_back(list);
    }
    s.polygons = segments;
    return s;
}

// The wireframe 3 pixels wide, textured with the checker: coordinates x
// and z over 4, offset by half a texel so that no grid line runs along a
// texel edge.
scene textured_lines_scene(float aspect) {
    scene s = lines_scene(aspect, "lines_textured", 3);
    s.textured = true;
    for (polygon &q : s.polygons)
        for (point &p : q.p) {
            p.u = p.x * 0.25f + 0.0625f;
            p.v = p.z * 0.25f + 0.0625f;
        }
    return s;
}

// The textured wireframe with an RGB texture of 8 x 8 bytes, filtered
// linearly and clamped to the edge in s (repeated in t), under replace.
scene filtered_lines_scene(float aspect) {
    scene s = textured_lines_scene(aspect);
    s.name = "lines_filtered";
    texture_setup &t = s.textures[0];
    t.format = TQ_RGB;
    t.min_filter = t.mag_filter = TQ_LINEAR;
    t.wrap_s = TQ_CLAMP_TO_EDGE;
    t.env = TQ_REPLACE;
    for (polygon &q : s.polygons)
        for (point &p : q.p) p.u = p.u * 0.25f + 0.5f;  // -0.25..1.25: both ends clamp
    return s;
}

// The wireframe 3 pixels wide under linear fog from 2 to 25, bluish grey.
scene fogged_lines_scene(float aspect) {
    scene s = lines_scene(aspect, "lines_fog", 3);
    s.ops.fog = 0;
    s.ops.fog_start = 2.0f;
    s.ops.fog_end = 25.0f;
    s.ops.fog_colour[0] = 0.5f;
    s.ops.fog_colour[1] = 0.5f;
    s.ops.fog_colour[2] = 0.6f;
    return s;
}

// Points of `size` pixels on a grid in space, depth tested.
scene points_scene(float aspect, float size) {
    scene s{"points", {}, {}, false, true, {}};
    s.point_size = size;
    s.max_difference = 3.0;
    s.min_iou = 0.999;
    matrices(s, 60.0f, aspect, 0.3f, 40.0f, [] {
        tq_rotate(15, 1, 0, 0);
        tq_rotate(-20, 0, 1, 0);
        tq_translate(0, -1.5f, -2.0f);
    });
    polygon p{{}, 0, TQ_POINTS};
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j) {
            const float x = -7.0f + i, z = -2.0f - j, y = 0.2f * static_cast<float>((i * 7 + j * 3) % 5);
            p.p.push_back({x, y, z, 0.3f + 0.04f * i, 0.8f - 0.04f * j, 0.5f, 0, 0});
        }
    s.polygons.push_back(p);
    return s;
}

}  // namespace

std::vector<unsigned char> texture_bytes(const texture_setup &t) {
    std::vector<unsigned char> b;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const auto r = static_cast<unsigned char>(40 + 200 * x / std::max(t.width - 1, 1));
            const auto g = static_cast<unsigned char>(230 - 180 * y / std::max(t.height - 1, 1));
            const auto blue = static_cast<unsigned char>((x + y) % 2 ? 220 : 60);
            const auto a = static_cast<unsigned char>((x / 2 + y) % 2 ? 255 : 120);
            switch (t.format) {
            case TQ_RGB: b.insert(b.end(), {r, g, blue}); break;
            case TQ_RGBA: b.insert(b.end(), {r, g, blue, a}); break;
            case TQ_LUMINANCE: b.push_back(r); break;
            case TQ_ALPHA: b.push_back(a); break;
            default: b.insert(b.end(), {r, a}); break;
            }
        }
    return b;
}

std::vector<scene> texture_scenes(float aspect) {
    return {filtered_floor_scene(aspect), clamped_scene(aspect), formats_scene(aspect), filtered_fog_alpha_scene(aspect)};
}

std::vector<scene> scenes(float aspect) {
    return {floor_scene(aspect),
            box_scene(aspect),
            planks_scene(aspect),
            thin_scene(aspect),
            strip_scene(aspect, false),
            strip_scene(aspect, true),
            cull_scene(aspect, "cull_ccw_back", TQ_BACK, true),
            cull_scene(aspect, "cull_front", TQ_FRONT, true),
            cull_scene(aspect, "cull_off", TQ_BACK, false),
            clip_plane_scene(aspect),
            alpha_scene(aspect),
            scissor_scene(aspect),
            fog_scene(aspect, 0),
            fog_scene(aspect, 1),
            fog_scene(aspect, 2),
            greater_scene(aspect),
            mask_scene(aspect),
            fog_blend_alpha_scene(aspect),
            lines_scene(aspect, "lines_thin", 1),
            lines_scene(aspect, "lines_wide", 5),
            stippled_lines_scene(aspect),
            textured_lines_scene(aspect),
            filtered_lines_scene(aspect),
            fogged_lines_scene(aspect),
            points_scene(aspect, 6),
            offset_scene(aspect)};
}

const std::vector<std::uint32_t> &checker() {
    static const std::vector<std::uint32_t> t = [] {
        std::vector<std::uint32_t> c(64);
        // The dark texel is grey rather than black: modulated by the scenes' colours it stays
        // above zero, and compare() takes black for a pixel that was not drawn.
        for (int i = 0; i < 64; ++i) c[static_cast<std::size_t>(i)] = (i / 8 + i % 8) % 2 ? 0xffffffffu : 0xff5a5a5au;
        return c;
    }();
    return t;
}

picture draw_tarq(const scene &s, int width, int height, bool precise) {
    state = render_state{};
    tq_init();
    tq_viewport(0, 0, width, height);
    tq_clear_color(0, 0, 0, 0);
    tq_clear_depth(s.ops.clear_depth);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    const pixel_ops &o = s.ops;
    tq_depth_func(TQ_NEVER + o.depth_func);
    if (o.alpha_func >= 0) {
        tq_enable(TQ_ALPHA_TEST);
        tq_alpha_func(TQ_NEVER + o.alpha_func, o.alpha_ref);
    }
    if (o.scissor) {
        tq_enable(TQ_SCISSOR_TEST);
        tq_scissor(static_cast<int>(o.scissor_box[0] * width), static_cast<int>(o.scissor_box[1] * height),
                   static_cast<int>(o.scissor_box[2] * width), static_cast<int>(o.scissor_box[3] * height));
    }
    tq_color_mask(o.colour_mask[0], o.colour_mask[1], o.colour_mask[2], o.colour_mask[3]);
    if (o.fog >= 0) {
        tq_enable(TQ_FOG);
        tq_fog_mode(TQ_FOG_LINEAR + o.fog);
        tq_fog_range(o.fog_start, o.fog_end);
        tq_fog_density(o.fog_density);
        tq_fog_color(o.fog_colour[0], o.fog_colour[1], o.fog_colour[2], 1);
    }
    if (o.blend) {
        tq_enable(TQ_BLEND);
        tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
    }
    if (s.depth_test) tq_enable(TQ_DEPTH_TEST);
    else tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(s.flat ? TQ_FLAT : TQ_SMOOTH);
    tq_front_face(s.front_face);
    tq_cull_face(s.cull_face);
    if (!s.culling) tq_disable(TQ_CULL_FACE);
    if (s.line_width > 0) tq_line_width(s.line_width);
    if (s.point_size > 0) tq_point_size(s.point_size);
    if (s.stipple_factor > 0) {
        tq_line_stipple(s.stipple_factor, s.stipple_pattern);
        tq_enable(TQ_LINE_STIPPLE);
    }
    if (s.offset) {
        tq_polygon_offset(s.offset_factor, s.offset_units);
        tq_enable(TQ_POLYGON_OFFSET_FILL);
    }
    if (precise) {
        tq_enable(TQ_CLIPPING);
        tq_enable(TQ_PERSPECTIVE_CORRECTION);
        tq_enable(TQ_SUBPIXEL_PRECISION);
    }
    std::vector<int> ids;
    if (s.textured) {
        for (const texture_setup &t : s.textures) {
            int id = 0;
            tq_gen_textures(1, &id);
            tq_bind_texture(TQ_TEXTURE_2D, id);
            if (t.format == 0) {
                tq_tex_image(TQ_TEXTURE_2D, 0, 3, 8, 8, 0, 0, 0, checker().data());
            } else {
                tq_tex_image_format(t.width, t.height, t.format, texture_bytes(t).data());
                tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, t.min_filter);
                tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, t.mag_filter);
                tq_tex_parameter(TQ_TEXTURE_WRAP_S, t.wrap_s);
                tq_tex_parameter(TQ_TEXTURE_WRAP_T, t.wrap_t);
                tq_tex_border_color(t.border[0], t.border[1], t.border[2], t.border[3]);
            }
            ids.push_back(id);
        }
    }
    tq_matrix_mode(TQ_PROJECTION);
    tq_load_matrix(s.projection);
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_matrix(s.modelview);
    for (std::size_t i = 0; i < s.clip_planes.size(); ++i) {
        tq_clip_plane(TQ_CLIP_PLANE0 + static_cast<int>(i), s.clip_planes[i].data());
        tq_enable(TQ_CLIP_PLANE0 + static_cast<int>(i));
    }
    for (const polygon &q : s.polygons) {
        if (s.textured && q.texture >= 0) {
            tq_enable(TQ_TEXTURE_2D);
            tq_bind_texture(TQ_TEXTURE_2D, ids[static_cast<std::size_t>(q.texture)]);
            tq_tex_env(s.textures[static_cast<std::size_t>(q.texture)].env);
        } else {
            tq_disable(TQ_TEXTURE_2D);
        }
        const int list = q.p.size() == 4 ? TQ_QUADS : TQ_TRIANGLES;
        tq_begin(q.mode ? q.mode : list);
        for (const point &p : q.p) {
            tq_color4(p.r, p.g, p.b, p.a);
            tq_tex_coord(p.u, p.v);
            tq_vertex(p.x, p.y, p.z);
        }
        tq_end();
    }
    picture out;
    out.width = width;
    out.height = height;
    const std::uint32_t *pixels = tq_get_pixel_data();
    if (pixels) out.rgb.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    if (!ids.empty()) tq_delete_textures(static_cast<int>(ids.size()), ids.data());
    tq_destroy();
    return out;
}

namespace {
GLenum gl_mode(const polygon &q) {
    switch (q.mode) {
    case TQ_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
    case TQ_TRIANGLE_FAN: return GL_TRIANGLE_FAN;
    case TQ_QUAD_STRIP: return GL_QUAD_STRIP;
    case TQ_POLYGON: return GL_POLYGON;
    case TQ_LINES: return GL_LINES;
    case TQ_LINE_STRIP: return GL_LINE_STRIP;
    case TQ_LINE_LOOP: return GL_LINE_LOOP;
    case TQ_POINTS: return GL_POINTS;
    default: return q.p.size() == 4 ? GL_QUADS : GL_TRIANGLES;
    }
}
}  // namespace

bool draw_mesa(const scene &s, int width, int height, picture &out, std::string &error) {
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    if (!ctx) {
        error = "OSMesaCreateContextExt failed";
        return false;
    }
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(width) * height);
    if (!OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, width, height)) {
        OSMesaDestroyContext(ctx);
        error = "OSMesaMakeCurrent failed";
        return false;
    }
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClearDepth(s.ops.clear_depth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s.depth_test) glEnable(GL_DEPTH_TEST);
    const pixel_ops &o = s.ops;
    glDepthFunc(static_cast<GLenum>(GL_NEVER + o.depth_func));
    if (o.alpha_func >= 0) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(static_cast<GLenum>(GL_NEVER + o.alpha_func), o.alpha_ref);
    }
    if (o.scissor) {
        // The same pixels as tarq's rectangle, whose y runs down.
        const int x = static_cast<int>(o.scissor_box[0] * width), y = static_cast<int>(o.scissor_box[1] * height);
        const int w = static_cast<int>(o.scissor_box[2] * width), h = static_cast<int>(o.scissor_box[3] * height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, height - y - h, w, h);
    }
    glColorMask(o.colour_mask[0], o.colour_mask[1], o.colour_mask[2], o.colour_mask[3]);
    if (o.fog >= 0) {
        static const GLint modes[3] = {GL_LINEAR, GL_EXP, GL_EXP2};
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, modes[o.fog]);
        glFogf(GL_FOG_START, o.fog_start);
        glFogf(GL_FOG_END, o.fog_end);
        glFogf(GL_FOG_DENSITY, o.fog_density);
        const GLfloat colour[4] = {o.fog_colour[0], o.fog_colour[1], o.fog_colour[2], 1};
        glFogfv(GL_FOG_COLOR, colour);
    }
    if (o.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glShadeModel(s.flat ? GL_FLAT : GL_SMOOTH);
    glFrontFace(s.front_face == TQ_CCW ? GL_CCW : GL_CW);
    if (s.cull_face == TQ_FRONT) glCullFace(GL_FRONT);
    else if (s.cull_face == TQ_FRONT_AND_BACK) glCullFace(GL_FRONT_AND_BACK);
    else glCullFace(GL_BACK);
    if (s.culling) glEnable(GL_CULL_FACE);
    if (s.line_width > 0) glLineWidth(s.line_width);
    if (s.point_size > 0) glPointSize(s.point_size);
    if (s.stipple_factor > 0) {
        glLineStipple(s.stipple_factor, static_cast<GLushort>(s.stipple_pattern));
        glEnable(GL_LINE_STIPPLE);
    }
    if (s.offset) {
        glPolygonOffset(s.offset_factor, s.offset_units);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }
    std::vector<GLuint> texs(s.textured ? s.textures.size() : 0);
    if (!texs.empty()) glGenTextures(static_cast<GLsizei>(texs.size()), texs.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < texs.size(); ++i) {
        const texture_setup &t = s.textures[i];
        glBindTexture(GL_TEXTURE_2D, texs[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gl_code(t.min_filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, gl_code(t.mag_filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl_code(t.wrap_s));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl_code(t.wrap_t));
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, t.border);
        if (t.format == 0) {
            // 0xAARRGGBB words are B, G, R, A bytes in memory.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_BGRA, GL_UNSIGNED_BYTE, checker().data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, gl_code(t.format), t.width, t.height, 0, static_cast<GLenum>(gl_code(t.format)),
                         GL_UNSIGNED_BYTE, texture_bytes(t).data());
        }
    }
    glMatrixMode(GL_PROJECTION);
    glLoadTransposeMatrixf(s.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadTransposeMatrixf(s.modelview);
    for (std::size_t i = 0; i < s.clip_planes.size(); ++i) {
        const std::vector<float> &e = s.clip_planes[i];
        const GLdouble eq[4] = {e[0], e[1], e[2], e[3]};
        glClipPlane(GL_CLIP_PLANE0 + static_cast<GLenum>(i), eq);
        glEnable(GL_CLIP_PLANE0 + static_cast<GLenum>(i));
    }
    for (const polygon &q : s.polygons) {
        if (!texs.empty() && q.texture >= 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texs[static_cast<std::size_t>(q.texture)]);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, gl_code(s.textures[static_cast<std::size_t>(q.texture)].env));
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        glBegin(gl_mode(q));
        for (const point &p : q.p) {
            glColor4f(p.r, p.g, p.b, p.a);
            glTexCoord2f(p.u, p.v);
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    }
    std::vector<std::uint32_t> rows(buffer.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    const bool ok = glGetError() == GL_NO_ERROR;
    if (!texs.empty()) glDeleteTextures(static_cast<GLsizei>(texs.size()), texs.data());
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(ctx);
    if (!ok) {
        error = "OpenGL reported an error";
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgb.resize(rows.size());
    for (int y = 0; y < height; ++y)  // OpenGL's rows run bottom up
        for (int x = 0; x < width; ++x)
            out.rgb[static_cast<std::size_t>(y) * width + x] = rows[static_cast<std::size_t>(height - 1 - y) * width + x];
    return true;
}

agreement compare(const picture &a, const picture &b) {
    long long both = 0, either = 0, sum = 0;
    for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
        // Alpha is masked off, since coverage is judged by colour alone: a pixel counts as drawn
        // when red, green or blue is not zero.
        const bool da = a.rgb[i] & 0xffffffu, db = b.rgb[i] & 0xffffffu;
        either += da || db;
        if (!(da && db)) continue;
        ++both;
        for (int shift : {16, 8, 0})
            sum += std::abs(static_cast<int>(a.rgb[i] >> shift & 0xff) - static_cast<int>(b.rgb[i] >> shift & 0xff));
    }
    // Each shared pixel adds three channel differences, hence the 3: a single shared pixel off by
    // 6 in red alone gives a mean of 2. Two blank pictures score 1.0 and 0.0 instead of dividing
    // by zero.
    return {either ? static_cast<double>(both) / either : 1.0, both ? sum / (3.0 * both) : 0.0};
}

}  // namespace compare
