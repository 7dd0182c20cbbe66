// Mesa's side of the mesh scenes.
#include "mesh_gl.h"

#include <GL/osmesa.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace mesh_gl {

namespace {

OSMesaContext context = nullptr;
std::vector<uint32_t> front;  // OSMesa's buffer; reading goes through glReadPixels
int width = 0, height = 0;
bool smooth_shading = false;

}  // namespace

bool open(int w, int h, bool smooth) {
    close();
    context = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    if (context == nullptr) {
        std::fputs("bench_frame: OSMesaCreateContextExt failed\n", stderr);
        return false;
    }
    front.assign(static_cast<std::size_t>(w) * h, 0);
    if (!OSMesaMakeCurrent(context, front.data(), GL_UNSIGNED_BYTE, w, h)) {
        std::fputs("bench_frame: OSMesaMakeCurrent failed\n", stderr);
        close();
        return false;
    }
    width = w;
    height = h;
    smooth_shading = smooth;
    glViewport(0, 0, w, h);
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float light_pos[4] = {-50.0, 50.0, 100.0, 1.0};
    glLightfv(GL_LIGHT0, GL_POSITION, light_pos);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 0.0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    const double aspect = static_cast<float>(w) / static_cast<float>(h);
    const double top = std::tan(45.0 * std::numbers::pi / 360.0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-top * aspect, top * aspect, -top, top, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    if (glGetError() != GL_NO_ERROR) {
        std::fputs("bench_frame: the OpenGL set-up reported an error\n", stderr);
        close();
        return false;
    }
    return true;
}

void close() {
    if (context == nullptr) return;
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(context);
    context = nullptr;
    front.clear();
    front.shrink_to_fit();
}

void frame(const bench::mesh_scene &s, unsigned t, uint32_t *out) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const bench::mesh_object &o : s.objects) {
        glLoadIdentity();
        glTranslatef(0, 0, -s.distance);
        glRotatef(s.tilt, 1, 0, 0);
        glRotatef(s.yaw, 0, 1, 0);
        glTranslatef(o.x, o.y, o.z);
        glRotatef(bench::turn_degrees(o, t), 0, 0, 1);
        const float diffuse[4] = {o.colour[0], o.colour[1], o.colour[2], 1.0};
        const float specular[4] = {0, 0, 0, 0};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glColor3f(o.colour[0], o.colour[1], o.colour[2]);
        glBegin(GL_QUADS);
        for (const bench::mesh_quad &q : o.quads)
            for (int i = 0; i < 4; ++i) {
                const float *n = smooth_shading ? q.vert[i] : q.face;
                glNormal3f(n[0], n[1], n[2]);
                glVertex3f(q.p[i][0], q.p[i][1], q.p[i][2]);
            }
        glEnd();
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
}

}  // namespace mesh_gl
