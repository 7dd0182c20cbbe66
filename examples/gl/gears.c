/* Three gears, lit by one directional light, written as GL 1.1 programs
 * draw them: quad strips and quads under flat shading, a smooth inner
 * cylinder, each gear compiled into a display list, nested
 * glPushMatrix/glPopMatrix, GL's light and materials.
 * One frame is drawn and written as a PPM picture:
 *   gears [WIDTH HEIGHT [OUT.ppm [ANGLE]]]   (default 1280 720 gears.ppm 30)
 * The same source builds against Mesa's OSMesa (-DUSE_OSMESA) and against
 * tarq's GL front end: only the context set-up below differs. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#ifdef USE_OSMESA
#include <GL/osmesa.h>
#else
#include <tarq/gl.h>
#endif

#define PI 3.14159265358979323846

/* One gear in the z = 0 plane, centred on the origin: the hole's radius,
 * the radius at the teeth's middle, the thickness, the number of teeth
 * and their depth. */
static void gear(GLfloat inner, GLfloat outer, GLfloat width, GLint teeth, GLfloat depth) {
    const GLfloat r0 = inner, r1 = outer - depth / 2.0f, r2 = outer + depth / 2.0f;
    const double da = 2.0 * PI / teeth / 4.0;
    const GLfloat hw = width * 0.5f;
    GLint i;

    glShadeModel(GL_FLAT);
    glNormal3f(0.0f, 0.0f, 1.0f);

    /* the front face, a ring with a notch at every tooth */
    glBegin(GL_QUAD_STRIP);
    for (i = 0; i <= teeth; i++) {
        const double a = i * 2.0 * PI / teeth;
        glVertex3f(r0 * (GLfloat)cos(a), r0 * (GLfloat)sin(a), hw);
        glVertex3f(r1 * (GLfloat)cos(a), r1 * (GLfloat)sin(a), hw);
        if (i < teeth) {
            glVertex3f(r0 * (GLfloat)cos(a), r0 * (GLfloat)sin(a), hw);
            glVertex3f(r1 * (GLfloat)cos(a + 3 * da), r1 * (GLfloat)sin(a + 3 * da), hw);
        }
    }
    glEnd();

    /* the front faces of the teeth */
    glBegin(GL_QUADS);
    for (i = 0; i < teeth; i++) {
        const double a = i * 2.0 * PI / teeth;
        glVertex3f(r1 * (GLfloat)cos(a), r1 * (GLfloat)sin(a), hw);
        glVertex3f(r2 * (GLfloat)cos(a + da), r2 * (GLfloat)sin(a + da), hw);
        glVertex3f(r2 * (GLfloat)cos(a + 2 * da), r2 * (GLfloat)sin(a + 2 * da), hw);
        glVertex3f(r1 * (GLfloat)cos(a + 3 * da), r1 * (GLfloat)sin(a + 3 * da), hw);
    }
    glEnd();

    glNormal3f(0.0f, 0.0f, -1.0f);

    /* the back face */
    glBegin(GL_QUAD_STRIP);
    for (i = 0; i <= teeth; i++) {
        const double a = i * 2.0 * PI / teeth;
        glVertex3f(r1 * (GLfloat)cos(a), r1 * (GLfloat)sin(a), -hw);
        glVertex3f(r0 * (GLfloat)cos(a), r0 * (GLfloat)sin(a), -hw);
        if (i < teeth) {
            glVertex3f(r1 * (GLfloat)cos(a + 3 * da), r1 * (GLfloat)sin(a + 3 * da), -hw);
            glVertex3f(r0 * (GLfloat)cos(a), r0 * (GLfloat)sin(a), -hw);
        }
    }
    glEnd();

    /* the back faces of the teeth */
    glBegin(GL_QUADS);
    for (i = 0; i < teeth; i++) {
        const double a = i * 2.0 * PI / teeth;
        glVertex3f(r1 * (GLfloat)cos(a + 3 * da), r1 * (GLfloat)sin(a + 3 * da), -hw);
        glVertex3f(r2 * (GLfloat)cos(a + 2 * da), r2 * (GLfloat)sin(a + 2 * da), -hw);
        glVertex3f(r2 * (GLfloat)cos(a + da), r2 * (GLfloat)sin(a + da), -hw);
        glVertex3f(r1 * (GLfloat)cos(a), r1 * (GLfloat)sin(a), -hw);
    }
    glEnd();

    /* the outward faces of the teeth, each side with its own normal */
    glBegin(GL_QUAD_STRIP);
    for (i = 0; i < teeth; i++) {
        const double a = i * 2.0 * PI / teeth;
        GLfloat u, v, len;
        glVertex3f(r1 * (GLfloat)cos(a), r1 * (GLfloat)sin(a), hw);
        glVertex3f(r1 * (GLfloat)cos(a), r1 * (GLfloat)sin(a), -hw);
        u = r2 * (GLfloat)cos(a + da) - r1 * (GLfloat)cos(a);
        v = r2 * (GLfloat)sin(a + da) - r1 * (GLfloat)sin(a);
        len = (GLfloat)sqrt((double)(u * u + v * v));
        u /= len;
        v /= len;
        glNormal3f(v, -u, 0.0f);
        glVertex3f(r2 * (GLfloat)cos(a + da), r2 * (GLfloat)sin(a + da), hw);
        glVertex3f(r2 * (GLfloat)cos(a + da), r2 * (GLfloat)sin(a + da), -hw);
        glNormal3f((GLfloat)cos(a), (GLfloat)sin(a), 0.0f);
        glVertex3f(r2 * (GLfloat)cos(a + 2 * da), r2 * (GLfloat)sin(a + 2 * da), hw);
        glVertex3f(r2 * (GLfloat)cos(a + 2 * da), r2 * (GLfloat)sin(a + 2 * da), -hw);
        u = r1 * (GLfloat)cos(a + 3 * da) - r2 * (GLfloat)cos(a + 2 * da);
        v = r1 * (GLfloat)sin(a + 3 * da) - r2 * (GLfloat)sin(a + 2 * da);
        glNormal3f(v, -u, 0.0f);
        glVertex3f(r1 * (GLfloat)cos(a + 3 * da), r1 * (GLfloat)sin(a + 3 * da), hw);
        glVertex3f(r1 * (GLfloat)cos(a + 3 * da), r1 * (GLfloat)sin(a + 3 * da), -hw);
        glNormal3f((GLfloat)cos(a), (GLfloat)sin(a), 0.0f);
    }
    glVertex3f(r1, 0.0f, hw);
    glVertex3f(r1, 0.0f, -hw);
    glEnd();

    glShadeModel(GL_SMOOTH);

    /* the hole's wall */
    glBegin(GL_QUAD_STRIP);
    for (i = 0; i <= teeth; i++) {
        const double a = i * 2.0 * PI / teeth;
        glNormal3f(-(GLfloat)cos(a), -(GLfloat)sin(a), 0.0f);
        glVertex3f(r0 * (GLfloat)cos(a), r0 * (GLfloat)sin(a), -hw);
        glVertex3f(r0 * (GLfloat)cos(a), r0 * (GLfloat)sin(a), hw);
    }
    glEnd();
}

/* The three gears, each compiled once into a display list with its
 * material. */
static GLuint gear1, gear2, gear3;

static void draw(GLfloat angle) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glRotatef(20.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(0.0f, 0.0f, 0.0f, 1.0f);

    glPushMatrix();
    glTranslatef(-3.0f, -2.0f, 0.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glCallList(gear1);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(3.1f, -2.0f, 0.0f);
    glRotatef(-2.0f * angle - 9.0f, 0.0f, 0.0f, 1.0f);
    glCallList(gear2);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-3.1f, 4.2f, 0.0f);
    glRotatef(-2.0f * angle - 25.0f, 0.0f, 0.0f, 1.0f);
    glCallList(gear3);
    glPopMatrix();

    glPopMatrix();
}

static void init(int width, int height) {
    static const GLfloat position[4] = {5.0f, 5.0f, 10.0f, 0.0f};
    static const GLfloat red[4] = {0.8f, 0.1f, 0.0f, 1.0f};
    static const GLfloat green[4] = {0.0f, 0.8f, 0.2f, 1.0f};
    static const GLfloat blue[4] = {0.2f, 0.2f, 1.0f, 1.0f};
    const GLdouble aspect = (GLdouble)height / width;
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);

    gear1 = glGenLists(3);
    gear2 = gear1 + 1;
    gear3 = gear1 + 2;
    glNewList(gear1, GL_COMPILE);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, red);
    gear(1.0f, 4.0f, 1.0f, 20, 0.7f);
    glEndList();
    glNewList(gear2, GL_COMPILE);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, green);
    gear(0.5f, 2.0f, 2.0f, 10, 0.7f);
    glEndList();
    glNewList(gear3, GL_COMPILE);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, blue);
    gear(1.3f, 2.0f, 0.5f, 10, 0.7f);
    glEndList();

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -aspect, aspect, 5.0, 60.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -40.0f);
}

/* Reads the frame back (bottom row first, as GL has it) and writes it top
 * row first. */
static int write_frame(const char *path, int width, int height) {
    unsigned char *rgb = malloc((size_t)width * height * 3);
    FILE *f;
    int y;
    if (!rgb) return 1;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    if (glGetError() != GL_NO_ERROR) {
        fprintf(stderr, "GL reported an error\n");
        free(rgb);
        return 1;
    }
    f = fopen(path, "wb");
    if (!f) {
        perror(path);
        free(rgb);
        return 1;
    }
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (y = height - 1; y >= 0; --y) fwrite(rgb + (size_t)y * width * 3, 3, (size_t)width, f);
    free(rgb);
    if (fclose(f) != 0) {
        perror(path);
        return 1;
    }
    return 0;
}

int main(int argc, char **argv) {
    const int width = argc > 1 ? atoi(argv[1]) : 1280;
    const int height = argc > 2 ? atoi(argv[2]) : 720;
    const char *out = argc > 3 ? argv[3] : "gears.ppm";
    const GLfloat angle = argc > 4 ? (GLfloat)atof(argv[4]) : 30.0f;
    int status;
#ifdef USE_OSMESA
    unsigned char *buffer = malloc((size_t)width * height * 4);
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, NULL);
    if (!buffer || !ctx || !OSMesaMakeCurrent(ctx, buffer, GL_UNSIGNED_BYTE, width, height)) {
        fprintf(stderr, "no OSMesa context of %dx%d\n", width, height);
        return 1;
    }
#else
    tqgl_context *ctx = tqgl_create_context(width, height);
    if (!ctx || !tqgl_make_current(ctx)) {
        fprintf(stderr, "no tarq-gl context of %dx%d\n", width, height);
        return 1;
    }
#endif

    init(width, height);
    draw(angle);
    glFinish();
    status = write_frame(out, width, height);

#ifdef USE_OSMESA
    OSMesaDestroyContext(ctx);
    free(buffer);
#else
    tqgl_destroy_context(ctx);
#endif
    return status;
}
