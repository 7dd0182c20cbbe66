// Calls a GL program makes every frame allocate nothing once they have run
// once: the texture updates, the copies from the colour buffer, and display
// lists replaying maps, texture priorities and images. Every allocation of
// the process is counted (count_allocations.h).
#include <gtest/gtest.h>

#include <tarq/gl.h>

#include <array>

#include "count_allocations.h"

namespace {

constexpr int size = 32, side = 16;

std::array<unsigned char, side * side * 4> texels(int seed) {
    std::array<unsigned char, side * side * 4> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<unsigned char>(i * 7 + std::size_t(seed) * 13);
    return t;
}

// One frame as a program streaming a texture might draw it: the calls
// whose work needs room beyond the context's fixed state.
void frame(GLuint list, int n) {
    const auto image = texels(n);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 4, 4, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(-1, -1);
    glTexCoord2f(1, 0), glVertex2f(1, -1);
    glTexCoord2f(1, 1), glVertex2f(1, 1);
    glTexCoord2f(0, 1), glVertex2f(-1, 1);
    glEnd();
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, side, side);
    glRasterPos2f(0, 0);
    glCopyPixels(0, 0, 8, 8, GL_COLOR);
    glCallList(list);
    glEvalMesh1(GL_LINE, 0, 8);
    std::array<unsigned char, size * size * 4> out{};
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glFinish();
}

TEST(GlAllocations, FramesAfterTheFirstAllocateNothing) {
    tqgl_context *ctx = tqgl_create_context(size, size);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(tqgl_make_current(ctx), 1);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_MAP1_VERTEX_3);
    glMapGrid1f(8, 0, 1);

    const GLfloat points[4][3] = {{-1, -1, 0}, {-0.5f, 1, 0}, {0.5f, -1, 0}, {1, 1, 0}};
    const GLuint names[2] = {texture, texture + 100};
    const GLclampf priorities[2] = {0.25f, 0.75f};
    const auto listed = texels(99);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 4, &points[0][0]);
    glPrioritizeTextures(2, names, priorities);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, listed.data());
    glEndList();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    frame(list, 0);  // the first frame may grow the context's room
    ASSERT_TRUE(hooks_installed);
    const unsigned long before = allocations.load();
    for (int n = 1; n <= 3; ++n) frame(list, n);
    EXPECT_EQ(allocations.load() - before, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLfloat priority = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, &priority);
    EXPECT_EQ(priority, 0.25f);  // the list's priorities were given
    glDeleteLists(list, 1);
    glDeleteTextures(1, &texture);
    tqgl_destroy_context(ctx);
}

}  // namespace
