// Selection: hit records of the name stacks in force while primitives or
// a raster position lay in the view volume, with the window depths of
// what was left of them after clipping; the name stack's errors; the
// buffer's overflow; and nothing drawn meanwhile.
#include <gtest/gtest.h>

#include <tarq/gl.h>

#include <array>
#include <vector>

namespace {

class GlSelect : public ::testing::Test {
protected:
    static constexpr int size = 32;
    void SetUp() override {
        ctx = tqgl_create_context(size, size);
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(tqgl_make_current(ctx), 1);
        // Window coordinates for x and y; window depth (1 - z) / 2.
        glMatrixMode(GL_PROJECTION);
        glOrtho(0, size, 0, size, -1, 1);
        glMatrixMode(GL_MODELVIEW);
    }
    void TearDown() override { tqgl_destroy_context(ctx); }

    static void square(float x0, float y0, float x1, float y1, float z) {
        glBegin(GL_QUADS);
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
        glEnd();
    }
    // A window depth as hit records hold it: 0..1 scaled to 0..2^32 - 1.
    static double scaled(double z) { return z * 4294967295.0; }
    tqgl_context *ctx = nullptr;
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
    square(4, 4, 12, 12, 0.5f);  // depth 0.25
    glLoadName(2);
    square(40, 4, 50, 12, 0);  // right of the window: no hit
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
    square(12, 4, 4, 12, 0);     // clockwise: culled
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
    glSelectBuffer(GLsizei(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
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
    square(4, 4, 12, 12, 0.5f);  // wholly beyond the plane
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
    glSelectBuffer(GLsizei(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    const GLenum modes[] = {GL_FILL, GL_LINE, GL_POINT};
    for (const GLenum m : modes) {
        glLoadName(m);
        glPolygonMode(GL_FRONT_AND_BACK, m);
        square(-10, -10, 50, 50, 0);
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
    square(4, 4, 12, 12, 0);
    glLoadName(9);
    square(4, 4, 12, 12, 0);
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
    square(4, 4, 12, 12, 0);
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
