// Mesa's side of the comparison: the demo's scene in OpenGL 1.x.
#include "mesa_scene.h"

#include <GL/osmesa.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "scene_clock.h"

namespace mesa_scene {

namespace {

// Draws the benchmark scene with immediate-mode OpenGL calls into memory held by this process. A
// successful open must come first: it builds the context, the fixed state and the floor texture
// that the passes rely on. A frame is then clear, floor_pass, cube_pass and read_back, in that
// order, because without a depth test later drawing covers earlier drawing. The context, its
// buffer, the size and the texture name are shared by these functions, so one scene exists at a
// time.
OSMesaContext context = nullptr;
std::vector<uint32_t> front;  // OSMesa's buffer; reading goes through glReadPixels
int width = 0, height = 0;
GLuint floor_texture = 0;

void set_material(const float diffuse[4], const float specular[4]) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
}

// As draw_plane and draw_cube, from the demo's own geometry.
void draw_plane(float x_size, float z_size, int subdivisions, float r, float g, float b) {
    // Seven subdivisions give n = 8, so the floor is 8 x 8 = 64 quads, or 256 vertices in one
    // batch.
    const int n = subdivisions + 1;
    const float diffuse[4] = {r, g, b, 1.0};
    const float specular[4] = {0.0, 0.0, 0.0, 0.0};
    set_material(diffuse, specular);
    glBegin(GL_QUADS);
    glColor3f(r, g, b);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            scene_vertex q[4];
            plane_quad(x_size, z_size, n, i, j, q);
            for (const scene_vertex &c : q) {
                glTexCoord2f(c.s, c.t);
                glVertex3f(c.x, c.y, c.z);
            }
        }
    glEnd();
}

void draw_cube(float size, float r, float g, float b, float shininess) {
    // Corners are scaled here rather than by the matrix, so the normals keep their length for
    // lighting. With size 1, a corner coordinate of 1 lands at 0.5.
    float h = static_cast<float>(size * 0.5);
    const float diffuse[4] = {r, g, b, 1.0};
    const float specular[4] = {1.0, 1.0, 1.0, 1.0};
    set_material(diffuse, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    glBegin(GL_QUADS);
    for (const cube_face &f : cube_faces) {
        glNormal3f(f.nx, f.ny, f.nz);
        glColor3f(1.0, 0.0, 0.0);
        for (const scene_vertex &c : f.c) {
            glTexCoord2f(c.s, c.t);
            glVertex3f(c.x * h, c.y * h, c.z * h);
        }
    }
    glEnd();
}

}  // namespace

bool open(int w, int h, bool linear) {
    close();
    context = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    if (context == nullptr) {
        std::fputs("compare_mesa: OSMesaCreateContextExt failed\n", stderr);
        return false;
    }
    front.assign(static_cast<std::size_t>(w) * h, 0);
    if (!OSMesaMakeCurrent(context, front.data(), GL_UNSIGNED_BYTE, w, h)) {
        std::fputs("compare_mesa: OSMesaMakeCurrent failed\n", stderr);
        close();
        return false;
    }
    width = w;
    height = h;

    glViewport(0, 0, w, h);
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glClearDepth(1.0);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float light_pos[4] = {-100.0, 100.0, 100.0, 1.0};
    glLightfv(GL_LIGHT0, GL_POSITION, light_pos);
    const float ambient[4] = {0.3f, 0.3f, 0.3f, 0.0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // The demo's perspective: 45 degrees, the band's aspect, near 1, far 100.
    const double aspect = static_cast<float>(w) / static_cast<float>(h);
    const double top = std::tan(45.0 * std::numbers::pi / 360.0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-top * aspect, top * aspect, -top, top, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);

    // The demo's checker: 8x8 squares of 8 texels, 0x00RRGGBB words, which
    // are B, G, R, A bytes in memory.
    std::vector<uint32_t> pix(64 * 64);
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) pix[i * 64 + j] = (i / 8) % 2 == (j / 8) % 2 ? 0x00FFAA40u : 0x0080FFA0u;
    glGenTextures(1, &floor_texture);
    glBindTexture(GL_TEXTURE_2D, floor_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, pix.data());
    if (glGetError() != GL_NO_ERROR) {
        std::fputs("compare_mesa: the OpenGL set-up reported an error\n", stderr);
        close();
        return false;
    }
    return true;
}

void close() {
    if (context == nullptr) return;
    // Deleting the texture needs the context still current; the buffer goes last, once nothing can
    // draw into it.
    if (floor_texture != 0) glDeleteTextures(1, &floor_texture);
    floor_texture = 0;
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(context);
    context = nullptr;
    front.clear();
    front.shrink_to_fit();
}

std::string renderer() {
    const GLubyte *s = glGetString(GL_RENDERER);
    return s != nullptr ? reinterpret_cast<const char *>(s) : "unknown";
}

void use_fog_alpha() {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, 0.02f);
    const GLfloat grey[4] = {0.5f, 0.5f, 0.55f, 1.0f};
    glFogfv(GL_FOG_COLOR, grey);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);
}

void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void floor_pass(unsigned t) {
    glLoadIdentity();
    glTranslatef(0.0, -1.0, -3.5);
    // The rotation reaches the vertices before the translation, so the floor turns about its own
    // centre.
    glRotatef(floor_angle(t), 0.0, 1.0, 0.0);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    draw_plane(4.5, 4.5, 7, 1.0, 1.0, 1.0);
    // Restores the lit, untextured state that cube_pass expects.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

void cube_pass(unsigned t) {
    glLoadIdentity();
    glTranslatef(0.0, 0.0, -3.5);
    glRotatef(cube_tilt(t), 1.0, 0.0, 0.0);
    glRotatef(cube_swing(t), 0.0, 1.0, 0.0);
    draw_cube(1.0, 1.0, 0.6, 0.4, 20.0);
}

// dst must have room for width * height words.
void read_back(uint32_t *dst) {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, dst);
}

}  // namespace mesa_scene
