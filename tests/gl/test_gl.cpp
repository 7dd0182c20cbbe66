// The GL front end: its context, matrix stacks, error codes, primitive
// assembly (flat shading's provoking vertex, two-sided lighting),
// selection and the lighting equation against values worked out by hand
// from GL's formula.
#include <gtest/gtest.h>

#include <tarq/gl.h>
#include <tarq/tarq.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "gl_state.h"

namespace {

class GlContext : public ::testing::Test {
protected:
    static constexpr int size = 32;
    void SetUp() override {
        ctx = tqgl_create_context(size, size);
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(tqgl_make_current(ctx), 1);
    }
    void TearDown() override { tqgl_destroy_context(ctx); }

    // The pixel at window (x, y), y from the bottom, as RGB levels.
    static std::array<int, 3> pixel(int x, int y) {
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    // A square covering the middle of the window, counter-clockwise.
    static void square(float z = 0) {
        glBegin(GL_QUADS);
        glVertex3f(-0.5f, -0.5f, z);
        glVertex3f(0.5f, -0.5f, z);
        glVertex3f(0.5f, 0.5f, z);
        glVertex3f(-0.5f, 0.5f, z);
        glEnd();
    }
    // The rectangle (x0, y0) to (x1, y1) at depth z, counter-clockwise
    // from (x0, y0).
    static void quad(float x0, float y0, float x1, float y1, float z) {
        glBegin(GL_QUADS);
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
        glEnd();
    }
    // The same square with texture coordinates 0..1 across it.
    static void textured_square() {
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-0.5f, -0.5f);
        glTexCoord2f(1, 0);
        glVertex2f(0.5f, -0.5f);
        glTexCoord2f(1, 1);
        glVertex2f(0.5f, 0.5f);
        glTexCoord2f(0, 1);
        glVertex2f(-0.5f, 0.5f);
        glEnd();
    }
    tqgl_context *ctx = nullptr;
};

TEST(GlContextCalls, OneContextAtATimeAndCallsWithoutOneDoNothing) {
    EXPECT_EQ(tqgl_create_context(0, 10), nullptr);
    EXPECT_EQ(tqgl_create_context(10, 40000), nullptr);
    glEnable(GL_LIGHTING);  // no context: nothing happens, no error recorded
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    tqgl_context *a = tqgl_create_context(8, 8);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(tqgl_create_context(8, 8), nullptr);
    EXPECT_EQ(tqgl_get_current_context(), nullptr);
    EXPECT_EQ(tqgl_make_current(a), 1);
    EXPECT_EQ(tqgl_get_current_context(), a);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 8);
    EXPECT_EQ(viewport[3], 8);
    tqgl_destroy_context(a);
    EXPECT_EQ(tqgl_get_current_context(), nullptr);
    tqgl_context *b = tqgl_create_context(4, 4);
    EXPECT_NE(b, nullptr);
    tqgl_destroy_context(b);
}

TEST_F(GlContext, InitialStateIsGls) {
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_DITHER), GL_TRUE);
    GLint v = 0;
    glGetIntegerv(GL_FRONT_FACE, &v);
    EXPECT_EQ(v, GL_CCW);
    glGetIntegerv(GL_CULL_FACE_MODE, &v);
    EXPECT_EQ(v, GL_BACK);
    glGetIntegerv(GL_SHADE_MODEL, &v);
    EXPECT_EQ(v, GL_SMOOTH);
    glGetIntegerv(GL_MATRIX_MODE, &v);
    EXPECT_EQ(v, GL_MODELVIEW);
    GLfloat ambient[4] = {};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.2f);
    GLfloat diffuse[4] = {};
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 1.0f);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlContext, StacksHaveGlsDepthsAndErrors) {
    struct stack_case {
        GLenum mode, depth_name;
        int depth;
    };
    for (const stack_case c : {stack_case{GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH, 32},
                               stack_case{GL_PROJECTION, GL_PROJECTION_STACK_DEPTH, 2},
                               stack_case{GL_TEXTURE, GL_TEXTURE_STACK_DEPTH, 2}}) {
        SCOPED_TRACE(c.depth);
        glMatrixMode(c.mode);
        glPopMatrix();
        EXPECT_EQ(glGetError(), GLenum(GL_STACK_UNDERFLOW));
        glTranslatef(1, 2, 3);
        for (int i = 1; i < c.depth; ++i) glPushMatrix();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLint depth = 0;
        glGetIntegerv(c.depth_name, &depth);
        EXPECT_EQ(depth, c.depth);
        glScalef(2, 2, 2);
        glPushMatrix();  // full: refused, the matrix stays
        EXPECT_EQ(glGetError(), GLenum(GL_STACK_OVERFLOW));
        GLfloat m[16] = {};
        glGetFloatv(c.mode == GL_MODELVIEW    ? GL_MODELVIEW_MATRIX
                    : c.mode == GL_PROJECTION ? GL_PROJECTION_MATRIX
                                              : GL_TEXTURE_MATRIX,
                    m);
        EXPECT_FLOAT_EQ(m[0], 2);
        EXPECT_FLOAT_EQ(m[12], 1);
        for (int i = 1; i < c.depth; ++i) glPopMatrix();
        glGetFloatv(c.mode == GL_MODELVIEW    ? GL_MODELVIEW_MATRIX
                    : c.mode == GL_PROJECTION ? GL_PROJECTION_MATRIX
                                              : GL_TEXTURE_MATRIX,
                    m);
        EXPECT_FLOAT_EQ(m[0], 1);  // the bottom entry, translated, not scaled
        EXPECT_FLOAT_EQ(m[13], 2);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(GlContext, NestedPushAndPopRestoreTheViewEveryFrame) {
    glTranslatef(0, 0, -40);
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    for (int frame = 0; frame < 3; ++frame) {
        glPushMatrix();
        glRotatef(20, 1, 0, 0);
        glPushMatrix();
        glTranslatef(-3, -2, 0);
        glRotatef(30, 0, 0, 1);
        glPopMatrix();
        glPushMatrix();
        glTranslatef(3.1f, -2, 0);
        glPopMatrix();
        glPopMatrix();
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << i;
}

TEST_F(GlContext, MatricesAreColumnMajorAndMultiplyOnTheRight) {
    const GLfloat t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};  // a translation, column-major
    glLoadMatrixf(t);
    glScalef(2, 3, 4);  // C := T x S: a point is scaled, then moved
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const std::array<float, 16> expected{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
    glLoadIdentity();
    glRotatef(90, 0, 0, 2);  // the axis is normalised
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const std::array<float, 4> x = tq::gl::transform(*reinterpret_cast<tq::gl::mat4 *>(m), 1, 0, 0, 1);
    EXPECT_NEAR(x[0], 0, 1e-7);
    EXPECT_NEAR(x[1], 1, 1e-7);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -2, 2, 5, 60);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 5.0f);
    EXPECT_FLOAT_EQ(m[5], 2.5f);
    EXPECT_FLOAT_EQ(m[10], float(-65.0 / 55.0));
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_FLOAT_EQ(m[14], float(-600.0 / 55.0));
    EXPECT_EQ(m[15], 0.0f);
    glLoadIdentity();
    glOrtho(0, 4, 0, 2, -1, 1);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[5], 1.0f);
    EXPECT_FLOAT_EQ(m[10], -1.0f);
    EXPECT_FLOAT_EQ(m[12], -1.0f);
    EXPECT_FLOAT_EQ(m[13], -1.0f);
}

// A user plane is kept in eye space, as GL keeps it: read back so, given
// back by the attribute stack, and it makes a raster position beyond it
// invalid. The picture drawn under the plane is the same before a push and
// after the pop.
TEST_F(GlContext, UserPlanesAreKeptInEyeSpace) {
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, size, 0, size, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0, 0, -5);
    const GLdouble keep_right[4] = {1, 0, 0, -16};  // x >= 16
    glClipPlane(GL_CLIP_PLANE0, keep_right);
    glEnable(GL_CLIP_PLANE0);
    glLoadIdentity();
    glTranslatef(4, 0, 0);  // moves what is drawn, not the plane
    GLdouble eq[4] = {};
    glGetClipPlane(GL_CLIP_PLANE0, eq);
    EXPECT_EQ((std::array<double, 4>{eq[0], eq[1], eq[2], eq[3]}), (std::array<double, 4>{1, 0, 0, -16}));
    auto draw = [] {
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(24, 0);
        glVertex2f(24, 24);
        glVertex2f(0, 24);
        glEnd();
    };
    draw();
    EXPECT_EQ(pixel(15, 8), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(17, 8), (std::array<int, 3>{255, 255, 255}));
    std::array<GLubyte, size * size * 4> before{}, after{};
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, before.data());

    glPushAttrib(GL_TRANSFORM_BIT);
    const GLdouble keep_left[4] = {-1, 0, 0, 8};
    glClipPlane(GL_CLIP_PLANE0, keep_left);  // through the translation: x <= 12 in the eye
    glGetClipPlane(GL_CLIP_PLANE0, eq);
    EXPECT_EQ((std::array<double, 4>{eq[0], eq[1], eq[2], eq[3]}), (std::array<double, 4>{-1, 0, 0, 12}));
    glPopAttrib();
    glGetClipPlane(GL_CLIP_PLANE0, eq);
    EXPECT_EQ((std::array<double, 4>{eq[0], eq[1], eq[2], eq[3]}), (std::array<double, 4>{1, 0, 0, -16}));
    draw();
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, after.data());
    EXPECT_EQ(before, after);

    GLint valid = 0;
    glRasterPos2f(8, 8);  // eye x 12: beyond the plane
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    EXPECT_EQ(valid, 0);
    glRasterPos2f(14, 8);  // eye x 18
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The raster position is GL's window position in the viewport, wherever
// the viewport lies in the window.
TEST_F(GlContext, RasterPositionsMapThroughTheViewport) {
    struct sample {
        std::array<GLint, 4> viewport;
        float x, y;
        float wx, wy;
    };
    const sample samples[] = {{{0, 0, size, size}, 0, 0, 16, 16},
                              {{0, 0, 16, 16}, 0, 0, 8, 8},
                              {{0, 0, 16, 16}, 0.5f, -0.5f, 12, 4},
                              {{16, 8, 16, 16}, -1, -1, 16, 8}};
    for (const sample &s : samples) {
        glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
        glRasterPos2f(s.x, s.y);
        GLfloat p[4] = {};
        GLint valid = 0;
        glGetFloatv(GL_CURRENT_RASTER_POSITION, p);
        glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        EXPECT_EQ(valid, 1);
        EXPECT_EQ(p[0], s.wx);
        EXPECT_EQ(p[1], s.wy);
    }
    glViewport(0, 0, 16, 16);
    glRasterPos2f(1.5f, 0);  // outside the viewport's volume, inside the window
    GLint valid = 1;
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    EXPECT_EQ(valid, 0);
}

TEST_F(GlContext, ErrorsAreGlsAndTheFirstOneStays) {
    struct error_case {
        const char *what;
        void (*call)();
        GLenum error;
    };
    const error_case cases[] = {
        {"glBegin of an unknown mode", [] { glBegin(10); }, GL_INVALID_ENUM},
        {"glEnable of an unknown cap", [] { glEnable(0x1234); }, GL_INVALID_ENUM},
        {"glIsEnabled of an unknown cap", [] { glIsEnabled(GL_FLOAT); }, GL_INVALID_ENUM},
        {"glMatrixMode", [] { glMatrixMode(GL_FLOAT); }, GL_INVALID_ENUM},
        {"glGetIntegerv of an unknown name", [] { GLint v; glGetIntegerv(0x1234, &v); }, GL_INVALID_ENUM},
        {"glClear of an unknown bit", [] { glClear(GL_COLOR_BUFFER_BIT | 1); }, GL_INVALID_VALUE},
        {"glViewport of a negative width", [] { glViewport(0, 0, -1, 4); }, GL_INVALID_VALUE},
        {"glFrustum with near 0", [] { glFrustum(-1, 1, -1, 1, 0, 10); }, GL_INVALID_VALUE},
        {"glOrtho of an empty box", [] { glOrtho(1, 1, -1, 1, -1, 1); }, GL_INVALID_VALUE},
        {"glLightf of a cutoff of 95", [] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 95); }, GL_INVALID_VALUE},
        {"glLightf of an unknown light", [] { glLightf(GL_LIGHT0 + 8, GL_SPOT_CUTOFF, 10); }, GL_INVALID_ENUM},
        {"glMaterialf of a shininess of 129", [] { glMaterialf(GL_FRONT, GL_SHININESS, 129); }, GL_INVALID_VALUE},
        {"glPixelStorei of alignment 3", [] { glPixelStorei(GL_PACK_ALIGNMENT, 3); }, GL_INVALID_VALUE},
        {"glReadPixels of floats", [] { float p[4]; glReadPixels(0, 0, 1, 1, GL_RGB, GL_FLOAT, p); }, GL_INVALID_ENUM},
        {"glBlendFunc", [] { glBlendFunc(GL_ONE, GL_SRC_ALPHA_SATURATE); }, GL_INVALID_ENUM},
        {"glEnd without glBegin", [] { glEnd(); }, GL_INVALID_OPERATION},
        {"glMatrixMode inside glBegin", [] { glBegin(GL_TRIANGLES); glMatrixMode(GL_PROJECTION); glEnd(); },
         GL_INVALID_OPERATION},
        {"glBegin inside glBegin", [] { glBegin(GL_TRIANGLES); glBegin(GL_QUADS); glEnd(); }, GL_INVALID_OPERATION},
        {"glTexImage2D of a 1D target", [] { glTexImage2D(GL_TEXTURE_1D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr); },
         GL_INVALID_ENUM},
        {"glTexImage2D 3 wide", [] { glTexImage2D(GL_TEXTURE_2D, 0, 3, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr); },
         GL_INVALID_VALUE},
        {"glTexImage1D 6 wide", [] { glTexImage1D(GL_TEXTURE_1D, 0, 3, 6, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr); },
         GL_INVALID_VALUE},
        {"glTexImage1D 5 wide with a border",
         [] { glTexImage1D(GL_TEXTURE_1D, 0, 3, 5, 1, GL_RGB, GL_UNSIGNED_BYTE, nullptr); }, GL_INVALID_VALUE},
        // the border at the two ends alone: 4 texels and one row
        {"glTexImage1D 6 wide with a border",
         [] { glTexImage1D(GL_TEXTURE_1D, 0, 3, 6, 1, GL_RGB, GL_UNSIGNED_BYTE, nullptr); }, GL_NO_ERROR},
        {"glTexSubImage1D without an image",
         [] { glTexSubImage1D(GL_TEXTURE_1D, 1, 0, 1, GL_RGB, GL_UNSIGNED_BYTE, nullptr); }, GL_INVALID_OPERATION},
        {"glCopyTexImage1D of a 2D target", [] { glCopyTexImage1D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 4, 0); },
         GL_INVALID_ENUM},
        {"glPrioritizeTextures of -1", [] { glPrioritizeTextures(-1, nullptr, nullptr); }, GL_INVALID_VALUE},
        {"glTexImage2D of 5 components", [] { glTexImage2D(GL_TEXTURE_2D, 0, 5, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr); },
         GL_INVALID_VALUE},
        {"glTexImage2D of border 2", [] { glTexImage2D(GL_TEXTURE_2D, 0, 3, 6, 6, 2, GL_RGB, GL_UNSIGNED_BYTE, nullptr); },
         GL_INVALID_VALUE},
        {"glTexImage2D of level -1", [] { glTexImage2D(GL_TEXTURE_2D, -1, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr); },
         GL_INVALID_VALUE},
        {"glTexImage2D of colour indices",
         [] { glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, nullptr); }, GL_INVALID_ENUM},
        {"glTexSubImage2D without an image",
         [] { glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, nullptr); }, GL_INVALID_OPERATION},
        {"glTexParameteri of a wrap as a filter", [] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_REPEAT); },
         GL_INVALID_ENUM},
        {"glTexParameteri of the border colour", [] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, 0); },
         GL_INVALID_ENUM},
        {"glTexEnvi of a filter as the mode", [] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_NEAREST); },
         GL_INVALID_ENUM},
        {"glGenTextures of -1", [] { glGenTextures(-1, nullptr); }, GL_INVALID_VALUE},
        {"glPointSize of 0", [] { glPointSize(0); }, GL_INVALID_VALUE},
        {"glLineWidth of -1", [] { glLineWidth(-1); }, GL_INVALID_VALUE},
        {"glPolygonMode of an unknown mode", [] { glPolygonMode(GL_FRONT, GL_FLOAT); }, GL_INVALID_ENUM},
        {"glAlphaFunc of an unknown function", [] { glAlphaFunc(GL_FLOAT, 0.5f); }, GL_INVALID_ENUM},
        {"glScissor of a negative width", [] { glScissor(0, 0, -1, 1); }, GL_INVALID_VALUE},
        {"glFogi of a filter as the mode", [] { glFogi(GL_FOG_MODE, GL_NEAREST); }, GL_INVALID_ENUM},
        {"glFogf of a negative density", [] { glFogf(GL_FOG_DENSITY, -1); }, GL_INVALID_VALUE},
        {"glFogf of the fog colour", [] { glFogf(GL_FOG_COLOR, 0); }, GL_INVALID_ENUM},
        {"glBindTexture inside glBegin", [] { glBegin(GL_QUADS); glBindTexture(GL_TEXTURE_2D, 1); glEnd(); },
         GL_INVALID_OPERATION},
    };
    for (const error_case &c : cases) {
        c.call();
        EXPECT_EQ(glGetError(), c.error) << c.what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);  // the refused call changed nothing
    glEnable(0x1234);
    glClear(1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));  // the first error is the one kept
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glBegin(GL_POINTS);
    EXPECT_EQ(glGetError(), 0u);  // an error itself inside glBegin/glEnd, returning 0
    glColor3f(1, 0, 0);           // allowed inside
    glMaterialf(GL_FRONT, GL_SHININESS, 5);
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

// A 1D image with a border has it at its two ends alone: one row, read
// back with GL 1.1's sizes (Mesa drops borders, so this is not compared).
TEST_F(GlContext, OneDimensionalBordersLieAtTheEnds) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_1D, name);
    const unsigned char texels[6 * 3] = {9, 9, 9, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 9, 9, 9};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 6, 1, GL_RGB, GL_UNSIGNED_BYTE, texels);
    GLint width = 0, height = 0, border = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_BORDER, &border);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(border, 1);
    unsigned char back[4 * 3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(std::vector<unsigned char>(back, back + 12), std::vector<unsigned char>(texels + 3, texels + 15));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlContext, FlatShadingTakesTheLastVertexAndAPolygonsFirst) {
    glShadeModel(GL_FLAT);
    for (GLenum mode : {GLenum(GL_TRIANGLES), GLenum(GL_TRIANGLE_STRIP), GLenum(GL_TRIANGLE_FAN),
                        GLenum(GL_QUADS), GLenum(GL_QUAD_STRIP), GLenum(GL_POLYGON)}) {
        SCOPED_TRACE(mode);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(mode);
        if (mode == GL_QUAD_STRIP) {  // one quad: (0, 1, 3, 2)
            glColor3f(1, 0, 0);
            glVertex2f(-1, -1);
            glColor3f(0, 1, 0);
            glVertex2f(1, -1);
            glColor3f(1, 1, 0);
            glVertex2f(-1, 1);
            glColor3f(0, 0, 1);
            glVertex2f(1, 1);
        } else {
            glColor3f(1, 0, 0);
            glVertex2f(-1, -1);
            glColor3f(0, 1, 0);
            glVertex2f(1, -1);
            glColor3f(0, 0, 1);
            glVertex2f(1, 1);
            if (mode == GL_QUADS || mode == GL_POLYGON) {
                glColor3f(1, 1, 0);
                glVertex2f(-1, 1);
            }
        }
        glEnd();
        const std::array<int, 3> p = pixel(size * 3 / 4, size / 4);
        const std::array<int, 3> expected = mode == GL_POLYGON ? std::array<int, 3>{255, 0, 0}
                                            : mode == GL_QUADS ? std::array<int, 3>{255, 255, 0}
                                                               : std::array<int, 3>{0, 0, 255};
        EXPECT_EQ(p, expected);
    }
}

TEST_F(GlContext, CullingFollowsGlsWindingAndClearKeepsWhatItIsNotAskedToClear) {
    glEnable(GL_CULL_FACE);
    glColor3f(1, 1, 1);
    square();  // counter-clockwise: a front face, drawn
    EXPECT_EQ(pixel(size / 2, size / 2), (std::array<int, 3>{255, 255, 255}));
    glClear(GL_COLOR_BUFFER_BIT);
    glFrontFace(GL_CW);
    square();  // now a back face
    EXPECT_EQ(pixel(size / 2, size / 2), (std::array<int, 3>{0, 0, 0}));

    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    square(0.5f);  // window depth 0.75
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);  // the square's depths stay
    glColor3f(0, 1, 0);
    square(0.9f);  // depth 0.95: hidden by the depths kept
    EXPECT_EQ(pixel(size / 2, size / 2), (std::array<int, 3>{0, 0, 255}));
    glClear(GL_DEPTH_BUFFER_BIT);  // the colours stay
    EXPECT_EQ(pixel(size / 2, size / 2), (std::array<int, 3>{0, 0, 255}));
    square(0.9f);
    EXPECT_EQ(pixel(size / 2, size / 2), (std::array<int, 3>{0, 255, 0}));
}

// A clear of both whole buffers goes through tarq's own clear, whose
// colour conversion truncates: it must still store GL's rounded levels,
// the levels of a colour-only clear (filled by the front end itself), for
// every level and on both sides of each rounding boundary.
TEST_F(GlContext, ClearOfBothBuffersStoresGlsRoundedLevels) {
    auto cleared = [](float c, GLbitfield mask) {
        glClearColor(c, 1.0f - c, c, 1.0f);
        glClear(mask);
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(3, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    for (int level = 0; level <= 255; ++level) {
        for (const float c : {level / 255.0f, (level + 0.499f) / 255.0f, (level - 0.499f) / 255.0f}) {
            if (c < 0 || c > 1) continue;
            const std::array<int, 4> both = cleared(c, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            EXPECT_EQ(both, cleared(c, GL_COLOR_BUFFER_BIT)) << "colour " << c;
            EXPECT_EQ(both[0], int(std::lround(double(c) * 255.0))) << "colour " << c;
        }
    }
    EXPECT_EQ(cleared(2.0f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), (std::array<int, 4>{255, 0, 255, 255}));
}

TEST_F(GlContext, ReadPixelsHonoursThePackAlignmentAndTheBottomRow) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3ub(255, 0, 0);
    glBegin(GL_QUADS);  // the bottom row of pixels only
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, -1 + 2.0f / size);
    glVertex2f(-1, -1 + 2.0f / size);
    glEnd();
    std::vector<unsigned char> out(2 * 12, 0xAB);
    glReadPixels(0, 0, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, out.data());  // rows of 9 bytes padded to 12
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(out[0], 255);  // first row read: the window's bottom row, red
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[9], 0xAB);  // padding untouched
    EXPECT_EQ(out[12], 0);    // second row: blue
    EXPECT_EQ(out[14], 255);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> rgba(2 * 3 * 4, 0xAB);
    glReadPixels(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_EQ(rgba[12], 0);  // second row starts right after 12 bytes
    EXPECT_EQ(rgba[14], 255);
}

TEST_F(GlContext, VertexArraysDrawWhatTheSameImmediateCallsDraw) {
    // A quad as two triangles with a colour per corner: drawn by glBegin,
    // by glDrawArrays and by glDrawElements, the pixels are the same.
    const GLfloat corners[4][2] = {{-0.8f, -0.8f}, {0.8f, -0.8f}, {0.8f, 0.8f}, {-0.8f, 0.8f}};
    const GLubyte colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const GLushort order[6] = {0, 1, 2, 0, 2, 3};
    auto read = [] {
        std::vector<unsigned char> p(size * size * 3);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        return p;
    };
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    for (GLushort i : order) {
        glColor3ubv(colours[i]);
        glVertex2fv(corners[i]);
    }
    glEnd();
    const std::vector<unsigned char> immediate = read();

    // Interleaved by hand: x, y as doubles with a stride, the colour apart.
    struct corner {
        double x, y;
        int pad;
    };
    std::vector<corner> strided;
    std::vector<GLubyte> flat_colours;
    for (GLushort i : order) {
        strided.push_back({corners[i][0], corners[i][1], 0});
        flat_colours.insert(flat_colours.end(), colours[i], colours[i] + 3);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_DOUBLE, sizeof(corner), strided.data());
    glColorPointer(3, GL_UNSIGNED_BYTE, 0, flat_colours.data());
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    EXPECT_EQ(read(), immediate);

    glVertexPointer(2, GL_FLOAT, 0, corners);
    glColorPointer(3, GL_UNSIGNED_BYTE, 0, colours);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, order);
    EXPECT_EQ(read(), immediate);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glVertexPointer(1, GL_FLOAT, 0, corners);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glVertexPointer(2, GL_UNSIGNED_BYTE, 0, corners);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glColorPointer(2, GL_FLOAT, 0, colours);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glDrawArrays(GL_TRIANGLES, 0, -1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glDrawElements(GL_TRIANGLES, 3, GL_FLOAT, order);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glEnableClientState(GL_INDEX_ARRAY);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
}

TEST_F(GlContext, DisplayListsReplayTheirCallsWithTheStateOfTheCall) {
    auto read = [] {
        std::vector<unsigned char> p(size * size * 3);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        return p;
    };
    auto scene = [] {  // a lit quad under a pushed rotation, and a flat triangle
        const GLfloat red[4] = {1, 0, 0, 1};
        glPushMatrix();
        glRotatef(30, 0, 0, 1);
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, red);
        glEnable(GL_LIGHTING);
        glNormal3f(0, 0.6f, 0.8f);
        glBegin(GL_QUADS);
        glVertex2f(-0.5f, -0.5f);
        glVertex2f(0.5f, -0.5f);
        glVertex2f(0.5f, 0.5f);
        glVertex2f(-0.5f, 0.5f);
        glEnd();
        glPopMatrix();
        glDisable(GL_LIGHTING);
        glShadeModel(GL_FLAT);
        glBegin(GL_TRIANGLES);
        glColor3f(0, 1, 0);
        glVertex2f(-1, -1);
        glColor3f(0, 0, 1);
        glVertex2f(0, -1);
        glVertex2f(-1, 0);
        glEnd();
        glShadeModel(GL_SMOOTH);
    };
    glEnable(GL_LIGHT0);
    glClear(GL_COLOR_BUFFER_BIT);
    scene();
    const std::vector<unsigned char> immediate = read();

    const GLuint first = glGenLists(2);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(glIsList(first), GL_TRUE);
    EXPECT_EQ(glIsList(first + 1), GL_TRUE);
    EXPECT_EQ(glIsList(first + 2), GL_FALSE);
    glClear(GL_COLOR_BUFFER_BIT);
    glNewList(first, GL_COMPILE);
    scene();
    glEndList();
    EXPECT_EQ(read(), std::vector<unsigned char>(size * size * 3, 0));  // compiled, not drawn
    glNewList(first + 1, GL_COMPILE);                                   // a list calling a list
    glCallList(first);
    glEndList();
    glCallList(first + 1);
    EXPECT_EQ(read(), immediate);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);

    glClear(GL_COLOR_BUFFER_BIT);
    glNewList(first, GL_COMPILE_AND_EXECUTE);  // replaced, and drawn now
    scene();
    glEndList();
    EXPECT_EQ(read(), immediate);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    EXPECT_EQ(glGenLists(1), first + 2);  // the next unused name
    glDeleteLists(first, 2);
    EXPECT_EQ(glIsList(first), GL_FALSE);
    glNewList(0, GL_COMPILE);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glNewList(5, GL_POINTS);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glNewList(5, GL_COMPILE);
    glNewList(6, GL_COMPILE);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(glIsList(5), GL_TRUE);
    EXPECT_EQ(glIsList(6), GL_FALSE);
}

// --- the lighting equation ------------------------------------------------

struct lit_case {
    const char *what;
    std::array<float, 4> eye;
    std::array<float, 3> normal;
    float expected;  // red, green and blue alike
};

TEST(GlLighting, MatchesGlsEquationWorkedByHand) {
    using tq::gl::light;
    using tq::gl::light_model;
    using tq::gl::material;
    std::array<light, tq::gl::max_lights> lights{};
    light_model model;  // ambient 0.2
    material m;         // ambient 0.2, diffuse 0.8
    lights[0].enabled = true;
    lights[0].diffuse = {1, 1, 1, 1};
    // A directional light towards +z: 0.2 x 0.2 + 0.8 (n . l).
    for (const lit_case &c : {
             lit_case{"facing the light", {0, 0, -5, 1}, {0, 0, 1}, 0.04f + 0.8f},
             lit_case{"at 60 degrees", {0, 0, -5, 1}, {0.8660254f, 0, 0.5f}, 0.04f + 0.4f},
             lit_case{"edge on", {0, 0, -5, 1}, {1, 0, 0}, 0.04f},
             lit_case{"facing away", {0, 0, -5, 1}, {0, 0, -1}, 0.04f},
         }) {
        const std::array<float, 4> c4 = tq::gl::shade(c.eye, c.normal, m, lights, model);
        EXPECT_NEAR(c4[0], c.expected, 1e-6) << c.what;
        EXPECT_EQ(c4[0], c4[2]) << c.what;
        EXPECT_EQ(c4[3], 1.0f) << c.what;
    }
    // A point light at (0, 0, 2) with attenuation 1 + 0.5 d: at distance 2, half.
    lights[0].position = {0, 0, 2, 1};
    lights[0].linear = 0.5f;
    EXPECT_NEAR(tq::gl::shade({0, 0, 0, 1}, {0, 0, 1}, m, lights, model)[0], 0.04f + 0.4f, 1e-6);
    // A spot down -z, cutoff 30 degrees, exponent 2; no attenuation. At
    // (1, 0, 0) the cosine is 2 / sqrt 5 (inside), spot 0.8, n . l 2 / sqrt 5.
    lights[0].linear = 0;
    lights[0].spot_cutoff = 30;
    lights[0].spot_exponent = 2;
    lights[0].spot_direction = {0, 0, -1};
    const float inside = 0.04f + 0.8f * (0.8f * (2 / std::sqrt(5.0f)));
    EXPECT_NEAR(tq::gl::shade({1, 0, 0, 1}, {0, 0, 1}, m, lights, model)[0], inside, 1e-6);
    EXPECT_NEAR(tq::gl::shade({2, 0, 0, 1}, {0, 0, 1}, m, lights, model)[0], 0.04f, 1e-6);  // 45 degrees: outside
    // Specular only, light at 45 degrees in y-z, viewer at infinity: the
    // half vector makes 22.5 degrees with n: 0.5 x cos(22.5)^10.
    lights[0] = light{};
    lights[0].enabled = true;
    lights[0].specular = {1, 1, 1, 1};
    lights[0].position = {0, 1, 1, 0};
    m.specular = {0.5f, 0.5f, 0.5f, 1};
    m.shininess = 10;
    const float specular = 0.04f + 0.5f * float(std::pow(std::cos(22.5 * 3.14159265358979 / 180), 10));
    EXPECT_NEAR(tq::gl::shade({0, 0, -5, 1}, {0, 0, 1}, m, lights, model)[0], specular, 1e-6);
    // A local viewer straight above the vertex sees the same half vector.
    model.local_viewer = true;
    EXPECT_NEAR(tq::gl::shade({0, 0, -5, 1}, {0, 0, 1}, m, lights, model)[0], specular, 1e-6);
    // Emission, and the model's ambient scaled by the material's.
    lights[0].enabled = false;
    m.emission = {0.1f, 0, 0, 1};
    model.ambient = {0.5f, 0.5f, 0.5f, 1};
    const std::array<float, 4> e = tq::gl::shade({0, 0, -5, 1}, {0, 0, 1}, m, lights, model);
    EXPECT_NEAR(e[0], 0.1f + 0.1f, 1e-6);
    EXPECT_NEAR(e[1], 0.1f, 1e-6);
    // The sum is clamped to 1.
    m.emission = {3, 3, 3, 1};
    EXPECT_EQ(tq::gl::shade({0, 0, -5, 1}, {0, 0, 1}, m, lights, model)[0], 1.0f);
    // Two coloured lights add up, each attenuated as a whole (its ambient
    // too): a red directional one along n, and a green point light 2 away
    // with quadratic attenuation 0.25, so 1 / (1 + 0.25 x 4) = 0.5 of
    // (0.5 x 0.2 ambient + 0.8 diffuse).
    m = material{};
    model = light_model{};
    lights[0] = light{};
    lights[0].enabled = true;
    lights[0].diffuse = {1, 0, 0, 1};
    lights[0].position = {0, 0, 1, 0};
    lights[1] = light{};
    lights[1].enabled = true;
    lights[1].ambient = {0, 0.5f, 0, 1};
    lights[1].diffuse = {0, 1, 0, 1};
    lights[1].position = {0, 0, 2, 1};
    lights[1].quadratic = 0.25f;
    const std::array<float, 4> two = tq::gl::shade({0, 0, 0, 1}, {0, 0, 1}, m, lights, model);
    EXPECT_NEAR(two[0], 0.04f + 0.8f, 1e-6);
    EXPECT_NEAR(two[1], 0.04f + 0.5f * (0.1f + 0.8f), 1e-6);
    EXPECT_NEAR(two[2], 0.04f, 1e-6);
}

// The power the equation raises its spot cosine and highlight to gives
// the bits of float(pow(double, double)), sign of zero and NaN included.
std::uint32_t pow_bits(float base, float exponent) {
    return std::bit_cast<std::uint32_t>(float(std::pow(double(base), double(exponent))));
}

TEST(GlPower, EveryIntegerExponentRoundsAsTheMathsLibrary) {
    // A sample of the floats in 0..1 (every 16381st bit pattern, with both
    // ends), a few just above 1 (a normalised dot product can round there)
    // and their negatives, to every integer exponent GL allows.
    std::vector<float> bases;
    for (std::uint32_t b = 0; b < 0x3f800000u; b += 16381) bases.push_back(std::bit_cast<float>(b));
    for (std::uint32_t b = 0x3f800000u; b <= 0x3f800000u + 64; ++b) bases.push_back(std::bit_cast<float>(b));
    const std::size_t positive = bases.size();
    for (std::size_t i = 0; i < positive; i += 7) bases.push_back(-bases[i]);
    int differing = 0;
    for (float base : bases)
        for (int k = 0; k <= 128; ++k)
            if (std::bit_cast<std::uint32_t>(tq::gl::power(base, float(k))) != pow_bits(base, float(k))) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST(GlPower, EdgesRoundAsTheMathsLibrary) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float least = std::numeric_limits<float>::min();
    struct edge {
        const char *what;
        float base, exponent;
    };
    for (const edge &e : {
             edge{"zero to zero", 0, 0},
             edge{"NaN to zero", nan, 0},
             edge{"one to NaN", 1, nan},
             edge{"zero to a power", 0, 5},
             edge{"minus zero to an odd power", -0.0f, 3},
             edge{"minus zero to an even power", -0.0f, 4},
             edge{"minus zero to a fraction", -0.0f, 0.5f},
             edge{"zero to a negative power", 0, -2},
             edge{"least subnormal to one", tiny, 1},
             edge{"least subnormal squared", tiny, 2},
             edge{"least normal to 128", least, 128},
             edge{"a half to 126, the least normal", 0.5f, 126},
             edge{"a half to 128, subnormal", 0.5f, 128},
             edge{"a half to 150, below the least subnormal", 0.5f, 150},
             edge{"0.9 to 128", 0.9f, 128},
             edge{"minus one to 127", -1, 127},
             edge{"minus 0.75 cubed", -0.75f, 3},
             edge{"1.5 to 100", 1.5f, 100},
             edge{"two to 128, beyond the floats", 2, 128},
             edge{"two to 127, the largest power", 2, 127},
             edge{"infinity cubed", inf, 3},
             edge{"minus infinity cubed", -inf, 3},
             edge{"NaN cubed", nan, 3},
             edge{"a fraction", 0.7f, 24.5f},
             edge{"just off 128", 0.7f, 127.99999f},
             edge{"a negative exponent", 0.7f, -2},
             edge{"a large exponent", 0.99f, 1e10f},
             edge{"an infinite exponent", 0.99f, inf},
             edge{"a NaN exponent", 0.99f, nan},
             // Squaring's own double rounds to 0x1.fd3088p-20 here; the
             // true value (and the maths library's) to 0x1.fd308ap-20.
             edge{"beside a rounding boundary", 0x1.c6b214p-1f, 111},
         })
        EXPECT_EQ(std::bit_cast<std::uint32_t>(tq::gl::power(e.base, e.exponent)), pow_bits(e.base, e.exponent))
            << e.what;
}

TEST_F(GlContext, LightingThroughTheCallsUsesGlsDefaultsAndTwoSides) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);  // at (0, 0, 1, 0): shines towards -z
    glNormal3f(0, 0, 1);
    square();
    // 0.2 x 0.2 + 0.8 = 0.84 of 255 = 214.2
    std::array<int, 3> p = pixel(size / 2, size / 2);
    EXPECT_NEAR(p[0], 214, 1);
    EXPECT_EQ(p[0], p[2]);
    // A position given under a rotation is stored in eye space: the light
    // turned away by 90 degrees leaves the ambient only.
    glPushMatrix();
    glRotatef(90, 0, 1, 0);
    const GLfloat position[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glPopMatrix();
    square();
    EXPECT_NEAR(pixel(size / 2, size / 2)[0], 10, 1);  // 0.04
    glLightfv(GL_LIGHT0, GL_POSITION, position);

    // Two-sided: a clockwise square shows its back, lit with the back
    // material and the normal reversed (facing away from the light).
    const GLfloat red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, red);
    glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, green);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glFrontFace(GL_CW);
    square();
    p = pixel(size / 2, size / 2);
    EXPECT_EQ(p[0], 0);
    EXPECT_NEAR(p[1], 51, 1);                   // 0.2 x 1
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);  // one-sided: the front material, normal as given
    square();
    p = pixel(size / 2, size / 2);
    EXPECT_EQ(p[0], 255);  // 0.2 + 1, clamped
    EXPECT_EQ(p[1], 0);

    // Colour material: glColor sets the front diffuse and ambient.
    glFrontFace(GL_CCW);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0, 0, 0.5f);
    square();
    p = pixel(size / 2, size / 2);
    EXPECT_EQ(p[0], 0);
    EXPECT_NEAR(p[2], 153, 1);  // 0.5 x 0.2 + 0.5
}

// A 2 x 2 RGB texture over the middle square (texels (0,0), (1,0), (0,1),
// (1,1) at its corners), given with GL's default unpack alignment of 4, so
// that each 6-byte row is padded to 8.
TEST_F(GlContext, TexturesSampleGlsTexelsUnderEachEnvironment) {
    const unsigned char image[16] = {200, 0, 0, 0, 200, 0, 0, 0,       // row 0: red, green (2 bytes padding)
                                     0, 0, 200, 100, 100, 100, 0, 0};  // row 1: blue, grey
    GLuint name = 0;
    glGenTextures(1, &name);
    EXPECT_EQ(glIsTexture(name), GL_FALSE);  // a name, not yet a texture
    glBindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(glIsTexture(name), GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, image);
    glEnable(GL_TEXTURE_2D);
    // The default minification filter reads mipmaps, which this texture
    // lacks: GL then draws as if texturing were off.
    // 0.5 is 127.5 levels: GL lets either neighbour stand.
    glColor3f(0.5f, 0.5f, 0.5f);
    textured_square();
    EXPECT_NEAR(pixel(10, 10)[0], 127.5, 0.5);
    EXPECT_EQ(pixel(10, 10)[0], pixel(10, 10)[2]);

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    struct expected {
        int x, y, r, g, b;
    };
    // GL_REPLACE: the texel, exactly.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    textured_square();
    for (const expected e : {expected{10, 10, 200, 0, 0}, expected{21, 10, 0, 200, 0}, expected{10, 21, 0, 0, 200},
                             expected{21, 21, 100, 100, 100}})
        EXPECT_EQ(pixel(e.x, e.y), (std::array<int, 3>{e.r, e.g, e.b})) << e.x << "," << e.y;
    // GL_MODULATE: the colour times the texel, 0.5 x 200 = 100; tarq's
    // (texel x level) >> 8 may take up to 2 levels off GL's product.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    textured_square();
    EXPECT_NEAR(pixel(10, 10)[0], 99, 1);
    EXPECT_NEAR(pixel(21, 21)[1], 49, 1);
    // glTexSubImage2D replaces one texel, and the texture matrix moves the
    // coordinates: half a texture to the right, the columns swap places
    // (GL_REPEAT).
    const unsigned char white[3] = {255, 255, 255};
    glTexSubImage2D(GL_TEXTURE_2D, 0, 1, 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, white);
    textured_square();
    EXPECT_NEAR(pixel(21, 21)[1], 126.5, 1.5);
    glMatrixMode(GL_TEXTURE);
    glTranslatef(0.5f, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    textured_square();
    EXPECT_NEAR(pixel(10, 21)[1], 126.5, 1.5);  // the white texel
    EXPECT_EQ(pixel(21, 21)[1], 0);             // the blue one
    EXPECT_NEAR(pixel(10, 10)[1], 99, 1);       // the green one
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Deleting the bound texture binds the default one, which has no image.
    glDeleteTextures(1, &name);
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
    GLint binding = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    EXPECT_EQ(binding, 0);
    textured_square();
    EXPECT_NEAR(pixel(21, 21)[1], 127.5, 0.5);
    EXPECT_EQ(pixel(21, 21)[0], pixel(21, 21)[2]);
}

// A luminance-alpha texture under GL_REPLACE replaces colour and alpha; an
// alpha texture keeps the fragment's colour: seen through blending.
TEST_F(GlContext, TextureFormatsReplaceTheChannelsTheyHave) {
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const unsigned char la[2] = {200, 128};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, 1, 1, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, la);
    glColor4f(1, 0, 0, 1);
    square();
    std::array<int, 3> p = pixel(16, 16);
    EXPECT_NEAR(p[0], 100, 2);  // 200 x 128 / 255
    EXPECT_NEAR(p[1], 100, 2);
    const unsigned char a[1] = {128};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 1, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, a);
    glColor4f(1, 0, 0, 1);
    square();
    p = pixel(16, 16);
    EXPECT_NEAR(p[0], 128, 2);  // red x 128 / 255
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// What the read-back does where the program built against Mesa cannot show
// it (tests/gl/read_back.c compares the rest with Mesa's answers): GL's
// rounding to the nearest integer (Mesa truncates), the internal format 1
// of a level without an image, a level above 0 with no image kept, and the
// calls refused between glBegin and glEnd without writing.
TEST_F(GlContext, ReadBackRoundsAndRefusesAsGlSays) {
    const GLfloat position[4] = {1.5f, -2.6f, 0.49f, 1.0f};
    glLightfv(GL_LIGHT2, GL_POSITION, position);
    glLightf(GL_LIGHT2, GL_SPOT_CUTOFF, 32.6f);
    GLint v[4] = {};
    glGetLightiv(GL_LIGHT2, GL_POSITION, v);
    EXPECT_EQ((std::array<GLint, 4>{v[0], v[1], v[2], v[3]}), (std::array<GLint, 4>{2, -3, 0, 1}));
    glGetLightiv(GL_LIGHT2, GL_SPOT_CUTOFF, v);
    EXPECT_EQ(v[0], 33);

    glTexImage2D(GL_TEXTURE_2D, 1, GL_RGB, 4, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, v);
    EXPECT_EQ(v[0], 4);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, v);
    EXPECT_EQ(v[0], 1);
    unsigned char image[32];
    std::fill(std::begin(image), std::end(image), 0xEE);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGB, GL_UNSIGNED_BYTE, image);
    EXPECT_TRUE(std::all_of(std::begin(image), std::end(image), [](unsigned char b) { return b == 0xEE; }));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 11, GL_TEXTURE_WIDTH, v);  // sides up to 1024: levels 0 to 10
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));

    glBegin(GL_TRIANGLES);
    v[0] = -7;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, v);
    glGetLightiv(GL_LIGHT0, GL_SPOT_CUTOFF, v);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, v);
    glRectf(0, 0, 1, 1);
    glEnd();
    EXPECT_EQ(v[0], -7);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

// GL_ENABLE_BIT keeps every capability, the lights' switches included
// (Mesa leaves those as they are: tests/gl/read_back.c compares the rest of
// the attribute stacks with Mesa). Clip planes' switches come back, their
// equations stay as they are.
TEST_F(GlContext, PopAttribGivesBackEveryEnableOfTheGroup) {
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_LIGHT3);
    glEnable(GL_CLIP_PLANE2);
    glDisable(GL_DITHER);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_LIGHT3), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_CLIP_PLANE2), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_DITHER), GL_TRUE);
    glPushAttrib(GL_LIGHTING_BIT);
    glEnable(GL_LIGHT3);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_LIGHT3), GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// tarq draws no lines or points: a face whose polygon mode is GL_LINE is
// left out, the other face still filled. The accepted state reads back.
// In window pixels (glOrtho over the window), so that a vertex at a pixel
// centre names the pixel.
class GlPixels : public GlContext {
protected:
    void SetUp() override {
        GlContext::SetUp();
        glMatrixMode(GL_PROJECTION);
        glOrtho(0, size, 0, size, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static void segment(GLenum mode, float x0, float y0, float x1, float y1) {
        glBegin(mode);
        glVertex2f(x0, y0);
        glVertex2f(x1, y1);
        glEnd();
    }
    static bool lit(int x, int y) { return pixel(x, y) != std::array<int, 3>{0, 0, 0}; }
};

// Under glPixelZoom each image pixel is a rectangle of the window, and the
// pixels whose centres lie in it take its colour: shrunk by half from
// (6.25, 6.25), columns 0 and 2 of the bottom row hold the centres of
// pixels 6 and 7 of row 6 (Mesa instead takes the window's pixels back to
// the image's, and draws one pixel from the top row).
TEST_F(GlPixels, ShrunkImagesKeepThePixelsWhoseCentresTheyCover) {
    const GLubyte image[3 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(0.5f, 0.5f);
    glRasterPos2f(6.25f, 6.25f);
    glDrawPixels(3, 2, GL_RGB, GL_UNSIGNED_BYTE, image);
    int drawn = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) drawn += lit(x, y);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(pixel(6, 6), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(7, 6), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlPixels, LinesAndPointsDrawWithGlsColoursAndProvokingVertex) {
    glBegin(GL_LINES);  // red to blue along row 4, its last pixel left out
    glColor3f(1, 0, 0);
    glVertex2f(2.5f, 4.5f);
    glColor3f(0, 0, 1);
    glVertex2f(12.5f, 4.5f);
    glEnd();
    EXPECT_EQ(pixel(2, 4), (std::array<int, 3>{255, 0, 0}));
    const std::array<int, 3> mid = pixel(7, 4);
    EXPECT_NEAR(mid[0], 128, 2);
    EXPECT_NEAR(mid[2], 128, 2);
    EXPECT_EQ(pixel(11, 4)[0] < 40 && pixel(11, 4)[2] > 215, true);
    EXPECT_FALSE(lit(12, 4));
    EXPECT_FALSE(lit(1, 4));

    glShadeModel(GL_FLAT);  // every line mode: the vertex that ends the segment
    for (GLenum mode : {GLenum(GL_LINES), GLenum(GL_LINE_STRIP), GLenum(GL_LINE_LOOP)}) {
        SCOPED_TRACE(mode);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(mode);
        glColor3f(1, 0, 0);
        glVertex2f(2.5f, 8.5f);
        glColor3f(0, 1, 0);
        glVertex2f(20.5f, 8.5f);
        glColor3f(0, 0, 1);
        glVertex2f(20.5f, 20.5f);
        glVertex2f(2.5f, 20.5f);
        glEnd();
        EXPECT_EQ(pixel(3, 8), (std::array<int, 3>{0, 255, 0}));
        // GL_LINES: the second pair ends at (2.5, 20.5); the strip has a
        // blue segment up the right; the loop closes down the left in the
        // first vertex's colour.
        EXPECT_EQ(pixel(20, 14), mode == GL_LINES ? (std::array<int, 3>{0, 0, 0}) : (std::array<int, 3>{0, 0, 255}));
        EXPECT_EQ(pixel(2, 14), mode == GL_LINE_LOOP ? (std::array<int, 3>{255, 0, 0}) : (std::array<int, 3>{0, 0, 0}));
    }
    glShadeModel(GL_SMOOTH);

    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glBegin(GL_POINTS);
    glVertex2f(25.5f, 25.5f);  // size 1: its own pixel
    glEnd();
    glPointSize(2);
    glBegin(GL_POINTS);
    glVertex2f(10, 10);  // even size: the 2 x 2 pixels around the corner
    glEnd();
    int count = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) count += lit(x, y);
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(lit(25, 25));
    EXPECT_TRUE(lit(9, 9) && lit(10, 9) && lit(9, 10) && lit(10, 10));

    // Lines go through the depth test: one behind a nearer square is hidden.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex3f(0, 0, 0.5f);
    glVertex3f(16, 0, 0.5f);
    glVertex3f(16, 32, 0.5f);
    glVertex3f(0, 32, 0.5f);
    glEnd();
    glColor3f(1, 0, 0);
    glBegin(GL_LINES);
    glVertex3f(0.5f, 16.5f, 0);  // glOrtho: z = 0 is farther than -0.5
    glVertex3f(31.5f, 16.5f, 0);
    glEnd();
    EXPECT_EQ(pixel(8, 16), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(pixel(24, 16), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlPixels, LineWidthAndStippleAreGls) {
    glColor3f(1, 1, 1);
    glLineWidth(3);  // rows 9 to 11 across a line along row 10
    segment(GL_LINES, 4.5f, 10.5f, 20.5f, 10.5f);
    EXPECT_FALSE(lit(10, 8));
    EXPECT_TRUE(lit(10, 9) && lit(10, 10) && lit(10, 11));
    EXPECT_FALSE(lit(10, 12));
    glLineWidth(1);

    glEnable(GL_LINE_STIPPLE);
    glLineStipple(2, 0x00F0);  // pattern bits 4..7, each two pixels long
    segment(GL_LINES, 0.5f, 20.5f, 31.5f, 20.5f);
    for (int x = 0; x < 31; ++x) EXPECT_EQ(lit(x, 20), x >= 8 && x < 16) << x;
    // A strip runs its count on from one segment to the next; GL_LINES
    // starts each segment afresh.
    glLineStipple(1, 0x0F0F);
    glBegin(GL_LINE_STRIP);
    glVertex2f(0.5f, 25.5f);
    glVertex2f(6.5f, 25.5f);
    glVertex2f(12.5f, 25.5f);
    glEnd();
    EXPECT_TRUE(lit(3, 25));
    EXPECT_FALSE(lit(6, 25));  // step 6 of the strip: bit 6 is clear
    EXPECT_TRUE(lit(11, 25));  // step 11: set
    segment(GL_LINES, 0.5f, 28.5f, 6.5f, 28.5f);
    segment(GL_LINES, 6.5f, 28.5f, 12.5f, 28.5f);
    EXPECT_TRUE(lit(6, 28));    // step 0 of the second segment
    EXPECT_FALSE(lit(11, 28));  // step 5 of the second segment
    glDisable(GL_LINE_STIPPLE);
    EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), GL_FALSE);
    glClear(GL_COLOR_BUFFER_BIT);
    segment(GL_LINES, 0.5f, 20.5f, 31.5f, 20.5f);
    EXPECT_TRUE(lit(2, 20));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlPixels, VertexArraysAndListsDrawLinesAsImmediateCalls) {
    const GLfloat points[] = {2.5f, 3.5f, 28.5f, 3.5f, 28.5f, 29.5f};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, points);
    glColor3f(1, 1, 1);
    glDrawArrays(GL_LINE_LOOP, 0, 3);
    glDisableClientState(GL_VERTEX_ARRAY);
    std::vector<unsigned char> a(size * size * 3), b(a.size());
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, a.data());
    EXPECT_TRUE(lit(20, 3) && lit(28, 20) && lit(15, 16));  // the three sides

    glClear(GL_COLOR_BUFFER_BIT);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glLineWidth(5);  // recorded, not run
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 3; ++i) glVertex2f(points[2 * i], points[2 * i + 1]);
    glEnd();
    glEndList();
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    glLineWidth(1);
    glCallList(list);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);
    EXPECT_TRUE(lit(20, 5));  // wide
    glClear(GL_COLOR_BUFFER_BIT);
    glLineWidth(1);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 3; ++i) glVertex2f(points[2 * i], points[2 * i + 1]);
    glEnd();
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, b.data());
    EXPECT_EQ(a, b);
    glDeleteLists(list, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlPixels, PolygonModeDrawsEdgesOrCornersOfTheFacesCullingKeeps) {
    const auto square = [] {  // counter-clockwise, corners at pixel centres
        glBegin(GL_QUADS);
        glVertex2f(8.5f, 8.5f);
        glVertex2f(24.5f, 8.5f);
        glVertex2f(24.5f, 24.5f);
        glVertex2f(8.5f, 24.5f);
        glEnd();
    };
    glColor3f(1, 0, 0);
    glPolygonMode(GL_FRONT, GL_LINE);
    square();
    EXPECT_FALSE(lit(16, 16));
    EXPECT_TRUE(lit(16, 8) && lit(24, 16) && lit(16, 24) && lit(8, 16));
    glClear(GL_COLOR_BUFFER_BIT);
    glFrontFace(GL_CW);  // the same square is now a back face, filled
    square();
    EXPECT_EQ(pixel(16, 16), (std::array<int, 3>{255, 0, 0}));
    glFrontFace(GL_CCW);
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    EXPECT_EQ(modes[1], GL_FILL);

    glClear(GL_COLOR_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    square();
    int count = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) count += lit(x, y);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(lit(8, 8) && lit(24, 24));

    // Edge flags: the edge from an unmarked vertex is not drawn, in
    // independent faces only; its corner is left out in point mode.
    const auto flagged = [](GLenum mode) {
        glBegin(mode);
        glVertex2f(8.5f, 8.5f);
        glEdgeFlag(GL_FALSE);
        glVertex2f(24.5f, 8.5f);  // the right edge is not on the boundary
        glEdgeFlag(GL_TRUE);
        glVertex2f(24.5f, 24.5f);
        glVertex2f(8.5f, 24.5f);
        glEnd();
    };
    glClear(GL_COLOR_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    flagged(GL_QUADS);
    EXPECT_TRUE(lit(16, 8) && lit(16, 24) && lit(8, 16));
    EXPECT_FALSE(lit(24, 16));
    glClear(GL_COLOR_BUFFER_BIT);
    flagged(GL_POLYGON);
    EXPECT_TRUE(lit(16, 8) && lit(8, 16));
    EXPECT_FALSE(lit(24, 16));
    glClear(GL_COLOR_BUFFER_BIT);
    flagged(GL_QUAD_STRIP);  // strips draw every edge
    EXPECT_TRUE(lit(16, 8));
    glClear(GL_COLOR_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    flagged(GL_QUADS);
    EXPECT_TRUE(lit(8, 8) && lit(24, 24) && lit(8, 24));
    EXPECT_FALSE(lit(24, 8));
    GLboolean edge = GL_FALSE;
    glGetBooleanv(GL_EDGE_FLAG, &edge);
    EXPECT_EQ(edge, GL_TRUE);

    // The same flags from an edge flag array (a stride of 2 bytes).
    const GLfloat corners[8] = {8.5f, 8.5f, 24.5f, 8.5f, 24.5f, 24.5f, 8.5f, 24.5f};
    const GLboolean flags[8] = {GL_TRUE, 7, GL_FALSE, 7, GL_TRUE, 7, GL_TRUE, 7};
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glEdgeFlagPointer(2, flags);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_EDGE_FLAG_ARRAY);
    glClear(GL_COLOR_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDrawArrays(GL_QUADS, 0, 4);
    EXPECT_TRUE(lit(16, 8) && lit(16, 24) && lit(8, 16));
    EXPECT_FALSE(lit(24, 16));
    GLint stride = 0;
    GLvoid *pointer = nullptr;
    glGetIntegerv(GL_EDGE_FLAG_ARRAY_STRIDE, &stride);
    glGetPointerv(GL_EDGE_FLAG_ARRAY_POINTER, &pointer);
    EXPECT_EQ(stride, 2);
    EXPECT_EQ(pointer, static_cast<const void *>(flags));
    EXPECT_TRUE(glIsEnabled(GL_EDGE_FLAG_ARRAY));
    glInterleavedArrays(GL_V2F, 0, corners);  // switches the edge flag array off
    EXPECT_FALSE(glIsEnabled(GL_EDGE_FLAG_ARRAY));
    glDisableClientState(GL_VERTEX_ARRAY);
    glEdgeFlagPointer(-1, flags);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));

    // Culled faces draw no edges.
    glClear(GL_COLOR_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    square();
    EXPECT_FALSE(lit(16, 8));
    glCullFace(GL_BACK);
    square();
    EXPECT_TRUE(lit(16, 8));
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], size);  // GL's default: the whole window
    glScissor(1, 2, 3, 4);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[3], 4);
    glLineStipple(300, 0xAAAA);
    GLint repeat = 0;
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &repeat);
    EXPECT_EQ(repeat, 256);  // clamped as GL has it
    glFogi(GL_FOG_MODE, GL_LINEAR);
    GLint fog = 0;
    glGetIntegerv(GL_FOG_MODE, &fog);
    EXPECT_EQ(fog, GL_LINEAR);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The pixel tests, the write masks and fog as GL has them, each on a
// cleared window; a square is the middle quarter of the window.
TEST_F(GlContext, PixelTestsMasksAndFogAreGls) {
    using rgb = std::array<int, 3>;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Depth: GL_GREATER keeps the farther square and refuses the nearer.
    glEnable(GL_DEPTH_TEST);
    glColor3f(1, 0, 0);
    square(0);
    glDepthFunc(GL_GREATER);
    glColor3f(0, 1, 0);
    square(0.5f);
    glColor3f(0, 0, 1);
    square(-0.5f);
    EXPECT_EQ(pixel(16, 16), (rgb{0, 255, 0}));
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);

    // Alpha: GL_GREATER 0.5 refuses alpha 0.4 and draws alpha 0.6.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glColor4f(1, 1, 1, 0.4f);
    square();
    EXPECT_EQ(pixel(16, 16), (rgb{0, 255, 0}));
    glColor4f(1, 0, 1, 0.6f);
    square();
    EXPECT_EQ(pixel(16, 16), (rgb{255, 0, 255}));
    glDisable(GL_ALPHA_TEST);

    // Scissor: the left half only, for clears and for drawing.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 32);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(pixel(4, 4), (rgb{255, 0, 0}));
    EXPECT_EQ(pixel(28, 4), (rgb{0, 0, 0}));
    glColor3f(1, 1, 1);
    quad(-1, -1, 1, 1, 0);
    EXPECT_EQ(pixel(15, 16), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(16, 16), (rgb{255, 0, 255}));
    glDisable(GL_SCISSOR_TEST);

    // Colour mask: only red is written, by drawing and by clearing.
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
    glColor3f(0, 1, 1);
    square();
    EXPECT_EQ(pixel(16, 16), (rgb{0, 0, 255}));
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(pixel(28, 4), (rgb{255, 0, 0}));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // Viewport: the bottom-left quarter; a quad far larger than the view
    // volume is clipped to it, not to the window.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, 16, 16);
    glColor3f(1, 1, 0);
    quad(-3, -3, 3, 3, 0);
    EXPECT_EQ(pixel(8, 8), (rgb{255, 255, 0}));
    EXPECT_EQ(pixel(24, 8), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel(8, 24), (rgb{0, 0, 0}));
    glViewport(0, 0, size, size);

    // Linear fog at eye distance 2, from 1 to 3: half the fog colour.
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 1);
    glFogf(GL_FOG_END, 3);
    const GLfloat blue[4] = {0, 0, 1, 1};
    glFogfv(GL_FOG_COLOR, blue);
    glColor3f(1, 0, 0);
    quad(-1, -1, 1, 1, -2);
    const rgb fogged = pixel(16, 16);
    EXPECT_NEAR(fogged[0], 127.5, 1);
    EXPECT_EQ(fogged[1], 0);
    EXPECT_NEAR(fogged[2], 127.5, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// GL_LINEAR between the two texels of a 2 x 1 texture (black, white), and
// what each wrap takes left of the first texel's centre: the edge texel,
// the other end (GL_REPEAT) or the border colour (GL_CLAMP). Pixel 8 is
// the square's first column, s = 1/32: u = 1/16, between texels -1 and 0
// with weight 0.4375 on texel -1; pixel 16 has weight 0.5625 on texel 1.
TEST_F(GlContext, LinearFilteringAndWrapsAreGls) {
    const unsigned char image[6] = {0, 0, 0, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, image);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLfloat red[4] = {1, 0, 0, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, red);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    struct wrap_case {
        GLenum wrap;
        int red, green;  // at pixel 8
    };
    for (const wrap_case c : {wrap_case{GL_CLAMP_TO_EDGE, 0, 0}, wrap_case{GL_REPEAT, 112, 112},
                              wrap_case{GL_CLAMP, 112, 0}}) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(c.wrap));
        textured_square();
        const std::array<int, 3> edge = pixel(8, 16), middle = pixel(16, 16);
        EXPECT_NEAR(edge[0], c.red, 3) << c.wrap;
        EXPECT_NEAR(edge[1], c.green, 3) << c.wrap;
        EXPECT_NEAR(middle[1], 143, 3) << c.wrap;  // 0.5625 x 255
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Every filled mode against its faces drawn one GL_POLYGON each, assembled
// by GL's rules (a strip's odd triangles turned, a quad strip's quads from
// pairs, a fan's around its first vertex) and, under flat shading, every
// vertex of a face in the colour or normal of the face's provoking vertex:
// the same pixels, unlit and lit, with culling off and on (of the faces
// the band's first triangle does not show, so that some are left), depth
// tested.
TEST(GlAssembly, EveryFilledModeDrawsTheFacesItAssembles) {
    constexpr int w = 64;
    tqgl_context *ctx = tqgl_create_context(w, w);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(tqgl_make_current(ctx), 1);
    struct corner {
        float x, y, z;
        float r, g, b;
        float nx, ny, nz;
    };
    // Eleven corners along a wavy band (strips and lists), or around a
    // centre (the fan), each with its own colour, depth and normal.
    auto corners = [](bool fan) {
        std::vector<corner> c;
        for (int i = 0; i < 11; ++i) {
            const float t = float(i) / 10.0f, a = 5.5f * t;
            const float x = fan ? (i == 0 ? 0.0f : 0.9f * std::cos(a)) : -0.9f + 1.8f * t - 0.1f * float(i % 2);
            const float y = fan ? (i == 0 ? 0.0f : 0.9f * std::sin(a)) : (i % 2 ? 0.7f : -0.6f) + 0.15f * std::sin(7 * t);
            c.push_back({x, y, 0.8f * t - 0.4f, t, float(i % 3) / 2.0f, 1.0f - t, 0.3f * std::sin(3 * t),
                         0.4f * std::cos(5 * t), 1.0f});
        }
        return c;
    };
    // The faces of `mode` over n corners, their provoking corner last.
    auto faces = [](GLenum mode, int n) {
        std::vector<std::vector<int>> f;
        switch (mode) {
        case GL_TRIANGLES:
            for (int i = 0; i + 3 <= n; i += 3) f.push_back({i, i + 1, i + 2, i + 2});
            break;
        case GL_QUADS:
            for (int i = 0; i + 4 <= n; i += 4) f.push_back({i, i + 1, i + 2, i + 3, i + 3});
            break;
        case GL_TRIANGLE_STRIP:
            for (int i = 0; i + 3 <= n; ++i)
                f.push_back(i % 2 ? std::vector<int>{i + 1, i, i + 2, i + 2} : std::vector<int>{i, i + 1, i + 2, i + 2});
            break;
        case GL_TRIANGLE_FAN:
            for (int i = 1; i + 2 <= n; ++i) f.push_back({0, i, i + 1, i + 1});
            break;
        default:  // GL_QUAD_STRIP
            for (int i = 0; i + 4 <= n; i += 2) f.push_back({i, i + 1, i + 3, i + 2, i + 3});
            break;
        }
        return f;
    };
    auto put = [](const corner &c, const corner &shade) {
        glColor3f(shade.r, shade.g, shade.b);
        glNormal3f(shade.nx, shade.ny, shade.nz);
        glVertex3f(c.x, c.y, c.z);
    };
    auto read = [] {
        std::vector<unsigned char> p(w * w * 4);
        glReadPixels(0, 0, w, w, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    };
    const GLfloat direction[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    for (GLenum mode : {GLenum(GL_TRIANGLES), GLenum(GL_QUADS), GLenum(GL_TRIANGLE_STRIP), GLenum(GL_TRIANGLE_FAN),
                        GLenum(GL_QUAD_STRIP)})
        for (bool flat : {false, true})
            for (bool lit : {false, true})
                for (bool cull : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "mode " << mode << (flat ? " flat" : " smooth")
                                                    << (lit ? " lit" : "") << (cull ? " culled" : ""));
                    glShadeModel(flat ? GL_FLAT : GL_SMOOTH);
                    lit ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
                    cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
                    glCullFace(mode == GL_TRIANGLE_FAN ? GL_BACK : GL_FRONT);
                    const std::vector<corner> c = corners(mode == GL_TRIANGLE_FAN);
                    const int n = mode == GL_QUADS ? 8 : static_cast<int>(c.size());
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    glBegin(mode);
                    for (int i = 0; i < n; ++i) put(c[i], c[i]);
                    glEnd();
                    const std::vector<unsigned char> whole = read();
                    EXPECT_LT(std::count(whole.begin(), whole.end(), 0), static_cast<long>(whole.size()));

                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    const auto fs = faces(mode, n);
                    for (const std::vector<int> &f : fs) {
                        glBegin(GL_POLYGON);
                        for (std::size_t k = 0; k + 1 < f.size(); ++k) put(c[f[k]], c[flat ? f.back() : f[k]]);
                        glEnd();
                    }
                    EXPECT_EQ(whole, read());
                }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    tqgl_destroy_context(ctx);
}

// A lit mesh of many triangles in one glBegin, larger than the vertices
// the front end holds back at once, with the colour (under colour
// material), the specular colour and the shininess changed between
// vertices inside it, two lights (one a spot) and two-sided lighting in a
// second pass. Drawn in one batch at several thread counts, and one
// triangle at a time with glFinish between (each lit with the state of
// its own calls): every picture is the same, bit for bit.
class GlHeldVertices : public ::testing::Test {
protected:
    static constexpr int size = 48, columns = 30, rows = 25;  // 1500 triangles, 4500 vertices

    static void corner(int i, int j, int k) {
        const float x = -1 + 2.0f * float(i) / columns, y = -1 + 2.0f * float(j) / rows;
        glColor3f(0.3f + 0.02f * float(i % 17), 0.6f - 0.01f * float(j % 23), 0.1f * float(k % 5));
        glNormal3f(0.3f * std::sin(3 * x), 0.4f * std::cos(2 * y), 1);
        glVertex3f(x, y, 0.2f * std::sin(x * y));
    }
    static void material_change(int t) {
        if (t % 7 != 3) return;
        const GLfloat specular[4] = {0.1f * float(t % 9), 0.5f, 0.2f + 0.05f * float(t % 11), 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, float(2 + t % 40));
    }
    // The mesh in one glBegin, or one triangle per glBegin with each one
    // drawn before the next is given.
    static void mesh(bool one_at_a_time) {
        if (!one_at_a_time) glBegin(GL_TRIANGLES);
        int t = 0;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                for (int half = 0; half < 2; ++half, ++t) {
                    if (one_at_a_time) glBegin(GL_TRIANGLES);
                    material_change(t);
                    if (half == 0) {
                        corner(i, j, t);
                        corner(i + 1, j, t + 1);
                        corner(i + 1, j + 1, t + 2);
                    } else {
                        corner(i, j, t);
                        corner(i + 1, j + 1, t + 1);
                        corner(i, j + 1, t + 2);
                    }
                    if (one_at_a_time) {
                        glEnd();
                        glFinish();
                    }
                }
        if (!one_at_a_time) glEnd();
    }
    // The frame drawn at `threads`, one-sided then two-sided.
    static std::vector<unsigned char> frame(int threads, bool one_at_a_time) {
        tqgl_context *ctx = tqgl_create_context(size, size);
        EXPECT_NE(ctx, nullptr);
        if (!ctx) return {};
        tqgl_make_current(ctx);
        tq_set_thread_count(threads);
        const GLfloat spot_position[4] = {0.2f, 0.1f, 2, 1}, spot_direction[3] = {0, 0, -1};
        const GLfloat blue[4] = {0.3f, 0.5f, 1, 1}, sun[4] = {-0.5f, 0.4f, 0.7f, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, sun);
        glLightfv(GL_LIGHT1, GL_POSITION, spot_position);
        glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, spot_direction);
        glLightfv(GL_LIGHT1, GL_DIFFUSE, blue);
        glLightfv(GL_LIGHT1, GL_SPECULAR, blue);
        glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 40);
        glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 5);
        glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.3f);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        glEnable(GL_NORMALIZE);
        std::vector<unsigned char> pixels(2 * size * size * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        mesh(one_at_a_time);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glClear(GL_COLOR_BUFFER_BIT);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glFrontFace(GL_CW);  // the mesh shows its back
        mesh(one_at_a_time);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, pixels.data() + size * size * 3);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        tqgl_destroy_context(ctx);
        return pixels;
    }
};

TEST_F(GlHeldVertices, BatchesLitOnAnyThreadsMatchTrianglesLitOneAtATime) {
    const std::vector<unsigned char> reference = frame(1, true);
    // Not a blank frame: the mesh is drawn, with more than a few colours.
    std::vector<unsigned char> levels(reference.begin(), reference.end());
    std::sort(levels.begin(), levels.end());
    ASSERT_GT(std::unique(levels.begin(), levels.end()) - levels.begin(), 40);
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(frame(threads, false) == reference);
    }
}

// Selection: hit records of the name stacks in force while primitives or
// a raster position lay in the view volume, with the window depths of
// what was left of them after clipping; the name stack's errors; the
// buffer's overflow; and nothing drawn meanwhile. Window depth is
// (1 - z) / 2 here.
class GlSelect : public GlPixels {
protected:
    // A window depth as hit records hold it: 0..1 scaled to 0..2^32 - 1.
    static double scaled(double z) { return z * 4294967295.0; }
    // Selection into the buffer, a name stack of one name, 0.
    template <std::size_t N>
    static void select_into(std::array<GLuint, N> &buffer) {
        glSelectBuffer(GLsizei(N), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);
    }
};

TEST_F(GlSelect, HitsHoldTheNamesAndDepthsOfWhatLiesInTheViewVolume) {
    std::array<GLuint, 64> buffer{};
    glSelectBuffer(GLsizei(buffer.size()), buffer.data());
    EXPECT_EQ(glRenderMode(GL_SELECT), 0);
    GLint mode = 0;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    EXPECT_EQ(mode, GL_SELECT);
    glInitNames();
    glPushName(1);
    quad(4, 4, 12, 12, 0.5f);  // depth 0.25
    glLoadName(2);
    quad(40, 4, 50, 12, 0);  // right of the window: no hit
    glLoadName(3);
    glPushName(7);
    glBegin(GL_TRIANGLES);  // depths 0.25, 0.75 and 0.5
    glVertex3f(4, 4, 0.5f);
    glVertex3f(12, 4, -0.5f);
    glVertex3f(8, 12, 0);
    glEnd();
    glPopName();
    glLoadName(4);
    glBegin(GL_LINES);  // leaves the window at x = 32, half-way, at depth 0.25
    glVertex3f(16, 16, 0);
    glVertex3f(48, 16, 1);
    glEnd();
    glBegin(GL_QUADS);  // the same, a face: its part in the window lies at 0.5 to 0.25
    glVertex3f(16, 16, 0);
    glVertex3f(48, 16, 1);
    glVertex3f(48, 20, 1);
    glVertex3f(16, 20, 0);
    glEnd();
    glBegin(GL_POINTS);
    glVertex2f(100, 100);  // outside
    glEnd();
    glLoadName(5);
    glEnable(GL_CULL_FACE);
    quad(12, 4, 4, 12, 0);       // clockwise: culled
    glRasterPos3f(8, 8, -0.5f);  // depth 0.75
    glLoadName(6);
    glRasterPos3f(8, 80, 0);  // not valid: no hit
    EXPECT_EQ(glRenderMode(GL_RENDER), 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Each record: the number of names, the least and greatest depth, the
    // names from the bottom of the stack.
    struct record {
        std::vector<GLuint> names;
        double min_z, max_z;
    };
    const record expected[] = {{{1}, 0.25, 0.25}, {{3, 7}, 0.25, 0.75}, {{4}, 0.25, 0.5}, {{5}, 0.75, 0.75}};
    std::size_t at = 0;
    for (const record &r : expected) {
        ASSERT_LT(at + 3 + r.names.size(), buffer.size() + 1);
        EXPECT_EQ(buffer[at], GLuint(r.names.size()));
        EXPECT_NEAR(double(buffer[at + 1]), scaled(r.min_z), 2.0);
        EXPECT_NEAR(double(buffer[at + 2]), scaled(r.max_z), 2.0);
        for (std::size_t i = 0; i < r.names.size(); ++i) EXPECT_EQ(buffer[at + 3 + i], r.names[i]);
        at += 3 + r.names.size();
    }
    EXPECT_EQ(buffer[at], 0u);  // nothing written after the last record
}

TEST_F(GlSelect, EveryModeAssemblesThePrimitivesDrawingWould) {
    // Each mode's name, then four vertices in the window and one outside.
    std::array<GLuint, 256> buffer{};
    select_into(buffer);
    const GLenum modes[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP,
                            GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,
                            GL_QUAD_STRIP, GL_POLYGON};
    for (const GLenum m : modes) {
        glLoadName(m + 100);
        glBegin(m);
        glVertex2f(2, 2);
        glVertex2f(10, 2);
        glVertex2f(10, 10);
        glVertex2f(2, 10);
        glVertex2f(-40, -40);
        glEnd();
    }
    EXPECT_EQ(glRenderMode(GL_RENDER), 10);
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(buffer[k * 4], 1u);
        EXPECT_EQ(buffer[k * 4 + 3], modes[k] + 100);
    }

    // Only the incomplete or outside part: no hit.
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(1);
    glBegin(GL_TRIANGLE_STRIP);  // both triangles wholly left of the window
    glVertex2f(-20, 0);
    glVertex2f(-10, 0);
    glVertex2f(-20, 10);
    glVertex2f(-10, 10);
    glEnd();
    glBegin(GL_QUADS);  // three vertices: no quad
    glVertex2f(2, 2);
    glVertex2f(10, 2);
    glVertex2f(10, 10);
    glEnd();
    glBegin(GL_LINE_LOOP);  // one vertex: no line
    glVertex2f(2, 2);
    glEnd();
    // Culling the front faces: every triangle of a strip and the quad of a
    // quad strip wind as their first vertices do, counter-clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    for (const GLenum m : {GL_TRIANGLE_STRIP, GL_QUAD_STRIP}) {
        glBegin(m);
        glVertex2f(2, 2);
        glVertex2f(10, 2);
        glVertex2f(2, 10);
        glVertex2f(10, 10);
        glEnd();
    }
    EXPECT_EQ(glRenderMode(GL_RENDER), 0);
}

// User planes clip what is selected as they clip what is drawn.
TEST_F(GlSelect, UserPlanesClipTheHits) {
    std::array<GLuint, 16> buffer{};
    const GLdouble below_half[4] = {0, 0, -1, 0};  // z <= 0: window depth at least 0.5
    glClipPlane(GL_CLIP_PLANE0, below_half);
    glEnable(GL_CLIP_PLANE0);
    glSelectBuffer(GLsizei(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(1);
    quad(4, 4, 12, 12, 0.5f);  // wholly beyond the plane
    glLoadName(2);
    glBegin(GL_QUADS);  // from z 0.5 to -0.5: the half at 0.5 to 0.75 is kept
    glVertex3f(4, 4, 0.5f);
    glVertex3f(12, 4, -0.5f);
    glVertex3f(12, 12, -0.5f);
    glVertex3f(4, 12, 0.5f);
    glEnd();
    EXPECT_EQ(glRenderMode(GL_RENDER), 1);
    EXPECT_EQ(buffer[0], 1u);
    EXPECT_NEAR(double(buffer[1]), scaled(0.5), 2.0);
    EXPECT_NEAR(double(buffer[2]), scaled(0.75), 2.0);
    EXPECT_EQ(buffer[3], 2u);
}

// A face drawn as lines or points is hit by its boundary edges or its
// vertices only: a square around the window is hit filled, not outlined,
// and an outline whose one edge in the window is not a boundary edge is
// not hit.
TEST_F(GlSelect, PolygonModesSelectWhatTheyDraw) {
    std::array<GLuint, 32> buffer{};
    select_into(buffer);
    const GLenum modes[] = {GL_FILL, GL_LINE, GL_POINT};
    for (const GLenum m : modes) {
        glLoadName(m);
        glPolygonMode(GL_FRONT_AND_BACK, m);
        quad(-10, -10, 50, 50, 0);
    }
    glLoadName(1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_QUADS);  // its edge from (50, 16) to (-10, 16) crosses the window
    glEdgeFlag(GL_FALSE);
    glVertex2f(50, 16);
    glEdgeFlag(GL_TRUE);
    glVertex2f(-10, 16);
    glVertex2f(-10, -10);
    glVertex2f(50, -10);
    glEnd();
    glLoadName(2);
    glBegin(GL_QUADS);  // the same with every edge a boundary
    glVertex2f(50, 16);
    glVertex2f(-10, 16);
    glVertex2f(-10, -10);
    glVertex2f(50, -10);
    glEnd();
    EXPECT_EQ(glRenderMode(GL_RENDER), 2);
    EXPECT_EQ(buffer[3], GLuint(GL_FILL));
    EXPECT_EQ(buffer[7], 2u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlSelect, NameStackErrorsOverflowAndNothingDrawn) {
    std::array<GLuint, 5> buffer{};
    GLint value = 0;
    EXPECT_EQ(glRenderMode(GL_SELECT), 0);  // no buffer yet
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glRenderMode(GL_FEEDBACK);  // nor a feedback buffer
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glRenderMode(0x1234);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glSelectBuffer(-1, buffer.data());
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glGetIntegerv(GL_RENDER_MODE, &value);
    EXPECT_EQ(value, GL_RENDER);
    glPushName(3);  // ignored while drawing
    glGetIntegerv(GL_NAME_STACK_DEPTH, &value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glSelectBuffer(GLsizei(buffer.size()), buffer.data());
    glClearColor(1, 0, 0, 1);
    glRenderMode(GL_SELECT);
    glSelectBuffer(GLsizei(buffer.size()), buffer.data());
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glLoadName(1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glPopName();
    EXPECT_EQ(glGetError(), GLenum(GL_STACK_UNDERFLOW));
    glGetIntegerv(GL_MAX_NAME_STACK_DEPTH, &value);
    ASSERT_GE(value, 64);
    for (GLint i = 0; i < value; ++i) glPushName(GLuint(i));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glPushName(99);
    EXPECT_EQ(glGetError(), GLenum(GL_STACK_OVERFLOW));
    glInitNames();
    glGetIntegerv(GL_NAME_STACK_DEPTH, &value);
    EXPECT_EQ(value, 0);

    // Two records of four words into a buffer of five: -1, the first whole.
    glPushName(8);
    glClear(GL_COLOR_BUFFER_BIT);
    quad(4, 4, 12, 12, 0);
    glLoadName(9);
    quad(4, 4, 12, 12, 0);
    EXPECT_EQ(glRenderMode(GL_RENDER), -1);
    EXPECT_EQ(buffer[0], 1u);
    EXPECT_EQ(buffer[3], 8u);
    EXPECT_EQ(buffer[4], 1u);  // the second record's first word only

    std::array<GLubyte, 4> pixel{};
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<GLubyte, 4>{0, 0, 0, 0}));  // neither cleared nor drawn
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlSelect, ListsKeepTheNameStacksCalls) {
    std::array<GLuint, 16> buffer{};
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glInitNames();
    glPushName(5);
    glPushName(6);
    quad(4, 4, 12, 12, 0);
    glPopName();
    glEndList();
    glSelectBuffer(GLsizei(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glCallList(list);
    GLint depth = 0;
    glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glRenderMode(GL_RENDER), 1);
    EXPECT_EQ(buffer[0], 2u);
    EXPECT_EQ(buffer[3], 5u);
    EXPECT_EQ(buffer[4], 6u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
