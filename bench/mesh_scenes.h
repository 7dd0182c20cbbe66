// Two lit scenes for the benchmarks, the same vertex for vertex on tarq and
// on Mesa's llvmpipe:
//
//   gears  three toothed gears of 40, 24 and 24 teeth, 968 quads in all, most
//          of them a few pixels to a few hundred pixels large: the work is
//          per polygon (vertex stage, lighting, set-up, edge walk).
//   large  a backdrop over the whole window and a box in front of it, 7
//          quads, each a large part of the window: the work is per pixel.
//
// Every quad carries its face normal (for flat shading) and a normal per
// vertex (for smooth shading: radial on a gear's rims, so the lighting
// varies along them). The objects turn about their own z axis as the clock
// runs; the view is tilted so that the rims and the teeth's flanks show.
#ifndef OMBRIX_BENCH_MESH_SCENES_H
#define OMBRIX_BENCH_MESH_SCENES_H

#include <cmath>
#include <numbers>
#include <vector>

namespace bench {

struct mesh_quad {
    float p[4][3];     // corners, in order around the quad
    float face[3];     // the face normal
    float vert[4][3];  // a normal per corner
};

struct mesh_object {
    std::vector<mesh_quad> quads;
    float colour[3];
    float x, y, z;         // where its centre sits in the scene
    float degrees_per_ms;  // turn about its z axis
    float phase;           // degrees at t = 0
};

struct mesh_scene {
    std::vector<mesh_object> objects;
    float distance;   // the view: the scene's centre this far in front of the eye
    float tilt, yaw;  // degrees about x, then about y
};

namespace detail {

inline void set3(float *d, float x, float y, float z) {
    d[0] = x;
    d[1] = y;
    d[2] = z;
}

// A quad of the gear's front or back face (z = +-half), between two points
// given by radius and angle each; the face normal is +-z at every corner.
inline mesh_quad face_quad(const float (&r)[4], const float (&a)[4], float z) {
    mesh_quad q{};
    const float n = z > 0 ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i) {
        // The back face goes round the other way, so both face outward.
        const int k = z > 0 ? i : 3 - i;
        set3(q.p[i], r[k] * std::cos(a[k]), r[k] * std::sin(a[k]), z);
        set3(q.vert[i], 0, 0, n);
    }
    set3(q.face, 0, 0, n);
    return q;
}

// A quad across the gear's width, from the outline point (r0, a0) to
// (r1, a1); inward: facing the axis (the hole), else away from it.
inline mesh_quad side_quad(float r0, float a0, float r1, float a1, float half, bool inward) {
    mesh_quad q{};
    const float x0 = r0 * std::cos(a0), y0 = r0 * std::sin(a0);
    const float x1 = r1 * std::cos(a1), y1 = r1 * std::sin(a1);
    set3(q.p[0], x0, y0, half);
    set3(q.p[1], x0, y0, -half);
    set3(q.p[2], x1, y1, -half);
    set3(q.p[3], x1, y1, half);
    float nx = y1 - y0, ny = x0 - x1;  // the outline runs counter-clockwise
    const float len = std::sqrt(nx * nx + ny * ny);
    nx /= len;
    ny /= len;
    const float s = inward ? -1.0f : 1.0f;
    set3(q.face, s * nx, s * ny, 0);
    const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    set3(q.vert[0], s * c0, s * s0, 0);
    set3(q.vert[1], s * c0, s * s0, 0);
    set3(q.vert[2], s * c1, s * s1, 0);
    set3(q.vert[3], s * c1, s * s1, 0);
    return q;
}

// A gear: a hole of radius hole, teeth rising from radius root to tip,
// width across. 11 quads a tooth: 3 on each face, 4 round the outline, 1
// in the hole.
inline std::vector<mesh_quad> gear(float hole, float root, float tip, float width, int teeth) {
    std::vector<mesh_quad> q;
    const float half = width / 2;
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(teeth);
    for (int i = 0; i < teeth; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = a0 + step / 4, a2 = a0 + step / 2,
                    a3 = a0 + 3 * step / 4, a4 = a0 + step;
        for (float z : {half, -half}) {
            q.push_back(face_quad({hole, root, root, hole}, {a0, a0, a3, a3}, z));
            q.push_back(face_quad({hole, root, root, hole}, {a3, a3, a4, a4}, z));
            q.push_back(face_quad({root, tip, tip, root}, {a0, a1, a2, a3}, z));
        }
        q.push_back(side_quad(root, a0, tip, a1, half, false));
        q.push_back(side_quad(tip, a1, tip, a2, half, false));
        q.push_back(side_quad(tip, a2, root, a3, half, false));
        q.push_back(side_quad(root, a3, root, a4, half, false));
        q.push_back(side_quad(hole, a4, hole, a0, half, true));
    }
    return q;
}

// A box of half sides hx, hy, hz: 6 quads, normals out of each face (the
// same at every corner).
inline std::vector<mesh_quad> box(float hx, float hy, float hz) {
    std::vector<mesh_quad> q;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {1.0f, -1.0f}) {
            mesh_quad f{};
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float h[3] = {hx, hy, hz};
            static const float cu[4] = {-1, 1, 1, -1}, cv[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i) {
                const int k = s > 0 ? i : 3 - i;
                f.p[i][axis] = s * h[axis];
                f.p[i][u] = cu[k] * h[u];
                f.p[i][v] = cv[k] * h[v];
                set3(f.vert[i], 0, 0, 0);
                f.vert[i][axis] = s;
            }
            set3(f.face, 0, 0, 0);
            f.face[axis] = s;
            q.push_back(f);
        }
    return q;
}

}  // namespace detail

// Built once, on first use.
inline const mesh_scene &gears_scene() {
    static const mesh_scene s = [] {
        mesh_scene m;
        m.objects.push_back({detail::gear(1.0f, 4.0f, 5.0f, 1.0f, 40), {0.8f, 0.1f, 0.0f}, -3.0f, -2.0f, 0, 0.06f, 0});
        m.objects.push_back({detail::gear(0.5f, 2.0f, 3.0f, 2.0f, 24), {0.0f, 0.8f, 0.2f}, 5.2f, -2.0f, 0, -0.1f, 3.75f});
        m.objects.push_back({detail::gear(1.3f, 2.0f, 3.0f, 0.5f, 24), {0.2f, 0.2f, 1.0f}, -3.1f, 6.2f, 0, -0.1f, 0});
        m.distance = 24;
        m.tilt = 20;
        m.yaw = 30;
        return m;
    }();
    return s;
}

inline const mesh_scene &large_scene() {
    static const mesh_scene s = [] {
        mesh_scene m;
        // The backdrop: a flat box far behind, larger than the view there.
        m.objects.push_back({detail::box(40.0f, 24.0f, 0.5f), {0.5f, 0.5f, 0.6f}, 0, 0, -20.0f, 0, 0});
        m.objects.push_back({detail::box(5.0f, 5.0f, 5.0f), {0.9f, 0.6f, 0.3f}, 0, 0, 0, 0.05f, 10.0f});
        m.distance = 14;
        m.tilt = 25;
        m.yaw = 35;
        return m;
    }();
    return s;
}

// How far object o has turned at demo time t (ms), in degrees.
inline float turn_degrees(const mesh_object &o, unsigned t) {
    return std::fmod(o.phase + o.degrees_per_ms * static_cast<float>(t % 3600000u), 360.0f);
}

inline int quad_count(const mesh_scene &s) {
    int n = 0;
    for (const mesh_object &o : s.objects) n += static_cast<int>(o.quads.size());
    return n;
}

}  // namespace bench

#endif
