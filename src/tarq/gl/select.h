// Selection (glRenderMode(GL_SELECT)): the name stack, the hit records
// written into the program's buffer, and the primitives of glBegin/glEnd
// assembled, clipped to the view volume and culled as drawing would, for
// the window depths of the hits. Nothing here draws.
#ifndef TARQ_GL_SELECT_H
#define TARQ_GL_SELECT_H

#include <tarq/gl.h>

#include <array>
#include <cstddef>

namespace tq::gl {

// What the primitives of one glBegin/glEnd are seen with.
struct select_view {
    double near_z = 0, far_z = 1;  // the depth range
    bool cull = false;             // GL_CULL_FACE
    GLenum cull_face = GL_BACK;
    bool front_ccw = true;                             // glFrontFace(GL_CCW)
    GLenum front_mode = GL_FILL, back_mode = GL_FILL;  // glPolygonMode's
    // The enabled user clip planes in clip coordinates: a position is
    // inside where its product with the plane is at least 0.
    std::array<std::array<double, 4>, 6> user_planes{};
    int user_plane_count = 0;
};

class selection {
public:
    static constexpr int max_depth = 64;  // GL_MAX_NAME_STACK_DEPTH

    void set_buffer(GLsizei size, GLuint *buffer) {
        size_ = size;
        buffer_ = buffer;
    }
    bool has_buffer() const { return buffer_ != nullptr; }
    GLsizei buffer_size() const { return size_; }
    GLuint *buffer() const { return buffer_; }
    int depth() const { return depth_; }

    // Entering selection: no records, an empty name stack.
    void start();
    // Leaving it: the pending hit's record written; the number of records,
    // or -1 when they did not fit in the buffer.
    GLint finish();

    // The name stack's calls: each first writes a pending hit's record.
    // GL's error for the call, or GL_NO_ERROR.
    GLenum init_names();
    GLenum load_name(GLuint name);
    GLenum push_name(GLuint name);
    GLenum pop_name();

    // A window depth (0..1) of something that lies in the view volume.
    void hit(double z);

    // One glBegin/glEnd: its vertices' clip coordinates in order.
    void begin(GLenum mode, const select_view &view);
    // edge: whether the vertex starts a boundary edge (glEdgeFlag), read
    // for separate triangles, quads and polygons as GL reads it.
    void vertex(const std::array<float, 4> &clip, bool edge);
    void end();

private:
    using clip4 = std::array<double, 4>;
    void write(GLuint word);
    void write_hit();
    void point(const clip4 &a);
    void line(const clip4 &a, const clip4 &b);
    // A polygon of n vertices in the winding order given (n <= max_polygon),
    // edges[i] for the edge from vertex i (null: every edge).
    void polygon(const clip4 *v, int n, const bool *edges = nullptr);
    double window_z(const clip4 &c) const;
    double distance(const clip4 &c, int plane) const;
    int plane_count() const { return 6 + view_.user_plane_count; }

    GLuint *buffer_ = nullptr;
    GLsizei size_ = 0;
    std::size_t count_ = 0;  // words written, those past the buffer too
    GLint hits_ = 0;
    std::array<GLuint, max_depth> names_{};
    int depth_ = 0;
    bool hit_ = false;
    double min_z_ = 1, max_z_ = 0;

    // The primitive being assembled.
    static constexpr int max_polygon = 256;  // a polygon keeps its first 256 vertices
    select_view view_{};
    GLenum mode_ = GL_POINTS;
    std::array<clip4, max_polygon> held_{};
    std::array<bool, max_polygon> edges_{};
    int held_count_ = 0;  // vertices in held_ (GL_POLYGON: all of them)
    int seen_ = 0;        // vertices since glBegin
    clip4 first_{};       // a loop's first vertex, a fan's centre
};

}  // namespace tq::gl

#endif
