#include "select.h"

#include <algorithm>
#include <cmath>

namespace tq::gl {

namespace {

// The room a clipped polygon needs: a vertex more for each plane.
constexpr int most_planes = 12;

std::array<double, 4> mix(const std::array<double, 4> &a, const std::array<double, 4> &b, double t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t};
}

// A window depth in 0..1 as the hit records give it: scaled to 0..2^32 - 1
// and rounded.
GLuint record_z(double z) { return GLuint(std::llround(std::clamp(z, 0.0, 1.0) * 4294967295.0)); }

}  // namespace

void selection::start() {
    count_ = 0;
    hits_ = 0;
    depth_ = 0;
    hit_ = false;
    min_z_ = 1;
    max_z_ = 0;
}

GLint selection::finish() {
    write_hit();
    const GLint result = count_ > std::size_t(std::max<GLsizei>(size_, 0)) ? -1 : hits_;
    start();
    return result;
}

GLenum selection::init_names() {
    write_hit();
    depth_ = 0;
    return GL_NO_ERROR;
}

GLenum selection::load_name(GLuint name) {
    if (depth_ == 0) return GL_INVALID_OPERATION;
    write_hit();
    names_[std::size_t(depth_ - 1)] = name;
    return GL_NO_ERROR;
}

GLenum selection::push_name(GLuint name) {
    write_hit();
    if (depth_ >= max_depth) return GL_STACK_OVERFLOW;
    names_[std::size_t(depth_++)] = name;
    return GL_NO_ERROR;
}

GLenum selection::pop_name() {
    write_hit();
    if (depth_ == 0) return GL_STACK_UNDERFLOW;
    --depth_;
    return GL_NO_ERROR;
}

void selection::hit(double z) {
    hit_ = true;
    min_z_ = std::min(min_z_, z);
    max_z_ = std::max(max_z_, z);
}

// Words past the buffer are counted, not written: the count tells
// finish() that the records did not fit.
void selection::write(GLuint word) {
    if (buffer_ && count_ < std::size_t(std::max<GLsizei>(size_, 0))) buffer_[count_] = word;
    ++count_;
}

// A record: the number of names, the least and the greatest depth, the
// names from the bottom of the stack.
void selection::write_hit() {
    if (!hit_) return;
    write(GLuint(depth_));
    write(record_z(min_z_));
    write(record_z(max_z_));
    for (int i = 0; i < depth_; ++i) write(names_[std::size_t(i)]);
    ++hits_;
    hit_ = false;
    min_z_ = 1;
    max_z_ = 0;
}

// The six planes of the view volume, -w <= x, y, z <= w, then the user
// planes, as the distance of a clip position inside each: at least 0
// inside.
double selection::distance(const clip4 &c, int plane) const {
    if (plane >= 6) {
        const std::array<double, 4> &u = view_.user_planes[std::size_t(plane - 6)];
        return ((u[0] * c[0] + u[1] * c[1]) + u[2] * c[2]) + u[3] * c[3];
    }
    const double s = (plane & 1) ? -c[std::size_t(plane / 2)] : c[std::size_t(plane / 2)];
    return c[3] + s;
}

double selection::window_z(const clip4 &c) const {
    const double n = c[2] / c[3];
    return std::clamp(n * (view_.far_z - view_.near_z) / 2 + (view_.near_z + view_.far_z) / 2, 0.0, 1.0);
}

void selection::point(const clip4 &a) {
    if (!(a[3] > 0)) return;
    for (int p = 0; p < plane_count(); ++p)
        if (!(distance(a, p) >= 0)) return;
    hit(window_z(a));
}

// The part of the segment inside every plane, by its parameters there.
void selection::line(const clip4 &a, const clip4 &b) {
    double t0 = 0, t1 = 1;
    for (int p = 0; p < plane_count(); ++p) {
        const double da = distance(a, p), db = distance(b, p);
        if (!(da >= 0) && !(db >= 0)) return;  // wholly outside (NaN too)
        if (da < 0) t0 = std::max(t0, da / (da - db));
        else if (db < 0) t1 = std::min(t1, da / (da - db));
        if (t0 > t1) return;
    }
    const clip4 p0 = mix(a, b, t0), p1 = mix(a, b, t1);
    if (!(p0[3] > 0) || !(p1[3] > 0)) return;
    hit(window_z(p0));
    hit(window_z(p1));
}

// Clipped to each plane in turn (Sutherland and Hodgman), each vertex
// keeping whether the edge from it is a boundary edge: an edge cut by a
// plane stays one up to the cut, and the new edge along the plane is not
// one. What is left is culled by its winding in the window. A face kept
// and filled is a hit at every vertex's depth left; one drawn as lines or
// points is hit by its boundary edges, or the vertices they start, as
// drawing them would be.
void selection::polygon(const clip4 *v, int n, const bool *edges) {
    constexpr int room = max_polygon + most_planes;
    struct corner {
        clip4 c;
        bool edge;
    };
    std::array<corner, room> buffers[2];
    for (int i = 0; i < n; ++i) buffers[0][std::size_t(i)] = {v[i], edges ? edges[i] : true};
    int count = n, from = 0;
    for (int p = 0; p < plane_count() && count > 0; ++p) {
        const std::array<corner, room> &in = buffers[from];
        std::array<corner, room> &out = buffers[from ^ 1];
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const corner &a = in[std::size_t(i)], &b = in[std::size_t((i + 1) % count)];
            const double da = distance(a.c, p), db = distance(b.c, p);
            if (da >= 0 && kept < room) out[std::size_t(kept++)] = a;
            if ((da >= 0) != (db >= 0) && kept < room)
                out[std::size_t(kept++)] = {mix(a.c, b.c, da / (da - db)), da < 0 && a.edge};
        }
        count = kept;
        from ^= 1;
    }
    if (count < 3) return;
    const std::array<corner, room> &c = buffers[from];
    double area = 0;
    for (int i = 0; i < count; ++i) {
        const clip4 &a = c[std::size_t(i)].c, &b = c[std::size_t((i + 1) % count)].c;
        if (!(a[3] > 0)) return;
        area += a[0] / a[3] * (b[1] / b[3]) - b[0] / b[3] * (a[1] / a[3]);
    }
    const bool back = (area > 0) != view_.front_ccw;
    if (view_.cull && (view_.cull_face == GL_FRONT_AND_BACK || (view_.cull_face == GL_BACK) == back)) return;
    const GLenum mode = back ? view_.back_mode : view_.front_mode;
    for (int i = 0; i < count; ++i) {
        const corner &a = c[std::size_t(i)];
        if (mode == GL_FILL || a.edge) hit(window_z(a.c));
        if (mode == GL_LINE && a.edge) hit(window_z(c[std::size_t((i + 1) % count)].c));
    }
}

void selection::begin(GLenum mode, const select_view &view) {
    view_ = view;
    mode_ = mode;
    held_count_ = 0;
    seen_ = 0;
}

void selection::vertex(const std::array<float, 4> &f, bool edge) {
    const clip4 c{f[0], f[1], f[2], f[3]};
    const int i = seen_++;
    switch (mode_) {
    case GL_POINTS: point(c); return;
    case GL_LINES:
        if (i % 2 == 1) line(held_[0], c);
        else held_[0] = c;
        return;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        if (i == 0) first_ = c;
        else line(held_[0], c);
        held_[0] = c;
        return;
    case GL_TRIANGLES:
        held_[std::size_t(i % 3)] = c;
        edges_[std::size_t(i % 3)] = edge;
        if (i % 3 == 2) polygon(held_.data(), 3, edges_.data());
        return;
    case GL_TRIANGLE_STRIP:
        if (i >= 2) {
            // Every other triangle taken in the opposite order, so all
            // wind as the first.
            const clip4 t[3] = {i % 2 ? held_[1] : held_[0], i % 2 ? held_[0] : held_[1], c};
            polygon(t, 3);
        }
        if (i >= 2) held_[0] = held_[1];
        held_[std::size_t(i >= 1 ? 1 : 0)] = c;
        return;
    case GL_TRIANGLE_FAN:
        if (i == 0) {
            first_ = c;
            return;
        }
        if (i >= 2) {
            const clip4 t[3] = {first_, held_[0], c};
            polygon(t, 3);
        }
        held_[0] = c;
        return;
    case GL_QUADS:
        held_[std::size_t(i % 4)] = c;
        edges_[std::size_t(i % 4)] = edge;
        if (i % 4 == 3) polygon(held_.data(), 4, edges_.data());
        return;
    case GL_QUAD_STRIP:
        if (i >= 2) held_[std::size_t(i % 2 ? 3 : 2)] = c;
        else held_[std::size_t(i)] = c;
        if (i >= 3 && i % 2 == 1) {
            const clip4 q[4] = {held_[0], held_[1], held_[3], held_[2]};
            polygon(q, 4);
            held_[0] = held_[2];
            held_[1] = held_[3];
        }
        return;
    case GL_POLYGON:
        if (held_count_ < max_polygon) {
            edges_[std::size_t(held_count_)] = edge;
            held_[std::size_t(held_count_++)] = c;
        }
        return;
    default: return;
    }
}

void selection::end() {
    if (mode_ == GL_LINE_LOOP && seen_ >= 2) line(held_[0], first_);
    if (mode_ == GL_POLYGON && held_count_ >= 3) polygon(held_.data(), held_count_, edges_.data());
    held_count_ = 0;
    seen_ = 0;
}

}  // namespace tq::gl
