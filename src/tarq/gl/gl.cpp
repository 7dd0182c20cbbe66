// The GL 1.1 front end: GL's state, errors and primitive assembly over
// tarq's global context. The matrices and the lit colours are computed
// here (gl_math.cpp); tarq gets the products, and one polygon per GL
// primitive with its final colours, under its own lighting off.
#include <tarq/gl.h>
#include <tarq/tarq.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <vector>

#include "../prefetch.h"
#include "gl_state.h"
#include "select.h"

struct tqgl_context {
    int width = 0, height = 0;
};

namespace tq::gl {
void call_list(unsigned list);
namespace {

constexpr int modelview_depth = 32, projection_depth = 2, texture_depth = 2;
constexpr int max_polygon = TQ_MAX_POLYGON_VERTICES;

struct vertex {
    std::array<float, 3> obj;   // object position over w
    std::array<float, 4> clip;  // for the facing of two-sided lighting
    std::array<float, 4> front, back;
    std::array<float, 2> tex;
    bool edge = true;  // starts a boundary edge (glEdgeFlag)
};

// A vertex as glVertex captured it: its position, texture coordinate and
// unlit colour as `v`, and what its lighting reads (the normal as given,
// the materials by index into state_t::pending_materials). `lit`: colours
// still to be computed; `facing`: the clip position is needed (both are
// then in state_t::lit_*).
struct held_vertex {
    vertex v;
    std::array<float, 3> normal;
    int material;
    bool lit, facing;
};
// A glBegin/glEnd batch of held vertices: its mode and what glBegin worked
// out for it, up to vertex `end` of the held ones; `begun` when an earlier
// flush already started it in tarq, `ended` once glEnd has come.
struct held_batch {
    GLenum mode;
    bool lines, need_facing;
    int end;
    bool begun, ended;
};

struct client_array {
    bool enabled = false;
    int size = 4;
    GLenum type = GL_FLOAT;
    int stride = 0;  // as given; 0 means tightly packed
    const unsigned char *pointer = nullptr;
};
enum { vertex_array,
       color_array,
       normal_array,
       texcoord_array,
       edge_flag_array,
       array_count };

// One call compiled into a display list, with its arguments.
enum class op {
    begin,
    init_names,
    load_name,
    push_name,
    pop_name,
    end,
    vertex,
    color,
    normal,
    texcoord,
    material,
    light,
    light_model,
    enable,
    disable,
    shade_model,
    front_face,
    cull_face,
    matrix_mode,
    load,
    mult,
    push,
    pop,
    call_list,
    color_material,
    depth_mask,
    blend_func,
    clear,
    clear_color,
    clear_depth,
    depth_func,
    viewport,
    depth_range,
    clip_plane,
    bind_texture,
    point_size,
    line_width,
    line_stipple,
    polygon_mode,
    polygon_offset,
    push_attrib,
    pop_attrib,
    raster_pos,
    bitmap,
    draw_pixels,
    tex_gen,
    edge_flag,
    alpha_func,
    scissor,
    color_mask,
    fog,
    tex_env,
    tex_parameter,
    hint,
    copy_pixels,
    tex_image,
    tex_sub_image,
    copy_tex_image,
    copy_tex_sub_image,
    list_base,
    prioritize,
    pixel_zoom,
    map,
    map_grid,
    eval_coord,
    eval_mesh,
    eval_point
};
struct command {
    op what;
    std::array<GLenum, 2> e;
    std::array<float, 16> f;
    std::array<double, 4> d;
    std::vector<unsigned char> bytes{};  // a bitmap's or an image's, rows packed to 1 byte
};
constexpr int max_list_nesting = 64;

// A texture object: its parameters, and the image of level 0 as tarq's
// 0xAARRGGBB words (kept for glTexSubImage2D), uploaded to tarq's texture
// `tq`. Other levels are kept as sizes only, for GL's completeness rule.
constexpr int max_texture_size = 1024, max_texture_levels = 11;
struct gl_texture {
    GLenum target = GL_TEXTURE_2D;  // GL_TEXTURE_1D or GL_TEXTURE_2D, fixed at the first binding
    int tq = 0;                     // tarq's id once an image exists
    int width = 0, height = 0, border = 0;
    GLenum base = 0;  // GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_INTENSITY, GL_RGB or GL_RGBA; 0: no image
    std::vector<std::uint32_t> image;
    std::array<std::array<int, 2>, max_texture_levels> levels{};  // sizes given, {0, 0} for none
    std::array<GLint, max_texture_levels> formats{};              // internal formats as given, 0 for none
    std::array<int, max_texture_levels> borders{};
    GLenum min_filter = GL_NEAREST_MIPMAP_LINEAR, mag_filter = GL_LINEAR;
    GLenum wrap_s = GL_REPEAT, wrap_t = GL_REPEAT;
    std::array<float, 4> border_color{0, 0, 0, 0};
    float priority = 1;
};

// An evaluator's map: its orders along u and v (1 along v for a curve), its
// domain and its control points of k floats each, copied from the caller's
// strides so that point (i, j), i along u, lies at (i * vorder + j) * k, the
// order glGetMap gives them in. GL_MAX_EVAL_ORDER is 30.
constexpr int eval_targets = 9, max_eval_order = 30;
// The most floats a map keeps: 30 x 30 points of 4.
constexpr std::size_t max_map_points = std::size_t(max_eval_order) * max_eval_order * 4;
struct eval_map {
    int uorder = 1, vorder = 1;
    float u1 = 0, u2 = 1, v1 = 0, v2 = 1;
    std::vector<float> points;
};
struct eval_grid {
    int un = 1, vn = 1;
    float u1 = 0, u2 = 1, v1 = 0, v2 = 1;
};
// The components of each target (GL_MAP1_COLOR_4 + index, in GL's order:
// colour, index, normal, texture coordinates of 1 to 4, vertex of 3 and 4).
constexpr std::array<int, eval_targets> eval_components{4, 1, 3, 1, 2, 3, 4, 3, 4};
// The index of a map target of `dims` dimensions (GL_MAP1_* or GL_MAP2_*),
// or -1 for another name.
int map_index(GLenum target, int dims) {
    const GLenum first = dims == 1 ? GL_MAP1_COLOR_4 : GL_MAP2_COLOR_4;
    return target >= first && target < first + eval_targets ? int(target - first) : -1;
}

// GL's initial maps: order 1, the one point of each kind.
std::array<eval_map, eval_targets> initial_maps() {
    const std::array<std::vector<float>, eval_targets> points{{{1, 1, 1, 1},
                                                               {1},
                                                               {0, 0, 1},
                                                               {0},
                                                               {0, 0},
                                                               {0, 0, 0},
                                                               {0, 0, 0, 1},
                                                               {0, 0, 0},
                                                               {0, 0, 0, 1}}};
    std::array<eval_map, eval_targets> maps{};
    for (int i = 0; i < eval_targets; ++i) maps[std::size_t(i)].points = points[std::size_t(i)];
    return maps;
}

gl_texture one_dimensional() {
    gl_texture t;
    t.target = GL_TEXTURE_1D;
    return t;
}

// One texture coordinate's generation: its switch, its mode and its two
// planes (the eye plane in eye space, as glTexGen transformed it).
struct tex_gen {
    bool enabled = false;
    GLenum mode = GL_EYE_LINEAR;
    std::array<float, 4> object{}, eye{};
};
using tex_gens = std::array<tex_gen, 4>;
// GL's initial planes: s = x, t = y, r = q = 0.
constexpr tex_gens initial_gens{{{false, GL_EYE_LINEAR, {1, 0, 0, 0}, {1, 0, 0, 0}},
                                 {false, GL_EYE_LINEAR, {0, 1, 0, 0}, {0, 1, 0, 0}},
                                 {false, GL_EYE_LINEAR, {0, 0, 0, 0}, {0, 0, 0, 0}},
                                 {false, GL_EYE_LINEAR, {0, 0, 0, 0}, {0, 0, 0, 0}}}};

constexpr std::size_t cap_count = 57;  // the capabilities glEnable takes (all_caps)

// What glPushAttrib keeps: the groups' state as the front end holds it,
// and the mask saying which groups to give back. The texture group keeps
// the parameters of the textures bound at the push (1D and 2D).
struct attributes {
    GLbitfield mask = 0;
    std::array<float, 4> color{}, texcoord{};
    std::array<float, 3> normal{};
    bool edge_flag = true;
    // Every capability glEnable takes, in all_caps's order.
    std::array<bool, cap_count> enables{};
    tex_gens gens = initial_gens;
    std::array<light, max_lights> lights{};
    std::array<material, 2> materials{};
    light_model model{};
    GLenum color_material_face = 0, color_material_mode = 0, shade_model = 0;
    GLenum depth_func = 0, blend_src = 0, blend_dst = 0, alpha_func = 0;
    bool depth_mask = true;
    double clear_depth = 1;
    float alpha_ref = 0;
    std::array<float, 4> clear_color{};
    std::array<bool, 4> color_mask{};
    GLenum cull_face = 0, front_face = 0;
    std::array<GLenum, 2> polygon_mode{};
    float offset_factor = 0, offset_units = 0;
    float line_width = 1, point_size = 1;
    int stipple_factor = 1;
    GLushort stipple_pattern = 0;
    GLenum fog_mode = 0;
    float fog_density = 1, fog_start = 0, fog_end = 1, fog_index = 0;
    std::array<float, 4> fog_color{};
    std::array<GLenum, 5> hints{};
    std::array<float, 2> zoom{};
    eval_grid grid1{}, grid2{};
    std::array<int, 4> scissor_box{}, viewport{};
    std::array<double, 2> depth_range{};
    GLenum matrix_mode = 0;
    std::array<std::array<double, 4>, 6> clip_planes{};
    GLuint bound_texture = 0, bound_texture_1d = 0, list_base = 0;
    GLenum env_mode = 0;
    std::array<float, 4> env_color{};
    // The bound textures' parameters: GL_TEXTURE_2D's, then GL_TEXTURE_1D's.
    struct texture_parameters {
        GLenum min_filter = 0, mag_filter = 0, wrap_s = 0, wrap_t = 0;
        std::array<float, 4> border_color{};
        float priority = 1;
    };
    std::array<texture_parameters, 2> textures{};
};
// What glPushClientAttrib keeps.
struct client_attributes {
    GLbitfield mask = 0;
    int pack_alignment = 4, unpack_alignment = 4;
    std::array<client_array, array_count> arrays{};
};
constexpr int attrib_depth = 16;

struct state_t {
    tqgl_context *ctx = nullptr;  // the context that exists
    bool current = false;
    GLenum error = GL_NO_ERROR;

    std::array<mat4, modelview_depth> modelview{};
    std::array<mat4, projection_depth> projection{};
    std::array<mat4, texture_depth> texture{};
    int modelview_top = 0, projection_top = 0, texture_top = 0;
    GLenum matrix_mode = GL_MODELVIEW;
    bool matrices_dirty = true;

    std::array<int, 4> viewport{};
    std::array<double, 2> depth_range{0, 1};
    std::array<std::array<double, 4>, 6> clip_planes{};  // in eye space, as GL keeps them

    // Capabilities the front end keeps (tarq's own are read back from it).
    bool lighting = false, color_material = false, normalize = false, texture_2d = false, texture_1d = false;
    bool cull = false, depth_test = false, blend = false, dither = true;
    std::array<bool, 6> clip_enabled{};
    bool alpha_test = false, scissor = false, fog = false, line_stipple = false, polygon_offset_fill = false;
    // Accepted and kept for glIsEnabled, not drawn.
    bool stencil = false, polygon_offset_line = false, polygon_offset_point = false;
    bool line_smooth = false, point_smooth = false, polygon_smooth = false;

    std::array<float, 4> color{1, 1, 1, 1};
    std::array<float, 3> normal{0, 0, 1};
    std::array<float, 4> texcoord{0, 0, 0, 1};
    bool edge_flag = true;

    // The raster position: window x, y, z and clip w, whether it is
    // valid, and the colour and texture coordinate it took.
    std::array<float, 4> raster{0, 0, 0, 1};
    bool raster_valid = true;
    std::array<float, 4> raster_color{1, 1, 1, 1};
    std::array<float, 4> raster_texcoord{0, 0, 0, 1};

    tex_gens gens = initial_gens;  // texture coordinate generation of s, t, r and q

    std::array<light, max_lights> lights{};
    lights_terms light_terms{};  // of `lights`, prepared by glBegin under lighting
    std::array<material, 2> materials{};
    light_model model{};
    GLenum color_material_face = GL_FRONT_AND_BACK, color_material_mode = GL_AMBIENT_AND_DIFFUSE;

    GLenum shade_model = GL_SMOOTH, front_face = GL_CCW, cull_face = GL_BACK;
    GLenum depth_func = GL_LESS, blend_src = GL_ONE, blend_dst = GL_ZERO;
    bool depth_mask = true;
    std::array<float, 4> clear_color{0, 0, 0, 0};
    double clear_depth = 1;
    int pack_alignment = 4, unpack_alignment = 4;

    // Points, lines, polygon modes and offset, handed to tarq where it
    // draws them (docs/gl.md).
    float point_size = 1, line_width = 1;
    int stipple_factor = 1;
    GLushort stipple_pattern = 0xFFFF;
    std::array<GLenum, 2> polygon_mode{GL_FILL, GL_FILL};  // front, back
    float offset_factor = 0, offset_units = 0;
    // Evaluators: the maps of GL_MAP1_COLOR_4 .. GL_MAP1_VERTEX_4 and of
    // GL_MAP2_*, their switches, GL_AUTO_NORMAL and the two grids.
    std::array<eval_map, eval_targets> map1 = initial_maps(), map2 = initial_maps();
    std::array<bool, eval_targets> map1_on{}, map2_on{};
    bool auto_normal = false;
    eval_grid grid1{}, grid2{};
    std::array<float, 2> zoom{1, 1};  // glPixelZoom
    // glHint's modes, GL_PERSPECTIVE_CORRECTION_HINT to GL_FOG_HINT: kept
    // and read back; tarq draws the same for each.
    std::array<GLenum, 5> hints{GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE};
    GLenum alpha_func = GL_ALWAYS;
    float alpha_ref = 0;
    std::array<int, 4> scissor_box{};
    std::array<bool, 4> color_mask{true, true, true, true};
    GLenum fog_mode = GL_EXP;
    float fog_density = 1, fog_start = 0, fog_end = 1, fog_index = 0;
    std::array<float, 4> fog_color{0, 0, 0, 0};

    // Textures: the objects by name (0, the default one, always exists),
    // names handed out by glGenTextures and not yet bound, the binding and
    // the environment.
    std::map<GLuint, gl_texture> textures;
    std::set<GLuint> reserved_textures;
    GLuint bound_texture = 0, bound_texture_1d = 0;
    gl_texture default_1d = one_dimensional();  // texture 0 of GL_TEXTURE_1D
    GLenum env_mode = GL_MODULATE;
    std::array<float, 4> env_color{0, 0, 0, 0};

    // Vertex arrays: vertex, colour, normal, texture coordinate, edge flag.
    std::array<client_array, array_count> arrays{};

    // The attribute stacks (glPushAttrib, glPushClientAttrib).
    std::array<attributes, attrib_depth> attrib_stack{};
    std::array<client_attributes, attrib_depth> client_stack{};
    int attrib_top = 0, client_top = 0;  // entries in use

    // Display lists: the one being compiled, and those that exist.
    bool compiling = false, replaying = false;
    GLuint list_name = 0;
    GLenum list_mode = GL_COMPILE;
    std::vector<command> list;
    std::map<GLuint, std::vector<command>> lists;
    GLuint list_base = 0;
    int call_depth = 0;

    // Room reused from call to call, so that calls a program makes every
    // frame allocate only when one needs more than any before it: the
    // colour buffer's rectangle of the copies, the texel bytes handed to
    // tarq, and a replayed map's control points.
    std::vector<unsigned char> rect_bytes, upload_bytes;
    std::array<float, max_map_points> map_points{};

    // glRenderMode's mode, and what selection keeps.
    GLenum render_mode = GL_RENDER;
    tq::gl::selection select;
    mat4 select_clip{};  // GL's projection times modelview in a selected glBegin

    // Between glBegin and glEnd (`inside`), and the matrices of the
    // vertices given there. The rest is the assembly of the batch whose
    // held vertices are being handed to tarq (start_batch).
    bool inside = false;
    GLenum mode = 0;
    int count = 0;  // vertices since glBegin
    mat4 mv{}, mvp{};
    std::array<float, 9> nm{};
    bool need_facing = false;  // two-sided lighting, or a polygon mode other than fill
    bool lines = false;        // a point or line mode between glBegin and glEnd, drawn by tarq as it comes
    // Filled faces that need no facing are drawn in one of tarq's
    // primitives begun with the batch: `batch` (TQ_TRIANGLES or TQ_QUADS)
    // takes each GL triangle or quad as emit makes it, and `direct`
    // (a smooth strip or fan) hands every vertex to tarq's strip or fan of
    // the same mode, which assembles the same triangles and quads in the
    // same order. 0 and false: one tarq polygon per GL primitive.
    int batch = 0;
    bool direct = false;
    bool texture_identity = true;  // the texture matrix is the identity
    std::array<vertex, max_polygon> buffer{};
    int held = 0;  // vertices kept in `buffer`

    // Vertices held back from tarq (see flush_vertices): what each
    // glVertex captured, the glBegin/glEnd batches they belong to, and the
    // materials they were lit with, one entry per change.
    std::vector<held_vertex> pending;
    std::vector<held_batch> batches;
    std::vector<std::array<material, 2>> pending_materials;
    // What the lighting works out for held vertex i, kept apart from the
    // held vertices themselves so that the threads write only these lines:
    // the front and back colours and the clip position.
    std::vector<std::array<float, 4>> lit_front, lit_back, lit_clip;
    bool material_changed = true;  // the materials differ from the last entry
    bool pending_lit = false;      // some held vertex waits for its colours or clip position
};

state_t *g = nullptr;

void set_error(GLenum e) {
    if (g->error == GL_NO_ERROR) g->error = e;
}

void flush_vertices();

// The entry point's guard: a current context, and outside glBegin/glEnd.
// Every call that passes it may change what held vertices are drawn with
// or read what they draw, so they go to tarq first.
bool ready() {
    if (!g || !g->current) return false;
    if (g->inside) {
        set_error(GL_INVALID_OPERATION);
        return false;
    }
    if (!g->batches.empty()) flush_vertices();
    return true;
}
bool ready_inside() { return g && g->current; }

// True while a list is compiled (and not while one is executed).
bool listing() { return g && g->current && g->compiling && !g->replaying; }

// While a list is compiled (and not while one is executed), appends the
// call; true when the call is then not to be executed (GL_COMPILE). The
// per-vertex calls ask listing() first, so that they build no record.
bool recorded(op what, std::array<GLenum, 2> e = {}, std::array<float, 16> f = {}, std::array<double, 4> d = {}) {
    if (!g || !g->current || !g->compiling || g->replaying) return false;
    g->list.push_back(command{what, e, f, d});
    return g->list_mode == GL_COMPILE;
}

// While a list is compiled, appends an image call with a copy of its
// texels as the unpack alignment reads them (an image of unknown format or
// type, or too large for any texture, is kept without them: its execution
// then gives the error); true when the call is then not to be executed.
bool listed_image(op what, std::array<GLenum, 2> e, std::array<double, 4> d, std::array<float, 3> f, GLsizei width,
                  GLsizei height, GLenum format, GLenum type, const GLvoid *pixels);

mat4 &top() {
    switch (g->matrix_mode) {
    case GL_PROJECTION: return g->projection[g->projection_top];
    case GL_TEXTURE: return g->texture[g->texture_top];
    default: return g->modelview[g->modelview_top];
    }
}

mat4 transpose(const mat4 &m) {
    mat4 t{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t[4 * r + c] = m[4 * c + r];
    return t;
}

// The projection tarq gets: GL's, then the viewport's place in the buffer
// and the depth range folded in as a map of normalised device coordinates
// (left out while they are the whole buffer and 0..1).
mat4 projection_for_tarq() {
    const mat4 &p = g->projection[g->projection_top];
    const std::array<int, 4> &v = g->viewport;
    const double n = g->depth_range[0], f = g->depth_range[1];
    if (v[0] == 0 && v[1] == 0 && v[2] == g->ctx->width && v[3] == g->ctx->height && n == 0 && f == 1) return p;
    const double W = g->ctx->width, H = g->ctx->height;
    mat4 s = identity();
    s[0] = float(v[2] / W);
    s[12] = float((2.0 * v[0] + v[2]) / W - 1);
    s[5] = float(v[3] / H);
    s[13] = float((2.0 * v[1] + v[3]) / H - 1);
    s[10] = float(f - n);
    s[14] = float(f + n - 1);
    return multiply(s, p);
}

void sync_matrices() {
    if (!g->matrices_dirty) return;
    const mat4 p = projection_for_tarq();
    const mat4 &mv = g->modelview[g->modelview_top];
    tq_matrix_mode(TQ_PROJECTION);
    const mat4 pt = transpose(p);
    tq_load_matrix(pt.data());
    tq_matrix_mode(TQ_MODELVIEW);
    const mat4 mvt = transpose(mv);
    tq_load_matrix(mvt.data());
    g->mv = mv;
    g->mvp = multiply(p, mv);
    g->nm = normal_matrix(mv);
    g->matrices_dirty = false;
}

// GL's projection times its modelview: clip coordinates as GL has them.
mat4 gl_clip_matrix() { return multiply(g->projection[g->projection_top], g->modelview[g->modelview_top]); }

// Sets user plane i to a plane given in eye space (glPopAttrib's): tarq
// takes it through an identity modelview, which the next draw replaces.
void set_eye_plane(int i, const std::array<double, 4> &eye) {
    g->clip_planes[std::size_t(i)] = eye;
    const float eq[4] = {float(eye[0]), float(eye[1]), float(eye[2]), float(eye[3])};
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();
    tq_clip_plane(TQ_CLIP_PLANE0 + i, eq);
    g->matrices_dirty = true;
}

// Whether an eye position lies on the kept side of every enabled user
// plane.
bool inside_user_planes(const std::array<float, 4> &eye) {
    for (std::size_t i = 0; i < g->clip_planes.size(); ++i) {
        if (!g->clip_enabled[i]) continue;
        const std::array<double, 4> &p = g->clip_planes[i];
        if (!(((p[0] * eye[0] + p[1] * eye[1]) + p[2] * eye[2]) + p[3] * eye[3] >= 0)) return false;
    }
    return true;
}

// The plane p (a row) times the matrix inv: a plane of the space m maps
// from taken into the space m maps to, inv being m's inverse.
std::array<double, 4> plane_times(const std::array<double, 4> &p, const mat4 &inv) {
    std::array<double, 4> out{};
    for (std::size_t c = 0; c < 4; ++c)
        out[c] = ((p[0] * double(inv[4 * c]) + p[1] * double(inv[4 * c + 1])) + p[2] * double(inv[4 * c + 2])) +
                 p[3] * double(inv[4 * c + 3]);
    return out;
}

// The select view's user planes: the enabled eye planes in clip
// coordinates, through the inverse of the projection.
void user_planes_in_clip(tq::gl::select_view &view) {
    const mat4 inv = inverse(g->projection[g->projection_top]);
    view.user_plane_count = 0;
    for (std::size_t i = 0; i < g->clip_planes.size(); ++i)
        if (g->clip_enabled[i])
            view.user_planes[std::size_t(view.user_plane_count++)] = plane_times(g->clip_planes[i], inv);
}

void set_cap(int cap, bool on) {
    if (on) tq_enable(cap);
    else tq_disable(cap);
}

// A rectangle in buffer pixels from the top-left, y down, clamped to the
// buffer: x0 <= x < x1, y0 <= y < y1.
struct rect {
    int x0, y0, x1, y1;
};

// GL's window rectangle (x, y from the bottom-left) as a buffer rectangle.
rect window_rect(long x, long y, long w, long h) {
    const long W = g->ctx->width, H = g->ctx->height;
    auto clamp = [](long v, long hi) { return int(v < 0 ? 0 : (v > hi ? hi : v)); };
    const int x0 = clamp(x, W), x1 = clamp(x + w, W);
    const int y0 = clamp(H - (y + h), H), y1 = clamp(H - y, H);
    return {x0, y0, x1 < x0 ? x0 : x1, y1 < y0 ? y0 : y1};
}

// tarq's scissor: the viewport, which GL's clipping keeps every primitive
// inside (tarq clips to the whole buffer), and GL's scissor box while
// GL_SCISSOR_TEST is on. Off while that is the whole buffer.
void update_scissor() {
    const std::array<int, 4> &v = g->viewport;
    rect r = window_rect(v[0], v[1], v[2], v[3]);
    if (g->scissor) {
        const std::array<int, 4> &b = g->scissor_box;
        const rect s = window_rect(b[0], b[1], b[2], b[3]);
        r = {r.x0 > s.x0 ? r.x0 : s.x0, r.y0 > s.y0 ? r.y0 : s.y0, r.x1 < s.x1 ? r.x1 : s.x1, r.y1 < s.y1 ? r.y1 : s.y1};
        if (r.x1 < r.x0) r.x1 = r.x0;
        if (r.y1 < r.y0) r.y1 = r.y0;
    }
    const bool whole = r.x0 == 0 && r.y0 == 0 && r.x1 == g->ctx->width && r.y1 == g->ctx->height;
    set_cap(TQ_SCISSOR_TEST, !whole);
    if (!whole) tq_scissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
}

void reset_tarq() {
    tq_init();
    tq_viewport(0, 0, g->ctx->width, g->ctx->height);
    tq_enable(TQ_CLIPPING);
    tq_enable(TQ_PERSPECTIVE_CORRECTION);
    tq_enable(TQ_SUBPIXEL_PRECISION);
    tq_disable(TQ_LIGHTING);
    tq_disable(TQ_DEPTH_TEST);
    tq_disable(TQ_CULL_FACE);
    tq_front_face(TQ_CCW);
    tq_cull_face(TQ_BACK);
    tq_shade_model(TQ_SMOOTH);
    tq_depth_mask(1);
    tq_blend_func(TQ_ONE, TQ_ZERO);
    tq_clear_depth(1.0f);
}

// --- colour material and lighting ---------------------------------------

// The current colour c into the fields of the materials glColorMaterial
// names. Only a field whose bits change marks the materials changed: held
// vertices share an entry of state_t::pending_materials while the colour
// they take stays the same. c comes by value, as the caller formed it:
// read back from g->color just after its stores, it could not be forwarded
// from them and would wait for every older store to reach the cache.
void apply_color_material(const std::array<float, 4> c) {
    if (!g->color_material) return;
    auto take = [&c](std::array<float, 4> &field) {
        if (std::memcmp(field.data(), c.data(), sizeof c) == 0) return;
        field = c;
        g->material_changed = true;
    };
    for (int face = 0; face < 2; ++face) {
        const GLenum mine = face == 0 ? GL_FRONT : GL_BACK;
        if (g->color_material_face != mine && g->color_material_face != GL_FRONT_AND_BACK) continue;
        material &m = g->materials[face];
        switch (g->color_material_mode) {
        case GL_EMISSION: take(m.emission); break;
        case GL_AMBIENT: take(m.ambient); break;
        case GL_DIFFUSE: take(m.diffuse); break;
        case GL_SPECULAR: take(m.specular); break;
        default:
            take(m.ambient);
            take(m.diffuse);
            break;
        }
    }
}
void apply_color_material() { apply_color_material(g->color); }

float clamp01(float v) { return v > 1 ? 1 : (v >= 0 ? v : 0); }

// --- textures --------------------------------------------------------------

// The texture bound to `target` (GL_TEXTURE_1D or GL_TEXTURE_2D).
gl_texture &bound(GLenum target = GL_TEXTURE_2D) {
    if (target == GL_TEXTURE_1D) return g->bound_texture_1d ? g->textures[g->bound_texture_1d] : g->default_1d;
    return g->textures[g->bound_texture];
}

bool texture_target(GLenum target) { return target == GL_TEXTURE_1D || target == GL_TEXTURE_2D; }

bool needs_mipmaps(GLenum filter) { return filter != GL_NEAREST && filter != GL_LINEAR; }

// GL's rule: a minification filter that reads mipmaps needs every level
// from 0 down to 1 x 1, each half the one before; otherwise texturing is
// off for the object.
bool complete(const gl_texture &t) {
    if (!t.tq || t.width < 1 || t.height < 1) return false;
    if (!needs_mipmaps(t.min_filter)) return true;
    int w = t.width, h = t.height;
    for (int k = 1; k < max_texture_levels && (w > 1 || h > 1); ++k) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        if (t.levels[k][0] != w || t.levels[k][1] != h) return false;
    }
    return true;
}

// What glBegin hands tarq of the texture state: texturing on with the
// bound object's image when GL would sample it, and the channels the
// environment replaces rather than modulates.
void setup_texturing() {
    const mat4 &tm = g->texture[g->texture_top];
    g->texture_identity = tm == identity();
    // GL_TEXTURE_2D, when on, decides alone; else GL_TEXTURE_1D. A 1D
    // texture is drawn as tarq's image of one row, which every t reads.
    const gl_texture *chosen = nullptr;
    if (g->texture_2d) {
        const auto it = g->textures.find(g->bound_texture);
        if (it != g->textures.end()) chosen = &it->second;
    } else if (g->texture_1d) {
        chosen = &bound(GL_TEXTURE_1D);
    }
    const bool on = chosen && complete(*chosen);
    set_cap(TQ_TEXTURE_2D, on);
    if (!on) return;
    const gl_texture &t = *chosen;
    tq_bind_texture(0, t.tq);
    // tarq filters level 0 alone: a mipmapping filter by its own kind
    // (GL_NEAREST_MIPMAP_* nearest, GL_LINEAR_MIPMAP_* linear).
    auto filter = [](GLenum f) {
        return f == GL_LINEAR || f == GL_LINEAR_MIPMAP_NEAREST || f == GL_LINEAR_MIPMAP_LINEAR ? TQ_LINEAR : TQ_NEAREST;
    };
    auto wrap = [](GLenum w) { return w == GL_CLAMP ? TQ_CLAMP : w == GL_CLAMP_TO_EDGE ? TQ_CLAMP_TO_EDGE
                                                                                       : TQ_REPEAT; };
    tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, filter(t.min_filter));
    tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, filter(t.mag_filter));
    tq_tex_parameter(TQ_TEXTURE_WRAP_S, wrap(t.wrap_s));
    tq_tex_parameter(TQ_TEXTURE_WRAP_T, t.target == GL_TEXTURE_1D ? TQ_REPEAT : wrap(t.wrap_t));
    const std::array<float, 4> &b = t.border_color;
    tq_tex_border_color(b[0], b[1], b[2], b[3]);
    // tarq's texture functions are GL's for the base formats it has;
    // GL_BLEND is drawn as GL_MODULATE (docs/gl.md).
    tq_tex_env(g->env_mode == GL_REPLACE ? TQ_REPLACE : g->env_mode == GL_DECAL ? TQ_DECAL
                                                                                : TQ_MODULATE);
}

// The base format of a GL 1.1 internal format (1 to 4 components, the base
// names and the sized ones), or 0 if it is not one.
GLenum base_format(GLint f) {
    switch (f) {
    case 1:
    case GL_LUMINANCE: return GL_LUMINANCE;
    case 2:
    case GL_LUMINANCE_ALPHA: return GL_LUMINANCE_ALPHA;
    case 3:
    case GL_RGB:
    case GL_R3_G3_B2: return GL_RGB;
    case 4:
    case GL_RGBA: return GL_RGBA;
    case GL_ALPHA: return GL_ALPHA;
    case GL_INTENSITY: return GL_INTENSITY;
    default: break;
    }
    if (f >= GL_ALPHA4 && f <= GL_ALPHA16) return GL_ALPHA;
    if (f >= GL_LUMINANCE4 && f <= GL_LUMINANCE16) return GL_LUMINANCE;
    if (f >= GL_LUMINANCE4_ALPHA4 && f <= GL_LUMINANCE16_ALPHA16) return GL_LUMINANCE_ALPHA;
    if (f >= GL_INTENSITY4 && f <= GL_INTENSITY16) return GL_INTENSITY;
    if (f >= GL_RGB4 && f <= GL_RGB16) return GL_RGB;
    if (f >= GL_RGBA2 && f <= GL_RGBA16) return GL_RGBA;
    return 0;
}

// Components per pixel of a client format, 0 if it is not one taken here.
int format_components(GLenum format) {
    switch (format) {
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    default: return 0;
    }
}

// The client image's pixel (i, j) as tarq's texel word for base format
// `base`: components read as GL converts them (bytes over 255, floats
// clamped to 0..1), grouped into R, G, B, A (A = 1, the others 0, where
// the format has none), then the channels the base format keeps; a
// channel it lacks is full, so that tarq's modulation leaves the
// fragment's as it is.
class image_reader {
public:
    image_reader(const GLvoid *pixels, int width, GLenum format, GLenum type, int alignment)
        : p_(static_cast<const unsigned char *>(pixels)), format_(format), n_(format_components(format)), size_(type == GL_FLOAT ? 4 : 1) {
        const std::size_t bytes = std::size_t(width) * std::size_t(n_) * std::size_t(size_);
        const std::size_t a = size_ >= alignment ? std::size_t(size_) : std::size_t(alignment);
        row_ = (bytes + a - 1) / a * a;
    }

    std::uint32_t texel(int i, int j, GLenum base) const {
        std::array<float, 4> c{0, 0, 0, 1};
        std::array<float, 4> in{};
        for (int k = 0; k < n_; ++k) in[k] = component(i, j, k);
        switch (format_) {
        case GL_RED: c[0] = in[0]; break;
        case GL_GREEN: c[1] = in[0]; break;
        case GL_BLUE: c[2] = in[0]; break;
        case GL_ALPHA: c[3] = in[0]; break;
        case GL_LUMINANCE: c = {in[0], in[0], in[0], 1}; break;
        case GL_LUMINANCE_ALPHA: c = {in[0], in[0], in[0], in[1]}; break;
        case GL_RGB: c = {in[0], in[1], in[2], 1}; break;
        default: c = in; break;
        }
        std::uint32_t r = 255, gr = 255, b = 255, a = 255;
        switch (base) {
        case GL_ALPHA: a = byte(c[3]); break;
        case GL_LUMINANCE: r = gr = b = byte(c[0]); break;
        case GL_LUMINANCE_ALPHA:
            r = gr = b = byte(c[0]);
            a = byte(c[3]);
            break;
        case GL_INTENSITY: r = gr = b = a = byte(c[0]); break;
        case GL_RGB:
            r = byte(c[0]);
            gr = byte(c[1]);
            b = byte(c[2]);
            break;
        default:
            r = byte(c[0]);
            gr = byte(c[1]);
            b = byte(c[2]);
            a = byte(c[3]);
            break;
        }
        return a << 24 | r << 16 | gr << 8 | b;
    }

private:
    float component(int i, int j, int k) const {
        if (!p_) return 0;  // no image given: GL leaves the texels undefined, here 0
        const unsigned char *q = p_ + std::size_t(j) * row_ + (std::size_t(i) * std::size_t(n_) + std::size_t(k)) * std::size_t(size_);
        if (size_ == 1) return float(*q) / 255.0f;
        float f = 0;
        std::memcpy(&f, q, sizeof f);
        return f;
    }
    static std::uint32_t byte(float c) { return std::uint32_t(std::lround(double(c > 1 ? 1 : (c >= 0 ? c : 0)) * 255.0)); }

    const unsigned char *p_;
    GLenum format_;
    int n_, size_;
    std::size_t row_ = 0;
};

bool power_of_two(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The checks the image calls share: the target each takes, format, type.
bool texture_call_valid(GLenum target, GLenum wanted, GLenum format, GLenum type) {
    if (target != wanted || format_components(format) == 0 || (type != GL_UNSIGNED_BYTE && type != GL_FLOAT)) {
        set_error(GL_INVALID_ENUM);
        return false;
    }
    return true;
}

// tarq's texel format of a base format: intensity as RGBA, every byte the
// intensity, so that GL's functions give what it specifies for intensity.
int tarq_format(GLenum base) {
    return base == GL_RGB               ? TQ_RGB
           : base == GL_LUMINANCE       ? TQ_LUMINANCE
           : base == GL_ALPHA           ? TQ_ALPHA
           : base == GL_LUMINANCE_ALPHA ? TQ_LUMINANCE_ALPHA
                                        : TQ_RGBA;
}

// The kept words of t's texels (x, y) to (x + w, y + h) as bytes of tarq's
// `format`, rows packed, in the context's upload bytes; null when memory
// runs out.
const unsigned char *texel_bytes(const gl_texture &t, int format, int x, int y, int w, int h) {
    const int n = format == TQ_RGB ? 3 : format == TQ_RGBA          ? 4
                                     : format == TQ_LUMINANCE_ALPHA ? 2
                                                                    : 1;
    std::vector<unsigned char> &bytes = g->upload_bytes;
    try {
        bytes.resize(std::size_t(w) * std::size_t(h) * std::size_t(n));
    } catch (const std::bad_alloc &) {
        set_error(GL_OUT_OF_MEMORY);
        return nullptr;
    }
    unsigned char *o = bytes.data();
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const std::uint32_t word = t.image[std::size_t(j) * std::size_t(t.width) + std::size_t(i)];
            const auto r = static_cast<unsigned char>(word >> 16), gr = static_cast<unsigned char>(word >> 8);
            const auto b = static_cast<unsigned char>(word), a = static_cast<unsigned char>(word >> 24);
            switch (format) {
            case TQ_RGB: *o++ = r, *o++ = gr, *o++ = b; break;
            case TQ_LUMINANCE: *o++ = r; break;
            case TQ_ALPHA: *o++ = a; break;
            case TQ_LUMINANCE_ALPHA: *o++ = r, *o++ = a; break;
            default: *o++ = r, *o++ = gr, *o++ = b, *o++ = a; break;
            }
        }
    tq_pixel_store(TQ_UNPACK_ALIGNMENT, 1);
    return bytes.data();
}

// Hands level 0 of t to tarq, giving it a tarq texture first.
void upload(gl_texture &t) {
    if (!t.tq) {
        int id = 0;
        tq_gen_textures(1, &id);
        if (!id) return set_error(GL_OUT_OF_MEMORY);
        t.tq = id;
    }
    tq_bind_texture(0, t.tq);
    const int format = tarq_format(t.base);
    if (const unsigned char *bytes = texel_bytes(t, format, 0, 0, t.width, t.height))
        tq_tex_image_format(t.width, t.height, format, bytes);
}

// Hands the texels (x, y) to (x + w, y + h) of level 0 to tarq's image of
// t, which has that level's size already: a program that replaces part of
// an image every frame has only that part converted, into tarq's words in
// place.
void upload_rect(gl_texture &t, int x, int y, int w, int h) {
    if (!t.tq) return upload(t);
    if (w <= 0 || h <= 0) return;
    tq_bind_texture(0, t.tq);
    const int format = tarq_format(t.base);
    if (const unsigned char *bytes = texel_bytes(t, format, x, y, w, h)) tq_tex_sub_image(x, y, w, h, format, bytes);
}

// A wrap, filter or environment value given as a float or an integer.
GLenum as_enum(float v) { return v >= 0 && v < 65536 ? GLenum(v) : 0; }

void tex_parameter(GLenum target, GLenum pname, const float *p) {
    if (!p || recorded(op::tex_parameter, {target, pname}, {p[0], p[1], p[2], p[3]})) return;
    if (!ready()) return;
    if (!texture_target(target)) return set_error(GL_INVALID_ENUM);
    gl_texture &t = bound(target);
    const GLenum e = as_enum(p[0]);
    switch (pname) {
    case GL_TEXTURE_MIN_FILTER:
        if (e != GL_NEAREST && e != GL_LINEAR && (e < GL_NEAREST_MIPMAP_NEAREST || e > GL_LINEAR_MIPMAP_LINEAR))
            return set_error(GL_INVALID_ENUM);
        t.min_filter = e;
        break;
    case GL_TEXTURE_MAG_FILTER:
        if (e != GL_NEAREST && e != GL_LINEAR) return set_error(GL_INVALID_ENUM);
        t.mag_filter = e;
        break;
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
        if (e != GL_REPEAT && e != GL_CLAMP && e != GL_CLAMP_TO_EDGE) return set_error(GL_INVALID_ENUM);
        (pname == GL_TEXTURE_WRAP_S ? t.wrap_s : t.wrap_t) = e;
        break;
    case GL_TEXTURE_BORDER_COLOR:
        for (int k = 0; k < 4; ++k) t.border_color[k] = clamp01(p[k]);
        break;
    case GL_TEXTURE_PRIORITY: t.priority = clamp01(p[0]); break;
    default: set_error(GL_INVALID_ENUM); break;
    }
}

void tex_env(GLenum target, GLenum pname, const float *p) {
    if (!p || recorded(op::tex_env, {target, pname}, {p[0], p[1], p[2], p[3]})) return;
    if (!ready()) return;
    if (target != GL_TEXTURE_ENV) return set_error(GL_INVALID_ENUM);
    if (pname == GL_TEXTURE_ENV_COLOR) {
        for (int k = 0; k < 4; ++k) g->env_color[k] = clamp01(p[k]);
        return;
    }
    if (pname != GL_TEXTURE_ENV_MODE) return set_error(GL_INVALID_ENUM);
    const GLenum e = as_enum(p[0]);
    if (e != GL_MODULATE && e != GL_DECAL && e != GL_BLEND && e != GL_REPLACE) return set_error(GL_INVALID_ENUM);
    g->env_mode = e;
}

// --- primitive assembly --------------------------------------------------

// One vertex to tarq in colour c.
void send(const vertex &v, const std::array<float, 4> &c) {
    // tarq truncates c x 255 to a level, GL rounds it: half a level
    // more gives GL's level (at most 255.5, so 1.0 still gives 255).
    constexpr float half = 0.5f / 255.0f;
    tq_color4(c[0] + half, c[1] + half, c[2] + half, c[3] + half);
    tq_tex_coord(v.tex[0], v.tex[1]);
    tq_vertex(v.obj[0], v.obj[1], v.obj[2]);
}

// GL rounds a width or size to whole pixels and draws at least one.
float at_least_one(float v) { return v < 1.5f ? 1.0f : v; }

// Starts one of tarq's line or point primitives with GL's current width,
// size and stipple. Under flat shading tarq colours a segment by the
// vertex that ends it, GL's provoking vertex for every line mode (the
// first vertex for the segment closing a loop); polygons get their
// provoking colour on every vertex here instead, so tarq stays smooth for
// them.
void begin_lines(int prim) {
    tq_line_width(at_least_one(g->line_width));
    tq_point_size(at_least_one(g->point_size));
    tq_line_stipple(g->stipple_factor, g->stipple_pattern);
    if (g->shade_model == GL_FLAT) tq_shade_model(TQ_FLAT);
    tq_begin(prim);
}
void end_lines() {
    if (g->shade_model == GL_FLAT) tq_shade_model(TQ_SMOOTH);
}

int tarq_line_mode(GLenum mode) {
    switch (mode) {
    case GL_POINTS: return TQ_POINTS;
    case GL_LINES: return TQ_LINES;
    case GL_LINE_STRIP: return TQ_LINE_STRIP;
    case GL_LINE_LOOP: return TQ_LINE_LOOP;
    default: return 0;
    }
}

// One GL primitive of n vertices to tarq, with the colours of the face it
// shows and, under flat shading, every vertex in the colour of `provoking`.
// A face in line or point mode with some edges not on the boundary: each
// run of marked edges as one line strip (the edge from vertex i to the
// next is drawn when vertex i is marked), or the marked vertices as
// points. `flat`: the provoking colour, else each vertex's own.
void emit_flagged(const vertex *const *v, int n, GLenum mode, const std::array<float, 4> *flat, bool back) {
    auto colour = [&](int i) -> const std::array<float, 4> & { return flat ? *flat : (back ? v[i]->back : v[i]->front); };
    if (mode == GL_POINT) {
        begin_lines(TQ_POINTS);
        for (int i = 0; i < n; ++i)
            if (v[i]->edge) send(*v[i], colour(i));
        tq_end();
        end_lines();
        return;
    }
    // Start the first run after an unmarked vertex, so that a run that
    // wraps past the last vertex stays one strip.
    int start = 0;
    while (start < n && v[start]->edge) ++start;
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        if (!v[i]->edge) continue;
        begin_lines(TQ_LINE_STRIP);
        int j = i;
        send(*v[j], colour(j));
        do {
            j = (j + 1) % n;
            send(*v[j], colour(j));
        } while (v[j]->edge && j != start);
        tq_end();
        end_lines();
        k += (j - i + n) % n - 1;
    }
}

void emit(const vertex *const *v, int n, const vertex &provoking) {
    const bool flat = g->shade_model == GL_FLAT;
    if (g->batch) {
        for (int i = 0; i < n; ++i) send(*v[i], flat ? provoking.front : v[i]->front);
        return;
    }
    bool back = false;
    if (g->need_facing) {
        // The orientation in window coordinates is the sign of the
        // determinant of the clip (x, y, w) of the first three vertices,
        // for any part of the polygon in front of the eye.
        const std::array<float, 4> &a = v[0]->clip, &b = v[1]->clip, &c = v[2]->clip;
        const double det = double(a[0]) * (double(b[1]) * c[3] - double(b[3]) * c[1]) -
                           double(a[1]) * (double(b[0]) * c[3] - double(b[3]) * c[0]) +
                           double(a[3]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
        const bool ccw = det > 0;
        back = ccw != (g->front_face == GL_CCW);
    }
    const GLenum mode = g->polygon_mode[back ? 1 : 0];
    if (mode != GL_FILL) {
        // tarq culls filled polygons only: the edges or corners of a face
        // GL_CULL_FACE removes are left out here.
        if (g->cull && (g->cull_face == GL_FRONT_AND_BACK || (g->cull_face == GL_BACK) == back)) return;
        // Edge flags mark the boundary of independent triangles, quads and
        // polygons only (strips and fans ignore them, as GL has it).
        const bool flags = g->mode == GL_TRIANGLES || g->mode == GL_QUADS || g->mode == GL_POLYGON;
        bool every = true;
        for (int i = 0; i < n && flags; ++i) every = every && v[i]->edge;
        if (!every) return emit_flagged(v, n, mode, flat ? &(back ? provoking.back : provoking.front) : nullptr, back);
        begin_lines(mode == GL_LINE ? TQ_LINE_LOOP : TQ_POINTS);
    } else {
        tq_begin(TQ_POLYGON);
    }
    const std::array<float, 4> &pc = back ? provoking.back : provoking.front;
    for (int i = 0; i < n; ++i) send(*v[i], flat ? pc : (back ? v[i]->back : v[i]->front));
    tq_end();
    if (mode != GL_FILL) end_lines();
}

void assemble() {
    std::array<vertex, max_polygon> &b = g->buffer;
    const int k = g->count;  // vertices so far, the new one included
    const int h = g->held;   // index of the new one in `buffer`
    switch (g->mode) {
    case GL_TRIANGLES:
        if (h == 2) {
            const vertex *v[3] = {&b[0], &b[1], &b[2]};
            emit(v, 3, b[2]);
            g->held = 0;
            return;
        }
        break;
    case GL_QUADS:
        if (h == 3) {
            const vertex *v[4] = {&b[0], &b[1], &b[2], &b[3]};
            emit(v, 4, b[3]);
            g->held = 0;
            return;
        }
        break;
    case GL_TRIANGLE_STRIP:
        if (k >= 3) {
            // b[0], b[1], b[2] are the last three; odd triangles swap the first two.
            const bool odd = (k - 3) % 2 == 1;
            const vertex *v[3] = {odd ? &b[1] : &b[0], odd ? &b[0] : &b[1], &b[2]};
            emit(v, 3, b[2]);
            b[0] = b[1];
            b[1] = b[2];
            g->held = 2;
            return;
        }
        break;
    case GL_TRIANGLE_FAN:
        if (k >= 3) {
            const vertex *v[3] = {&b[0], &b[1], &b[2]};
            emit(v, 3, b[2]);
            b[1] = b[2];
            g->held = 2;
            return;
        }
        break;
    case GL_QUAD_STRIP:
        if (k >= 4 && k % 2 == 0) {
            const vertex *v[4] = {&b[0], &b[1], &b[3], &b[2]};
            emit(v, 4, b[3]);
            b[0] = b[2];
            b[1] = b[3];
            g->held = 2;
            return;
        }
        break;
    case GL_POLYGON: break;  // drawn by glEnd
    default:                 // points and lines go to tarq as they come, in the front colour
        send(b[0], b[0].front);
        g->held = 0;
        return;
    }
    g->held = h + 1;
}

// The tarq primitive start_batch begins for the filled faces of g->mode, when
// they need no facing (see state_t::batch). Under flat shading a strip or
// fan goes as separate triangles or quads, each vertex in its face's
// provoking colour, since a vertex shared by two faces may need two.
void begin_batch() {
    g->batch = 0;
    g->direct = false;
    if (g->lines || g->need_facing) return;
    const bool smooth = g->shade_model != GL_FLAT;
    int strip = 0;
    switch (g->mode) {
    case GL_TRIANGLES: g->batch = TQ_TRIANGLES; break;
    case GL_QUADS: g->batch = TQ_QUADS; break;
    case GL_TRIANGLE_STRIP: strip = TQ_TRIANGLE_STRIP; break;
    case GL_TRIANGLE_FAN: strip = TQ_TRIANGLE_FAN; break;
    case GL_QUAD_STRIP: strip = TQ_QUAD_STRIP; break;
    default: return;  // a polygon is drawn whole by glEnd
    }
    if (strip && smooth) {
        g->direct = true;
        tq_begin(strip);
        return;
    }
    if (strip) g->batch = strip == TQ_QUAD_STRIP ? TQ_QUADS : TQ_TRIANGLES;
    tq_begin(g->batch);
}

// The normal n in eye space through the normal matrix m (each row summed
// left to right), made unit length under GL_NORMALIZE: what the lighting
// equation and the sphere map take.
std::array<float, 3> eye_normal(const std::array<float, 9> &m, const std::array<float, 3> &n, bool normalize) {
    std::array<float, 3> e{};
    for (int r = 0; r < 3; ++r) e[r] = (m[r] * n[0] + m[3 + r] * n[1]) + m[6 + r] * n[2];
    if (normalize) {
        const float len = float(std::sqrt(double((e[0] * e[0] + e[1] * e[1]) + e[2] * e[2])));
        if (len != 0) {
            const float inv = 1 / len;
            e = {e[0] * inv, e[1] * inv, e[2] * inv};
        }
    }
    return e;
}

// The texture coordinates that generation replaces, for the vertex
// (x, y, z, w) as given, with the current normal: a plane's value in
// object or eye coordinates, or the sphere map's s and t from the
// reflection of the eye's direction about the eye-space normal.
void generate(std::array<float, 4> &tc, float x, float y, float z, float w) {
    std::array<float, 4> eye{};
    bool have_eye = false;
    auto eye_position = [&]() {
        if (!have_eye) eye = transform(g->mv, x, y, z, w);
        have_eye = true;
    };
    std::array<float, 2> sphere{};
    bool have_sphere = false;
    for (int k = 0; k < 4; ++k) {
        const tex_gen &t = g->gens[std::size_t(k)];
        if (!t.enabled) continue;
        if (t.mode == GL_OBJECT_LINEAR) {
            const std::array<float, 4> &p = t.object;
            tc[std::size_t(k)] = ((p[0] * x + p[1] * y) + p[2] * z) + p[3] * w;
        } else if (t.mode == GL_EYE_LINEAR) {
            eye_position();
            const std::array<float, 4> &p = t.eye;
            tc[std::size_t(k)] = ((p[0] * eye[0] + p[1] * eye[1]) + p[2] * eye[2]) + p[3] * eye[3];
        } else if (k < 2) {
            if (!have_sphere) {
                eye_position();
                const float len = float(std::sqrt(double((eye[0] * eye[0] + eye[1] * eye[1]) + eye[2] * eye[2])));
                const float inv = len != 0 ? 1 / len : 0;
                const std::array<float, 3> u{eye[0] * inv, eye[1] * inv, eye[2] * inv};
                const std::array<float, 3> n = eye_normal(g->nm, g->normal, g->normalize);
                const float d = (n[0] * u[0] + n[1] * u[1]) + n[2] * u[2];
                const std::array<float, 3> r{u[0] - 2 * n[0] * d, u[1] - 2 * n[1] * d, u[2] - 2 * n[2] * d};
                const float mm =
                    2 * float(std::sqrt(double((r[0] * r[0] + r[1] * r[1]) + (r[2] + 1) * (r[2] + 1))));
                sphere = mm != 0 ? std::array<float, 2>{r[0] / mm + 0.5f, r[1] / mm + 0.5f}
                                 : std::array<float, 2>{0.5f, 0.5f};
                have_sphere = true;
            }
            tc[std::size_t(k)] = sphere[std::size_t(k)];
        }
    }
}
bool generating() { return g->gens[0].enabled || g->gens[1].enabled || g->gens[2].enabled || g->gens[3].enabled; }

// How many held vertices ahead of the last their lines are asked for
// (tq::own_lines: the threads that lit the held vertices and their
// materials read them last).
constexpr std::size_t owned_ahead = 16;

// glVertex: the vertex with what its colours are computed from, held back
// with its batch; flush_vertices lights it and hands it to tarq in order.
// A full store is flushed first (mid-batch too: the batch goes on).
void vertex4(float x, float y, float z, float w) {
    if (listing() && recorded(op::vertex, {}, {x, y, z, w})) return;
    if (!ready_inside() || !g->inside) return;
    if (g->render_mode == GL_SELECT) return g->select.vertex(transform(g->select_clip, x, y, z, w), g->edge_flag);
    if (g->pending.size() == g->pending.capacity()) flush_vertices();
    if (const std::size_t ahead = g->pending.size() + owned_ahead; ahead < g->pending.capacity())
        tq::own_lines(g->pending.data() + ahead, sizeof(held_vertex));
    if (const std::size_t ahead = g->pending_materials.size() + owned_ahead; ahead < g->pending_materials.capacity())
        tq::own_lines(g->pending_materials.data() + ahead, sizeof(std::array<material, 2>));
    held_vertex &p = g->pending.emplace_back();  // within the capacity reserved
    vertex &v = p.v;
    std::array<float, 4> tc = g->texcoord;
    if (generating()) generate(tc, x, y, z, w);
    if (w != 1) {
        const float inv = 1 / w;
        x = x * inv;
        y = y * inv;
        z = z * inv;
    }
    v.obj = {x, y, z};
    v.edge = g->edge_flag;
    if (g->texture_identity) {
        v.tex = {tc[0], tc[1]};
    } else {
        const std::array<float, 4> &t = tc;
        const std::array<float, 4> m = transform(g->texture[g->texture_top], t[0], t[1], t[2], t[3]);
        v.tex = m[3] == 1 ? std::array<float, 2>{m[0], m[1]} : std::array<float, 2>{m[0] / m[3], m[1] / m[3]};
    }
    held_batch &batch = g->batches.back();
    p.lit = g->lighting;
    p.facing = batch.need_facing;
    p.normal = g->normal;
    p.material = 0;
    if (p.lit) {
        // At most one entry a vertex: the store's capacity covers it.
        if (g->material_changed) {
            g->pending_materials.push_back(g->materials);
            g->material_changed = false;
        }
        p.material = int(g->pending_materials.size()) - 1;
    } else {
        v.front = {clamp01(g->color[0]), clamp01(g->color[1]), clamp01(g->color[2]), clamp01(g->color[3])};
        v.back = v.front;
    }
    if (p.lit || p.facing) g->pending_lit = true;
    batch.end = int(g->pending.size());
}

// Vertices lit in one call on one thread at least, about two wake-ups'
// worth of work with two lights; tq_parallel_rows wakes a thread for two
// of these, so the few hundred vertices of a small flush stay on the
// calling thread.
constexpr int light_grain = 128;
// Room for the held vertices and batches: a flush wakes the threads once
// for up to this many vertices.
constexpr std::size_t held_vertices = 4096, held_batches = 512;

// The colours and clip position of held vertices
// [first, last), from the state they were captured under: nothing that
// is read here changes while vertices are held (see ready()). Each vertex
// is worked alone, so any split over threads gives the same bits.
void light_held(void *, int first, int last) {
    const state_t &s = *g;
    for (int i = first; i < last; ++i) {
        const held_vertex &p = s.pending[std::size_t(i)];
        const float x = p.v.obj[0], y = p.v.obj[1], z = p.v.obj[2];
        if (p.lit) {
            const std::array<float, 4> eye = transform(s.mv, x, y, z, 1);
            const std::array<float, 3> e = eye_normal(s.nm, p.normal, s.normalize);
            const std::array<material, 2> &mat = s.pending_materials[std::size_t(p.material)];
            g->lit_front[std::size_t(i)] = shade(eye, e, mat[0], s.lights, s.model, s.light_terms);
            if (s.model.two_side)
                g->lit_back[std::size_t(i)] = shade(eye, {-e[0], -e[1], -e[2]}, mat[1], s.lights, s.model, s.light_terms);
        }
        if (p.facing) g->lit_clip[std::size_t(i)] = transform(s.mvp, x, y, z, 1);
    }
}

// Starts batch b in tarq (what glBegin did before vertices were held).
void start_batch(const held_batch &b) {
    g->mode = b.mode;
    g->lines = b.lines;
    g->need_facing = b.need_facing;
    g->count = 0;
    g->held = 0;
    if (g->lines) begin_lines(tarq_line_mode(b.mode));
    begin_batch();
}

// One lit vertex into the batch's assembly.
void place(const vertex &v) {
    if (g->held >= max_polygon) return;  // a polygon keeps its first 256 vertices, as tarq does
    ++g->count;
    if (g->direct) {
        send(v, v.front);
        return;
    }
    g->buffer[std::size_t(g->held)] = v;
    assemble();
}

// Ends the batch in tarq: draws a polygon, closes a loop.
void finish_batch() {
    if (g->mode == GL_POLYGON && g->held >= 3) {
        const vertex *v[max_polygon];
        for (int i = 0; i < g->held; ++i) v[i] = &g->buffer[std::size_t(i)];
        emit(v, g->held, g->buffer[0]);
    }
    if (g->lines) {
        tq_end();  // closes a loop
        end_lines();
        g->lines = false;
    }
    if (g->batch || g->direct) tq_end();
    g->batch = 0;
    g->direct = false;
    g->held = 0;
}

// Lights the held vertices on tarq's threads, then assembles every held
// batch in order on this one and hands its primitives to tarq. A batch
// still open stays begun, for the vertices still to come.
void flush_vertices() {
    if (g->pending_lit) tq_parallel_rows(0, int(g->pending.size()), light_grain, light_held, nullptr);
    std::size_t i = 0;
    for (const held_batch &b : g->batches) {
        if (!b.begun) start_batch(b);
        for (; i < std::size_t(b.end); ++i) {
            const held_vertex &p = g->pending[i];
            if (!p.lit && !p.facing) {
                place(p.v);
                continue;
            }
            vertex v = p.v;
            if (p.lit) {
                v.front = g->lit_front[i];
                v.back = g->model.two_side ? g->lit_back[i] : v.front;
            }
            if (p.facing) v.clip = g->lit_clip[i];
            place(v);
        }
        if (b.ended) finish_batch();
    }
    const bool open = !g->batches.empty() && !g->batches.back().ended;
    held_batch last = open ? g->batches.back() : held_batch{};
    g->batches.clear();
    if (open) {
        last.begun = true;
        last.end = 0;
        g->batches.push_back(last);
    }
    g->pending.clear();
    g->pending_materials.clear();
    g->material_changed = true;
    g->pending_lit = false;
}

void color4(float r, float gr, float b, float a) {
    if (listing() && recorded(op::color, {}, {r, gr, b, a})) return;
    if (!ready_inside()) return;
    const std::array<float, 4> c{r, gr, b, a};
    g->color = c;
    apply_color_material(c);
}

void normal3(float x, float y, float z) {
    if (listing() && recorded(op::normal, {}, {x, y, z})) return;
    if (!ready_inside()) return;
    g->normal = {x, y, z};
}

void texcoord4(float s, float t, float r, float q) {
    if (listing() && recorded(op::texcoord, {}, {s, t, r, q})) return;
    if (!ready_inside()) return;
    g->texcoord = {s, t, r, q};
}

float ub(GLubyte v) { return float(v) / 255.0f; }
// GL maps the integer range onto -1..1: 2^31 - 1 to 1.0.
float si(GLint v) { return float((2.0 * v + 1) / 4294967295.0); }
float sb(GLbyte v) { return float((2.0 * v + 1) / 255.0); }
float ss(GLshort v) { return float((2.0 * v + 1) / 65535.0); }
float us(GLushort v) { return float(v / 65535.0); }
float ui(GLuint v) { return float(v / 4294967295.0); }

// --- vertex arrays -------------------------------------------------------

int type_size(GLenum type) {
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT: return 4;
    case GL_DOUBLE: return 8;
    default: return 0;
    }
}

// Component k of element i; integers are mapped onto -1..1 or 0..1 when
// `normalized` (colours, normals), taken as they are otherwise.
float fetch(const client_array &a, int i, int k, bool normalized) {
    const std::size_t step = a.stride ? std::size_t(a.stride) : std::size_t(a.size) * std::size_t(type_size(a.type));
    const unsigned char *p = a.pointer + step * std::size_t(i) + std::size_t(k) * std::size_t(type_size(a.type));
    switch (a.type) {
    case GL_BYTE: {
        signed char v;
        std::memcpy(&v, p, 1);
        return normalized ? float((2.0 * v + 1) / 255.0) : float(v);
    }
    case GL_UNSIGNED_BYTE: return normalized ? float(*p) / 255.0f : float(*p);
    case GL_SHORT: {
        short v;
        std::memcpy(&v, p, 2);
        return normalized ? float((2.0 * v + 1) / 65535.0) : float(v);
    }
    case GL_UNSIGNED_SHORT: {
        unsigned short v;
        std::memcpy(&v, p, 2);
        return normalized ? float(v / 65535.0) : float(v);
    }
    case GL_INT: {
        int v;
        std::memcpy(&v, p, 4);
        return normalized ? float((2.0 * v + 1) / 4294967295.0) : float(v);
    }
    case GL_UNSIGNED_INT: {
        unsigned v;
        std::memcpy(&v, p, 4);
        return normalized ? float(v / 4294967295.0) : float(v);
    }
    case GL_DOUBLE: {
        double v;
        std::memcpy(&v, p, 8);
        return float(v);
    }
    default: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

void array_element(int i) {
    const client_array &e = g->arrays[edge_flag_array];
    if (e.enabled && e.pointer) glEdgeFlag(fetch(e, i, 0, false) != 0 ? GL_TRUE : GL_FALSE);
    const client_array &c = g->arrays[color_array];
    if (c.enabled && c.pointer)
        color4(fetch(c, i, 0, true), fetch(c, i, 1, true), fetch(c, i, 2, true),
               c.size == 4 ? fetch(c, i, 3, true) : 1.0f);
    const client_array &n = g->arrays[normal_array];
    if (n.enabled && n.pointer) normal3(fetch(n, i, 0, true), fetch(n, i, 1, true), fetch(n, i, 2, true));
    const client_array &t = g->arrays[texcoord_array];
    if (t.enabled && t.pointer)
        texcoord4(fetch(t, i, 0, false), t.size > 1 ? fetch(t, i, 1, false) : 0.0f,
                  t.size > 2 ? fetch(t, i, 2, false) : 0.0f, t.size > 3 ? fetch(t, i, 3, false) : 1.0f);
    const client_array &v = g->arrays[vertex_array];
    if (v.enabled && v.pointer)
        vertex4(fetch(v, i, 0, false), fetch(v, i, 1, false), v.size > 2 ? fetch(v, i, 2, false) : 0.0f,
                v.size > 3 ? fetch(v, i, 3, false) : 1.0f);
}

// Sets array `which` after GL's checks of size, type and stride.
void set_pointer(int which, GLint size, GLenum type, GLsizei stride, const GLvoid *pointer) {
    if (!ready()) return;
    static const GLenum vertex_types[] = {GL_SHORT, GL_INT, GL_FLOAT, GL_DOUBLE};
    static const GLenum color_types[] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT,
                                         GL_INT, GL_UNSIGNED_INT, GL_FLOAT, GL_DOUBLE};
    static const GLenum normal_types[] = {GL_BYTE, GL_SHORT, GL_INT, GL_FLOAT, GL_DOUBLE};
    const int lo = which == vertex_array ? 2 : which == color_array ? 3
                                           : which == normal_array  ? 3
                                                                    : 1;
    const int hi = which == normal_array ? 3 : 4;
    bool known = false;
    auto check = [&known, type](const GLenum *list, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) known = known || list[i] == type;
    };
    if (which == color_array) check(color_types, std::size(color_types));
    else if (which == normal_array) check(normal_types, std::size(normal_types));
    else check(vertex_types, std::size(vertex_types));
    if (size < lo || size > hi || stride < 0) return set_error(GL_INVALID_VALUE);
    if (!known) return set_error(GL_INVALID_ENUM);
    g->arrays[which].size = size;
    g->arrays[which].type = type;
    g->arrays[which].stride = stride;
    g->arrays[which].pointer = static_cast<const unsigned char *>(pointer);
}

int client_index(GLenum array) {
    switch (array) {
    case GL_VERTEX_ARRAY: return vertex_array;
    case GL_COLOR_ARRAY: return color_array;
    case GL_NORMAL_ARRAY: return normal_array;
    case GL_TEXTURE_COORD_ARRAY: return texcoord_array;
    case GL_EDGE_FLAG_ARRAY: return edge_flag_array;
    default: return -1;
    }
}

int tarq_blend(GLenum f) {
    switch (f) {
    case GL_ZERO: return TQ_ZERO;
    case GL_ONE: return TQ_ONE;
    case GL_SRC_COLOR: return TQ_SRC_COLOR;
    case GL_ONE_MINUS_SRC_COLOR: return TQ_ONE_MINUS_SRC_COLOR;
    case GL_DST_COLOR: return TQ_DST_COLOR;
    case GL_ONE_MINUS_DST_COLOR: return TQ_ONE_MINUS_DST_COLOR;
    case GL_SRC_ALPHA: return TQ_SRC_ALPHA;
    case GL_ONE_MINUS_SRC_ALPHA: return TQ_ONE_MINUS_SRC_ALPHA;
    case GL_DST_ALPHA: return TQ_DST_ALPHA;
    case GL_ONE_MINUS_DST_ALPHA: return TQ_ONE_MINUS_DST_ALPHA;
    default: return -1;
    }
}

// The flag glEnable/glDisable/glIsEnabled address, or null for an unknown cap.
bool *cap_flag(GLenum cap) {
    if (const int m = map_index(cap, 1); m >= 0) return &g->map1_on[std::size_t(m)];
    if (const int m = map_index(cap, 2); m >= 0) return &g->map2_on[std::size_t(m)];
    if (cap >= GL_LIGHT0 && cap <= GL_LIGHT7) return &g->lights[cap - GL_LIGHT0].enabled;
    if (cap >= GL_CLIP_PLANE0 && cap <= GL_CLIP_PLANE5) return &g->clip_enabled[cap - GL_CLIP_PLANE0];
    if (cap >= GL_TEXTURE_GEN_S && cap <= GL_TEXTURE_GEN_Q) return &g->gens[cap - GL_TEXTURE_GEN_S].enabled;
    switch (cap) {
    case GL_LIGHTING: return &g->lighting;
    case GL_COLOR_MATERIAL: return &g->color_material;
    case GL_NORMALIZE: return &g->normalize;
    case GL_TEXTURE_2D: return &g->texture_2d;
    case GL_TEXTURE_1D: return &g->texture_1d;
    case GL_AUTO_NORMAL: return &g->auto_normal;
    case GL_CULL_FACE: return &g->cull;
    case GL_DEPTH_TEST: return &g->depth_test;
    case GL_BLEND: return &g->blend;
    case GL_DITHER: return &g->dither;
    case GL_ALPHA_TEST: return &g->alpha_test;
    case GL_SCISSOR_TEST: return &g->scissor;
    case GL_FOG: return &g->fog;
    case GL_LINE_STIPPLE: return &g->line_stipple;
    case GL_STENCIL_TEST: return &g->stencil;
    case GL_POLYGON_OFFSET_FILL: return &g->polygon_offset_fill;
    case GL_POLYGON_OFFSET_LINE: return &g->polygon_offset_line;
    case GL_POLYGON_OFFSET_POINT: return &g->polygon_offset_point;
    case GL_LINE_SMOOTH: return &g->line_smooth;
    case GL_POINT_SMOOTH: return &g->point_smooth;
    case GL_POLYGON_SMOOTH: return &g->polygon_smooth;
    default: return nullptr;
    }
}

// A capability's flag set, and tarq's switch of it where tarq draws it;
// false for a name that is not a capability.
bool apply_cap(GLenum cap, bool on) {
    bool *flag = cap_flag(cap);
    if (!flag) return false;
    *flag = on;
    if (cap >= GL_CLIP_PLANE0 && cap <= GL_CLIP_PLANE5) set_cap(TQ_CLIP_PLANE0 + int(cap - GL_CLIP_PLANE0), on);
    switch (cap) {
    case GL_CULL_FACE: set_cap(TQ_CULL_FACE, on); break;
    case GL_DEPTH_TEST: set_cap(TQ_DEPTH_TEST, on); break;
    case GL_BLEND: set_cap(TQ_BLEND, on); break;
    case GL_ALPHA_TEST: set_cap(TQ_ALPHA_TEST, on); break;
    case GL_FOG: set_cap(TQ_FOG, on); break;
    case GL_LINE_STIPPLE: set_cap(TQ_LINE_STIPPLE, on); break;
    case GL_POLYGON_OFFSET_FILL: set_cap(TQ_POLYGON_OFFSET_FILL, on); break;
    case GL_SCISSOR_TEST: update_scissor(); break;
    default: break;
    }
    return true;
}

void enable(GLenum cap, bool on) {
    if (recorded(on ? op::enable : op::disable, {cap})) return;
    if (!ready()) return;
    if (!apply_cap(cap, on)) return set_error(GL_INVALID_ENUM);
    if (cap == GL_COLOR_MATERIAL) apply_color_material();
}

// Every capability, and the attribute group (besides GL_ENABLE_BIT) that
// keeps it.
struct cap_group {
    GLenum cap;
    GLbitfield group;
};
constexpr std::array<cap_group, cap_count> all_caps{{
    {GL_LIGHT0, GL_LIGHTING_BIT},
    {GL_LIGHT0 + 1, GL_LIGHTING_BIT},
    {GL_LIGHT0 + 2, GL_LIGHTING_BIT},
    {GL_LIGHT0 + 3, GL_LIGHTING_BIT},
    {GL_LIGHT0 + 4, GL_LIGHTING_BIT},
    {GL_LIGHT0 + 5, GL_LIGHTING_BIT},
    {GL_LIGHT0 + 6, GL_LIGHTING_BIT},
    {GL_LIGHT0 + 7, GL_LIGHTING_BIT},
    {GL_CLIP_PLANE0, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE0 + 1, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE0 + 2, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE0 + 3, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE0 + 4, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE0 + 5, GL_TRANSFORM_BIT},
    {GL_LIGHTING, GL_LIGHTING_BIT},
    {GL_COLOR_MATERIAL, GL_LIGHTING_BIT},
    {GL_NORMALIZE, GL_TRANSFORM_BIT},
    {GL_TEXTURE_2D, GL_TEXTURE_BIT},
    {GL_TEXTURE_1D, GL_TEXTURE_BIT},
    {GL_AUTO_NORMAL, GL_EVAL_BIT},
    {GL_MAP1_COLOR_4, GL_EVAL_BIT},
    {GL_MAP1_INDEX, GL_EVAL_BIT},
    {GL_MAP1_NORMAL, GL_EVAL_BIT},
    {GL_MAP1_TEXTURE_COORD_1, GL_EVAL_BIT},
    {GL_MAP1_TEXTURE_COORD_2, GL_EVAL_BIT},
    {GL_MAP1_TEXTURE_COORD_3, GL_EVAL_BIT},
    {GL_MAP1_TEXTURE_COORD_4, GL_EVAL_BIT},
    {GL_MAP1_VERTEX_3, GL_EVAL_BIT},
    {GL_MAP1_VERTEX_4, GL_EVAL_BIT},
    {GL_MAP2_COLOR_4, GL_EVAL_BIT},
    {GL_MAP2_INDEX, GL_EVAL_BIT},
    {GL_MAP2_NORMAL, GL_EVAL_BIT},
    {GL_MAP2_TEXTURE_COORD_1, GL_EVAL_BIT},
    {GL_MAP2_TEXTURE_COORD_2, GL_EVAL_BIT},
    {GL_MAP2_TEXTURE_COORD_3, GL_EVAL_BIT},
    {GL_MAP2_TEXTURE_COORD_4, GL_EVAL_BIT},
    {GL_MAP2_VERTEX_3, GL_EVAL_BIT},
    {GL_MAP2_VERTEX_4, GL_EVAL_BIT},
    {GL_CULL_FACE, GL_POLYGON_BIT},
    {GL_DEPTH_TEST, GL_DEPTH_BUFFER_BIT},
    {GL_BLEND, GL_COLOR_BUFFER_BIT},
    {GL_DITHER, GL_COLOR_BUFFER_BIT},
    {GL_ALPHA_TEST, GL_COLOR_BUFFER_BIT},
    {GL_SCISSOR_TEST, GL_SCISSOR_BIT},
    {GL_FOG, GL_FOG_BIT},
    {GL_LINE_STIPPLE, GL_LINE_BIT},
    {GL_STENCIL_TEST, GL_STENCIL_BUFFER_BIT},
    {GL_POLYGON_OFFSET_FILL, GL_POLYGON_BIT},
    {GL_POLYGON_OFFSET_LINE, GL_POLYGON_BIT},
    {GL_POLYGON_OFFSET_POINT, GL_POLYGON_BIT},
    {GL_LINE_SMOOTH, GL_LINE_BIT},
    {GL_POINT_SMOOTH, GL_POINT_BIT},
    {GL_POLYGON_SMOOTH, GL_POLYGON_BIT},
    {GL_TEXTURE_GEN_S, GL_TEXTURE_BIT},
    {GL_TEXTURE_GEN_T, GL_TEXTURE_BIT},
    {GL_TEXTURE_GEN_R, GL_TEXTURE_BIT},
    {GL_TEXTURE_GEN_Q, GL_TEXTURE_BIT},
}};
// Every entry given: a short list would end in zeros, which name no capability.
static_assert(all_caps.back().cap != 0);

bool light_index(GLenum light, int &i) {
    if (light < GL_LIGHT0 || light > GL_LIGHT7) {
        set_error(GL_INVALID_ENUM);
        return false;
    }
    i = int(light - GL_LIGHT0);
    return true;
}

bool scalar_light_param(GLenum pname) {
    return pname == GL_SPOT_EXPONENT || pname == GL_SPOT_CUTOFF || pname == GL_CONSTANT_ATTENUATION ||
           pname == GL_LINEAR_ATTENUATION || pname == GL_QUADRATIC_ATTENUATION;
}

// The first n (1 to 4) of p, the rest 0: what a list keeps of a parameter.
std::array<float, 16> first_n(const GLfloat *p, int n) {
    std::array<float, 16> f{};
    for (int i = 0; i < n; ++i) f[i] = p[i];
    return f;
}

void light_v(GLenum which, GLenum pname, const GLfloat *p) {
    if (p && recorded(op::light, {which, pname}, first_n(p, pname == GL_SPOT_DIRECTION ? 3 : scalar_light_param(pname) ? 1
                                                                                                                       : 4))) return;
    if (!ready() || !p) return;
    int i = 0;
    if (!light_index(which, i)) return;
    light &l = g->lights[i];
    const mat4 &mv = g->modelview[g->modelview_top];
    switch (pname) {
    case GL_AMBIENT: std::memcpy(l.ambient.data(), p, sizeof l.ambient); break;
    case GL_DIFFUSE: std::memcpy(l.diffuse.data(), p, sizeof l.diffuse); break;
    case GL_SPECULAR: std::memcpy(l.specular.data(), p, sizeof l.specular); break;
    case GL_POSITION: l.position = transform(mv, p[0], p[1], p[2], p[3]); break;
    case GL_SPOT_DIRECTION: {
        const std::array<float, 4> d = transform(mv, p[0], p[1], p[2], 0);
        l.spot_direction = {d[0], d[1], d[2]};
        break;
    }
    case GL_SPOT_EXPONENT:
        if (p[0] < 0 || p[0] > 128) return set_error(GL_INVALID_VALUE);
        l.spot_exponent = p[0];
        break;
    case GL_SPOT_CUTOFF:
        if ((p[0] < 0 || p[0] > 90) && p[0] != 180) return set_error(GL_INVALID_VALUE);
        l.spot_cutoff = p[0];
        break;
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION:
        if (p[0] < 0) return set_error(GL_INVALID_VALUE);
        (pname == GL_CONSTANT_ATTENUATION ? l.constant : pname == GL_LINEAR_ATTENUATION ? l.linear
                                                                                        : l.quadratic) = p[0];
        break;
    default: set_error(GL_INVALID_ENUM); break;
    }
}

void material_v(GLenum face, GLenum pname, const GLfloat *p) {
    if (p && recorded(op::material, {face, pname}, first_n(p, pname == GL_SHININESS ? 1 : 4))) return;
    if (!ready_inside() || !p) return;
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK) return set_error(GL_INVALID_ENUM);
    g->material_changed = true;
    for (int f = 0; f < 2; ++f) {
        if (face == (f == 0 ? GL_BACK : GL_FRONT)) continue;
        material &m = g->materials[f];
        switch (pname) {
        case GL_EMISSION: std::memcpy(m.emission.data(), p, sizeof m.emission); break;
        case GL_AMBIENT: std::memcpy(m.ambient.data(), p, sizeof m.ambient); break;
        case GL_DIFFUSE: std::memcpy(m.diffuse.data(), p, sizeof m.diffuse); break;
        case GL_SPECULAR: std::memcpy(m.specular.data(), p, sizeof m.specular); break;
        case GL_AMBIENT_AND_DIFFUSE:
            std::memcpy(m.ambient.data(), p, sizeof m.ambient);
            std::memcpy(m.diffuse.data(), p, sizeof m.diffuse);
            break;
        case GL_SHININESS:
            if (p[0] < 0 || p[0] > 128) return set_error(GL_INVALID_VALUE);
            m.shininess = p[0];
            break;
        default: return set_error(GL_INVALID_ENUM);
        }
    }
}

void light_model_v(GLenum pname, const GLfloat *p) {
    if (p && recorded(op::light_model, {pname}, first_n(p, pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1))) return;
    if (!ready() || !p) return;
    switch (pname) {
    case GL_LIGHT_MODEL_AMBIENT: std::memcpy(g->model.ambient.data(), p, sizeof g->model.ambient); break;
    case GL_LIGHT_MODEL_LOCAL_VIEWER: g->model.local_viewer = p[0] != 0; break;
    case GL_LIGHT_MODEL_TWO_SIDE: g->model.two_side = p[0] != 0; break;
    default: set_error(GL_INVALID_ENUM); break;
    }
}

void load(const mat4 &m) {
    if (recorded(op::load, {}, m)) return;
    if (!ready()) return;
    top() = m;
    g->matrices_dirty = true;
}

void mult(const mat4 &m) {
    if (recorded(op::mult, {}, m)) return;
    if (!ready()) return;
    top() = multiply(top(), m);
    g->matrices_dirty = true;
}

mat4 from_doubles(const GLdouble *m) {
    mat4 r{};
    for (int i = 0; i < 16; ++i) r[i] = float(m[i]);
    return r;
}

// State read back: n values through put(i, value) for pname, false if unknown.
template <typename Put>
bool get_state(GLenum pname, Put put) {
    auto matrix = [&put](const mat4 &m) {
        for (int i = 0; i < 16; ++i) put(i, double(m[i]));
    };
    auto four = [&put](const std::array<float, 4> &v) {
        for (int i = 0; i < 4; ++i) put(i, double(v[i]));
    };
    if (bool *flag = cap_flag(pname)) {
        put(0, *flag ? 1 : 0);
        return true;
    }
    if (const int k = client_index(pname); k >= 0) {
        put(0, g->arrays[std::size_t(k)].enabled ? 1 : 0);
        return true;
    }
    // Each array's size, type and stride (as given).
    struct array_names {
        int array;
        GLenum size, type, stride;
    };
    static constexpr array_names arrays[] = {
        {vertex_array, GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE},
        {color_array, GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE},
        {normal_array, 0, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE},
        {texcoord_array, GL_TEXTURE_COORD_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_STRIDE},
        {edge_flag_array, 0, 0, GL_EDGE_FLAG_ARRAY_STRIDE},
    };
    for (const array_names &n : arrays) {
        const client_array &a = g->arrays[std::size_t(n.array)];
        const int v = n.size != 0 && pname == n.size   ? a.size
                      : n.type != 0 && pname == n.type ? int(a.type)
                      : pname == n.stride              ? a.stride
                                                       : -1;
        if (v < 0) continue;
        put(0, v);
        return true;
    }
    switch (pname) {
    case GL_MODELVIEW_MATRIX: matrix(g->modelview[g->modelview_top]); return true;
    case GL_PROJECTION_MATRIX: matrix(g->projection[g->projection_top]); return true;
    case GL_TEXTURE_MATRIX: matrix(g->texture[g->texture_top]); return true;
    case GL_MODELVIEW_STACK_DEPTH: put(0, g->modelview_top + 1); return true;
    case GL_PROJECTION_STACK_DEPTH: put(0, g->projection_top + 1); return true;
    case GL_TEXTURE_STACK_DEPTH: put(0, g->texture_top + 1); return true;
    case GL_MAX_MODELVIEW_STACK_DEPTH: put(0, modelview_depth); return true;
    case GL_MAX_PROJECTION_STACK_DEPTH: put(0, projection_depth); return true;
    case GL_MAX_TEXTURE_STACK_DEPTH: put(0, texture_depth); return true;
    case GL_MATRIX_MODE: put(0, g->matrix_mode); return true;
    case GL_VIEWPORT:
        for (int i = 0; i < 4; ++i) put(i, g->viewport[i]);
        return true;
    case GL_DEPTH_RANGE:
        put(0, g->depth_range[0]);
        put(1, g->depth_range[1]);
        return true;
    case GL_MAX_VIEWPORT_DIMS:
        put(0, TQ_MAX_SIZE);
        put(1, TQ_MAX_SIZE);
        return true;
    case GL_MAX_LIGHTS: put(0, max_lights); return true;
    case GL_ATTRIB_STACK_DEPTH: put(0, g->attrib_top); return true;
    case GL_CLIENT_ATTRIB_STACK_DEPTH: put(0, g->client_top); return true;
    case GL_MAX_ATTRIB_STACK_DEPTH:
    case GL_MAX_CLIENT_ATTRIB_STACK_DEPTH: put(0, attrib_depth); return true;
    case GL_MAX_CLIP_PLANES: put(0, TQ_MAX_CLIP_PLANES); return true;
    case GL_MAX_TEXTURE_SIZE: put(0, max_texture_size); return true;
    case GL_RED_BITS:
    case GL_GREEN_BITS:
    case GL_BLUE_BITS:
    case GL_ALPHA_BITS: put(0, 8); return true;
    case GL_DEPTH_BITS: put(0, 16); return true;
    case GL_CURRENT_COLOR: four(g->color); return true;
    case GL_CURRENT_NORMAL:
        for (int i = 0; i < 3; ++i) put(i, double(g->normal[i]));
        return true;
    case GL_CURRENT_TEXTURE_COORDS: four(g->texcoord); return true;
    case GL_EDGE_FLAG: put(0, g->edge_flag ? 1 : 0); return true;
    case GL_CURRENT_RASTER_POSITION: four(g->raster); return true;
    case GL_CURRENT_RASTER_POSITION_VALID: put(0, g->raster_valid ? 1 : 0); return true;
    case GL_CURRENT_RASTER_COLOR: four(g->raster_color); return true;
    case GL_CURRENT_RASTER_TEXTURE_COORDS: four(g->raster_texcoord); return true;
    case GL_CURRENT_RASTER_DISTANCE: put(0, g->raster[3]); return true;
    case GL_COLOR_CLEAR_VALUE: four(g->clear_color); return true;
    case GL_DEPTH_CLEAR_VALUE: put(0, g->clear_depth); return true;
    case GL_LIGHT_MODEL_AMBIENT: four(g->model.ambient); return true;
    case GL_LIGHT_MODEL_LOCAL_VIEWER: put(0, g->model.local_viewer ? 1 : 0); return true;
    case GL_LIGHT_MODEL_TWO_SIDE: put(0, g->model.two_side ? 1 : 0); return true;
    case GL_COLOR_MATERIAL_FACE: put(0, g->color_material_face); return true;
    case GL_COLOR_MATERIAL_PARAMETER: put(0, g->color_material_mode); return true;
    case GL_SHADE_MODEL: put(0, g->shade_model); return true;
    case GL_FRONT_FACE: put(0, g->front_face); return true;
    case GL_CULL_FACE_MODE: put(0, g->cull_face); return true;
    case GL_DEPTH_FUNC: put(0, g->depth_func); return true;
    case GL_DEPTH_WRITEMASK: put(0, g->depth_mask ? 1 : 0); return true;
    case GL_BLEND_SRC: put(0, g->blend_src); return true;
    case GL_BLEND_DST: put(0, g->blend_dst); return true;
    case GL_PACK_ALIGNMENT: put(0, g->pack_alignment); return true;
    case GL_UNPACK_ALIGNMENT: put(0, g->unpack_alignment); return true;
    case GL_TEXTURE_BINDING_2D: put(0, g->bound_texture); return true;
    case GL_TEXTURE_BINDING_1D: put(0, g->bound_texture_1d); return true;
    case GL_POINT_SIZE: put(0, g->point_size); return true;
    case GL_LINE_WIDTH: put(0, g->line_width); return true;
    case GL_LINE_STIPPLE_PATTERN: put(0, g->stipple_pattern); return true;
    case GL_LINE_STIPPLE_REPEAT: put(0, g->stipple_factor); return true;
    case GL_POLYGON_OFFSET_FACTOR: put(0, g->offset_factor); return true;
    case GL_LIST_BASE: put(0, g->list_base); return true;
    case GL_ZOOM_X: put(0, g->zoom[0]); return true;
    case GL_ZOOM_Y: put(0, g->zoom[1]); return true;
    case GL_MAX_EVAL_ORDER: put(0, max_eval_order); return true;
    case GL_MAP1_GRID_SEGMENTS: put(0, g->grid1.un); return true;
    case GL_MAP2_GRID_SEGMENTS:
        put(0, g->grid2.un);
        put(1, g->grid2.vn);
        return true;
    case GL_MAP1_GRID_DOMAIN:
        put(0, g->grid1.u1);
        put(1, g->grid1.u2);
        return true;
    case GL_MAP2_GRID_DOMAIN:
        put(0, g->grid2.u1);
        put(1, g->grid2.u2);
        put(2, g->grid2.v1);
        put(3, g->grid2.v2);
        return true;
    case GL_LIST_INDEX: put(0, g->compiling ? g->list_name : 0); return true;
    case GL_LIST_MODE: put(0, g->compiling ? g->list_mode : 0); return true;
    case GL_MAX_LIST_NESTING: put(0, max_list_nesting); return true;
    case GL_RENDER_MODE: put(0, g->render_mode); return true;
    case GL_NAME_STACK_DEPTH: put(0, g->select.depth()); return true;
    case GL_MAX_NAME_STACK_DEPTH: put(0, tq::gl::selection::max_depth); return true;
    case GL_SELECTION_BUFFER_SIZE: put(0, g->select.buffer_size()); return true;
    case GL_PERSPECTIVE_CORRECTION_HINT:
    case GL_POINT_SMOOTH_HINT:
    case GL_LINE_SMOOTH_HINT:
    case GL_POLYGON_SMOOTH_HINT:
    case GL_FOG_HINT: put(0, g->hints[pname - GL_PERSPECTIVE_CORRECTION_HINT]); return true;
    case GL_POLYGON_OFFSET_UNITS: put(0, g->offset_units); return true;
    case GL_POLYGON_MODE:
        put(0, g->polygon_mode[0]);
        put(1, g->polygon_mode[1]);
        return true;
    case GL_ALPHA_TEST_FUNC: put(0, g->alpha_func); return true;
    case GL_ALPHA_TEST_REF: put(0, g->alpha_ref); return true;
    case GL_SCISSOR_BOX:
        for (int i = 0; i < 4; ++i) put(i, g->scissor_box[i]);
        return true;
    case GL_COLOR_WRITEMASK:
        for (int i = 0; i < 4; ++i) put(i, g->color_mask[i] ? 1 : 0);
        return true;
    case GL_FOG_MODE: put(0, g->fog_mode); return true;
    case GL_FOG_DENSITY: put(0, g->fog_density); return true;
    case GL_FOG_START: put(0, g->fog_start); return true;
    case GL_FOG_END: put(0, g->fog_end); return true;
    case GL_FOG_INDEX: put(0, g->fog_index); return true;
    case GL_FOG_COLOR: four(g->fog_color); return true;
    default: return false;
    }
}

// GL's conversion of a colour component to an 8-bit level: clamped, times
// 255, rounded to nearest.
std::uint32_t level(float c) { return std::uint32_t(std::lround(double(clamp01(c)) * 255.0)); }

// A value read back as an integer: colours (and depths) by GL's mapping of
// -1..1 onto GLint's range, ((2^32 - 1) c - 1) / 2 truncated (the inverse
// of the one the integer forms of glColor and glMaterial take), others
// rounded to the nearest; clamped to GLint's range.
GLint to_int(double v, bool colour) {
    const double x = colour ? std::trunc((4294967295.0 * v - 1.0) / 2.0) : std::round(v);
    return x != x               ? 0
           : x >= 2147483647.0  ? 2147483647
           : x <= -2147483648.0 ? (-2147483647 - 1)
                                : GLint(x);
}

// The colour buffer's pixels (x, y) to (x + width, y + height), window
// coordinates from the bottom, as RGBA bytes, the bottom row first, in the
// context's rectangle bytes; pixels outside the window are 0. Null when
// memory runs out.
const unsigned char *colour_rect(GLint x, GLint y, GLsizei width, GLsizei height) {
    std::vector<unsigned char> &bytes = g->rect_bytes;
    try {
        bytes.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    } catch (const std::bad_alloc &) {
        set_error(GL_OUT_OF_MEMORY);
        return nullptr;
    }
    const std::uint32_t *src = tq_get_pixel_data();
    if (!src) return bytes.data();
    const int W = g->ctx->width, H = g->ctx->height;
    for (int j = 0; j < height; ++j) {
        const long wy = long(y) + j;
        if (wy < 0 || wy >= H) continue;
        const std::uint32_t *line = src + std::size_t(H - 1 - wy) * std::size_t(W);
        for (int i = 0; i < width; ++i) {
            const long wx = long(x) + i;
            if (wx < 0 || wx >= W) continue;
            const std::uint32_t p = line[wx];
            unsigned char *o = bytes.data() + (std::size_t(j) * std::size_t(width) + std::size_t(i)) * 4;
            o[0] = static_cast<unsigned char>(p >> 16);
            o[1] = static_cast<unsigned char>(p >> 8);
            o[2] = static_cast<unsigned char>(p);
            o[3] = static_cast<unsigned char>(p >> 24);
        }
    }
    return bytes.data();
}

// The texture state read back through put(i, value, colour): n values, or
// false (GL_INVALID_ENUM) for an unknown name.
template <typename Put>
bool texture_parameter(GLenum target, GLenum pname, Put put) {
    const gl_texture &t = bound(target);
    switch (pname) {
    case GL_TEXTURE_MIN_FILTER: put(0, t.min_filter, false); return true;
    case GL_TEXTURE_MAG_FILTER: put(0, t.mag_filter, false); return true;
    case GL_TEXTURE_WRAP_S: put(0, t.wrap_s, false); return true;
    case GL_TEXTURE_WRAP_T: put(0, t.wrap_t, false); return true;
    case GL_TEXTURE_BORDER_COLOR:
        for (int k = 0; k < 4; ++k) put(k, double(t.border_color[k]), true);
        return true;
    case GL_TEXTURE_PRIORITY: put(0, double(t.priority), true); return true;
    case GL_TEXTURE_RESIDENT: put(0, GL_TRUE, false); return true;  // tarq's textures are always in memory
    default: return false;
    }
}

// One level's sizes and format: GL_TEXTURE_WIDTH and GL_TEXTURE_HEIGHT
// with the border, 8 bits for each channel the base format has (every
// internal format is kept at 8 bits a channel), 0 for the others; a level
// without an image reads 0 with one component.
bool level_parameter(GLenum target, GLint level, GLenum pname, GLint &v) {
    const gl_texture &t = bound(target);
    const std::array<int, 2> size = t.levels[std::size_t(level)];
    const bool image = size[0] != 0;
    const int border = image ? t.borders[std::size_t(level)] : 0;
    const GLenum base = image ? base_format(t.formats[std::size_t(level)]) : 0;
    const bool rgb = base == GL_RGB || base == GL_RGBA;
    const bool alpha = base == GL_ALPHA || base == GL_LUMINANCE_ALPHA || base == GL_RGBA;
    const bool luminance = base == GL_LUMINANCE || base == GL_LUMINANCE_ALPHA;
    switch (pname) {
    case GL_TEXTURE_WIDTH: v = image ? size[0] + 2 * border : 0; return true;
    case GL_TEXTURE_HEIGHT: v = image ? size[1] + (t.target == GL_TEXTURE_1D ? 0 : 2 * border) : 0; return true;
    case GL_TEXTURE_BORDER: v = border; return true;
    case GL_TEXTURE_INTERNAL_FORMAT: v = image ? t.formats[std::size_t(level)] : 1; return true;
    case GL_TEXTURE_RED_SIZE:
    case GL_TEXTURE_GREEN_SIZE:
    case GL_TEXTURE_BLUE_SIZE: v = rgb ? 8 : 0; return true;
    case GL_TEXTURE_ALPHA_SIZE: v = alpha ? 8 : 0; return true;
    case GL_TEXTURE_LUMINANCE_SIZE: v = luminance ? 8 : 0; return true;
    case GL_TEXTURE_INTENSITY_SIZE: v = base == GL_INTENSITY ? 8 : 0; return true;
    default: return false;
    }
}

// A light's or a material's values for pname into v (n of them), false
// for a name that is not one of them.
bool light_values(const light &l, GLenum pname, std::array<float, 4> &v, int &n) {
    n = 1;
    switch (pname) {
    case GL_AMBIENT: v = l.ambient, n = 4; return true;
    case GL_DIFFUSE: v = l.diffuse, n = 4; return true;
    case GL_SPECULAR: v = l.specular, n = 4; return true;
    case GL_POSITION: v = l.position, n = 4; return true;
    case GL_SPOT_DIRECTION: v = {l.spot_direction[0], l.spot_direction[1], l.spot_direction[2], 0}, n = 3; return true;
    case GL_SPOT_EXPONENT: v[0] = l.spot_exponent; return true;
    case GL_SPOT_CUTOFF: v[0] = l.spot_cutoff; return true;
    case GL_CONSTANT_ATTENUATION: v[0] = l.constant; return true;
    case GL_LINEAR_ATTENUATION: v[0] = l.linear; return true;
    case GL_QUADRATIC_ATTENUATION: v[0] = l.quadratic; return true;
    default: return false;
    }
}

bool material_values(const material &m, GLenum pname, std::array<float, 4> &v, int &n) {
    n = 4;
    switch (pname) {
    case GL_EMISSION: v = m.emission; return true;
    case GL_AMBIENT: v = m.ambient; return true;
    case GL_DIFFUSE: v = m.diffuse; return true;
    case GL_SPECULAR: v = m.specular; return true;
    case GL_SHININESS: v[0] = m.shininess, n = 1; return true;
    default: return false;
    }
}

// Fragments at window pixels: tarq draws them as points of one pixel at
// the pixels' centres, with the raster position's colour or the image's,
// its texture coordinate and depth, so they go through texturing, fog and
// the pixel tests as any point does. tarq's projection maps window
// coordinates straight to its own, scaled by the raster position's clip w
// (tarq's fog distance); the viewport does not clip them, GL's scissor box
// does. begin_fragments sets this up, end_fragments gives the matrices and
// the scissor back.
void begin_fragments() {
    setup_texturing();
    const float w = g->raster[3] > 0 ? g->raster[3] : 1.0f;
    const float W = float(g->ctx->width), H = float(g->ctx->height);
    // Row-major for tarq: x' = w (2x / W - 1), y' = w (2y / H - 1),
    // z' = w (2z - 1), w' = w.
    const float p[16] = {2 * w / W, 0, 0, -w, 0, 2 * w / H, 0, -w, 0, 0, 2 * w, -w, 0, 0, 0, w};
    tq_matrix_mode(TQ_PROJECTION);
    tq_load_matrix(p);
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();
    g->matrices_dirty = true;
    bool scissor = g->scissor;
    if (scissor) {
        const std::array<int, 4> &b = g->scissor_box;
        const rect r = window_rect(b[0], b[1], b[2], b[3]);
        tq_scissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    }
    set_cap(TQ_SCISSOR_TEST, scissor);
    tq_point_size(1);
    tq_begin(TQ_POINTS);
}

void fragment(long x, long y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= g->ctx->width || y >= g->ctx->height) return;
    // Levels as tarq takes them (see send): half a level up.
    constexpr float half = 0.5f / 255.0f;
    auto c = [](std::uint32_t v) { return float(v & 255u) / 255.0f + half; };
    tq_color4(c(argb >> 16), c(argb >> 8), c(argb), c(argb >> 24));
    const std::array<float, 4> &t = g->raster_texcoord;
    const float q = t[3] != 0 ? t[3] : 1.0f;
    tq_tex_coord(t[0] / q, t[1] / q);
    tq_vertex(float(x) + 0.5f, float(y) + 0.5f, g->raster[2]);
}

void end_fragments() {
    tq_end();
    update_scissor();
}

// v rounded down to a window coordinate, false when it is not a number or
// lies far outside any window (nothing is drawn there).
bool window_coordinate(double v, long &out) {
    if (!(v > -1e9 && v < 1e9)) return false;
    out = long(std::floor(v));
    return true;
}

// The columns (or rows) [first, last) of n starting at window coordinate
// x0 that fall inside the window's size.
void inside(long x0, long n, long size, long &first, long &last) {
    first = x0 < 0 ? -x0 : 0;
    last = x0 + n > size ? size - x0 : n;
}

std::uint32_t raster_word() {
    const std::array<float, 4> &c = g->raster_color;
    return level(c[3]) << 24 | level(c[0]) << 16 | level(c[1]) << 8 | level(c[2]);
}

// A bitmap's rows, bottom first, each ceil(width / 8) bytes padded to
// `alignment`, most significant bit first: a fragment of the raster colour
// for each 1, the bitmap's origin at the raster position less
// (xorig, yorig); then the raster position moves by (xmove, ymove).
// f holds xorig, yorig, xmove, ymove.
void draw_bitmap(GLsizei width, GLsizei height, const float *f, const unsigned char *bits, int alignment = 1) {
    if (!g->raster_valid) return;
    if (bits && width > 0 && height > 0 && g->render_mode == GL_RENDER) {
        const std::size_t a = std::size_t(alignment);
        const std::size_t row = (std::size_t(width + 7) / 8 + a - 1) / a * a;
        long x0 = 0, y0 = 0, i0 = 0, i1 = 0, j0 = 0, j1 = 0;
        if (window_coordinate(double(g->raster[0]) - double(f[0]), x0) &&
            window_coordinate(double(g->raster[1]) - double(f[1]), y0)) {
            inside(x0, width, g->ctx->width, i0, i1);
            inside(y0, height, g->ctx->height, j0, j1);
            const std::uint32_t word = raster_word();
            begin_fragments();
            for (long j = j0; j < j1; ++j)
                for (long i = i0; i < i1; ++i)
                    if (bits[std::size_t(j) * row + std::size_t(i) / 8] >> (7 - i % 8) & 1) fragment(x0 + i, y0 + j, word);
            end_fragments();
        }
    }
    g->raster[0] = g->raster[0] + f[2];
    g->raster[1] = g->raster[1] + f[3];
}

// An image's pixels, bottom row first, as glTexImage2D reads them: a
// fragment of each pixel's colour, the image's lower-left corner at the
// raster position (the first column and row those whose centres are past
// it; a centre on it is left out, as Mesa leaves it).
// The window columns (or rows) [first, last) whose centres lie in
// [min(a, b), max(a, b)), within 0..size; false when a or b is far outside.
bool centres_between(double a, double b, long size, long &first, long &last) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (!(lo > -1e9 && hi < 1e9)) return false;
    first = std::clamp(long(std::ceil(lo - 0.5)), 0L, size);
    last = std::clamp(long(std::ceil(hi - 0.5)), 0L, size);
    return true;
}

// An image under glPixelZoom other than 1, 1: source pixel (i, j) is the
// rectangle from (xr + zx i, yr + zy j) to (xr + zx (i + 1), yr + zy (j + 1)),
// and gives its colour to every pixel whose centre lies in it (a negative
// zoom mirrors the image). Rectangles do not overlap, so the work is at
// most the image's pixels and the window's.
void draw_zoomed_image(const image_reader &in, GLsizei width, GLsizei height) {
    const double xr = g->raster[0], yr = g->raster[1], zx = g->zoom[0], zy = g->zoom[1];
    begin_fragments();
    for (GLsizei j = 0; j < height; ++j) {
        long y0 = 0, y1 = 0;
        if (!centres_between(yr + zy * j, yr + zy * (j + 1), g->ctx->height, y0, y1) || y0 == y1) continue;
        for (GLsizei i = 0; i < width; ++i) {
            long x0 = 0, x1 = 0;
            if (!centres_between(xr + zx * i, xr + zx * (i + 1), g->ctx->width, x0, x1) || x0 == x1) continue;
            const std::uint32_t argb = in.texel(int(i), int(j), GL_RGBA);
            for (long y = y0; y < y1; ++y)
                for (long x = x0; x < x1; ++x) fragment(x, y, argb);
        }
    }
    end_fragments();
}

void draw_image(GLsizei width, GLsizei height, GLenum format, GLenum type, const unsigned char *pixels, int alignment) {
    if (!g->raster_valid || !pixels || width <= 0 || height <= 0 || g->render_mode != GL_RENDER) return;
    const image_reader in(pixels, width, format, type, alignment);
    if (g->zoom[0] != 1 || g->zoom[1] != 1) return draw_zoomed_image(in, width, height);
    long x0 = 0, y0 = 0, i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    if (!window_coordinate(double(g->raster[0]) + 0.5, x0) || !window_coordinate(double(g->raster[1]) + 0.5, y0)) return;
    inside(x0, width, g->ctx->width, i0, i1);
    inside(y0, height, g->ctx->height, j0, j1);
    begin_fragments();
    for (long j = j0; j < j1; ++j)
        for (long i = i0; i < i1; ++i) fragment(x0 + i, y0 + j, in.texel(int(i), int(j), GL_RGBA));
    end_fragments();
}

// The bytes of a client image (rows of `row` bytes padded to the unpack
// alignment), repacked with rows padded to 1, for a display list.
std::vector<unsigned char> repack(const unsigned char *p, std::size_t row, GLsizei height);

bool listed_image(op what, std::array<GLenum, 2> e, std::array<double, 4> d, std::array<float, 3> f, GLsizei width,
                  GLsizei height, GLenum format, GLenum type, const GLvoid *pixels) {
    if (!listing()) return false;
    command c{what, e, {f[0], f[1], f[2]}, d};
    const int n = format_components(format);
    constexpr GLsizei most = max_texture_size + 2;
    if (n != 0 && (type == GL_UNSIGNED_BYTE || type == GL_FLOAT) && width >= 0 && height >= 0 && width <= most &&
        height <= most) {
        const std::size_t row = std::size_t(width) * std::size_t(n) * (type == GL_FLOAT ? 4u : 1u);
        c.bytes = repack(static_cast<const unsigned char *>(pixels), row, height);
    }
    g->list.push_back(std::move(c));
    return g->list_mode == GL_COMPILE;
}

std::vector<unsigned char> repack(const unsigned char *p, std::size_t row, GLsizei height) {
    std::vector<unsigned char> out;
    if (!p || row == 0 || height <= 0) return out;
    const std::size_t a = std::size_t(g->unpack_alignment);
    const std::size_t stride = (row + a - 1) / a * a;
    out.resize(row * std::size_t(height));
    for (GLsizei j = 0; j < height; ++j) std::memcpy(out.data() + std::size_t(j) * row, p + std::size_t(j) * stride, row);
    return out;
}

// glTexImage1D and glTexImage2D: a 1D image is one row of `width`, its
// border at the two ends alone.
void tex_image(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
               GLenum format, GLenum type, const GLvoid *pixels) {
    const GLenum base = base_format(internalformat);
    if (level < 0 || level >= max_texture_levels || !base || (border != 0 && border != 1))
        return set_error(GL_INVALID_VALUE);
    const bool one_row = target == GL_TEXTURE_1D;
    const int w = width - 2 * border, h = one_row ? 1 : height - 2 * border, row_border = one_row ? 0 : border;
    if (!power_of_two(w) || !power_of_two(h) || w > max_texture_size || h > max_texture_size)
        return set_error(GL_INVALID_VALUE);
    gl_texture &t = bound(target);
    t.levels[level] = {w, h};
    t.formats[level] = internalformat;
    t.borders[level] = border;
    if (level > 0) return;  // kept as a size: tarq samples level 0 (docs/gl.md)
    // An image of the size kept already is written over in place, so a
    // program that gives a same-sized image every frame does not allocate.
    if (const std::size_t words = std::size_t(w) * std::size_t(h); t.image.size() != words) {
        std::vector<std::uint32_t> image;
        try {
            image.resize(words);
        } catch (const std::bad_alloc &) {
            return set_error(GL_OUT_OF_MEMORY);
        }
        t.image.swap(image);
    }
    const image_reader in(pixels, width, format, type, g->unpack_alignment);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            t.image[std::size_t(j) * std::size_t(w) + std::size_t(i)] = in.texel(i + border, j + row_border, base);
    t.width = w;
    t.height = h;
    t.border = border;
    t.base = base;
    upload(t);
}

// glTexSubImage1D and glTexSubImage2D.
void tex_sub_image(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                   GLenum format, GLenum type, const GLvoid *pixels) {
    if (level < 0 || level >= max_texture_levels || width < 0 || height < 0) return set_error(GL_INVALID_VALUE);
    gl_texture &t = bound(target);
    const std::array<int, 2> size = t.levels[level];
    if (size[0] == 0) return set_error(GL_INVALID_OPERATION);  // no image at that level
    const long b = t.border, bt = target == GL_TEXTURE_1D ? 0 : b;
    if (xoffset < -b || yoffset < -bt || long(xoffset) + width > size[0] + b || long(yoffset) + height > size[1] + bt)
        return set_error(GL_INVALID_VALUE);
    if (level > 0 || width == 0 || height == 0) return;
    const image_reader in(pixels, width, format, type, g->unpack_alignment);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const long x = long(xoffset) + i, y = long(yoffset) + j;
            if (x < 0 || y < 0 || x >= t.width || y >= t.height) continue;  // a border texel: not kept
            t.image[std::size_t(y) * std::size_t(t.width) + std::size_t(x)] = in.texel(i, j, t.base);
        }
    // The kept texels the call replaced: the rectangle without the border.
    const long x0 = std::max<long>(xoffset, 0), y0 = std::max<long>(yoffset, 0);
    const long x1 = std::min<long>(long(xoffset) + width, t.width), y1 = std::min<long>(long(yoffset) + height, t.height);
    upload_rect(t, int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

// The copies take the colour buffer's rectangle as an RGBA image of bytes
// given to the image calls, which check the rest.
template <class Give>
void copy_image(GLenum target, GLenum wanted, GLint x, GLint y, GLsizei width, GLsizei height, Give give) {
    if (!ready()) return;
    if (target != wanted) return set_error(GL_INVALID_ENUM);
    constexpr GLsizei most = max_texture_size + 2;
    if (width < 0 || height < 0 || width > most || height > most) return set_error(GL_INVALID_VALUE);
    const unsigned char *bytes = colour_rect(x, y, width, height);
    if (!bytes) return;
    const int alignment = g->unpack_alignment;
    g->unpack_alignment = 1;
    give(bytes);
    g->unpack_alignment = alignment;
}

// --- evaluators ------------------------------------------------------------

// A Bernstein curve of `order` control points of k floats, `step` floats
// apart, at t in 0..1 by de Casteljau's steps in single precision; its
// derivative in t as well when `derivative` is given.
void bezier(const float *p, int order, int step, int k, float t, float *value, float *derivative) {
    float b[max_eval_order][4] = {};
    for (int i = 0; i < order; ++i)
        for (int c = 0; c < k; ++c) b[i][c] = p[i * step + c];
    if (derivative)
        for (int c = 0; c < k; ++c) derivative[c] = 0;
    const float s = 1 - t;
    for (int level = order - 1; level > 0; --level) {
        if (level == 1 && derivative)
            for (int c = 0; c < k; ++c) derivative[c] = float(order - 1) * (b[1][c] - b[0][c]);
        for (int i = 0; i < level; ++i)
            for (int c = 0; c < k; ++c) b[i][c] = s * b[i][c] + t * b[i + 1][c];
    }
    for (int c = 0; c < k; ++c) value[c] = b[0][c];
}

// A map's value at (u, v) (v unused for one dimension), with its partial
// derivatives in u and v when asked.
void evaluate(const eval_map &m, int k, int dims, float u, float v, float *value, float *du = nullptr,
              float *dv = nullptr) {
    const float tu = (u - m.u1) / (m.u2 - m.u1);
    if (dims == 1) {
        bezier(m.points.data(), m.uorder, k, k, tu, value, du);
        if (du)
            for (int c = 0; c < k; ++c) du[c] /= m.u2 - m.u1;
        return;
    }
    const float tv = (v - m.v1) / (m.v2 - m.v1);
    // Each row of constant i along v, then the rows' values along u.
    float q[max_eval_order][4] = {}, qv[max_eval_order][4] = {};
    for (int i = 0; i < m.uorder; ++i)
        bezier(m.points.data() + std::size_t(i) * std::size_t(m.vorder) * std::size_t(k), m.vorder, k, k, tv, q[i],
               dv ? qv[i] : nullptr);
    bezier(&q[0][0], m.uorder, 4, k, tu, value, du);
    if (du)
        for (int c = 0; c < k; ++c) du[c] /= m.u2 - m.u1;
    if (dv) {
        bezier(&qv[0][0], m.uorder, 4, k, tu, dv, nullptr);
        for (int c = 0; c < k; ++c) dv[c] /= m.v2 - m.v1;
    }
}

// The enabled maps of `dims` dimensions at (u, v), sent as a vertex with
// the colour, normal and texture coordinates evaluated where their maps are
// on; the current values stay as they were, as GL has it. Without a vertex
// map nothing is sent.
void eval_coord(int dims, float u, float v) {
    if (!ready_inside()) return;
    const std::array<eval_map, eval_targets> &maps = dims == 1 ? g->map1 : g->map2;
    const std::array<bool, eval_targets> &on = dims == 1 ? g->map1_on : g->map2_on;
    constexpr int colour = 0, normal = 2, tex1 = 3, position3 = 7, position4 = 8;
    const int vertex_map = on[position4] ? position4 : (on[position3] ? position3 : -1);
    if (vertex_map < 0) return;
    const std::array<float, 4> saved_colour = g->color, saved_texcoord = g->texcoord;
    const std::array<float, 3> saved_normal = g->normal;
    if (on[colour]) {
        float c[4];
        evaluate(maps[colour], 4, dims, u, v, c);
        g->color = {c[0], c[1], c[2], c[3]};
        apply_color_material();
    }
    for (int t = 3; t >= 0; --t) {  // the map of most coordinates alone
        if (!on[std::size_t(tex1 + t)]) continue;
        float c[4] = {0, 0, 0, 1};
        evaluate(maps[std::size_t(tex1 + t)], t + 1, dims, u, v, c);
        g->texcoord = {c[0], c[1], c[2], c[3]};
        break;
    }
    const int k = vertex_map == position4 ? 4 : 3;
    float p[4] = {0, 0, 0, 1}, pu[4] = {}, pv[4] = {};
    const bool analytic = dims == 2 && g->auto_normal;
    evaluate(maps[std::size_t(vertex_map)], k, dims, u, v, p, analytic ? pu : nullptr, analytic ? pv : nullptr);
    if (analytic) {
        if (k == 4) {  // the derivatives of (x, y, z) / w
            for (int c = 0; c < 3; ++c) {
                pu[c] = (pu[c] * p[3] - p[c] * pu[3]) / (p[3] * p[3]);
                pv[c] = (pv[c] * p[3] - p[c] * pv[3]) / (p[3] * p[3]);
            }
        }
        const float nx = pu[1] * pv[2] - pu[2] * pv[1], ny = pu[2] * pv[0] - pu[0] * pv[2],
                    nz = pu[0] * pv[1] - pu[1] * pv[0];
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length > 0) g->normal = {nx / length, ny / length, nz / length};
    } else if (on[normal]) {
        float c[3];
        evaluate(maps[normal], 3, dims, u, v, c);
        g->normal = {c[0], c[1], c[2]};
    }
    vertex4(p[0], p[1], p[2], p[3]);
    g->texcoord = saved_texcoord;
    g->normal = saved_normal;
    if (on[colour]) {
        g->color = saved_colour;
        apply_color_material();
    }
}

// A grid point's coordinate: i steps from the start, the last one exactly
// at the end.
float grid_at(int i, int n, float a, float b) { return i == n ? b : a + float(i) * ((b - a) / float(n)); }

// glMap1 and glMap2: the control points copied from the caller's strides
// into the map, (i, j) at (i * vorder + j) * k.
template <class T>
void set_map(GLenum target, int dims, T u1, T u2, GLint ustride, GLint uorder, T v1, T v2, GLint vstride, GLint vorder,
             const T *points) {
    if (!ready()) return;
    const int index = map_index(target, dims);
    if (index < 0) return set_error(GL_INVALID_ENUM);
    const int k = eval_components[std::size_t(index)];
    if (dims == 1) {
        v1 = 0, v2 = 1, vorder = 1, vstride = k;
    }
    if (u1 == u2 || v1 == v2 || uorder < 1 || uorder > max_eval_order || vorder < 1 || vorder > max_eval_order ||
        ustride < k || vstride < k)
        return set_error(GL_INVALID_VALUE);
    if (!points) return;
    eval_map &m = (dims == 1 ? g->map1 : g->map2)[std::size_t(index)];
    m.uorder = uorder;
    m.vorder = vorder;
    m.u1 = float(u1), m.u2 = float(u2), m.v1 = float(v1), m.v2 = float(v2);
    m.points.resize(std::size_t(uorder) * std::size_t(vorder) * std::size_t(k));  // at most 30 x 30 x 4
    for (int i = 0; i < uorder; ++i)
        for (int j = 0; j < vorder; ++j)
            for (int c = 0; c < k; ++c)
                m.points[(std::size_t(i) * std::size_t(vorder) + std::size_t(j)) * std::size_t(k) + std::size_t(c)] =
                    float(points[std::size_t(i) * std::size_t(ustride) + std::size_t(j) * std::size_t(vstride) +
                                 std::size_t(c)]);
}

// A map call while a list is compiled: kept with its control points packed
// (u steps of k * vorder, v steps of k) and its strides as given, for the
// errors; true when not to be executed now.
template <class T>
bool listed_map(GLenum target, int dims, T u1, T u2, GLint ustride, GLint uorder, T v1, T v2, GLint vstride,
                GLint vorder, const T *points) {
    if (!listing()) return false;
    if (dims == 1) vorder = 1, vstride = 0;
    command c{op::map,
              {target},
              {float(uorder), float(vorder), float(dims), float(ustride), float(vstride)},
              {double(u1), double(u2), double(v1), double(v2)}};
    const int index = map_index(target, dims);
    if (index >= 0 && points && uorder >= 1 && uorder <= max_eval_order && vorder >= 1 && vorder <= max_eval_order &&
        ustride >= 0 && vstride >= 0) {
        const int k = eval_components[std::size_t(index)];
        c.bytes.resize(std::size_t(uorder) * std::size_t(vorder) * std::size_t(k) * sizeof(float));
        std::size_t at = 0;
        for (int i = 0; i < uorder; ++i)
            for (int j = 0; j < vorder; ++j)
                for (int e = 0; e < k; ++e) {
                    const auto v = float(
                        points[std::size_t(i) * std::size_t(ustride) + std::size_t(j) * std::size_t(vstride) + std::size_t(e)]);
                    std::memcpy(c.bytes.data() + at, &v, sizeof v);
                    at += sizeof v;
                }
    }
    g->list.push_back(std::move(c));
    return g->list_mode == GL_COMPILE;
}

void replay_map(const command &c) {
    const int uorder = int(c.f[0]), vorder = int(c.f[1]), dims = int(c.f[2]);
    const auto ustride = GLint(c.f[3]), vstride = GLint(c.f[4]);
    const int index = map_index(c.e[0], dims);
    const int k = index >= 0 ? eval_components[std::size_t(index)] : 1;
    // The packed points (at most a map's worth: see listed_map) copied out
    // as floats into the context's room for them.
    const std::size_t count = std::min(c.bytes.size() / sizeof(float), max_map_points);
    float *points = g->map_points.data();
    if (count) std::memcpy(points, c.bytes.data(), count * sizeof(float));
    // Strides as the call gave them when they were wrong (for its error),
    // else those of the packed copy.
    const bool strides_ok = ustride >= k && (dims == 1 || vstride >= k);
    set_map<float>(c.e[0], dims, float(c.d[0]), float(c.d[1]), strides_ok ? k * vorder : ustride, uorder, float(c.d[2]),
                   float(c.d[3]), strides_ok ? k : vstride, vorder, count ? points : nullptr);
}

// The two grids' settings.
void map_grid(int dims, GLint un, float u1, float u2, GLint vn, float v1, float v2) {
    if (!ready()) return;
    if (un <= 0 || (dims == 2 && vn <= 0)) return set_error(GL_INVALID_VALUE);
    eval_grid &grid = dims == 1 ? g->grid1 : g->grid2;
    grid.un = un;
    grid.u1 = u1, grid.u2 = u2;
    if (dims == 2) {
        grid.vn = vn;
        grid.v1 = v1, grid.v2 = v2;
    }
}

void eval_point(int dims, GLint i, GLint j) {
    const eval_grid &grid = dims == 1 ? g->grid1 : g->grid2;
    eval_coord(dims, grid_at(i, grid.un, grid.u1, grid.u2), dims == 1 ? 0 : grid_at(j, grid.vn, grid.v1, grid.v2));
}

// glEvalMesh1 and glEvalMesh2 as GL defines them by glBegin, glEvalPoint
// and glEnd.
void eval_mesh(int dims, GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2) {
    if (!ready()) return;
    const bool fill_ok = dims == 2 && mode == GL_FILL;
    if (mode != GL_POINT && mode != GL_LINE && !fill_ok) return set_error(GL_INVALID_ENUM);
    if (dims == 1) {
        glBegin(mode == GL_POINT ? GL_POINTS : GL_LINE_STRIP);
        for (GLint i = i1; i <= i2; ++i) eval_point(1, i, 0);
        glEnd();
        return;
    }
    if (mode == GL_FILL) {
        for (GLint j = j1; j < j2; ++j) {
            glBegin(GL_QUAD_STRIP);
            for (GLint i = i1; i <= i2; ++i) {
                eval_point(2, i, j);
                eval_point(2, i, j + 1);
            }
            glEnd();
        }
    } else if (mode == GL_LINE) {
        for (GLint j = j1; j <= j2; ++j) {
            glBegin(GL_LINE_STRIP);
            for (GLint i = i1; i <= i2; ++i) eval_point(2, i, j);
            glEnd();
        }
        for (GLint i = i1; i <= i2; ++i) {
            glBegin(GL_LINE_STRIP);
            for (GLint j = j1; j <= j2; ++j) eval_point(2, i, j);
            glEnd();
        }
    } else {
        glBegin(GL_POINTS);
        for (GLint j = j1; j <= j2; ++j)
            for (GLint i = i1; i <= i2; ++i) eval_point(2, i, j);
        glEnd();
    }
}

// glGetMap*: a map's control points, order or domain.
template <class Put>
void get_map(GLenum target, GLenum query, Put put) {
    if (!ready()) return;
    const int dims = map_index(target, 1) >= 0 ? 1 : 2;
    const int index = map_index(target, dims);
    if (index < 0) return set_error(GL_INVALID_ENUM);
    const eval_map &m = (dims == 1 ? g->map1 : g->map2)[std::size_t(index)];
    switch (query) {
    case GL_COEFF:
        for (std::size_t i = 0; i < m.points.size(); ++i) put(int(i), double(m.points[i]));
        break;
    case GL_ORDER:
        put(0, m.uorder);
        if (dims == 2) put(1, m.vorder);
        break;
    case GL_DOMAIN:
        put(0, double(m.u1));
        put(1, double(m.u2));
        if (dims == 2) {
            put(2, double(m.v1));
            put(3, double(m.v2));
        }
        break;
    default: set_error(GL_INVALID_ENUM); break;
    }
}

// Runs `f` as the calls it makes would run from a list: nothing it calls
// is compiled (under GL_COMPILE_AND_EXECUTE the call itself was).
template <class F>
void unlisted(F f) {
    if (!g) return;
    const bool was = g->replaying;
    g->replaying = true;
    f();
    g->replaying = was;
}

}  // namespace
}  // namespace tq::gl

using namespace tq::gl;  // NOLINT

extern "C" {

tqgl_context *tqgl_create_context(int width, int height) {
    if (width < 1 || height < 1 || width > TQ_MAX_SIZE || height > TQ_MAX_SIZE) return nullptr;
    if (g) return nullptr;
    auto *s = new (std::nothrow) state_t;
    auto *ctx = new (std::nothrow) tqgl_context;
    if (!s || !ctx) {
        delete s;
        delete ctx;
        return nullptr;
    }
    ctx->width = width;
    ctx->height = height;
    s->ctx = ctx;
    s->modelview[0] = s->projection[0] = s->texture[0] = identity();
    s->viewport = {0, 0, width, height};
    s->scissor_box = {0, 0, width, height};
    s->lights[0].diffuse = {1, 1, 1, 1};
    s->lights[0].specular = {1, 1, 1, 1};
    s->materials[1] = s->materials[0];
    s->textures[0];  // the default texture
    try {
        s->pending.reserve(held_vertices);
        s->pending_materials.reserve(held_vertices);
        s->lit_front.resize(held_vertices);
        s->lit_back.resize(held_vertices);
        s->lit_clip.resize(held_vertices);
        s->batches.reserve(held_batches);
    } catch (const std::bad_alloc &) {
        delete s;
        delete ctx;
        return nullptr;
    }
    g = s;
    reset_tarq();
    if (!tq_get_pixel_data()) {
        tq_destroy();
        g = nullptr;
        delete s;
        delete ctx;
        return nullptr;
    }
    // The buffers start as GL's initial clear values leave them (black,
    // depth 1), not with whatever the allocation held.
    s->current = true;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s->current = false;
    return ctx;
}

int tqgl_make_current(tqgl_context *ctx) {
    if (!ctx) {
        if (g && g->current && !g->batches.empty()) flush_vertices();
        if (g) g->current = false;
        return 1;
    }
    if (!g || g->ctx != ctx) return 0;
    g->current = true;
    return 1;
}

tqgl_context *tqgl_get_current_context(void) { return g && g->current ? g->ctx : nullptr; }

void tqgl_destroy_context(tqgl_context *ctx) {
    if (!ctx || !g || g->ctx != ctx) return;
    for (auto &entry : g->textures)
        if (entry.second.tq) tq_delete_textures(1, &entry.second.tq);
    if (g->default_1d.tq) tq_delete_textures(1, &g->default_1d.tq);
    tq_destroy();
    delete g;
    g = nullptr;
    delete ctx;
}

GLenum glGetError(void) {
    if (!g || !g->current) return GL_NO_ERROR;
    if (g->inside) {  // an error itself, and the call returns 0
        set_error(GL_INVALID_OPERATION);
        return 0;
    }
    const GLenum e = g->error;
    g->error = GL_NO_ERROR;
    return e;
}

void glFinish(void) {
    if (ready()) tq_finish();
}
void glFlush(void) {
    if (ready()) tq_finish();
}

const GLubyte *glGetString(GLenum name) {
    if (!ready()) return nullptr;
    static const char vendor[] = "Ombrix";
    static const char renderer[] = "tarq";
    static const char version[] = "1.1 tarq-gl " TQ_VERSION_STRING;
    static const char extensions[] = "";
    switch (name) {
    case GL_VENDOR: return reinterpret_cast<const GLubyte *>(vendor);
    case GL_RENDERER: return reinterpret_cast<const GLubyte *>(renderer);
    case GL_VERSION: return reinterpret_cast<const GLubyte *>(version);
    case GL_EXTENSIONS: return reinterpret_cast<const GLubyte *>(extensions);
    default: set_error(GL_INVALID_ENUM); return nullptr;
    }
}

void glHint(GLenum target, GLenum mode) {
    if (recorded(op::hint, {target, mode})) return;
    if (!ready()) return;
    if (target < GL_PERSPECTIVE_CORRECTION_HINT || target > GL_FOG_HINT) return set_error(GL_INVALID_ENUM);
    if (mode != GL_DONT_CARE && mode != GL_FASTEST && mode != GL_NICEST) return set_error(GL_INVALID_ENUM);
    g->hints[target - GL_PERSPECTIVE_CORRECTION_HINT] = mode;
}

void glEnable(GLenum cap) { enable(cap, true); }
void glDisable(GLenum cap) { enable(cap, false); }
GLboolean glIsEnabled(GLenum cap) {
    if (!ready()) return GL_FALSE;
    if (const int k = client_index(cap); k >= 0) return g->arrays[std::size_t(k)].enabled ? GL_TRUE : GL_FALSE;
    bool *flag = cap_flag(cap);
    if (!flag) {
        set_error(GL_INVALID_ENUM);
        return GL_FALSE;
    }
    return *flag ? GL_TRUE : GL_FALSE;
}

void glGetBooleanv(GLenum pname, GLboolean *params) {
    if (!ready() || !params) return;
    if (!get_state(pname, [params](int i, double v) { params[i] = v != 0 ? GL_TRUE : GL_FALSE; }))
        set_error(GL_INVALID_ENUM);
}
void glGetIntegerv(GLenum pname, GLint *params) {
    if (!ready() || !params) return;
    const bool colours = pname == GL_CURRENT_COLOR || pname == GL_CURRENT_RASTER_COLOR || pname == GL_COLOR_CLEAR_VALUE || pname == GL_FOG_COLOR ||
                         pname == GL_ALPHA_TEST_REF ||
                         pname == GL_LIGHT_MODEL_AMBIENT || pname == GL_DEPTH_RANGE || pname == GL_DEPTH_CLEAR_VALUE;
    auto put = [params, colours](int i, double v) { params[i] = to_int(v, colours); };
    if (!get_state(pname, put)) set_error(GL_INVALID_ENUM);
}
void glGetFloatv(GLenum pname, GLfloat *params) {
    if (!ready() || !params) return;
    if (!get_state(pname, [params](int i, double v) { params[i] = float(v); })) set_error(GL_INVALID_ENUM);
}
void glGetDoublev(GLenum pname, GLdouble *params) {
    if (!ready() || !params) return;
    if (!get_state(pname, [params](int i, double v) { params[i] = v; })) set_error(GL_INVALID_ENUM);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (recorded(op::clear_color, {}, {red, green, blue, alpha})) return;
    if (!ready()) return;
    g->clear_color = {clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha)};
}
void glClearDepth(GLclampd depth) {
    if (recorded(op::clear_depth, {}, {}, {depth})) return;
    if (!ready()) return;
    g->clear_depth = depth > 1 ? 1 : (depth >= 0 ? depth : 0);
    tq_clear_depth(float(g->clear_depth));
}

void glClear(GLbitfield mask) {
    if (recorded(op::clear, {mask})) return;
    if (!ready()) return;
    if (mask & ~GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT))
        return set_error(GL_INVALID_VALUE);
    if (g->render_mode != GL_RENDER) return;  // selection writes no pixels, as Mesa has it
    // GL's clear writes what the scissor box (while enabled), the colour
    // mask and the depth mask let through. tarq's clear fills depth alone
    // (mask 1) or both, over the whole buffer: the rest is filled here.
    const int W = g->ctx->width;
    const rect r = g->scissor ? window_rect(g->scissor_box[0], g->scissor_box[1], g->scissor_box[2], g->scissor_box[3])
                              : rect{0, 0, W, g->ctx->height};
    const bool whole = r.x0 == 0 && r.y0 == 0 && r.x1 == W && r.y1 == g->ctx->height;
    const bool depth = (mask & GL_DEPTH_BUFFER_BIT) && g->depth_mask;
    const std::array<bool, 4> &m = g->color_mask;
    if (whole && depth && (mask & GL_COLOR_BUFFER_BIT) && m[0] && m[1] && m[2] && m[3]) {
        // Both buffers whole and every channel written: tarq's own clear,
        // which joins the queued drawing instead of drawing the queue
        // first. It truncates colour * 255, so each level is given as
        // (level + 0.5) / 255, which truncates back to the level.
        const std::array<float, 4> &c = g->clear_color;
        auto at = [](float v) { return (float(level(v)) + 0.5f) / 255.0f; };
        tq_clear_color(at(c[0]), at(c[1]), at(c[2]), at(c[3]));
        tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
        return;
    }
    if (depth && whole) tq_clear(1);
    std::uint32_t *pixels = tq_get_pixel_data();  // and the queue drawn
    if (!pixels) return;
    if (depth && !whole && state.fb.zbuffer) {
        // tarq's conversion of the clear depth: times 65536, truncated
        const fixed z = fixed(float(g->clear_depth) * 65536.0f);
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) state.fb.zbuffer[std::size_t(y) * std::size_t(W) + std::size_t(x)] = z;
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        const std::array<float, 4> &c = g->clear_color;
        const std::uint32_t word = level(c[3]) << 24 | level(c[0]) << 16 | level(c[1]) << 8 | level(c[2]);
        const std::uint32_t write = (m[3] ? 0xFF000000u : 0) | (m[0] ? 0xFF0000u : 0) | (m[1] ? 0xFF00u : 0) | (m[2] ? 0xFFu : 0);
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) {
                std::uint32_t &p = pixels[std::size_t(y) * std::size_t(W) + std::size_t(x)];
                // With every channel written the old word is not read at
                // all (a fresh buffer's words are undefined until then).
                p = write == 0xFFFFFFFFu ? word : (p & ~write) | (word & write);
            }
    }
}

void glPixelStorei(GLenum pname, GLint param) {
    if (!ready()) return;
    if (pname != GL_PACK_ALIGNMENT && pname != GL_UNPACK_ALIGNMENT) return set_error(GL_INVALID_ENUM);
    if (param != 1 && param != 2 && param != 4 && param != 8) return set_error(GL_INVALID_VALUE);
    (pname == GL_PACK_ALIGNMENT ? g->pack_alignment : g->unpack_alignment) = param;
}
void glPixelStoref(GLenum pname, GLfloat param) {
    glPixelStorei(pname, GLint(std::lround(double(param > 8 ? 9.0f : (param >= 0 ? param : 0.0f)))));
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels) {
    if (!ready()) return;
    if (width < 0 || height < 0) return set_error(GL_INVALID_VALUE);
    if (format != GL_RGB && format != GL_RGBA) return set_error(GL_INVALID_ENUM);
    if (type != GL_UNSIGNED_BYTE) return set_error(GL_INVALID_ENUM);
    if (!pixels) return;
    const std::uint32_t *src = tq_get_pixel_data();
    if (!src) return;
    const int bytes = format == GL_RGB ? 3 : 4;
    const int a = g->pack_alignment;
    const std::size_t row = (std::size_t(width) * bytes + a - 1) / a * a;
    auto *out = static_cast<unsigned char *>(pixels);
    const int W = g->ctx->width, H = g->ctx->height;
    for (int j = 0; j < height; ++j) {
        const long wy = long(y) + j;  // window row, 0 at the bottom
        if (wy < 0 || wy >= H) continue;
        const std::uint32_t *line = src + std::size_t(H - 1 - wy) * std::size_t(W);
        for (int i = 0; i < width; ++i) {
            const long wx = long(x) + i;
            if (wx < 0 || wx >= W) continue;
            const std::uint32_t p = line[wx];
            unsigned char *o = out + std::size_t(j) * row + std::size_t(i) * bytes;
            o[0] = static_cast<unsigned char>(p >> 16);
            o[1] = static_cast<unsigned char>(p >> 8);
            o[2] = static_cast<unsigned char>(p);
            if (bytes == 4) o[3] = static_cast<unsigned char>(p >> 24);
        }
    }
}

void glMatrixMode(GLenum mode) {
    if (recorded(op::matrix_mode, {mode})) return;
    if (!ready()) return;
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) return set_error(GL_INVALID_ENUM);
    g->matrix_mode = mode;
}
void glLoadIdentity(void) { load(identity()); }
void glLoadMatrixf(const GLfloat *m) {
    if (!m) return;
    mat4 r{};
    std::memcpy(r.data(), m, sizeof r);
    load(r);
}
void glLoadMatrixd(const GLdouble *m) {
    if (m) load(from_doubles(m));
}
void glMultMatrixf(const GLfloat *m) {
    if (!m) return;
    mat4 r{};
    std::memcpy(r.data(), m, sizeof r);
    mult(r);
}
void glMultMatrixd(const GLdouble *m) {
    if (m) mult(from_doubles(m));
}

void glPushMatrix(void) {
    if (recorded(op::push)) return;
    if (!ready()) return;
    int *t = &g->modelview_top;
    int depth = modelview_depth;
    mat4 *stack = g->modelview.data();
    if (g->matrix_mode == GL_PROJECTION) {
        t = &g->projection_top;
        depth = projection_depth;
        stack = g->projection.data();
    } else if (g->matrix_mode == GL_TEXTURE) {
        t = &g->texture_top;
        depth = texture_depth;
        stack = g->texture.data();
    }
    if (*t + 1 >= depth) return set_error(GL_STACK_OVERFLOW);
    stack[*t + 1] = stack[*t];
    ++*t;
}

void glPopMatrix(void) {
    if (recorded(op::pop)) return;
    if (!ready()) return;
    int *t = g->matrix_mode == GL_PROJECTION ? &g->projection_top
             : g->matrix_mode == GL_TEXTURE  ? &g->texture_top
                                             : &g->modelview_top;
    if (*t == 0) return set_error(GL_STACK_UNDERFLOW);
    --*t;
    g->matrices_dirty = true;
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    if (ready()) mult(rotation(angle, x, y, z));
}
void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
    glRotatef(float(angle), float(x), float(y), float(z));
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    mat4 m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    mult(m);
}
void glTranslated(GLdouble x, GLdouble y, GLdouble z) { glTranslatef(float(x), float(y), float(z)); }
void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    mat4 m = identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    mult(m);
}
void glScaled(GLdouble x, GLdouble y, GLdouble z) { glScalef(float(x), float(y), float(z)); }

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble znear, GLdouble zfar) {
    if (!ready()) return;
    if (znear <= 0 || zfar <= 0 || left == right || bottom == top || znear == zfar) return set_error(GL_INVALID_VALUE);
    mult(frustum(left, right, bottom, top, znear, zfar));
}
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble znear, GLdouble zfar) {
    if (!ready()) return;
    if (left == right || bottom == top || znear == zfar) return set_error(GL_INVALID_VALUE);
    mult(ortho(left, right, bottom, top, znear, zfar));
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (recorded(op::viewport, {}, {}, {double(x), double(y), double(width), double(height)})) return;
    if (!ready()) return;
    if (width < 0 || height < 0) return set_error(GL_INVALID_VALUE);
    g->viewport = {x, y, width > TQ_MAX_SIZE ? TQ_MAX_SIZE : width, height > TQ_MAX_SIZE ? TQ_MAX_SIZE : height};
    g->matrices_dirty = true;
    update_scissor();
}
void glDepthRange(GLclampd znear, GLclampd zfar) {
    if (recorded(op::depth_range, {}, {}, {znear, zfar})) return;
    if (!ready()) return;
    g->depth_range = {znear > 1 ? 1 : (znear >= 0 ? znear : 0), zfar > 1 ? 1 : (zfar >= 0 ? zfar : 0)};
    g->matrices_dirty = true;
}

void glClipPlane(GLenum plane, const GLdouble *equation) {
    if (equation && recorded(op::clip_plane, {plane}, {}, {equation[0], equation[1], equation[2], equation[3]})) return;
    if (!ready() || !equation) return;
    if (plane < GL_CLIP_PLANE0 || plane > GL_CLIP_PLANE5) return set_error(GL_INVALID_ENUM);
    const int i = int(plane - GL_CLIP_PLANE0);
    sync_matrices();  // tarq takes the plane through the modelview current now
    const float eq[4] = {float(equation[0]), float(equation[1]), float(equation[2]), float(equation[3])};
    tq_clip_plane(TQ_CLIP_PLANE0 + i, eq);
    // Kept as GL keeps it, in eye space: the plane times the inverse of the
    // modelview, for reading back, the attribute stack and selection.
    g->clip_planes[std::size_t(i)] = plane_times({equation[0], equation[1], equation[2], equation[3]}, inverse(g->mv));
}
void glGetClipPlane(GLenum plane, GLdouble *equation) {
    if (!ready() || !equation) return;
    if (plane < GL_CLIP_PLANE0 || plane > GL_CLIP_PLANE5) return set_error(GL_INVALID_ENUM);
    for (int k = 0; k < 4; ++k) equation[k] = g->clip_planes[plane - GL_CLIP_PLANE0][k];
}

void glBegin(GLenum mode) {
    if (recorded(op::begin, {mode})) return;
    // ready() without the flush: the vertices held so far are drawn with
    // the state this batch is drawn with, unless the matrices tarq gets
    // are about to change or the store of batches is full.
    if (!g || !g->current) return;
    if (g->inside) return set_error(GL_INVALID_OPERATION);
    if (mode > GL_POLYGON) return set_error(GL_INVALID_ENUM);
    if (g->render_mode == GL_SELECT) {
        g->inside = true;
        g->select_clip = gl_clip_matrix();
        tq::gl::select_view view{g->depth_range[0], g->depth_range[1], g->cull,
                                 g->cull_face, g->front_face == GL_CCW, g->polygon_mode[0],
                                 g->polygon_mode[1]};
        user_planes_in_clip(view);
        g->select.begin(mode, view);
        return;
    }
    if (!g->batches.empty() && (g->matrices_dirty || g->batches.size() == g->batches.capacity())) flush_vertices();
    sync_matrices();
    setup_texturing();
    // The lights cannot change before glEnd.
    if (g->lighting) prepare(g->lights, g->light_terms);
    const bool lines = tarq_line_mode(mode) != 0;
    const bool need_facing = !lines && ((g->lighting && g->model.two_side) || g->polygon_mode[0] != GL_FILL ||
                                        g->polygon_mode[1] != GL_FILL);
    g->inside = true;
    g->batches.push_back(held_batch{mode, lines, need_facing, int(g->pending.size()), false, false});
}

void glEnd(void) {
    if (recorded(op::end)) return;
    if (!g || !g->current) return;
    if (!g->inside) return set_error(GL_INVALID_OPERATION);
    g->inside = false;
    if (g->render_mode == GL_SELECT) return g->select.end();
    g->batches.back().ended = true;
}

void glVertex2f(GLfloat x, GLfloat y) { vertex4(x, y, 0, 1); }
void glVertex2d(GLdouble x, GLdouble y) { vertex4(float(x), float(y), 0, 1); }
void glVertex2i(GLint x, GLint y) { vertex4(float(x), float(y), 0, 1); }
void glVertex2fv(const GLfloat *v) { vertex4(v[0], v[1], 0, 1); }
void glVertex2dv(const GLdouble *v) { vertex4(float(v[0]), float(v[1]), 0, 1); }
void glVertex2iv(const GLint *v) { vertex4(float(v[0]), float(v[1]), 0, 1); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { vertex4(x, y, z, 1); }
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) { vertex4(float(x), float(y), float(z), 1); }
void glVertex3i(GLint x, GLint y, GLint z) { vertex4(float(x), float(y), float(z), 1); }
void glVertex3fv(const GLfloat *v) { vertex4(v[0], v[1], v[2], 1); }
void glVertex3dv(const GLdouble *v) { vertex4(float(v[0]), float(v[1]), float(v[2]), 1); }
void glVertex3iv(const GLint *v) { vertex4(float(v[0]), float(v[1]), float(v[2]), 1); }
void glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) { vertex4(x, y, z, w); }
void glVertex4d(GLdouble x, GLdouble y, GLdouble z, GLdouble w) { vertex4(float(x), float(y), float(z), float(w)); }
void glVertex4i(GLint x, GLint y, GLint z, GLint w) { vertex4(float(x), float(y), float(z), float(w)); }
void glVertex4fv(const GLfloat *v) { vertex4(v[0], v[1], v[2], v[3]); }
void glVertex4dv(const GLdouble *v) { vertex4(float(v[0]), float(v[1]), float(v[2]), float(v[3])); }
void glVertex4iv(const GLint *v) { vertex4(float(v[0]), float(v[1]), float(v[2]), float(v[3])); }

void glColor3f(GLfloat r, GLfloat g_, GLfloat b) { color4(r, g_, b, 1); }
void glColor3d(GLdouble r, GLdouble g_, GLdouble b) { color4(float(r), float(g_), float(b), 1); }
void glColor3ub(GLubyte r, GLubyte g_, GLubyte b) { color4(ub(r), ub(g_), ub(b), 1); }
void glColor3i(GLint r, GLint g_, GLint b) { color4(si(r), si(g_), si(b), 1); }
void glColor3fv(const GLfloat *v) { color4(v[0], v[1], v[2], 1); }
void glColor3dv(const GLdouble *v) { color4(float(v[0]), float(v[1]), float(v[2]), 1); }
void glColor3ubv(const GLubyte *v) { color4(ub(v[0]), ub(v[1]), ub(v[2]), 1); }
void glColor4f(GLfloat r, GLfloat g_, GLfloat b, GLfloat a) { color4(r, g_, b, a); }
void glColor4d(GLdouble r, GLdouble g_, GLdouble b, GLdouble a) { color4(float(r), float(g_), float(b), float(a)); }
void glColor4ub(GLubyte r, GLubyte g_, GLubyte b, GLubyte a) { color4(ub(r), ub(g_), ub(b), ub(a)); }
void glColor4i(GLint r, GLint g_, GLint b, GLint a) { color4(si(r), si(g_), si(b), si(a)); }
void glColor4fv(const GLfloat *v) { color4(v[0], v[1], v[2], v[3]); }
void glColor4dv(const GLdouble *v) { color4(float(v[0]), float(v[1]), float(v[2]), float(v[3])); }
void glColor4ubv(const GLubyte *v) { color4(ub(v[0]), ub(v[1]), ub(v[2]), ub(v[3])); }

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { normal3(x, y, z); }
void glNormal3d(GLdouble x, GLdouble y, GLdouble z) { normal3(float(x), float(y), float(z)); }
void glNormal3i(GLint x, GLint y, GLint z) { normal3(si(x), si(y), si(z)); }
void glNormal3fv(const GLfloat *v) { normal3(v[0], v[1], v[2]); }
void glNormal3dv(const GLdouble *v) { normal3(float(v[0]), float(v[1]), float(v[2])); }

void glTexCoord1f(GLfloat s) { texcoord4(s, 0, 0, 1); }
void glTexCoord2f(GLfloat s, GLfloat t) { texcoord4(s, t, 0, 1); }
void glTexCoord2d(GLdouble s, GLdouble t) { texcoord4(float(s), float(t), 0, 1); }
void glTexCoord2i(GLint s, GLint t) { texcoord4(float(s), float(t), 0, 1); }
void glTexCoord2fv(const GLfloat *v) { texcoord4(v[0], v[1], 0, 1); }
void glTexCoord2dv(const GLdouble *v) { texcoord4(float(v[0]), float(v[1]), 0, 1); }
void glTexCoord3f(GLfloat s, GLfloat t, GLfloat r) { texcoord4(s, t, r, 1); }
void glTexCoord4f(GLfloat s, GLfloat t, GLfloat r, GLfloat q) { texcoord4(s, t, r, q); }

void glShadeModel(GLenum mode) {
    if (recorded(op::shade_model, {mode})) return;
    if (!ready()) return;
    if (mode != GL_FLAT && mode != GL_SMOOTH) return set_error(GL_INVALID_ENUM);
    g->shade_model = mode;
}
void glFrontFace(GLenum mode) {
    if (recorded(op::front_face, {mode})) return;
    if (!ready()) return;
    if (mode != GL_CW && mode != GL_CCW) return set_error(GL_INVALID_ENUM);
    g->front_face = mode;
    tq_front_face(mode == GL_CW ? TQ_CW : TQ_CCW);
}
void glCullFace(GLenum mode) {
    if (recorded(op::cull_face, {mode})) return;
    if (!ready()) return;
    if (mode != GL_FRONT && mode != GL_BACK && mode != GL_FRONT_AND_BACK) return set_error(GL_INVALID_ENUM);
    g->cull_face = mode;
    tq_cull_face(mode == GL_FRONT ? TQ_FRONT : mode == GL_BACK ? TQ_BACK
                                                               : TQ_FRONT_AND_BACK);
}
void glDepthFunc(GLenum func) {
    if (recorded(op::depth_func, {func})) return;
    if (!ready()) return;
    if (func < GL_NEVER || func > GL_ALWAYS) return set_error(GL_INVALID_ENUM);
    g->depth_func = func;
    tq_depth_func(TQ_NEVER + int(func - GL_NEVER));  // the same eight, in the same order
}
void glDepthMask(GLboolean flag) {
    if (recorded(op::depth_mask, {flag})) return;
    if (!ready()) return;
    g->depth_mask = flag != 0;
    tq_depth_mask(flag != 0);
}
void glBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (recorded(op::blend_func, {sfactor, dfactor})) return;
    if (!ready()) return;
    const int s = sfactor == GL_SRC_ALPHA_SATURATE ? TQ_ONE : tarq_blend(sfactor);
    const int d = tarq_blend(dfactor);
    if (s < 0 || d < 0) return set_error(GL_INVALID_ENUM);
    g->blend_src = sfactor;
    g->blend_dst = dfactor;
    tq_blend_func(s, d);
}

void glLightf(GLenum light, GLenum pname, GLfloat param) {
    if (!ready()) return;
    if (!scalar_light_param(pname)) return set_error(GL_INVALID_ENUM);
    const GLfloat p[4] = {param, 0, 0, 0};
    light_v(light, pname, p);
}
void glLighti(GLenum light, GLenum pname, GLint param) { glLightf(light, pname, float(param)); }
void glLightfv(GLenum light, GLenum pname, const GLfloat *params) { light_v(light, pname, params); }
void glLightiv(GLenum light, GLenum pname, const GLint *params) {
    if (!params) return;
    float p[4] = {float(params[0]), 0, 0, 0};
    if (!scalar_light_param(pname)) {
        const int n = pname == GL_SPOT_DIRECTION ? 3 : 4;
        const bool colour = pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR;
        for (int i = 0; i < n; ++i) p[i] = colour ? si(params[i]) : float(params[i]);
    }
    light_v(light, pname, p);
}
void glGetLightfv(GLenum which, GLenum pname, GLfloat *params) {
    if (!ready() || !params) return;
    int i = 0, n = 0;
    if (!light_index(which, i)) return;
    std::array<float, 4> v{};
    if (!light_values(g->lights[i], pname, v, n)) return set_error(GL_INVALID_ENUM);
    for (int k = 0; k < n; ++k) params[k] = v[std::size_t(k)];
}
// The integer form: colours mapped as glGetIntegerv maps them, the other
// values rounded.
void glGetLightiv(GLenum which, GLenum pname, GLint *params) {
    if (!ready() || !params) return;
    int i = 0, n = 0;
    if (!light_index(which, i)) return;
    std::array<float, 4> v{};
    if (!light_values(g->lights[i], pname, v, n)) return set_error(GL_INVALID_ENUM);
    const bool colour = pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR;
    for (int k = 0; k < n; ++k) params[k] = to_int(double(v[std::size_t(k)]), colour);
}

void glLightModelf(GLenum pname, GLfloat param) {
    if (!ready()) return;
    if (pname == GL_LIGHT_MODEL_AMBIENT) return set_error(GL_INVALID_ENUM);
    const GLfloat p[4] = {param, 0, 0, 0};
    light_model_v(pname, p);
}
void glLightModeli(GLenum pname, GLint param) { glLightModelf(pname, float(param)); }
void glLightModelfv(GLenum pname, const GLfloat *params) { light_model_v(pname, params); }
void glLightModeliv(GLenum pname, const GLint *params) {
    if (!params) return;
    float p[4] = {float(params[0]), 0, 0, 0};
    if (pname == GL_LIGHT_MODEL_AMBIENT)
        for (int i = 0; i < 4; ++i) p[i] = si(params[i]);
    light_model_v(pname, p);
}

void glMaterialf(GLenum face, GLenum pname, GLfloat param) {
    if (!ready_inside()) return;
    if (pname != GL_SHININESS) return set_error(GL_INVALID_ENUM);
    const GLfloat p[4] = {param, 0, 0, 0};
    material_v(face, pname, p);
}
void glMateriali(GLenum face, GLenum pname, GLint param) { glMaterialf(face, pname, float(param)); }
void glMaterialfv(GLenum face, GLenum pname, const GLfloat *params) { material_v(face, pname, params); }
void glMaterialiv(GLenum face, GLenum pname, const GLint *params) {
    if (!params) return;
    float p[4] = {float(params[0]), 0, 0, 0};
    if (pname != GL_SHININESS)
        for (int i = 0; i < 4; ++i) p[i] = si(params[i]);
    material_v(face, pname, p);
}
void glGetMaterialfv(GLenum face, GLenum pname, GLfloat *params) {
    if (!ready() || !params) return;
    if (face != GL_FRONT && face != GL_BACK) return set_error(GL_INVALID_ENUM);
    std::array<float, 4> v{};
    int n = 0;
    if (!material_values(g->materials[face == GL_FRONT ? 0 : 1], pname, v, n)) return set_error(GL_INVALID_ENUM);
    for (int k = 0; k < n; ++k) params[k] = v[std::size_t(k)];
}
void glGetMaterialiv(GLenum face, GLenum pname, GLint *params) {
    if (!ready() || !params) return;
    if (face != GL_FRONT && face != GL_BACK) return set_error(GL_INVALID_ENUM);
    std::array<float, 4> v{};
    int n = 0;
    if (!material_values(g->materials[face == GL_FRONT ? 0 : 1], pname, v, n)) return set_error(GL_INVALID_ENUM);
    for (int k = 0; k < n; ++k) params[k] = to_int(double(v[std::size_t(k)]), pname != GL_SHININESS);
}

void glColorMaterial(GLenum face, GLenum mode) {
    if (recorded(op::color_material, {face, mode})) return;
    if (!ready()) return;
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK) return set_error(GL_INVALID_ENUM);
    if (mode != GL_EMISSION && mode != GL_AMBIENT && mode != GL_DIFFUSE && mode != GL_SPECULAR &&
        mode != GL_AMBIENT_AND_DIFFUSE)
        return set_error(GL_INVALID_ENUM);
    g->color_material_face = face;
    g->color_material_mode = mode;
    apply_color_material();
}

void glEnableClientState(GLenum array) {
    if (!ready()) return;
    const int i = client_index(array);
    if (i < 0) return set_error(GL_INVALID_ENUM);
    g->arrays[i].enabled = true;
}
void glDisableClientState(GLenum array) {
    if (!ready()) return;
    const int i = client_index(array);
    if (i < 0) return set_error(GL_INVALID_ENUM);
    g->arrays[i].enabled = false;
}
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *pointer) {
    set_pointer(vertex_array, size, type, stride, pointer);
}
void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *pointer) {
    set_pointer(color_array, size, type, stride, pointer);
}
void glNormalPointer(GLenum type, GLsizei stride, const GLvoid *pointer) {
    set_pointer(normal_array, 3, type, stride, pointer);
}
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *pointer) {
    set_pointer(texcoord_array, size, type, stride, pointer);
}
// Edge flags are GLboolean bytes.
void glEdgeFlagPointer(GLsizei stride, const GLvoid *pointer) {
    if (!ready()) return;
    if (stride < 0) return set_error(GL_INVALID_VALUE);
    client_array &a = g->arrays[edge_flag_array];
    a.size = 1;
    a.type = GL_UNSIGNED_BYTE;
    a.stride = stride;
    a.pointer = static_cast<const unsigned char *>(pointer);
}
// GL's table of interleaved layouts: which arrays each has, the colour's
// size and type, and the offsets in bytes (a float is 4 bytes, four
// unsigned bytes of colour take one float's room).
void glInterleavedArrays(GLenum format, GLsizei stride, const GLvoid *pointer) {
    if (!ready()) return;
    struct layout {
        int st, sc, sv;  // texture coordinate, colour, vertex sizes (0: none)
        GLenum tc;       // colour type
        bool normal;
        int pc, pn, pv, s;  // offsets of colour, normal, vertex; the whole, in bytes
    };
    constexpr int f = 4, c = 4;
    static constexpr layout layouts[] = {
        {0, 0, 2, 0, false, 0, 0, 0, 2 * f},                                 // GL_V2F
        {0, 0, 3, 0, false, 0, 0, 0, 3 * f},                                 // GL_V3F
        {0, 4, 2, GL_UNSIGNED_BYTE, false, 0, 0, c, c + 2 * f},              // GL_C4UB_V2F
        {0, 4, 3, GL_UNSIGNED_BYTE, false, 0, 0, c, c + 3 * f},              // GL_C4UB_V3F
        {0, 3, 3, GL_FLOAT, false, 0, 0, 3 * f, 6 * f},                      // GL_C3F_V3F
        {0, 0, 3, 0, true, 0, 0, 3 * f, 6 * f},                              // GL_N3F_V3F
        {0, 4, 3, GL_FLOAT, true, 0, 4 * f, 7 * f, 10 * f},                  // GL_C4F_N3F_V3F
        {2, 0, 3, 0, false, 0, 0, 2 * f, 5 * f},                             // GL_T2F_V3F
        {4, 0, 4, 0, false, 0, 0, 4 * f, 8 * f},                             // GL_T4F_V4F
        {2, 4, 3, GL_UNSIGNED_BYTE, false, 2 * f, 0, c + 2 * f, c + 5 * f},  // GL_T2F_C4UB_V3F
        {2, 3, 3, GL_FLOAT, false, 2 * f, 0, 5 * f, 8 * f},                  // GL_T2F_C3F_V3F
        {2, 0, 3, 0, true, 0, 2 * f, 5 * f, 8 * f},                          // GL_T2F_N3F_V3F
        {2, 4, 3, GL_FLOAT, true, 2 * f, 6 * f, 9 * f, 12 * f},              // GL_T2F_C4F_N3F_V3F
        {4, 4, 4, GL_FLOAT, true, 4 * f, 8 * f, 11 * f, 15 * f},             // GL_T4F_C4F_N3F_V4F
    };
    if (stride < 0) return set_error(GL_INVALID_VALUE);
    if (format < GL_V2F || format > GL_T4F_C4F_N3F_V4F) return set_error(GL_INVALID_ENUM);
    const layout &l = layouts[format - GL_V2F];
    const GLsizei s = stride == 0 ? l.s : stride;
    const auto *base = static_cast<const unsigned char *>(pointer);
    auto set = [s](client_array &a, bool on, int size, GLenum type, const unsigned char *p) {
        a.enabled = on;
        if (!on) return;
        a.size = size;
        a.type = type;
        a.stride = s;
        a.pointer = p;
    };
    set(g->arrays[texcoord_array], l.st != 0, l.st, GL_FLOAT, base);
    set(g->arrays[color_array], l.sc != 0, l.sc, l.tc, base + l.pc);
    set(g->arrays[normal_array], l.normal, 3, GL_FLOAT, base + l.pn);
    set(g->arrays[vertex_array], true, l.sv, GL_FLOAT, base + l.pv);
    g->arrays[edge_flag_array].enabled = false;  // as GL has it (and the index array, which is not here)
}

void glGetPointerv(GLenum pname, GLvoid **params) {
    if (!ready() || !params) return;
    int k = -1;
    switch (pname) {
    case GL_VERTEX_ARRAY_POINTER: k = vertex_array; break;
    case GL_COLOR_ARRAY_POINTER: k = color_array; break;
    case GL_NORMAL_ARRAY_POINTER: k = normal_array; break;
    case GL_TEXTURE_COORD_ARRAY_POINTER: k = texcoord_array; break;
    case GL_EDGE_FLAG_ARRAY_POINTER: k = edge_flag_array; break;
    case GL_SELECTION_BUFFER_POINTER: params[0] = g->select.buffer(); return;
    default: return set_error(GL_INVALID_ENUM);
    }
    params[0] = const_cast<unsigned char *>(g->arrays[std::size_t(k)].pointer);
}

void glArrayElement(GLint i) {
    if (ready_inside() && i >= 0) array_element(i);
}
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (!ready()) return;
    if (mode > GL_POLYGON) return set_error(GL_INVALID_ENUM);
    if (count < 0 || first < 0) return set_error(GL_INVALID_VALUE);
    glBegin(mode);
    for (GLsizei i = 0; i < count; ++i) array_element(first + i);
    glEnd();
}
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid *indices) {
    if (!ready()) return;
    if (mode > GL_POLYGON) return set_error(GL_INVALID_ENUM);
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT)
        return set_error(GL_INVALID_ENUM);
    if (count < 0) return set_error(GL_INVALID_VALUE);
    if (!indices) return;
    const auto *p = static_cast<const unsigned char *>(indices);
    glBegin(mode);
    for (GLsizei i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        if (type == GL_UNSIGNED_BYTE) {
            index = p[i];
        } else if (type == GL_UNSIGNED_SHORT) {
            std::uint16_t v;
            std::memcpy(&v, p + 2 * std::size_t(i), 2);
            index = v;
        } else {
            std::memcpy(&index, p + 4 * std::size_t(i), 4);
        }
        if (index <= 0x7fffffffu) array_element(int(index));
    }
    glEnd();
}

void glNewList(GLuint list, GLenum mode) {
    if (!ready()) return;
    if (list == 0) return set_error(GL_INVALID_VALUE);
    if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return set_error(GL_INVALID_ENUM);
    if (g->compiling) return set_error(GL_INVALID_OPERATION);
    g->compiling = true;
    g->list_name = list;
    g->list_mode = mode;
    g->list.clear();
}
void glEndList(void) {
    if (!ready()) return;
    if (!g->compiling) return set_error(GL_INVALID_OPERATION);
    g->compiling = false;
    g->lists[g->list_name] = g->list;
    g->list.clear();
}
GLuint glGenLists(GLsizei range) {
    if (!ready()) return 0;
    if (range < 0) {
        set_error(GL_INVALID_VALUE);
        return 0;
    }
    if (range == 0) return 0;
    // The lowest run of `range` unused names.
    GLuint first = 1;
    for (const auto &entry : g->lists) {
        if (entry.first >= first && entry.first - first >= GLuint(range)) break;
        if (entry.first >= first) first = entry.first + 1;
    }
    if (first > 0xffffffffu - GLuint(range)) return 0;
    for (GLuint i = 0; i < GLuint(range); ++i) g->lists[first + i];
    return first;
}
void glDeleteLists(GLuint list, GLsizei range) {
    if (!ready()) return;
    if (range < 0) return set_error(GL_INVALID_VALUE);
    for (GLuint i = 0; i < GLuint(range) && list + i >= list; ++i) g->lists.erase(list + i);
}
GLboolean glIsList(GLuint list) {
    if (!ready()) return GL_FALSE;
    return g->lists.count(list) ? GL_TRUE : GL_FALSE;
}
void glListBase(GLuint base) {
    if (recorded(op::list_base, {base})) return;
    if (ready()) g->list_base = base;
}
void glCallList(GLuint list) {
    if (!ready_inside()) return;
    if (recorded(op::call_list, {list})) return;
    call_list(list);
}
void glCallLists(GLsizei n, GLenum type, const GLvoid *lists) {
    if (!ready_inside()) return;
    if (n < 0) return set_error(GL_INVALID_VALUE);
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT && type != GL_INT)
        return set_error(GL_INVALID_ENUM);
    if (!lists) return;
    const auto *p = static_cast<const unsigned char *>(lists);
    for (GLsizei i = 0; i < n; ++i) {
        std::uint32_t v = 0;
        if (type == GL_UNSIGNED_BYTE) {
            v = p[i];
        } else if (type == GL_UNSIGNED_SHORT) {
            std::uint16_t s16;
            std::memcpy(&s16, p + 2 * std::size_t(i), 2);
            v = s16;
        } else {
            std::memcpy(&v, p + 4 * std::size_t(i), 4);
        }
        glCallList(g->list_base + v);
    }
}

void glGenTextures(GLsizei n, GLuint *textures) {
    if (!ready()) return;
    if (n < 0) return set_error(GL_INVALID_VALUE);
    if (!textures) return;
    GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i) {
        while (g->textures.count(next) || g->reserved_textures.count(next)) ++next;
        g->reserved_textures.insert(next);
        textures[i] = next;
    }
}

void glDeleteTextures(GLsizei n, const GLuint *textures) {
    if (!ready()) return;
    if (n < 0) return set_error(GL_INVALID_VALUE);
    if (!textures) return;
    for (GLsizei i = 0; i < n; ++i) {
        const GLuint name = textures[i];
        g->reserved_textures.erase(name);
        if (name == 0) continue;  // the default texture is not deleted
        const auto it = g->textures.find(name);
        if (it == g->textures.end()) continue;
        if (it->second.tq) tq_delete_textures(1, &it->second.tq);
        g->textures.erase(it);
        if (g->bound_texture == name) g->bound_texture = 0;
        if (g->bound_texture_1d == name) g->bound_texture_1d = 0;
    }
}

void glBindTexture(GLenum target, GLuint texture) {
    if (recorded(op::bind_texture, {target, texture})) return;
    if (!ready()) return;
    if (!texture_target(target)) return set_error(GL_INVALID_ENUM);
    if (texture != 0) {
        const auto it = g->textures.find(texture);
        if (it != g->textures.end() && it->second.target != target) return set_error(GL_INVALID_OPERATION);
        g->reserved_textures.erase(texture);
        g->textures[texture].target = target;  // created on first binding, with GL's defaults
    }
    (target == GL_TEXTURE_1D ? g->bound_texture_1d : g->bound_texture) = texture;
}

GLboolean glIsTexture(GLuint texture) {
    if (!ready()) return GL_FALSE;
    return texture != 0 && g->textures.count(texture) ? GL_TRUE : GL_FALSE;
}

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid *pixels) {
    if (listed_image(op::tex_image, {target, format}, {double(level), double(internalformat), double(width), double(height)},
                     {float(border), float(type), 2}, width, height, format, type, pixels))
        return;
    if (!ready()) return;
    if (!texture_call_valid(target, GL_TEXTURE_2D, format, type)) return;
    tex_image(target, level, internalformat, width, height, border, format, type, pixels);
}
void glTexImage1D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLint border, GLenum format,
                  GLenum type, const GLvoid *pixels) {
    if (listed_image(op::tex_image, {target, format}, {double(level), double(internalformat), double(width), 1},
                     {float(border), float(type), 1}, width, 1, format, type, pixels))
        return;
    if (!ready()) return;
    if (!texture_call_valid(target, GL_TEXTURE_1D, format, type)) return;
    tex_image(target, level, internalformat, width, 1, border, format, type, pixels);
}

void glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                     GLenum format, GLenum type, const GLvoid *pixels) {
    if (listed_image(op::tex_sub_image, {target, format}, {double(xoffset), double(yoffset), double(width), double(height)},
                     {float(level), float(type), 2}, width, height, format, type, pixels))
        return;
    if (!ready()) return;
    if (!texture_call_valid(target, GL_TEXTURE_2D, format, type)) return;
    tex_sub_image(target, level, xoffset, yoffset, width, height, format, type, pixels);
}
void glTexSubImage1D(GLenum target, GLint level, GLint xoffset, GLsizei width, GLenum format, GLenum type,
                     const GLvoid *pixels) {
    if (listed_image(op::tex_sub_image, {target, format}, {double(xoffset), 0, double(width), 1},
                     {float(level), float(type), 1}, width, 1, format, type, pixels))
        return;
    if (!ready()) return;
    if (!texture_call_valid(target, GL_TEXTURE_1D, format, type)) return;
    tex_sub_image(target, level, xoffset, 0, width, 1, format, type, pixels);
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    const float p[4] = {float(param), 0, 0, 0};
    if (pname == GL_TEXTURE_BORDER_COLOR) {
        if (ready()) set_error(GL_INVALID_ENUM);  // a vector: only the v forms take it
        return;
    }
    tex_parameter(target, pname, p);
}
void glTexParameterf(GLenum target, GLenum pname, GLfloat param) {
    const float p[4] = {param, 0, 0, 0};
    if (pname == GL_TEXTURE_BORDER_COLOR) {
        if (ready()) set_error(GL_INVALID_ENUM);
        return;
    }
    tex_parameter(target, pname, p);
}
void glTexParameteriv(GLenum target, GLenum pname, const GLint *params) {
    if (!params) return;
    float p[4] = {float(params[0]), 0, 0, 0};
    if (pname == GL_TEXTURE_BORDER_COLOR)
        for (int k = 0; k < 4; ++k) p[k] = si(params[k]);
    tex_parameter(target, pname, p);
}
void glTexParameterfv(GLenum target, GLenum pname, const GLfloat *params) {
    if (!params) return;
    float p[4] = {params[0], 0, 0, 0};
    if (pname == GL_TEXTURE_BORDER_COLOR)
        for (int k = 0; k < 4; ++k) p[k] = params[k];
    tex_parameter(target, pname, p);
}

void glTexEnvi(GLenum target, GLenum pname, GLint param) {
    const float p[4] = {float(param), 0, 0, 0};
    if (pname == GL_TEXTURE_ENV_COLOR) {
        if (ready()) set_error(GL_INVALID_ENUM);
        return;
    }
    tex_env(target, pname, p);
}
void glTexEnvf(GLenum target, GLenum pname, GLfloat param) {
    const float p[4] = {param, 0, 0, 0};
    if (pname == GL_TEXTURE_ENV_COLOR) {
        if (ready()) set_error(GL_INVALID_ENUM);
        return;
    }
    tex_env(target, pname, p);
}
void glTexEnviv(GLenum target, GLenum pname, const GLint *params) {
    if (!params) return;
    float p[4] = {float(params[0]), 0, 0, 0};
    if (pname == GL_TEXTURE_ENV_COLOR)
        for (int k = 0; k < 4; ++k) p[k] = si(params[k]);
    tex_env(target, pname, p);
}
void glTexEnvfv(GLenum target, GLenum pname, const GLfloat *params) {
    if (!params) return;
    float p[4] = {params[0], 0, 0, 0};
    if (pname == GL_TEXTURE_ENV_COLOR)
        for (int k = 0; k < 4; ++k) p[k] = params[k];
    tex_env(target, pname, p);
}

void glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                      GLsizei height, GLint border) {
    if (recorded(op::copy_tex_image, {target, internalformat}, {float(level), float(border), 2},
                 {double(x), double(y), double(width), double(height)}))
        return;
    copy_image(target, GL_TEXTURE_2D, x, y, width, height, [&](const unsigned char *bytes) {
        glTexImage2D(target, level, GLint(internalformat), width, height, border, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    });
}
void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
                         GLsizei height) {
    if (recorded(op::copy_tex_sub_image, {target}, {float(level), float(xoffset), float(yoffset), 2},
                 {double(x), double(y), double(width), double(height)}))
        return;
    copy_image(target, GL_TEXTURE_2D, x, y, width, height, [&](const unsigned char *bytes) {
        glTexSubImage2D(target, level, xoffset, yoffset, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    });
}
void glCopyTexImage1D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                      GLint border) {
    if (recorded(op::copy_tex_image, {target, internalformat}, {float(level), float(border), 1},
                 {double(x), double(y), double(width), 1}))
        return;
    copy_image(target, GL_TEXTURE_1D, x, y, width, 1, [&](const unsigned char *bytes) {
        glTexImage1D(target, level, GLint(internalformat), width, border, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    });
}
void glCopyTexSubImage1D(GLenum target, GLint level, GLint xoffset, GLint x, GLint y, GLsizei width) {
    if (recorded(op::copy_tex_sub_image, {target}, {float(level), float(xoffset), 0, 1},
                 {double(x), double(y), double(width), 1}))
        return;
    copy_image(target, GL_TEXTURE_1D, x, y, width, 1, [&](const unsigned char *bytes) {
        glTexSubImage1D(target, level, xoffset, width, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    });
}

// Texture objects stay in memory (tarq keeps every image in its own), so
// all are resident: GL then leaves `residences` as it was.
GLboolean glAreTexturesResident(GLsizei n, const GLuint *textures, GLboolean *residences) {
    (void)residences;
    if (!ready()) return GL_FALSE;
    if (n < 0) {
        set_error(GL_INVALID_VALUE);
        return GL_FALSE;
    }
    if (!textures) return GL_TRUE;
    for (GLsizei i = 0; i < n; ++i)
        if (textures[i] == 0 || !g->textures.count(textures[i])) {
            set_error(GL_INVALID_VALUE);
            return GL_FALSE;
        }
    return GL_TRUE;
}

void glPrioritizeTextures(GLsizei n, const GLuint *textures, const GLclampf *priorities) {
    if (listing()) {  // the names and priorities copied, as pairs of words
        command c{op::prioritize, {}, {}, {double(n)}};
        if (n > 0 && textures && priorities) {
            try {
                c.bytes.resize(std::size_t(n) * 8);
            } catch (const std::bad_alloc &) {
                return set_error(GL_OUT_OF_MEMORY);
            }
            for (GLsizei i = 0; i < n; ++i) {
                std::memcpy(c.bytes.data() + std::size_t(i) * 8, &textures[i], 4);
                std::memcpy(c.bytes.data() + std::size_t(i) * 8 + 4, &priorities[i], 4);
            }
        }
        g->list.push_back(std::move(c));
        if (g->list_mode == GL_COMPILE) return;
    }
    if (!ready()) return;
    if (n < 0) return set_error(GL_INVALID_VALUE);
    if (!textures || !priorities) return;
    for (GLsizei i = 0; i < n; ++i) {
        const auto it = textures[i] ? g->textures.find(textures[i]) : g->textures.end();
        if (it != g->textures.end()) it->second.priority = clamp01(priorities[i]);
    }
}

void glGetTexParameteriv(GLenum target, GLenum pname, GLint *params) {
    if (!ready() || !params) return;
    if (!texture_target(target)) return set_error(GL_INVALID_ENUM);
    if (!texture_parameter(target, pname, [params](int i, double v, bool colour) { params[i] = to_int(v, colour); }))
        set_error(GL_INVALID_ENUM);
}
void glGetTexParameterfv(GLenum target, GLenum pname, GLfloat *params) {
    if (!ready() || !params) return;
    if (!texture_target(target)) return set_error(GL_INVALID_ENUM);
    if (!texture_parameter(target, pname, [params](int i, double v, bool) { params[i] = GLfloat(v); }))
        set_error(GL_INVALID_ENUM);
}

void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint *params) {
    if (!ready() || !params) return;
    if (!texture_target(target)) return set_error(GL_INVALID_ENUM);
    if (level < 0 || level >= max_texture_levels) return set_error(GL_INVALID_VALUE);
    GLint v = 0;
    if (!level_parameter(target, level, pname, v)) return set_error(GL_INVALID_ENUM);
    params[0] = v;
}
void glGetTexLevelParameterfv(GLenum target, GLint level, GLenum pname, GLfloat *params) {
    if (!ready() || !params) return;
    if (!texture_target(target)) return set_error(GL_INVALID_ENUM);
    if (level < 0 || level >= max_texture_levels) return set_error(GL_INVALID_VALUE);
    GLint v = 0;
    if (!level_parameter(target, level, pname, v)) return set_error(GL_INVALID_ENUM);
    params[0] = GLfloat(v);
}

void glGetTexEnviv(GLenum target, GLenum pname, GLint *params) {
    if (!ready() || !params) return;
    if (target != GL_TEXTURE_ENV) return set_error(GL_INVALID_ENUM);
    if (pname == GL_TEXTURE_ENV_MODE) {
        params[0] = GLint(g->env_mode);
    } else if (pname == GL_TEXTURE_ENV_COLOR) {
        for (int k = 0; k < 4; ++k) params[k] = to_int(double(g->env_color[k]), true);
    } else {
        set_error(GL_INVALID_ENUM);
    }
}
void glGetTexEnvfv(GLenum target, GLenum pname, GLfloat *params) {
    if (!ready() || !params) return;
    if (target != GL_TEXTURE_ENV) return set_error(GL_INVALID_ENUM);
    if (pname == GL_TEXTURE_ENV_MODE) {
        params[0] = GLfloat(g->env_mode);
    } else if (pname == GL_TEXTURE_ENV_COLOR) {
        for (int k = 0; k < 4; ++k) params[k] = g->env_color[k];
    } else {
        set_error(GL_INVALID_ENUM);
    }
}

// Level 0's image in `format` and `type`, rows from the first given, each
// row padded to the pack alignment. Its texels become R, G, B, A as GL
// assigns a base format's channels (luminance and intensity to R; 0 for a
// colour channel and 1 for alpha where the format has none), then the
// format's components, luminance being R (as Mesa returns it, and later
// GL versions specify; glReadPixels's would be R + G + B). A level
// above 0 has no image kept (tarq draws level 0 alone): nothing is written.
void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid *pixels) {
    if (!ready()) return;
    if (!texture_target(target)) return set_error(GL_INVALID_ENUM);
    if (level < 0 || level >= max_texture_levels) return set_error(GL_INVALID_VALUE);
    const int n = format_components(format);
    if (n == 0 || (type != GL_UNSIGNED_BYTE && type != GL_FLOAT)) return set_error(GL_INVALID_ENUM);
    const gl_texture &t = bound(target);
    if (!pixels || level > 0 || t.base == 0) return;
    const std::size_t size = type == GL_FLOAT ? 4 : 1;
    const std::size_t a = std::max<std::size_t>(size, std::size_t(g->pack_alignment));
    const std::size_t row = (std::size_t(t.width) * std::size_t(n) * size + a - 1) / a * a;
    auto *out = static_cast<unsigned char *>(pixels);
    for (int j = 0; j < t.height; ++j)
        for (int i = 0; i < t.width; ++i) {
            const std::uint32_t w = t.image[std::size_t(j) * std::size_t(t.width) + std::size_t(i)];
            const unsigned r = w >> 16 & 255u, gr = w >> 8 & 255u, b = w & 255u, al = w >> 24;
            std::array<unsigned, 4> c{0, 0, 0, 255};
            switch (t.base) {
            case GL_ALPHA: c[3] = al; break;
            case GL_LUMINANCE:
            case GL_INTENSITY: c[0] = r; break;
            case GL_LUMINANCE_ALPHA: c = {r, 0, 0, al}; break;
            case GL_RGB: c = {r, gr, b, 255}; break;
            default: c = {r, gr, b, al}; break;
            }
            const unsigned l = c[0];
            std::array<unsigned, 4> v{};
            switch (format) {
            case GL_RED: v[0] = c[0]; break;
            case GL_GREEN: v[0] = c[1]; break;
            case GL_BLUE: v[0] = c[2]; break;
            case GL_ALPHA: v[0] = c[3]; break;
            case GL_LUMINANCE: v[0] = l; break;
            case GL_LUMINANCE_ALPHA: v = {l, c[3], 0, 0}; break;
            case GL_RGB: v = {c[0], c[1], c[2], 0}; break;
            default: v = c; break;
            }
            unsigned char *o = out + std::size_t(j) * row + std::size_t(i) * std::size_t(n) * size;
            for (int k = 0; k < n; ++k) {
                if (size == 1) {
                    o[k] = static_cast<unsigned char>(v[std::size_t(k)]);
                } else {
                    const float f = float(v[std::size_t(k)]) / 255.0f;
                    std::memcpy(o + std::size_t(k) * 4, &f, sizeof f);
                }
            }
        }
}

void glMap1f(GLenum target, GLfloat u1, GLfloat u2, GLint stride, GLint order, const GLfloat *points) {
    if (listed_map<float>(target, 1, u1, u2, stride, order, 0, 1, 0, 1, points)) return;
    set_map<float>(target, 1, u1, u2, stride, order, 0, 1, 0, 1, points);
}
void glMap1d(GLenum target, GLdouble u1, GLdouble u2, GLint stride, GLint order, const GLdouble *points) {
    if (listed_map<double>(target, 1, u1, u2, stride, order, 0, 1, 0, 1, points)) return;
    set_map<double>(target, 1, u1, u2, stride, order, 0, 1, 0, 1, points);
}
void glMap2f(GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1, GLfloat v2, GLint vstride,
             GLint vorder, const GLfloat *points) {
    if (listed_map<float>(target, 2, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points)) return;
    set_map<float>(target, 2, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points);
}
void glMap2d(GLenum target, GLdouble u1, GLdouble u2, GLint ustride, GLint uorder, GLdouble v1, GLdouble v2,
             GLint vstride, GLint vorder, const GLdouble *points) {
    if (listed_map<double>(target, 2, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points)) return;
    set_map<double>(target, 2, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points);
}

void glMapGrid1f(GLint un, GLfloat u1, GLfloat u2) {
    if (recorded(op::map_grid, {}, {float(un), 0, 1}, {u1, u2, 0, 1})) return;
    map_grid(1, un, u1, u2, 1, 0, 1);
}
void glMapGrid1d(GLint un, GLdouble u1, GLdouble u2) { glMapGrid1f(un, float(u1), float(u2)); }
void glMapGrid2f(GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2) {
    if (recorded(op::map_grid, {}, {float(un), float(vn), 2}, {u1, u2, v1, v2})) return;
    map_grid(2, un, u1, u2, vn, v1, v2);
}
void glMapGrid2d(GLint un, GLdouble u1, GLdouble u2, GLint vn, GLdouble v1, GLdouble v2) {
    glMapGrid2f(un, float(u1), float(u2), vn, float(v1), float(v2));
}

void glEvalCoord2f(GLfloat u, GLfloat v) {
    if (listing() && recorded(op::eval_coord, {}, {u, v, 2})) return;
    unlisted([&] { eval_coord(2, u, v); });
}
void glEvalCoord1f(GLfloat u) {
    if (listing() && recorded(op::eval_coord, {}, {u, 0, 1})) return;
    unlisted([&] { eval_coord(1, u, 0); });
}
void glEvalCoord1d(GLdouble u) { glEvalCoord1f(float(u)); }
void glEvalCoord1fv(const GLfloat *u) {
    if (u) glEvalCoord1f(u[0]);
}
void glEvalCoord1dv(const GLdouble *u) {
    if (u) glEvalCoord1f(float(u[0]));
}
void glEvalCoord2d(GLdouble u, GLdouble v) { glEvalCoord2f(float(u), float(v)); }
void glEvalCoord2fv(const GLfloat *u) {
    if (u) glEvalCoord2f(u[0], u[1]);
}
void glEvalCoord2dv(const GLdouble *u) {
    if (u) glEvalCoord2f(float(u[0]), float(u[1]));
}

void glEvalPoint1(GLint i) {
    if (listing() && recorded(op::eval_point, {}, {1}, {double(i), 0})) return;
    if (ready_inside()) unlisted([&] { eval_point(1, i, 0); });
}
void glEvalPoint2(GLint i, GLint j) {
    if (listing() && recorded(op::eval_point, {}, {2}, {double(i), double(j)})) return;
    if (ready_inside()) unlisted([&] { eval_point(2, i, j); });
}
void glEvalMesh1(GLenum mode, GLint i1, GLint i2) {
    if (recorded(op::eval_mesh, {mode}, {1}, {double(i1), double(i2), 0, 0})) return;
    unlisted([&] { eval_mesh(1, mode, i1, i2, 0, 0); });
}
void glEvalMesh2(GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2) {
    if (recorded(op::eval_mesh, {mode}, {2}, {double(i1), double(i2), double(j1), double(j2)})) return;
    unlisted([&] { eval_mesh(2, mode, i1, i2, j1, j2); });
}

void glGetMapfv(GLenum target, GLenum query, GLfloat *v) {
    if (v) get_map(target, query, [v](int i, double x) { v[i] = GLfloat(x); });
}
void glGetMapdv(GLenum target, GLenum query, GLdouble *v) {
    if (v) get_map(target, query, [v](int i, double x) { v[i] = x; });
}
void glGetMapiv(GLenum target, GLenum query, GLint *v) {
    if (v) get_map(target, query, [v](int i, double x) { v[i] = to_int(x, false); });
}

void glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2) {
    // Between glBegin and glEnd a rectangle is an error, not four more
    // vertices of the primitive begun.
    if (g && g->current && g->inside) return set_error(GL_INVALID_OPERATION);
    glBegin(GL_POLYGON);
    glVertex2f(x1, y1);
    glVertex2f(x2, y1);
    glVertex2f(x2, y2);
    glVertex2f(x1, y2);
    glEnd();
}
void glRectd(GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2) { glRectf(float(x1), float(y1), float(x2), float(y2)); }
void glRecti(GLint x1, GLint y1, GLint x2, GLint y2) { glRectf(float(x1), float(y1), float(x2), float(y2)); }
void glRects(GLshort x1, GLshort y1, GLshort x2, GLshort y2) { glRectf(x1, y1, x2, y2); }
void glRectfv(const GLfloat *v1, const GLfloat *v2) {
    if (v1 && v2) glRectf(v1[0], v1[1], v2[0], v2[1]);
}
void glRectdv(const GLdouble *v1, const GLdouble *v2) {
    if (v1 && v2) glRectd(v1[0], v1[1], v2[0], v2[1]);
}
void glRectiv(const GLint *v1, const GLint *v2) {
    if (v1 && v2) glRecti(v1[0], v1[1], v2[0], v2[1]);
}
void glRectsv(const GLshort *v1, const GLshort *v2) {
    if (v1 && v2) glRects(v1[0], v1[1], v2[0], v2[1]);
}

// A coordinate's mode or plane; the eye plane is taken into eye space by
// the inverse of the modelview current now, as GL has it.
void glTexGenfv(GLenum coord, GLenum pname, const GLfloat *params) {
    if (!params) return;
    if (recorded(op::tex_gen, {coord, pname}, {params[0], pname == GL_TEXTURE_GEN_MODE ? 0 : params[1], pname == GL_TEXTURE_GEN_MODE ? 0 : params[2], pname == GL_TEXTURE_GEN_MODE ? 0 : params[3]}))
        return;
    if (!ready()) return;
    if (coord < GL_S || coord > GL_Q) return set_error(GL_INVALID_ENUM);
    tex_gen &t = g->gens[coord - GL_S];
    switch (pname) {
    case GL_TEXTURE_GEN_MODE: {
        const GLenum e = as_enum(params[0]);
        if (e != GL_OBJECT_LINEAR && e != GL_EYE_LINEAR && (e != GL_SPHERE_MAP || coord > GL_T))
            return set_error(GL_INVALID_ENUM);
        t.mode = e;
        break;
    }
    case GL_OBJECT_PLANE: t.object = {params[0], params[1], params[2], params[3]}; break;
    case GL_EYE_PLANE: {
        sync_matrices();
        const mat4 inv = inverse(g->mv);
        for (int c = 0; c < 4; ++c)
            t.eye[std::size_t(c)] = ((params[0] * inv[std::size_t(4 * c)] + params[1] * inv[std::size_t(4 * c + 1)]) +
                                     params[2] * inv[std::size_t(4 * c + 2)]) +
                                    params[3] * inv[std::size_t(4 * c + 3)];
        break;
    }
    default: set_error(GL_INVALID_ENUM); break;
    }
}
void glTexGendv(GLenum coord, GLenum pname, const GLdouble *params) {
    if (!params) return;
    const bool plane = pname == GL_OBJECT_PLANE || pname == GL_EYE_PLANE;
    const GLfloat p[4] = {float(params[0]), plane ? float(params[1]) : 0, plane ? float(params[2]) : 0,
                          plane ? float(params[3]) : 0};
    glTexGenfv(coord, pname, p);
}
void glTexGeniv(GLenum coord, GLenum pname, const GLint *params) {
    if (!params) return;
    const bool plane = pname == GL_OBJECT_PLANE || pname == GL_EYE_PLANE;
    const GLfloat p[4] = {float(params[0]), plane ? float(params[1]) : 0, plane ? float(params[2]) : 0,
                          plane ? float(params[3]) : 0};
    glTexGenfv(coord, pname, p);
}
// The scalar forms set the mode only.
void glTexGenf(GLenum coord, GLenum pname, GLfloat param) {
    if (pname != GL_TEXTURE_GEN_MODE) {
        if (ready()) set_error(GL_INVALID_ENUM);
        return;
    }
    const GLfloat p[4] = {param, 0, 0, 0};
    glTexGenfv(coord, pname, p);
}
void glTexGeni(GLenum coord, GLenum pname, GLint param) { glTexGenf(coord, pname, float(param)); }
void glTexGend(GLenum coord, GLenum pname, GLdouble param) { glTexGenf(coord, pname, float(param)); }

void glGetTexGenfv(GLenum coord, GLenum pname, GLfloat *params) {
    if (!ready() || !params) return;
    if (coord < GL_S || coord > GL_Q) return set_error(GL_INVALID_ENUM);
    const tex_gen &t = g->gens[coord - GL_S];
    switch (pname) {
    case GL_TEXTURE_GEN_MODE: params[0] = float(t.mode); break;
    case GL_OBJECT_PLANE: std::memcpy(params, t.object.data(), sizeof t.object); break;
    case GL_EYE_PLANE: std::memcpy(params, t.eye.data(), sizeof t.eye); break;
    default: set_error(GL_INVALID_ENUM); break;
    }
}
void glGetTexGendv(GLenum coord, GLenum pname, GLdouble *params) {
    if (!params) return;
    GLfloat f[4] = {};
    const int n = pname == GL_TEXTURE_GEN_MODE ? 1 : 4;
    if (!ready()) return;
    if (coord < GL_S || coord > GL_Q || (n == 4 && pname != GL_OBJECT_PLANE && pname != GL_EYE_PLANE))
        return set_error(GL_INVALID_ENUM);
    glGetTexGenfv(coord, pname, f);
    for (int k = 0; k < n; ++k) params[k] = double(f[k]);
}
void glGetTexGeniv(GLenum coord, GLenum pname, GLint *params) {
    if (!params) return;
    GLfloat f[4] = {};
    const int n = pname == GL_TEXTURE_GEN_MODE ? 1 : 4;
    if (!ready()) return;
    if (coord < GL_S || coord > GL_Q || (n == 4 && pname != GL_OBJECT_PLANE && pname != GL_EYE_PLANE))
        return set_error(GL_INVALID_ENUM);
    glGetTexGenfv(coord, pname, f);
    for (int k = 0; k < n; ++k) params[k] = to_int(double(f[k]), false);
}

void glPointSize(GLfloat size) {
    if (recorded(op::point_size, {}, {size})) return;
    if (!ready()) return;
    if (!(size > 0)) return set_error(GL_INVALID_VALUE);
    g->point_size = size;
}
void glLineWidth(GLfloat width) {
    if (recorded(op::line_width, {}, {width})) return;
    if (!ready()) return;
    if (!(width > 0)) return set_error(GL_INVALID_VALUE);
    g->line_width = width;
}
void glLineStipple(GLint factor, GLushort pattern) {
    if (recorded(op::line_stipple, {pattern}, {}, {double(factor)})) return;
    if (!ready()) return;
    g->stipple_factor = factor < 1 ? 1 : (factor > 256 ? 256 : factor);
    g->stipple_pattern = pattern;
}
void glPolygonMode(GLenum face, GLenum mode) {
    if (recorded(op::polygon_mode, {face, mode})) return;
    if (!ready()) return;
    if ((face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK) || (mode != GL_POINT && mode != GL_LINE && mode != GL_FILL))
        return set_error(GL_INVALID_ENUM);
    if (face != GL_BACK) g->polygon_mode[0] = mode;
    if (face != GL_FRONT) g->polygon_mode[1] = mode;
}
void glPolygonOffset(GLfloat factor, GLfloat units) {
    if (recorded(op::polygon_offset, {}, {factor, units})) return;
    if (!ready()) return;
    g->offset_factor = factor;
    g->offset_units = units;
    tq_polygon_offset(factor, units);
}
void glAlphaFunc(GLenum func, GLclampf ref) {
    if (recorded(op::alpha_func, {func}, {ref})) return;
    if (!ready()) return;
    if (func < GL_NEVER || func > GL_ALWAYS) return set_error(GL_INVALID_ENUM);
    g->alpha_func = func;
    g->alpha_ref = clamp01(ref);
    tq_alpha_func(TQ_NEVER + int(func - GL_NEVER), g->alpha_ref);
}
void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (recorded(op::scissor, {}, {}, {double(x), double(y), double(width), double(height)})) return;
    if (!ready()) return;
    if (width < 0 || height < 0) return set_error(GL_INVALID_VALUE);
    g->scissor_box = {x, y, width, height};
    update_scissor();
}
void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    const GLenum mask = (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u);
    if (recorded(op::color_mask, {mask})) return;
    if (!ready()) return;
    g->color_mask = {red != 0, green != 0, blue != 0, alpha != 0};
    tq_color_mask(red != 0, green != 0, blue != 0, alpha != 0);
}
void glFogfv(GLenum pname, const GLfloat *params) {
    if (!params) return;
    const bool colour = pname == GL_FOG_COLOR;
    if (recorded(op::fog, {pname}, {params[0], colour ? params[1] : 0, colour ? params[2] : 0, colour ? params[3] : 0}))
        return;
    if (!ready()) return;
    const float v = params[0];
    switch (pname) {
    case GL_FOG_MODE: {
        const GLenum e = as_enum(v);
        if (e != GL_LINEAR && e != GL_EXP && e != GL_EXP2) return set_error(GL_INVALID_ENUM);
        g->fog_mode = e;
        tq_fog_mode(e == GL_LINEAR ? TQ_FOG_LINEAR : e == GL_EXP ? TQ_FOG_EXP
                                                                 : TQ_FOG_EXP2);
        break;
    }
    case GL_FOG_DENSITY:
        if (v < 0) return set_error(GL_INVALID_VALUE);
        g->fog_density = v;
        tq_fog_density(v);
        break;
    case GL_FOG_START:
        g->fog_start = v;
        tq_fog_range(g->fog_start, g->fog_end);
        break;
    case GL_FOG_END:
        g->fog_end = v;
        tq_fog_range(g->fog_start, g->fog_end);
        break;
    case GL_FOG_INDEX: g->fog_index = v; break;
    case GL_FOG_COLOR: {
        std::array<float, 4> &c = g->fog_color;
        for (int k = 0; k < 4; ++k) c[k] = clamp01(params[k]);
        tq_fog_color(c[0], c[1], c[2], c[3]);
        break;
    }
    default: set_error(GL_INVALID_ENUM); break;
    }
}
void glFogf(GLenum pname, GLfloat param) {
    if (pname == GL_FOG_COLOR) {
        if (ready()) set_error(GL_INVALID_ENUM);  // a vector: only the v forms take it
        return;
    }
    glFogfv(pname, &param);
}
void glFogi(GLenum pname, GLint param) { glFogf(pname, float(param)); }
void glFogiv(GLenum pname, const GLint *params) {
    if (!params) return;
    float p[4] = {float(params[0]), 0, 0, 0};
    if (pname == GL_FOG_COLOR)
        for (int k = 0; k < 4; ++k) p[k] = si(params[k]);
    glFogfv(pname, p);
}

void glEdgeFlag(GLboolean flag) {
    if (listing() && recorded(op::edge_flag, {flag})) return;
    if (g && g->current) g->edge_flag = flag != 0;
}
void glEdgeFlagv(const GLboolean *flag) {
    if (flag) glEdgeFlag(*flag);
}

// The raster position: the point transformed as a vertex is, valid when
// it is inside the view volume (user clip planes are not applied to it),
// with the current colour (lit by GL's equation under GL_LIGHTING, with
// the front material) and texture coordinate.
void glRasterPos4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    if (recorded(op::raster_pos, {}, {x, y, z, w})) return;
    if (!ready()) return;
    sync_matrices();
    // GL's clip coordinates (tarq's matrix has the viewport folded in).
    const std::array<float, 4> clip = transform(gl_clip_matrix(), x, y, z, w);
    const float cw = clip[3];
    g->raster_valid = cw > 0 && -cw <= clip[0] && clip[0] <= cw && -cw <= clip[1] && clip[1] <= cw &&
                      -cw <= clip[2] && clip[2] <= cw && inside_user_planes(transform(g->mv, x, y, z, w));
    if (!g->raster_valid) return;
    const std::array<int, 4> &v = g->viewport;
    const double n = g->depth_range[0], f = g->depth_range[1];
    const double nx = double(clip[0]) / cw, ny = double(clip[1]) / cw, nz = double(clip[2]) / cw;
    g->raster = {float((nx + 1) * v[2] / 2 + v[0]), float((ny + 1) * v[3] / 2 + v[1]), float(nz * (f - n) / 2 + (n + f) / 2),
                 cw};
    if (g->render_mode == GL_SELECT) g->select.hit(double(g->raster[2]));
    if (g->lighting) {
        const std::array<float, 4> eye = transform(g->mv, x, y, z, w);
        g->raster_color = shade(eye, eye_normal(g->nm, g->normal, g->normalize), g->materials[0], g->lights, g->model);
    } else {
        g->raster_color = {clamp01(g->color[0]), clamp01(g->color[1]), clamp01(g->color[2]), clamp01(g->color[3])};
    }
    std::array<float, 4> t = g->texcoord;
    if (generating()) generate(t, x, y, z, w);
    g->raster_texcoord = g->texture_identity ? t : transform(g->texture[g->texture_top], t[0], t[1], t[2], t[3]);
}
void glRasterPos2i(GLint x, GLint y) { glRasterPos4f(float(x), float(y), 0, 1); }
void glRasterPos2s(GLshort x, GLshort y) { glRasterPos4f(x, y, 0, 1); }
void glRasterPos2f(GLfloat x, GLfloat y) { glRasterPos4f(x, y, 0, 1); }
void glRasterPos2d(GLdouble x, GLdouble y) { glRasterPos4f(float(x), float(y), 0, 1); }
void glRasterPos2iv(const GLint *v) {
    if (v) glRasterPos2i(v[0], v[1]);
}
void glRasterPos2sv(const GLshort *v) {
    if (v) glRasterPos2s(v[0], v[1]);
}
void glRasterPos2fv(const GLfloat *v) {
    if (v) glRasterPos2f(v[0], v[1]);
}
void glRasterPos2dv(const GLdouble *v) {
    if (v) glRasterPos2d(v[0], v[1]);
}
void glRasterPos3i(GLint x, GLint y, GLint z) { glRasterPos4f(float(x), float(y), float(z), 1); }
void glRasterPos3s(GLshort x, GLshort y, GLshort z) { glRasterPos4f(x, y, z, 1); }
void glRasterPos3f(GLfloat x, GLfloat y, GLfloat z) { glRasterPos4f(x, y, z, 1); }
void glRasterPos3d(GLdouble x, GLdouble y, GLdouble z) { glRasterPos4f(float(x), float(y), float(z), 1); }
void glRasterPos3iv(const GLint *v) {
    if (v) glRasterPos3i(v[0], v[1], v[2]);
}
void glRasterPos3sv(const GLshort *v) {
    if (v) glRasterPos3s(v[0], v[1], v[2]);
}
void glRasterPos3fv(const GLfloat *v) {
    if (v) glRasterPos3f(v[0], v[1], v[2]);
}
void glRasterPos3dv(const GLdouble *v) {
    if (v) glRasterPos3d(v[0], v[1], v[2]);
}
void glRasterPos4i(GLint x, GLint y, GLint z, GLint w) { glRasterPos4f(float(x), float(y), float(z), float(w)); }
void glRasterPos4s(GLshort x, GLshort y, GLshort z, GLshort w) { glRasterPos4f(x, y, z, w); }
void glRasterPos4d(GLdouble x, GLdouble y, GLdouble z, GLdouble w) {
    glRasterPos4f(float(x), float(y), float(z), float(w));
}
void glRasterPos4iv(const GLint *v) {
    if (v) glRasterPos4i(v[0], v[1], v[2], v[3]);
}
void glRasterPos4sv(const GLshort *v) {
    if (v) glRasterPos4s(v[0], v[1], v[2], v[3]);
}
void glRasterPos4fv(const GLfloat *v) {
    if (v) glRasterPos4f(v[0], v[1], v[2], v[3]);
}
void glRasterPos4dv(const GLdouble *v) {
    if (v) glRasterPos4d(v[0], v[1], v[2], v[3]);
}

// The colour buffer's rectangle drawn at the raster position as
// glDrawPixels draws an image (read before anything is drawn, so an
// overlap copies the old pixels). Not compiled into lists (a departure).
void glPixelZoom(GLfloat xfactor, GLfloat yfactor) {
    if (recorded(op::pixel_zoom, {}, {xfactor, yfactor})) return;
    if (!ready()) return;
    g->zoom = {xfactor, yfactor};
}

void glCopyPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum type) {
    if (recorded(op::copy_pixels, {type}, {}, {double(x), double(y), double(width), double(height)})) return;
    if (!ready()) return;
    if (width < 0 || height < 0) return set_error(GL_INVALID_VALUE);
    if (type != GL_COLOR) return set_error(GL_INVALID_ENUM);  // GL_DEPTH and GL_STENCIL too: a departure
    if (!g->raster_valid) return;
    // Only the part inside the window can be read and drawn.
    const long w = std::min<long>(width, g->ctx->width), h = std::min<long>(height, g->ctx->height);
    const unsigned char *bytes = colour_rect(x, y, GLsizei(w), GLsizei(h));
    if (!bytes) return;
    draw_image(GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, bytes, 1);
}

// --- selection -------------------------------------------------------------

// Leaving selection returns its number of hit records (-1: they overflowed
// the buffer); entering it needs a buffer. There is no feedback buffer, so
// GL_FEEDBACK is refused as GL refuses it without one.
GLint glRenderMode(GLenum mode) {
    if (!ready()) return 0;
    if (mode != GL_RENDER && mode != GL_SELECT && mode != GL_FEEDBACK) {
        set_error(GL_INVALID_ENUM);
        return 0;
    }
    if (mode == GL_FEEDBACK || (mode == GL_SELECT && !g->select.has_buffer())) {
        set_error(GL_INVALID_OPERATION);
        return 0;
    }
    const GLint result = g->render_mode == GL_SELECT ? g->select.finish() : 0;
    g->render_mode = mode;
    if (mode == GL_SELECT) g->select.start();
    return result;
}

void glSelectBuffer(GLsizei size, GLuint *buffer) {
    if (!ready()) return;
    if (size < 0) return set_error(GL_INVALID_VALUE);
    if (g->render_mode == GL_SELECT) return set_error(GL_INVALID_OPERATION);
    g->select.set_buffer(size, buffer);
}

// The name stack: compiled into lists, and ignored outside selection.
void glInitNames(void) {
    if (recorded(op::init_names)) return;
    if (ready() && g->render_mode == GL_SELECT) set_error(g->select.init_names());
}
void glLoadName(GLuint name) {
    if (recorded(op::load_name, {name})) return;
    if (ready() && g->render_mode == GL_SELECT) set_error(g->select.load_name(name));
}
void glPushName(GLuint name) {
    if (recorded(op::push_name, {name})) return;
    if (ready() && g->render_mode == GL_SELECT) set_error(g->select.push_name(name));
}
void glPopName(void) {
    if (recorded(op::pop_name)) return;
    if (ready() && g->render_mode == GL_SELECT) set_error(g->select.pop_name());
}

// Compiled into a list with a copy of the bitmap (which the list then
// owns), as GL compiles it.
void glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
              const GLubyte *bitmap) {
    if (!g || !g->current) return;
    if (width < 0 || height < 0) {
        if (!g->compiling || g->replaying) set_error(GL_INVALID_VALUE);
        return;
    }
    const float f[4] = {xorig, yorig, xmove, ymove};
    if (listing()) {
        command c{op::bitmap, {}, {xorig, yorig, xmove, ymove}, {double(width), double(height)}};
        c.bytes = repack(bitmap, std::size_t(width + 7) / 8, height);
        g->list.push_back(std::move(c));
        if (g->list_mode == GL_COMPILE) return;
    }
    if (!ready()) return;
    draw_bitmap(width, height, f, bitmap, g->unpack_alignment);
}

// The formats and types glTexImage2D reads; a list keeps a copy.
void glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid *pixels) {
    if (!g || !g->current) return;
    const int n = format_components(format);
    const bool known = n != 0 && (type == GL_UNSIGNED_BYTE || type == GL_FLOAT);
    if (listing()) {
        if (known && width >= 0 && height >= 0) {
            command c{op::draw_pixels, {format, type}, {}, {double(width), double(height)}};
            const std::size_t row = std::size_t(width) * std::size_t(n) * (type == GL_FLOAT ? 4u : 1u);
            c.bytes = repack(static_cast<const unsigned char *>(pixels), row, height);
            g->list.push_back(std::move(c));
        }
        if (g->list_mode == GL_COMPILE) return;
    }
    if (!ready()) return;
    if (width < 0 || height < 0) return set_error(GL_INVALID_VALUE);
    if (!known) return set_error(GL_INVALID_ENUM);
    // Rows of floats are aligned to 4 at least, as glTexImage2D reads them.
    draw_image(width, height, format, type, static_cast<const unsigned char *>(pixels), g->unpack_alignment);
}

// The whole state of every group is kept; glPopAttrib gives back the
// groups of the mask pushed, through the calls that set them (so tarq's
// copy follows), while a list being compiled records none of them.
void glPushAttrib(GLbitfield mask) {
    if (recorded(op::push_attrib, {mask})) return;
    if (!ready()) return;
    if (g->attrib_top == attrib_depth) return set_error(GL_STACK_OVERFLOW);
    attributes &a = g->attrib_stack[std::size_t(g->attrib_top++)];
    a.mask = mask;
    a.color = g->color;
    a.normal = g->normal;
    a.texcoord = g->texcoord;
    a.edge_flag = g->edge_flag;
    for (std::size_t i = 0; i < all_caps.size(); ++i) a.enables[i] = *cap_flag(all_caps[i].cap);
    a.lights = g->lights;
    a.materials = g->materials;
    a.model = g->model;
    a.color_material_face = g->color_material_face;
    a.color_material_mode = g->color_material_mode;
    a.shade_model = g->shade_model;
    a.depth_func = g->depth_func;
    a.depth_mask = g->depth_mask;
    a.clear_depth = g->clear_depth;
    a.alpha_func = g->alpha_func;
    a.alpha_ref = g->alpha_ref;
    a.blend_src = g->blend_src;
    a.blend_dst = g->blend_dst;
    a.clear_color = g->clear_color;
    a.color_mask = g->color_mask;
    a.cull_face = g->cull_face;
    a.front_face = g->front_face;
    a.polygon_mode = g->polygon_mode;
    a.offset_factor = g->offset_factor;
    a.offset_units = g->offset_units;
    a.line_width = g->line_width;
    a.stipple_factor = g->stipple_factor;
    a.stipple_pattern = g->stipple_pattern;
    a.point_size = g->point_size;
    a.fog_mode = g->fog_mode;
    a.fog_density = g->fog_density;
    a.fog_start = g->fog_start;
    a.fog_end = g->fog_end;
    a.fog_index = g->fog_index;
    a.fog_color = g->fog_color;
    a.scissor_box = g->scissor_box;
    a.hints = g->hints;
    a.zoom = g->zoom;
    a.grid1 = g->grid1;
    a.grid2 = g->grid2;
    a.viewport = g->viewport;
    a.depth_range = g->depth_range;
    a.matrix_mode = g->matrix_mode;
    a.clip_planes = g->clip_planes;
    a.list_base = g->list_base;
    a.bound_texture = g->bound_texture;
    a.bound_texture_1d = g->bound_texture_1d;
    a.env_mode = g->env_mode;
    a.env_color = g->env_color;
    for (std::size_t k = 0; k < 2; ++k) {
        const gl_texture &t = bound(k ? GL_TEXTURE_1D : GL_TEXTURE_2D);
        a.textures[k] = {t.min_filter, t.mag_filter, t.wrap_s, t.wrap_t, t.border_color, t.priority};
    }
    a.gens = g->gens;
}

void glPopAttrib(void) {
    if (recorded(op::pop_attrib)) return;
    if (!ready()) return;
    if (g->attrib_top == 0) return set_error(GL_STACK_UNDERFLOW);
    const attributes a = g->attrib_stack[std::size_t(--g->attrib_top)];
    const GLbitfield m = a.mask;
    const bool replaying = g->replaying;
    g->replaying = true;  // the calls below are executed, never recorded
    if (m & GL_CURRENT_BIT) {
        g->color = a.color;
        g->normal = a.normal;
        g->texcoord = a.texcoord;
        g->edge_flag = a.edge_flag;
    }
    if (m & GL_LIGHTING_BIT) {
        g->lights = a.lights;
        g->materials = a.materials;
        g->material_changed = true;
        g->model = a.model;
        g->color_material_face = a.color_material_face;
        g->color_material_mode = a.color_material_mode;
        glShadeModel(a.shade_model);
    }
    if (m & GL_DEPTH_BUFFER_BIT) {
        glDepthFunc(a.depth_func);
        glDepthMask(a.depth_mask ? GL_TRUE : GL_FALSE);
        glClearDepth(a.clear_depth);
    }
    if (m & GL_COLOR_BUFFER_BIT) {
        glAlphaFunc(a.alpha_func, a.alpha_ref);
        glBlendFunc(a.blend_src, a.blend_dst);
        glClearColor(a.clear_color[0], a.clear_color[1], a.clear_color[2], a.clear_color[3]);
        glColorMask(a.color_mask[0], a.color_mask[1], a.color_mask[2], a.color_mask[3]);
    }
    if (m & GL_POLYGON_BIT) {
        glCullFace(a.cull_face);
        glFrontFace(a.front_face);
        g->polygon_mode = a.polygon_mode;
        g->offset_factor = a.offset_factor;
        g->offset_units = a.offset_units;
        tq_polygon_offset(a.offset_factor, a.offset_units);
    }
    if (m & GL_LINE_BIT) {
        g->line_width = a.line_width;
        g->stipple_factor = a.stipple_factor;
        g->stipple_pattern = a.stipple_pattern;
    }
    if (m & GL_POINT_BIT) g->point_size = a.point_size;
    if (m & GL_FOG_BIT) {
        glFogi(GL_FOG_MODE, GLint(a.fog_mode));
        glFogf(GL_FOG_DENSITY, a.fog_density);
        glFogf(GL_FOG_START, a.fog_start);
        glFogf(GL_FOG_END, a.fog_end);
        glFogf(GL_FOG_INDEX, a.fog_index);
        glFogfv(GL_FOG_COLOR, a.fog_color.data());
    }
    if (m & GL_SCISSOR_BIT) g->scissor_box = a.scissor_box;
    if (m & GL_HINT_BIT) g->hints = a.hints;
    if (m & GL_PIXEL_MODE_BIT) g->zoom = a.zoom;
    if (m & GL_EVAL_BIT) {
        g->grid1 = a.grid1;
        g->grid2 = a.grid2;
    }
    if (m & GL_TRANSFORM_BIT) {
        glMatrixMode(a.matrix_mode);
        for (std::size_t i = 0; i < a.clip_planes.size(); ++i)
            if (a.clip_planes[i] != g->clip_planes[i]) set_eye_plane(int(i), a.clip_planes[i]);
    }
    if (m & GL_VIEWPORT_BIT) {
        glViewport(a.viewport[0], a.viewport[1], a.viewport[2], a.viewport[3]);
        glDepthRange(a.depth_range[0], a.depth_range[1]);
    }
    if (m & GL_TEXTURE_BIT) {
        glBindTexture(GL_TEXTURE_2D, a.bound_texture);
        glBindTexture(GL_TEXTURE_1D, a.bound_texture_1d);
        for (std::size_t k = 0; k < 2; ++k) {
            gl_texture &t = bound(k ? GL_TEXTURE_1D : GL_TEXTURE_2D);
            const attributes::texture_parameters &p = a.textures[k];
            t.min_filter = p.min_filter;
            t.mag_filter = p.mag_filter;
            t.wrap_s = p.wrap_s;
            t.wrap_t = p.wrap_t;
            t.border_color = p.border_color;
            t.priority = p.priority;
        }
        g->env_mode = a.env_mode;
        g->env_color = a.env_color;
        for (int k = 0; k < 4; ++k) {  // modes and planes; the switches below
            g->gens[std::size_t(k)].mode = a.gens[std::size_t(k)].mode;
            g->gens[std::size_t(k)].object = a.gens[std::size_t(k)].object;
            g->gens[std::size_t(k)].eye = a.gens[std::size_t(k)].eye;
        }
    }
    if (m & GL_LIST_BIT) g->list_base = a.list_base;
    for (std::size_t i = 0; i < all_caps.size(); ++i)
        if ((m & GL_ENABLE_BIT) || (m & all_caps[i].group)) apply_cap(all_caps[i].cap, a.enables[i]);
    if (m & (GL_SCISSOR_BIT | GL_ENABLE_BIT)) update_scissor();
    g->replaying = replaying;
}

// Client state is never compiled into a list.
void glPushClientAttrib(GLbitfield mask) {
    if (!ready()) return;
    if (g->client_top == attrib_depth) return set_error(GL_STACK_OVERFLOW);
    client_attributes &a = g->client_stack[std::size_t(g->client_top++)];
    a.mask = mask;
    a.pack_alignment = g->pack_alignment;
    a.unpack_alignment = g->unpack_alignment;
    a.arrays = g->arrays;
}

void glPopClientAttrib(void) {
    if (!ready()) return;
    if (g->client_top == 0) return set_error(GL_STACK_UNDERFLOW);
    const client_attributes &a = g->client_stack[std::size_t(--g->client_top)];
    if (a.mask & GL_CLIENT_PIXEL_STORE_BIT) {
        g->pack_alignment = a.pack_alignment;
        g->unpack_alignment = a.unpack_alignment;
    }
    if (a.mask & GL_CLIENT_VERTEX_ARRAY_BIT) g->arrays = a.arrays;
}

void glVertex2s(GLshort x, GLshort y) { vertex4(float(x), float(y), 0, 1); }
void glVertex2sv(const GLshort *v) {
    if (v) vertex4(float(v[0]), float(v[1]), 0, 1);
}
void glVertex3s(GLshort x, GLshort y, GLshort z) { vertex4(float(x), float(y), float(z), 1); }
void glVertex3sv(const GLshort *v) {
    if (v) vertex4(float(v[0]), float(v[1]), float(v[2]), 1);
}
void glVertex4s(GLshort x, GLshort y, GLshort z, GLshort w) { vertex4(float(x), float(y), float(z), float(w)); }
void glVertex4sv(const GLshort *v) {
    if (v) vertex4(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}
void glColor3b(GLbyte r, GLbyte g_, GLbyte b) { color4(sb(r), sb(g_), sb(b), 1.0f); }
void glColor3bv(const GLbyte *v) {
    if (v) color4(sb(v[0]), sb(v[1]), sb(v[2]), 1.0f);
}
void glColor3s(GLshort r, GLshort g_, GLshort b) { color4(ss(r), ss(g_), ss(b), 1.0f); }
void glColor3sv(const GLshort *v) {
    if (v) color4(ss(v[0]), ss(v[1]), ss(v[2]), 1.0f);
}
void glColor3ui(GLuint r, GLuint g_, GLuint b) { color4(ui(r), ui(g_), ui(b), 1.0f); }
void glColor3uiv(const GLuint *v) {
    if (v) color4(ui(v[0]), ui(v[1]), ui(v[2]), 1.0f);
}
void glColor3us(GLushort r, GLushort g_, GLushort b) { color4(us(r), us(g_), us(b), 1.0f); }
void glColor3usv(const GLushort *v) {
    if (v) color4(us(v[0]), us(v[1]), us(v[2]), 1.0f);
}
void glColor3iv(const GLint *v) {
    if (v) color4(si(v[0]), si(v[1]), si(v[2]), 1.0f);
}
void glColor4b(GLbyte r, GLbyte g_, GLbyte b, GLbyte a) { color4(sb(r), sb(g_), sb(b), sb(a)); }
void glColor4bv(const GLbyte *v) {
    if (v) color4(sb(v[0]), sb(v[1]), sb(v[2]), sb(v[3]));
}
void glColor4s(GLshort r, GLshort g_, GLshort b, GLshort a) { color4(ss(r), ss(g_), ss(b), ss(a)); }
void glColor4sv(const GLshort *v) {
    if (v) color4(ss(v[0]), ss(v[1]), ss(v[2]), ss(v[3]));
}
void glColor4ui(GLuint r, GLuint g_, GLuint b, GLuint a) { color4(ui(r), ui(g_), ui(b), ui(a)); }
void glColor4uiv(const GLuint *v) {
    if (v) color4(ui(v[0]), ui(v[1]), ui(v[2]), ui(v[3]));
}
void glColor4us(GLushort r, GLushort g_, GLushort b, GLushort a) { color4(us(r), us(g_), us(b), us(a)); }
void glColor4usv(const GLushort *v) {
    if (v) color4(us(v[0]), us(v[1]), us(v[2]), us(v[3]));
}
void glColor4iv(const GLint *v) {
    if (v) color4(si(v[0]), si(v[1]), si(v[2]), si(v[3]));
}
void glNormal3b(GLbyte x, GLbyte y, GLbyte z) { normal3(sb(x), sb(y), sb(z)); }
void glNormal3bv(const GLbyte *v) {
    if (v) normal3(sb(v[0]), sb(v[1]), sb(v[2]));
}
void glNormal3s(GLshort x, GLshort y, GLshort z) { normal3(ss(x), ss(y), ss(z)); }
void glNormal3sv(const GLshort *v) {
    if (v) normal3(ss(v[0]), ss(v[1]), ss(v[2]));
}
void glNormal3iv(const GLint *v) {
    if (v) normal3(si(v[0]), si(v[1]), si(v[2]));
}
void glTexCoord1s(GLshort x) { texcoord4(float(x), 0, 0, 1); }
void glTexCoord1sv(const GLshort *v) {
    if (v) texcoord4(float(v[0]), 0, 0, 1);
}
void glTexCoord1i(GLint x) { texcoord4(float(x), 0, 0, 1); }
void glTexCoord1iv(const GLint *v) {
    if (v) texcoord4(float(v[0]), 0, 0, 1);
}
void glTexCoord1fv(const GLfloat *v) {
    if (v) texcoord4(v[0], 0, 0, 1);
}
void glTexCoord1d(GLdouble x) { texcoord4(float(x), 0, 0, 1); }
void glTexCoord1dv(const GLdouble *v) {
    if (v) texcoord4(float(v[0]), 0, 0, 1);
}
void glTexCoord2s(GLshort x, GLshort y) { texcoord4(float(x), float(y), 0, 1); }
void glTexCoord2sv(const GLshort *v) {
    if (v) texcoord4(float(v[0]), float(v[1]), 0, 1);
}
void glTexCoord2iv(const GLint *v) {
    if (v) texcoord4(float(v[0]), float(v[1]), 0, 1);
}
void glTexCoord3s(GLshort x, GLshort y, GLshort z) { texcoord4(float(x), float(y), float(z), 1); }
void glTexCoord3sv(const GLshort *v) {
    if (v) texcoord4(float(v[0]), float(v[1]), float(v[2]), 1);
}
void glTexCoord3i(GLint x, GLint y, GLint z) { texcoord4(float(x), float(y), float(z), 1); }
void glTexCoord3iv(const GLint *v) {
    if (v) texcoord4(float(v[0]), float(v[1]), float(v[2]), 1);
}
void glTexCoord3fv(const GLfloat *v) {
    if (v) texcoord4(v[0], v[1], v[2], 1);
}
void glTexCoord3d(GLdouble x, GLdouble y, GLdouble z) { texcoord4(float(x), float(y), float(z), 1); }
void glTexCoord3dv(const GLdouble *v) {
    if (v) texcoord4(float(v[0]), float(v[1]), float(v[2]), 1);
}
void glTexCoord4s(GLshort x, GLshort y, GLshort z, GLshort w) { texcoord4(float(x), float(y), float(z), float(w)); }
void glTexCoord4sv(const GLshort *v) {
    if (v) texcoord4(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}
void glTexCoord4i(GLint x, GLint y, GLint z, GLint w) { texcoord4(float(x), float(y), float(z), float(w)); }
void glTexCoord4iv(const GLint *v) {
    if (v) texcoord4(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}
void glTexCoord4fv(const GLfloat *v) {
    if (v) texcoord4(v[0], v[1], v[2], v[3]);
}
void glTexCoord4d(GLdouble x, GLdouble y, GLdouble z, GLdouble w) { texcoord4(float(x), float(y), float(z), float(w)); }
void glTexCoord4dv(const GLdouble *v) {
    if (v) texcoord4(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

}  // extern "C"

namespace tq::gl {
namespace {
// A listed glTexImage or glTexSubImage, from the copy it keeps (rows of
// one byte's alignment; none when there were no texels to copy).
void replay_image(const command &c) {
    const std::array<float, 16> &f = c.f;
    const GLvoid *texels = c.bytes.empty() ? nullptr : c.bytes.data();
    const GLenum target = c.e[0], format = c.e[1], type = GLenum(f[1]);
    if (!g->current) return;
    const int alignment = g->unpack_alignment;
    g->unpack_alignment = 1;
    if (c.what == op::tex_image && f[2] == 1)
        glTexImage1D(target, GLint(c.d[0]), GLint(c.d[1]), GLsizei(c.d[2]), GLint(f[0]), format, type, texels);
    else if (c.what == op::tex_image)
        glTexImage2D(target, GLint(c.d[0]), GLint(c.d[1]), GLsizei(c.d[2]), GLsizei(c.d[3]), GLint(f[0]), format, type,
                     texels);
    else if (f[2] == 1)
        glTexSubImage1D(target, GLint(f[0]), GLint(c.d[0]), GLsizei(c.d[2]), format, type, texels);
    else
        glTexSubImage2D(target, GLint(f[0]), GLint(c.d[0]), GLint(c.d[1]), GLsizei(c.d[2]), GLsizei(c.d[3]), format, type,
                        texels);
    g->unpack_alignment = alignment;
}

void execute(const command &c) {
    const std::array<float, 16> &f = c.f;
    switch (c.what) {
    case op::begin: glBegin(c.e[0]); break;
    case op::init_names: glInitNames(); break;
    case op::load_name: glLoadName(c.e[0]); break;
    case op::push_name: glPushName(c.e[0]); break;
    case op::pop_name: glPopName(); break;
    case op::end: glEnd(); break;
    case op::vertex: vertex4(f[0], f[1], f[2], f[3]); break;
    case op::color: color4(f[0], f[1], f[2], f[3]); break;
    case op::normal: normal3(f[0], f[1], f[2]); break;
    case op::texcoord: texcoord4(f[0], f[1], f[2], f[3]); break;
    case op::material: material_v(c.e[0], c.e[1], f.data()); break;
    case op::light: light_v(c.e[0], c.e[1], f.data()); break;
    case op::light_model: light_model_v(c.e[0], f.data()); break;
    case op::enable: enable(c.e[0], true); break;
    case op::disable: enable(c.e[0], false); break;
    case op::shade_model: glShadeModel(c.e[0]); break;
    case op::front_face: glFrontFace(c.e[0]); break;
    case op::cull_face: glCullFace(c.e[0]); break;
    case op::matrix_mode: glMatrixMode(c.e[0]); break;
    case op::load: load(f); break;
    case op::mult: mult(f); break;
    case op::push: glPushMatrix(); break;
    case op::pop: glPopMatrix(); break;
    case op::call_list: call_list(c.e[0]); break;
    case op::color_material: glColorMaterial(c.e[0], c.e[1]); break;
    case op::depth_mask: glDepthMask(GLboolean(c.e[0])); break;
    case op::blend_func: glBlendFunc(c.e[0], c.e[1]); break;
    case op::clear: glClear(c.e[0]); break;
    case op::clear_color: glClearColor(f[0], f[1], f[2], f[3]); break;
    case op::clear_depth: glClearDepth(c.d[0]); break;
    case op::depth_func: glDepthFunc(c.e[0]); break;
    case op::viewport: glViewport(GLint(c.d[0]), GLint(c.d[1]), GLsizei(c.d[2]), GLsizei(c.d[3])); break;
    case op::depth_range: glDepthRange(c.d[0], c.d[1]); break;
    case op::clip_plane: glClipPlane(c.e[0], c.d.data()); break;
    case op::bind_texture: glBindTexture(c.e[0], c.e[1]); break;
    case op::point_size: glPointSize(f[0]); break;
    case op::line_width: glLineWidth(f[0]); break;
    case op::line_stipple: glLineStipple(GLint(c.d[0]), GLushort(c.e[0])); break;
    case op::polygon_mode: glPolygonMode(c.e[0], c.e[1]); break;
    case op::polygon_offset: glPolygonOffset(f[0], f[1]); break;
    case op::push_attrib: glPushAttrib(c.e[0]); break;
    case op::pop_attrib: glPopAttrib(); break;
    case op::raster_pos: glRasterPos4f(f[0], f[1], f[2], f[3]); break;
    case op::tex_gen: glTexGenfv(c.e[0], c.e[1], f.data()); break;
    case op::edge_flag: glEdgeFlag(GLboolean(c.e[0])); break;
    case op::bitmap:
        if (ready()) draw_bitmap(GLsizei(c.d[0]), GLsizei(c.d[1]), f.data(), c.bytes.data());
        break;
    case op::draw_pixels:
        if (ready()) draw_image(GLsizei(c.d[0]), GLsizei(c.d[1]), c.e[0], c.e[1], c.bytes.data(), 1);
        break;
    case op::alpha_func: glAlphaFunc(c.e[0], f[0]); break;
    case op::scissor: glScissor(GLint(c.d[0]), GLint(c.d[1]), GLsizei(c.d[2]), GLsizei(c.d[3])); break;
    case op::color_mask: glColorMask(c.e[0] & 1u, (c.e[0] >> 1) & 1u, (c.e[0] >> 2) & 1u, (c.e[0] >> 3) & 1u); break;
    case op::fog: glFogfv(c.e[0], f.data()); break;
    case op::tex_env: tex_env(c.e[0], c.e[1], f.data()); break;
    case op::tex_parameter: tex_parameter(c.e[0], c.e[1], f.data()); break;
    case op::hint: glHint(c.e[0], c.e[1]); break;
    case op::copy_pixels: glCopyPixels(GLint(c.d[0]), GLint(c.d[1]), GLsizei(c.d[2]), GLsizei(c.d[3]), c.e[0]); break;
    case op::tex_image:
    case op::tex_sub_image: replay_image(c); break;
    case op::list_base: glListBase(c.e[0]); break;
    case op::pixel_zoom: glPixelZoom(f[0], f[1]); break;
    case op::map: replay_map(c); break;
    case op::map_grid:
        if (f[2] == 1) glMapGrid1f(GLint(f[0]), float(c.d[0]), float(c.d[1]));
        else glMapGrid2f(GLint(f[0]), float(c.d[0]), float(c.d[1]), GLint(f[1]), float(c.d[2]), float(c.d[3]));
        break;
    case op::eval_coord:
        if (f[2] == 1) glEvalCoord1f(f[0]);
        else glEvalCoord2f(f[0], f[1]);
        break;
    case op::eval_point:
        if (f[0] == 1) glEvalPoint1(GLint(c.d[0]));
        else glEvalPoint2(GLint(c.d[0]), GLint(c.d[1]));
        break;
    case op::eval_mesh:
        if (f[0] == 1) glEvalMesh1(c.e[0], GLint(c.d[0]), GLint(c.d[1]));
        else glEvalMesh2(c.e[0], GLint(c.d[0]), GLint(c.d[1]), GLint(c.d[2]), GLint(c.d[3]));
        break;
    case op::prioritize: {
        const auto n = GLsizei(c.d[0]);
        if (n < 0 || c.bytes.empty()) {
            glPrioritizeTextures(n, nullptr, nullptr);
            break;
        }
        // Pair by pair, read in place: the same as one call with them all.
        for (std::size_t i = 0; i + 8 <= c.bytes.size(); i += 8) {
            GLuint name = 0;
            GLclampf priority = 0;
            std::memcpy(&name, c.bytes.data() + i, 4);
            std::memcpy(&priority, c.bytes.data() + i + 4, 4);
            glPrioritizeTextures(1, &name, &priority);
        }
        break;
    }
    case op::copy_tex_image:
        if (f[2] == 1)
            glCopyTexImage1D(c.e[0], GLint(f[0]), c.e[1], GLint(c.d[0]), GLint(c.d[1]), GLsizei(c.d[2]), GLint(f[1]));
        else
            glCopyTexImage2D(c.e[0], GLint(f[0]), c.e[1], GLint(c.d[0]), GLint(c.d[1]), GLsizei(c.d[2]), GLsizei(c.d[3]),
                             GLint(f[1]));
        break;
    case op::copy_tex_sub_image:
        if (f[3] == 1)
            glCopyTexSubImage1D(c.e[0], GLint(f[0]), GLint(f[1]), GLint(c.d[0]), GLint(c.d[1]), GLsizei(c.d[2]));
        else
            glCopyTexSubImage2D(c.e[0], GLint(f[0]), GLint(f[1]), GLint(f[2]), GLint(c.d[0]), GLint(c.d[1]),
                                GLsizei(c.d[2]), GLsizei(c.d[3]));
        break;
    }
}
}  // namespace

// Runs the list's calls (GL limits the nesting to 64 lists deep); an
// unknown list does nothing.
void call_list(GLuint list) {
    const auto it = g->lists.find(list);
    if (it == g->lists.end() || g->call_depth >= max_list_nesting) return;
    const bool was = g->replaying;
    g->replaying = true;
    ++g->call_depth;
    const std::vector<command> &commands = it->second;
    for (std::size_t i = 0; i < commands.size(); ++i) execute(commands[i]);
    --g->call_depth;
    g->replaying = was;
}
}  // namespace tq::gl
