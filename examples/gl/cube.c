/* A lit, textured cube behind a pane of tinted glass, with a heads-up
 * display drawn over it in glOrtho, written as GL 1.1 programs draw them:
 * a texture object made from a checker image (GL_NEAREST, GL_REPEAT,
 * GL_MODULATE) on a cube lit by one point light, nested
 * glPushMatrix/glPopMatrix, a blended pane with depth writes off, then the
 * HUD: a translucent panel, an icon textured from an RGBA image with
 * GL_REPLACE, blended by the icon's alpha, and the same icon cut out by
 * the alpha test, then lines and points: a frame around the panel (a
 * wide GL_LINE_LOOP shaded from corner to corner), a stippled line under
 * the meter and a row of dots (GL_POINTS) above it.
 * One frame is drawn and written as a PPM picture:
 *   cube [WIDTH HEIGHT [OUT.ppm [ANGLE]]]   (default 1280 720 cube.ppm 35)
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

#define CHECKER 64 /* texels along each side of the checker */
#define ICON    16

static GLuint checker_texture, icon_texture;

/* Eight squares along each side, two colours, and a darker frame. */
static void make_textures(void) {
    static GLubyte checker[CHECKER][CHECKER][3];
    static GLubyte icon[ICON][ICON][4];
    int i, j;
    for (j = 0; j < CHECKER; j++)
        for (i = 0; i < CHECKER; i++) {
            const int odd = ((i / 8) + (j / 8)) % 2;
            const int frame = i < 2 || j < 2 || i >= CHECKER - 2 || j >= CHECKER - 2;
            checker[j][i][0] = (GLubyte)(frame ? 60 : odd ? 240
                                                          : 200);
            checker[j][i][1] = (GLubyte)(frame ? 40 : odd ? 200
                                                          : 90);
            checker[j][i][2] = (GLubyte)(frame ? 30 : odd ? 120
                                                          : 50);
        }
    /* A ring: opaque inside, transparent outside and in the hole. */
    for (j = 0; j < ICON; j++)
        for (i = 0; i < ICON; i++) {
            const double x = i - 7.5, y = j - 7.5, r = sqrt(x * x + y * y);
            const int in = r < 7.5 && r > 3.5;
            icon[j][i][0] = (GLubyte)(80 + 10 * i);
            icon[j][i][1] = (GLubyte)(230 - 8 * j);
            icon[j][i][2] = 255;
            icon[j][i][3] = (GLubyte)(in ? 255 : 0);
        }

    glGenTextures(1, &checker_texture);
    glBindTexture(GL_TEXTURE_2D, checker_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, CHECKER, CHECKER, 0, GL_RGB, GL_UNSIGNED_BYTE, checker);

    glGenTextures(1, &icon_texture);
    glBindTexture(GL_TEXTURE_2D, icon_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ICON, ICON, 0, GL_RGBA, GL_UNSIGNED_BYTE, icon);
}

/* A unit cube centred on the origin, each face once around its texture. */
static void cube(void) {
    static const GLfloat normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    static const GLfloat corners[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}, {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}};
    static const GLfloat st[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    int f, k;
    glBegin(GL_QUADS);
    for (f = 0; f < 6; f++) {
        glNormal3fv(normals[f]);
        for (k = 0; k < 4; k++) {
            glTexCoord2fv(st[k]);
            glVertex3fv(corners[f][k]);
        }
    }
    glEnd();
}

static void scene(GLfloat angle) {
    static const GLfloat light_position[4] = {4.0f, 5.0f, 6.0f, 1.0f};
    static const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -9.0f);
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);

    /* The cube: lit, textured, the lit colour modulated by the texels. */
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, checker_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 32.0f);
    glPushMatrix();
    glRotatef(angle, 0.3f, 1.0f, 0.1f);
    glRotatef(25.0f, 1.0f, 0.0f, 0.0f);
    cube();
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);

    /* The pane: tinted glass in front of the cube's right half, blended
     * over it, without writing depth. */
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glTranslatef(1.1f, -0.1f, 2.5f);
    glRotatef(-20.0f, 0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    glColor4f(0.2f, 0.6f, 1.0f, 0.45f);
    glVertex3f(-1.0f, -1.4f, 0.0f);
    glVertex3f(1.0f, -1.4f, 0.0f);
    glColor4f(0.6f, 0.9f, 1.0f, 0.25f);
    glVertex3f(1.0f, 1.4f, 0.0f);
    glVertex3f(-1.0f, 1.4f, 0.0f);
    glEnd();
    glPopMatrix();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glPopMatrix();
}

/* The HUD, in window pixels: a translucent panel along the bottom left and
 * an icon on it, blended by the icon's alpha. */
static void hud(int width, int height) {
    const GLfloat u = (GLfloat)height / 720.0f; /* one unit at 720 rows */
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glBegin(GL_QUADS);
    glColor4f(0.1f, 0.12f, 0.2f, 0.7f);
    glVertex2f(20 * u, 20 * u);
    glVertex2f(420 * u, 20 * u);
    glColor4f(0.25f, 0.3f, 0.5f, 0.7f);
    glVertex2f(420 * u, 120 * u);
    glVertex2f(20 * u, 120 * u);
    /* a bar, as a level meter */
    glColor4f(0.9f, 0.5f, 0.1f, 0.9f);
    glVertex2f(130 * u, 55 * u);
    glVertex2f(310 * u, 55 * u);
    glColor4f(1.0f, 0.85f, 0.2f, 0.9f);
    glVertex2f(310 * u, 85 * u);
    glVertex2f(130 * u, 85 * u);
    glEnd();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, icon_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(35 * u, 30 * u);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(115 * u, 30 * u);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(115 * u, 110 * u);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(35 * u, 110 * u);
    glEnd();
    glDisable(GL_BLEND);

    /* The same icon at the panel's right end, cut out by the alpha test
     * instead of blended: only texels of alpha above one half are drawn,
     * modulated by an orange colour. */
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1.0f, 0.7f, 0.3f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(330 * u, 30 * u);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(410 * u, 30 * u);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(410 * u, 110 * u);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(330 * u, 110 * u);
    glEnd();
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);

    /* Lines and points on pixel centres, odd widths and sizes: both GL's
     * line rule and tarq's light the same pixels there. */
    const GLfloat wide = 2.0f * u - 1.0f; /* 1 pixel at 720 rows, 5 at 2160 */
    glLineWidth(wide < 1.0f ? 1.0f : wide);
    glBegin(GL_LINE_LOOP);
    glColor3f(0.9f, 0.9f, 1.0f);
    glVertex2f(15 * u + 0.5f, 15 * u + 0.5f);
    glColor3f(0.4f, 0.6f, 1.0f);
    glVertex2f(425 * u + 0.5f, 15 * u + 0.5f);
    glColor3f(0.9f, 0.9f, 1.0f);
    glVertex2f(425 * u + 0.5f, 125 * u + 0.5f);
    glColor3f(0.4f, 0.6f, 1.0f);
    glVertex2f(15 * u + 0.5f, 125 * u + 0.5f);
    glEnd();
    glLineWidth(1.0f);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(u < 1.0f ? 1 : (GLint)(2 * u), 0x33FF);
    glColor3f(1.0f, 0.85f, 0.2f);
    glBegin(GL_LINES);
    glVertex2f(130 * u + 0.5f, 45 * u + 0.5f);
    glVertex2f(310 * u + 0.5f, 45 * u + 0.5f);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glPointSize(4.0f * u - 1.0f);
    glBegin(GL_POINTS);
    for (int i = 0; i < 6; ++i) {
        glColor3f(1.0f, 0.3f + 0.12f * (GLfloat)i, 0.2f);
        glVertex2f((140 + 32 * i) * u + 0.5f, 100 * u + 0.5f);
    }
    glEnd();
    glPointSize(1.0f);

    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

static void init(int width, int height) {
    static const GLfloat light_diffuse[4] = {1.0f, 0.95f, 0.85f, 1.0f};
    const GLdouble aspect = (GLdouble)height / width;
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light_diffuse);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.002f);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_NORMALIZE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    make_textures();

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -aspect, aspect, 2.0, 30.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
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
    const char *out = argc > 3 ? argv[3] : "cube.ppm";
    const GLfloat angle = argc > 4 ? (GLfloat)atof(argv[4]) : 35.0f;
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
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene(angle);
    hud(width, height);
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
