/*
 * Texture, light and material read-back, rectangles and copies from the
 * colour buffer, polygon offset, 1D textures, state and images in lists,
 * evaluators, zoomed images, selection, printed as text. The same source builds against Mesa's
 * OSMesa (-DUSE_OSMESA) and against tarq-gl; the two outputs must be the
 * same, line for line.
 */
#ifdef USE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#else
#include <tarq/gl.h>
#endif
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { side = 16 };

static void error(const char *what) { printf("%s: error 0x%04x\n", what, (unsigned)glGetError()); }

static void level_parameters_of(GLenum target, const char *what, GLint level) {
    static const GLenum names[] = {GL_TEXTURE_WIDTH, GL_TEXTURE_HEIGHT, GL_TEXTURE_BORDER,
                                   GL_TEXTURE_INTERNAL_FORMAT, GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE,
                                   GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE, GL_TEXTURE_LUMINANCE_SIZE,
                                   GL_TEXTURE_INTENSITY_SIZE};
    printf("%s level %d:", what, level);
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        GLint v = -7;
        GLfloat f = -7;
        glGetTexLevelParameteriv(target, level, names[i], &v);
        glGetTexLevelParameterfv(target, level, names[i], &f);
        /* A level without an image: GL 1.1 reads its internal format as
         * 1, Mesa as GL_RGBA. */
        GLint width = 0;
        glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
        if (names[i] == GL_TEXTURE_INTERNAL_FORMAT && width == 0) continue;
        printf(" %d/%g", v, f);
    }
    printf("\n");
    error(what);
}
static void level_parameters(const char *what, GLint level) { level_parameters_of(GL_TEXTURE_2D, what, level); }

/* The image of level 0 in format and type, every byte of the buffer
 * (those the rows' padding leaves unwritten too). */
static void image(const char *what, GLenum format, GLenum type, size_t bytes) {
    unsigned char buffer[256];
    memset(buffer, 0xEE, sizeof buffer);
    glGetTexImage(GL_TEXTURE_2D, 0, format, type, buffer);
    printf("%s:", what);
    if (type == GL_FLOAT) {
        for (size_t i = 0; i + 4 <= bytes; i += 4) {
            float f;
            memcpy(&f, buffer + i, 4);
            printf(" %.6f", f);
        }
    } else {
        for (size_t i = 0; i < bytes; ++i) printf(" %u", buffer[i]);
    }
    printf("\n");
    error(what);
}

static void textures(void) {
    static const unsigned char rgb[2 * 2 * 3] = {255, 0, 0, 0, 200, 40, 10, 20, 30, 250, 250, 250};
    static const unsigned char la[2 * 2 * 2] = {10, 20, 100, 200, 0, 255, 255, 0};
    static const unsigned char one[2 * 2] = {5, 60, 128, 255};
    GLuint names[2];
    glGenTextures(2, names);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    level_parameters("no image", 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    level_parameters("rgb", 0);
    level_parameters("rgb", 1);
    image("rgb as rgba", GL_RGBA, GL_UNSIGNED_BYTE, 16);
    image("rgb as rgb, rows of 8", GL_RGB, GL_UNSIGNED_BYTE, 16);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    image("rgb as rgb, rows of 6", GL_RGB, GL_UNSIGNED_BYTE, 14);
    image("rgb as luminance", GL_LUMINANCE, GL_UNSIGNED_BYTE, 6);
    image("rgb as green", GL_GREEN, GL_UNSIGNED_BYTE, 6);
    image("rgb as float rgba", GL_RGBA, GL_FLOAT, 64);

    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, 2, 2, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, la);
    level_parameters("luminance alpha", 0);
    image("luminance alpha as rgba", GL_RGBA, GL_UNSIGNED_BYTE, 16);
    image("luminance alpha as itself", GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 8);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 2, 2, 0, GL_ALPHA, GL_UNSIGNED_BYTE, one);
    level_parameters("alpha", 0);
    image("alpha as rgba", GL_RGBA, GL_UNSIGNED_BYTE, 16);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 2, 2, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, one);
    level_parameters("luminance", 0);
    image("luminance as rgba", GL_RGBA, GL_UNSIGNED_BYTE, 16);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_INTENSITY, 2, 2, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, one);
    level_parameters("intensity", 0);
    image("intensity as luminance alpha", GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 8);
    glGetTexImage(GL_TEXTURE_2D, -1, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    error("image of level -1");
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_SHORT + 0x100, NULL);
    error("image of an unknown type");

    GLint iv[4] = {-7, -7, -7, -7};
    GLfloat fv[4] = {-7, -7, -7, -7};
    static const GLenum parameters[] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                        GL_TEXTURE_WRAP_T, GL_TEXTURE_PRIORITY, GL_TEXTURE_RESIDENT};
    glBindTexture(GL_TEXTURE_2D, names[1]);
    for (int pass = 0; pass < 2; ++pass) {
        printf("parameters, %s:", pass == 0 ? "initial" : "set");
        for (size_t i = 0; i < sizeof parameters / sizeof parameters[0]; ++i) {
            glGetTexParameteriv(GL_TEXTURE_2D, parameters[i], iv);
            glGetTexParameterfv(GL_TEXTURE_2D, parameters[i], fv);
            printf(" %d/%g", iv[0], fv[0]);
        }
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, iv);
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, fv);
        printf(" border %d %d %d %d / %g %g %g %g\n", iv[0], iv[1], iv[2], iv[3], fv[0], fv[1], fv[2], fv[3]);
        error("parameters");
        static const GLfloat border[4] = {0.5f, 0.25f, 1.0f, 0.0f};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, 0.75f);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WIDTH, iv);
    error("a level's name as a parameter");

    static const GLfloat env[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, iv);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, fv);
    printf("environment mode %d/%g", iv[0], fv[0]);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, iv);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, fv);
    printf(" colour %d %d %d %d / %g %g %g %g\n", iv[0], iv[1], iv[2], iv[3], fv[0], fv[1], fv[2], fv[3]);
    glGetTexEnviv(GL_TEXTURE_2D, GL_TEXTURE_ENV_MODE, iv);
    error("environment");
    glDeleteTextures(2, names);
}

/* State that glGetIntegerv maps as colours. */
static void state_as_integers(void) {
    static const GLenum names[] = {GL_CURRENT_COLOR, GL_COLOR_CLEAR_VALUE, GL_FOG_COLOR, GL_LIGHT_MODEL_AMBIENT,
                                   GL_DEPTH_RANGE, GL_DEPTH_CLEAR_VALUE, GL_ALPHA_TEST_REF};
    static const int counts[] = {4, 4, 4, 4, 2, 1, 1};
    static const GLfloat fog[4] = {0.1f, 0.35f, 0.5f, 1.0f};
    glColor4f(0.2f, 0.5f, 1.0f, 0.0f);
    glClearColor(0.75f, 0.3f, 0.05f, 0.9f);
    glFogfv(GL_FOG_COLOR, fog);
    glDepthRange(0.25, 0.75); /* exact in single precision, in which Mesa keeps it */
    glClearDepth(0.6);
    glAlphaFunc(GL_GREATER, 0.4f);
    printf("state as integers:");
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        GLint v[4] = {-7, -7, -7, -7};
        glGetIntegerv(names[i], v);
        for (int k = 0; k < counts[i]; ++k) printf(" %d", v[k]);
        printf(" |");
    }
    printf("\n");
    error("state as integers");
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glDepthRange(0, 1);
    glClearDepth(1);
    glAlphaFunc(GL_ALWAYS, 0);
}

static void lights_and_materials(void) {
    /* Values whose nearest integer (GL's rule for these) is also their
     * truncation (Mesa's). */
    static const GLfloat position[4] = {1.4f, -2.4f, 3.0f, 1.0f};
    static const GLfloat specular[4] = {0.3f, 0.6f, 0.9f, 1.0f};
    static const GLenum light_names[] = {GL_AMBIENT,
                                         GL_DIFFUSE,
                                         GL_SPECULAR,
                                         GL_POSITION,
                                         GL_SPOT_DIRECTION,
                                         GL_SPOT_EXPONENT,
                                         GL_SPOT_CUTOFF,
                                         GL_CONSTANT_ATTENUATION,
                                         GL_LINEAR_ATTENUATION,
                                         GL_QUADRATIC_ATTENUATION};
    static const int light_counts[] = {4, 4, 4, 4, 3, 1, 1, 1, 1, 1};
    static const GLenum material_names[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION, GL_SHININESS};
    static const int material_counts[] = {4, 4, 4, 4, 1};
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 32.4f);
    glMaterialfv(GL_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_BACK, GL_SHININESS, 20.4f);
    for (int light = 0; light < 2; ++light) {
        printf("light %d:", light);
        for (size_t i = 0; i < sizeof light_names / sizeof light_names[0]; ++i) {
            GLint v[4] = {-7, -7, -7, -7};
            glGetLightiv(GL_LIGHT0 + light, light_names[i], v);
            for (int k = 0; k < light_counts[i]; ++k) printf(" %d", v[k]);
            printf(" |");
        }
        printf("\n");
    }
    for (int face = 0; face < 2; ++face) {
        printf("material %s:", face == 0 ? "front" : "back");
        for (size_t i = 0; i < sizeof material_names / sizeof material_names[0]; ++i) {
            GLint v[4] = {-7, -7, -7, -7};
            glGetMaterialiv(face == 0 ? GL_FRONT : GL_BACK, material_names[i], v);
            for (int k = 0; k < material_counts[i]; ++k) printf(" %d", v[k]);
            printf(" |");
        }
        printf("\n");
    }
    error("lights and materials");
    GLint v[4];
    glGetLightiv(GL_LIGHT0, GL_SHININESS, v);
    error("a material's name for a light");
    glGetMaterialiv(GL_FRONT_AND_BACK, GL_AMBIENT, v);
    error("both faces read back");
}

/* The colour buffer as rows of letters: white, red, green, blue, or a dot
 * for black. */
static void picture(const char *what) {
    unsigned char rgba[side * side * 4];
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    printf("%s:\n", what);
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) {
            const unsigned char *p = rgba + (y * side + x) * 4;
            putchar(p[0] > 127 && p[1] > 127 && p[2] > 127 ? 'W' : p[0] > 127 ? 'R'
                                                               : p[1] > 127   ? 'G'
                                                               : p[2] > 127   ? 'B'
                                                                              : '.');
        }
        putchar('\n');
    }
}

/* A few values of state, as integers, on one line. */
static void state(const char *what) {
    /* (Not GL_LIGHT3: Mesa leaves it as it is when GL_ENABLE_BIT is
     * popped, which test_gl checks as GL has it.) */
    static const GLenum caps[] = {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_FOG,
                                  GL_NORMALIZE, GL_TEXTURE_2D, GL_SCISSOR_TEST, GL_LINE_STIPPLE, GL_ALPHA_TEST};
    static const GLenum names[] = {GL_SHADE_MODEL, GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK, GL_BLEND_SRC,
                                   GL_BLEND_DST, GL_CULL_FACE_MODE, GL_FRONT_FACE, GL_MATRIX_MODE,
                                   GL_FOG_MODE, GL_LINE_STIPPLE_REPEAT, GL_TEXTURE_BINDING_2D,
                                   GL_ATTRIB_STACK_DEPTH, GL_CLIENT_ATTRIB_STACK_DEPTH, GL_UNPACK_ALIGNMENT,
                                   GL_ALPHA_TEST_FUNC};
    printf("%s: caps", what);
    for (size_t i = 0; i < sizeof caps / sizeof caps[0]; ++i) printf(" %d", glIsEnabled(caps[i]));
    printf(" | state");
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        GLint v = -7;
        glGetIntegerv(names[i], &v);
        printf(" %d", v);
    }
    GLint vp[4], box[4], mode[2], env = 0, filter = 0;
    GLfloat colour[4], clear[4], diffuse[4], fog[4], range[2], width = 0, size = 0;
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_DEPTH_RANGE, range);
    glGetFloatv(GL_FOG_COLOR, fog);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_POINT_SIZE, &size);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    printf(" | viewport %d %d %d %d box %d %d %d %d modes %d %d env %d filter %d", vp[0], vp[1], vp[2], vp[3], box[0],
           box[1], box[2], box[3], mode[0], mode[1], env, filter);
    printf(" | colour %g %g %g %g clear %g %g %g %g range %g %g fog %g %g %g %g width %g size %g diffuse %g %g %g %g\n",
           colour[0], colour[1], colour[2], colour[3], clear[0], clear[1], clear[2], clear[3], range[0], range[1],
           fog[0], fog[1], fog[2], fog[3], width, size, diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    error(what);
}

/* Changes nearly every group's state. */
static void change_everything(void) {
    static const GLfloat half[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT3);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_FOG);
    glEnable(GL_NORMALIZE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_LINE_STIPPLE);
    glEnable(GL_ALPHA_TEST);
    glShadeModel(GL_FLAT);
    glDepthFunc(GL_GEQUAL);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glMatrixMode(GL_TEXTURE);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, half);
    glLineStipple(3, 0xF0F0);
    glLineWidth(2.5f);
    glPointSize(4);
    glPolygonMode(GL_FRONT, GL_LINE);
    glAlphaFunc(GL_LESS, 0.5f);
    glViewport(1, 2, 10, 12);
    glDepthRange(0.25, 0.5);
    glScissor(3, 4, 5, 6);
    glColor4fv(half);
    glClearColor(0.5f, 0.5f, 0.25f, 1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, half);
    glBindTexture(GL_TEXTURE_2D, 7);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
}

static void attribute_stacks(void) {
    static const GLbitfield groups[] = {GL_CURRENT_BIT, GL_ENABLE_BIT, GL_LIGHTING_BIT, GL_DEPTH_BUFFER_BIT,
                                        GL_COLOR_BUFFER_BIT, GL_POLYGON_BIT, GL_LINE_BIT, GL_POINT_BIT,
                                        GL_FOG_BIT, GL_SCISSOR_BIT, GL_TRANSFORM_BIT, GL_VIEWPORT_BIT,
                                        GL_TEXTURE_BIT, GL_ALL_ATTRIB_BITS};
    glMatrixMode(GL_MODELVIEW);
    glBindTexture(GL_TEXTURE_2D, 5);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    state("before");
    for (size_t i = 0; i < sizeof groups / sizeof groups[0]; ++i) {
        char what[64];
        glPushAttrib(groups[i]);
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        change_everything();
        glPopClientAttrib();
        glPopAttrib();
        snprintf(what, sizeof what, "group 0x%x given back", (unsigned)groups[i]);
        state(what);
        /* Everything back as it was before, for the next group. */
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPopAttrib();
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT3);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_FOG);
        glDisable(GL_NORMALIZE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_LINE_STIPPLE);
        glDisable(GL_ALPHA_TEST);
        glShadeModel(GL_SMOOTH);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glBlendFunc(GL_ONE, GL_ZERO);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glMatrixMode(GL_MODELVIEW);
        glFogi(GL_FOG_MODE, GL_EXP);
        static const GLfloat black[4] = {0, 0, 0, 0}, white[4] = {1, 1, 1, 1};
        glFogfv(GL_FOG_COLOR, black);
        glLineStipple(1, 0xFFFF);
        glLineWidth(1);
        glPointSize(1);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glAlphaFunc(GL_ALWAYS, 0);
        glViewport(0, 0, side, side);
        glDepthRange(0, 1);
        glScissor(0, 0, side, side);
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 0);
        glLightfv(GL_LIGHT1, GL_DIFFUSE, black);
        (void)white;
        glBindTexture(GL_TEXTURE_2D, 5);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }

    /* Nested pushes of different groups, the pops in turn. */
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glDisable(GL_BLEND);
    state("nested, two pushed");
    glPopAttrib();
    state("nested, one popped");
    glPopAttrib();
    state("nested, both popped");

    /* Compiled into a list: executed where the list is called. */
    glNewList(9, GL_COMPILE);
    glPushAttrib(GL_LIGHTING_BIT);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_FLAT);
    glPopAttrib();
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEndList();
    state("list compiled");
    glCallList(9);
    state("list called");
    glPopAttrib();
    state("its push popped");

    for (int i = 0; i < 17; ++i) glPushAttrib(GL_CURRENT_BIT);
    error("seventeen pushes");
    for (int i = 0; i < 17; ++i) glPopAttrib();
    error("seventeen pops");
    for (int i = 0; i < 17; ++i) glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    error("seventeen client pushes");
    for (int i = 0; i < 17; ++i) glPopClientAttrib();
    error("seventeen client pops");
    glBegin(GL_POINTS);
    glPushAttrib(GL_CURRENT_BIT);
    glEnd();
    error("a push inside glBegin");

    /* The vertex arrays' switches. */
    glEnableClientState(GL_VERTEX_ARRAY);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glPopClientAttrib();
    printf("arrays given back: %d %d\n", glIsEnabled(GL_VERTEX_ARRAY), glIsEnabled(GL_COLOR_ARRAY));
    glDisableClientState(GL_VERTEX_ARRAY);
    error("arrays");

    /* Drawing after a pop: the blending pushed away does not draw. */
    glClear(GL_COLOR_BUFFER_BIT);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO);
    glPopAttrib();
    glColor3f(0, 1, 0);
    glRectf(4, 4, 12, 12);
    picture("after the pop");
}

/* Every interleaved layout: the arrays' switches, sizes, types, strides
 * and offsets, then a square drawn from the last layout with colours. */
static void interleaved_arrays(void) {
    static const GLenum arrays[] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY};
    static const GLenum names[] = {GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
                                   GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE,
                                   GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_SIZE,
                                   GL_TEXTURE_COORD_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_STRIDE};
    static const GLenum pointers[] = {GL_VERTEX_ARRAY_POINTER, GL_COLOR_ARRAY_POINTER, GL_NORMAL_ARRAY_POINTER,
                                      GL_TEXTURE_COORD_ARRAY_POINTER};
    static float data[64];
    for (GLenum format = GL_V2F; format <= GL_T4F_C4F_N3F_V4F; ++format) {
        glInterleavedArrays(format, format % 3 == 0 ? 0 : 72, data);
        printf("layout 0x%x:", (unsigned)format);
        for (size_t i = 0; i < sizeof arrays / sizeof arrays[0]; ++i) printf(" %d", glIsEnabled(arrays[i]));
        printf(" |");
        for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
            GLint v = -7;
            glGetIntegerv(names[i], &v);
            printf(" %d", v);
        }
        printf(" | offsets");
        for (size_t i = 0; i < sizeof pointers / sizeof pointers[0]; ++i) {
            GLvoid *p = NULL;
            glGetPointerv(pointers[i], &p);
            if (p == NULL) printf(" none");
            else printf(" %ld", (long)((const char *)p - (const char *)data));
        }
        printf("\n");
    }
    error("layouts");
    glInterleavedArrays(GL_V2F + 14, 0, data);
    error("an unknown layout");
    glInterleavedArrays(GL_V3F, -4, data);
    error("a negative stride");

    /* Texture coordinate, colour, vertex: a square of four colours. */
    static const struct {
        GLfloat st[2];
        GLubyte rgba[4];
        GLfloat xyz[3];
    } square[4] = {{{0, 0}, {255, 0, 0, 255}, {2, 2, 0}},
                   {{1, 0}, {0, 255, 0, 255}, {14, 2, 0}},
                   {{1, 1}, {0, 0, 255, 255}, {14, 14, 0}},
                   {{0, 1}, {255, 255, 255, 255}, {2, 14, 0}}};
    glShadeModel(GL_FLAT);
    glClear(GL_COLOR_BUFFER_BIT);
    glInterleavedArrays(GL_T2F_C4UB_V3F, sizeof square[0], square);
    glDrawArrays(GL_QUADS, 0, 4);
    glShadeModel(GL_SMOOTH);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    picture("interleaved square, flat: the last vertex's colour");
    error("interleaved square");
}

static int valid_now(void) {
    GLint v = -7;
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &v);
    return v;
}

/* The raster position and what is drawn at it: bitmaps (one of them from a
 * list, as fonts are drawn), an image, and a position outside the view. */
static void raster_images(void) {
    static const GLubyte letter[7] = {0x82, 0x82, 0xFE, 0x82, 0x44, 0x28, 0x10}; /* an A, bottom row first */
    static const GLubyte bar[2] = {0xFF, 0xC0};                                  /* 10 bits wide, 1 row */
    static const GLubyte image[3 * 4 * 3] = {255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255,
                                             0, 255, 0, 0, 255, 0, 255, 255, 255, 255, 255, 255,
                                             0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255};
    GLfloat v[4];
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, side, 0, side, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glGetFloatv(GL_CURRENT_RASTER_POSITION, v);
    printf("raster position at first: %g %g %g %g valid %d\n", v[0], v[1], v[2], v[3],
           valid_now());
    error("raster position at first");
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 0, 0);
    glRasterPos2i(1, 8);
    glColor3f(0, 1, 0); /* the raster colour was taken at glRasterPos */
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(7, 7, 0, 0, 8, 0, letter);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, v);
    printf("after a bitmap: %g %g %g\n", v[0], v[1], v[2]);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
    printf("raster colour: %g %g %g %g\n", colour[0], colour[1], colour[2], colour[3]);
    glNewList(20, GL_COMPILE);
    glBitmap(7, 7, 1, 2, 7, 0, letter);
    glEndList();
    glCallList(20); /* at x 9, moved 1 left and 2 down */
    glRasterPos2f(2.5f, 1.5f);
    glBitmap(10, 1, 0, 0, 0, 0, bar);
    glRasterPos2i(12, 12);
    glDrawPixels(4, 3, GL_RGB, GL_UNSIGNED_BYTE, image);
    glRasterPos2f(12.5f, 3.5f);
    glDrawPixels(1, 3, GL_LUMINANCE, GL_UNSIGNED_BYTE, image + 3);
    picture("bitmaps and images");
    error("bitmaps and images");

    /* A lit raster colour, as levels; then bitmaps behind and in front of
     * a square under the depth test. */
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glNormal3f(0, 0, 1);
    glRasterPos2i(3, 3);
    glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
    printf("lit raster colour: %ld %ld %ld %ld\n", lround(colour[0] * 255.0), lround(colour[1] * 255.0),
           lround(colour[2] * 255.0), lround(colour[3] * 255.0));
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glColor3f(0, 0, 1);
    glRectf(0, 0, 8, 16); /* at window depth 0.5 */
    glColor3f(1, 0, 0);
    glRasterPos3f(1, 4, -0.5f); /* window depth 0.75: behind */
    glBitmap(7, 7, 0, 0, 0, 0, letter);
    glColor3f(0, 1, 0);
    glRasterPos3f(9, 4, -0.5f);
    glBitmap(7, 7, 0, 0, 0, 0, letter);
    glRasterPos3f(4, 10, 0.5f); /* window depth 0.25: in front */
    glBitmap(7, 7, 0, 0, 0, 0, letter);
    glDisable(GL_DEPTH_TEST);
    picture("bitmaps under the depth test");

    glRasterPos3f(4, 4, 5); /* outside the view volume: nothing drawn */
    printf("a position outside: valid %d\n", valid_now());
    glClear(GL_COLOR_BUFFER_BIT);
    glBitmap(7, 7, 0, 0, 8, 0, letter);
    glDrawPixels(4, 3, GL_RGB, GL_UNSIGNED_BYTE, image);
    picture("drawn at a position outside");
    glRasterPos2i(0, 0);
    glDrawPixels(-1, 3, GL_RGB, GL_UNSIGNED_BYTE, image);
    error("a negative width");
    glDrawPixels(1, 1, GL_RGB, GL_UNSIGNED_SHORT + 0x100, image);
    error("an unknown type");
}

/* n floats of state, on one line. */
static void show(const char *what, GLenum name, int n) {
    GLfloat c[4];
    glGetFloatv(name, c);
    printf("%s:", what);
    for (int k = 0; k < n; ++k) printf(" %.5f", c[k]);
    printf("\n");
}

/* The integer forms of the current colour, normal and texture
 * coordinate, read back as floats; vertices given as shorts; a copy of the
 * colour buffer at the raster position. */
static void vertex_forms(void) {
    static const GLbyte b[4] = {-128, -1, 0, 127};
    static const GLshort sh[4] = {-32768, 1000, 0, 32767};
    static const GLushort us[4] = {0, 1000, 40000, 65535};
    static const GLuint ui[4] = {0, 1000000, 3000000000u, 4294967295u};
    static const GLint in[4] = {-2147483647 - 1, -5, 300000000, 2147483647};
    glColor3b(b[0], b[1], b[3]);
    show("glColor3b", GL_CURRENT_COLOR, 4);
    glColor4bv(b);
    show("glColor4bv", GL_CURRENT_COLOR, 4);
    glColor3s(sh[0], sh[1], sh[3]);
    show("glColor3s", GL_CURRENT_COLOR, 4);
    glColor4sv(sh);
    show("glColor4sv", GL_CURRENT_COLOR, 4);
    glColor4us(us[0], us[1], us[2], us[3]);
    show("glColor4us", GL_CURRENT_COLOR, 4);
    glColor3usv(us + 1);
    show("glColor3usv", GL_CURRENT_COLOR, 4);
    glColor4ui(ui[0], ui[1], ui[2], ui[3]);
    show("glColor4ui", GL_CURRENT_COLOR, 4);
    glColor3uiv(ui + 1);
    show("glColor3uiv", GL_CURRENT_COLOR, 4);
    glColor4iv(in);
    show("glColor4iv", GL_CURRENT_COLOR, 4);
    glColor3iv(in + 1);
    show("glColor3iv", GL_CURRENT_COLOR, 4);
    glNormal3b(b[0], b[1], b[3]);
    show("glNormal3b", GL_CURRENT_NORMAL, 3);
    glNormal3sv(sh + 1);
    show("glNormal3sv", GL_CURRENT_NORMAL, 3);
    glNormal3iv(in + 1);
    show("glNormal3iv", GL_CURRENT_NORMAL, 3);
    glTexCoord1s(7);
    show("glTexCoord1s", GL_CURRENT_TEXTURE_COORDS, 4);
    glTexCoord2sv(sh + 1);
    show("glTexCoord2sv", GL_CURRENT_TEXTURE_COORDS, 4);
    glTexCoord3i(1, -2, 3);
    show("glTexCoord3i", GL_CURRENT_TEXTURE_COORDS, 4);
    glTexCoord4dv((const GLdouble[4]){0.5, 0.25, 2, 4});
    show("glTexCoord4dv", GL_CURRENT_TEXTURE_COORDS, 4);
    glTexCoord3fv((const GLfloat[3]){1.5f, 2.5f, 3.5f});
    show("glTexCoord3fv", GL_CURRENT_TEXTURE_COORDS, 4);
    error("vertex forms");
    glColor4f(1, 1, 1, 1);
    glTexCoord4f(0, 0, 0, 1);
    glNormal3f(0, 0, 1);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, side, 0, side, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    static const GLshort corner[2] = {1, 1};
    glBegin(GL_QUADS);
    glColor3ub(255, 0, 0);
    glVertex2sv(corner);
    glVertex3s(6, 1, 0);
    glVertex4s(6, 5, 0, 1);
    glVertex2s(1, 5);
    glEnd();
    glRasterPos2i(8, 9);
    glCopyPixels(0, 0, 7, 6, GL_COLOR);
    glRasterPos2i(3, 3); /* overlapping its own source */
    glCopyPixels(0, 0, 7, 6, GL_COLOR);
    picture("a quad of shorts, copied twice");
    glCopyPixels(0, 0, 2, 2, GL_COLOR + 7);
    error("a copy of an unknown type");
}

/* Texture coordinate generation: the planes read back (the eye plane in
 * eye space), then squares textured by object-linear and eye-linear
 * coordinates from a 4 x 4 texture of four colours, sampled away from its
 * texels' edges. */
static void texture_generation(void) {
    static const GLubyte quarters[4 * 4 * 3] = {
        255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0,
        0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255};
    static const GLfloat s_plane[4] = {1.0f / 16, 0, 0, 0}, t_plane[4] = {0, 1.0f / 16, 0, 0};
    GLfloat f[4];
    GLint mode = 0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, side, 0, side, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glGetTexGenfv(GL_T, GL_EYE_PLANE, f);
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    printf("initial: t eye plane %g %g %g %g, s mode 0x%x\n", f[0], f[1], f[2], f[3], (unsigned)mode);
    glTranslatef(2, 0, 0);
    glScalef(2, 1, 1);
    glTexGenfv(GL_S, GL_EYE_PLANE, s_plane); /* through the inverse: (1/32, 0, 0, -1/16) */
    glLoadIdentity();
    glGetTexGenfv(GL_S, GL_EYE_PLANE, f);
    printf("s eye plane: %.6f %.6f %.6f %.6f\n", f[0], f[1], f[2], f[3]);
    glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    error("sphere map for r");
    glTexGenfv(GL_S, GL_TEXTURE_GEN_MODE + 7, s_plane);
    error("an unknown name");

    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, quarters);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, s_plane);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, t_plane);
    glClear(GL_COLOR_BUFFER_BIT);
    glRectf(0, 0, 16, 16);
    picture("object linear");
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGenfv(GL_S, GL_EYE_PLANE, s_plane);
    glTexGenfv(GL_T, GL_EYE_PLANE, t_plane);
    glTranslatef(4, 0, 0); /* the square moves, its eye coordinates with it */
    glClear(GL_COLOR_BUFFER_BIT);
    glRectf(0, 0, 8, 16);
    glLoadIdentity();
    picture("eye linear, moved");
    GLboolean on[2] = {glIsEnabled(GL_TEXTURE_GEN_S), glIsEnabled(GL_TEXTURE_GEN_T)};
    glPushAttrib(GL_TEXTURE_BIT);
    glDisable(GL_TEXTURE_GEN_S);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glPopAttrib();
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &mode);
    printf("given back: %d %d -> %d %d, t mode 0x%x\n", on[0], on[1], glIsEnabled(GL_TEXTURE_GEN_S),
           glIsEnabled(GL_TEXTURE_GEN_T), (unsigned)mode);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDeleteTextures(1, &name);
    error("texture generation");
}

static void rectangles_and_copies(void) {
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, side, 0, side, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 0, 0);
    glRectf(2, 3, 10, 12);
    static const GLint a[2] = {12, 1}, b[2] = {15, 5};
    glColor3f(0, 1, 0);
    glRectiv(b, a); /* the corners either way round */
    glColor3f(0, 0, 1);
    glRectd(11.25, 13.25, 14.25, 15.25); /* no pixel centre on an edge, where the two fill rules differ */
    picture("rectangles");
    error("rectangles");
    glBegin(GL_TRIANGLES);
    glRectf(0, 0, 4, 4);
    glEnd();
    error("a rectangle inside glBegin");

    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, side, side, 0);
    level_parameters("copied", 0);
    unsigned char texels[side * side * 4];
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    unsigned long sum = 0;
    for (size_t i = 0; i < sizeof texels; ++i) sum = sum * 31 + texels[i];
    printf("copied texels: %lu; (2, 3) %u %u %u %u; (12, 1) %u %u %u %u\n", sum, texels[(3 * side + 2) * 4],
           texels[(3 * side + 2) * 4 + 1], texels[(3 * side + 2) * 4 + 2], texels[(3 * side + 2) * 4 + 3],
           texels[(1 * side + 12) * 4], texels[(1 * side + 12) * 4 + 1], texels[(1 * side + 12) * 4 + 2],
           texels[(1 * side + 12) * 4 + 3]);
    error("copy");

    /* A copy into part of a texture: the red rectangle's corner into the
     * middle of a cleared 4x4 image, then the whole image back. */
    static const unsigned char zeros[4 * 4 * 3];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, zeros);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 1, 1, 1, 2, 2, 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    unsigned char small[4 * 4 * 3];
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, small);
    printf("sub-copy:");
    for (size_t i = 0; i < sizeof small; i += 3) printf(" %u", small[i]);
    printf("\n");
    error("sub-copy");
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 3, 3, 0, 0, 2, 2);
    error("a sub-copy past the image");
    glDeleteTextures(1, &name);
}

/* A quad over the whole buffer, its depth running from z0 at the left to z1
 * at the right. */
static void slanted_quad(GLfloat z0, GLfloat z1) {
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, z0);
    glVertex3f(1, -1, z1);
    glVertex3f(1, 1, z1);
    glVertex3f(-1, 1, z0);
    glEnd();
}

/* Polygon offset: a green quad drawn over a red one at the same depths, or
 * a little behind it, under the depth test, with offsets that pull it
 * nearer or push it away by its slope or by units; then the state as read
 * back, through the attribute stack and a list. */
static void polygon_offset(void) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    static const struct {
        const char *what;
        GLfloat factor, units, behind;
    } cases[] = {
        {"no offset", 0, 0, 0},
        {"pulled by a unit", 0, -1, 0},
        {"pushed by a unit", 0, 1, 0},
        {"pulled by the slope", -1, 0, 0},
        {"pushed by the slope", 1, 0, 0},
        {"behind, pulled far enough", 0, -100, 0.002f},
        {"behind, not pulled enough", 0, -30, 0.002f},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColor3f(1, 0, 0);
        slanted_quad(-0.5f, 0.5f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(cases[i].factor, cases[i].units);
        glColor3f(0, 1, 0);
        slanted_quad(-0.5f + cases[i].behind, 0.5f + cases[i].behind);
        picture(cases[i].what);
    }
    /* A level quad has no slope for the factor to scale. */
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColor3f(1, 0, 0);
    slanted_quad(0.25f, 0.25f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-8, 0);
    glColor3f(0, 1, 0);
    slanted_quad(0.25f, 0.25f);
    picture("level, factor only");
    error("offsets");

    GLfloat f[2];
    glPolygonOffset(1.5f, -2.25f);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonOffset(7, 8);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glEnable(GL_POLYGON_OFFSET_POINT);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, f);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, f + 1);
    printf("offset pushed and changed: %g %g enabled %d %d %d\n", f[0], f[1], glIsEnabled(GL_POLYGON_OFFSET_FILL),
           glIsEnabled(GL_POLYGON_OFFSET_LINE), glIsEnabled(GL_POLYGON_OFFSET_POINT));
    glPopAttrib();
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, f);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, f + 1);
    printf("offset popped: %g %g enabled %d %d %d\n", f[0], f[1], glIsEnabled(GL_POLYGON_OFFSET_FILL),
           glIsEnabled(GL_POLYGON_OFFSET_LINE), glIsEnabled(GL_POLYGON_OFFSET_POINT));
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glPolygonOffset(-3, -4);
    glEndList();
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, f);
    printf("offset after compiling: %g\n", f[0]);
    glCallList(list);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, f);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, f + 1);
    printf("offset from the list: %g %g\n", f[0], f[1]);
    glDeleteLists(list, 1);
    glBegin(GL_TRIANGLES);
    glPolygonOffset(0, 0);
    glEnd();
    error("an offset inside glBegin");
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glDisable(GL_DEPTH_TEST);
}

/* A quad over the whole buffer, s running from s0 at the left to s1 at the
 * right and t from -3 to 5 down it (a 1D texture reads no t). */
static void quad_across(GLfloat s0, GLfloat s1) {
    glBegin(GL_QUADS);
    glTexCoord2f(s0, -3);
    glVertex2f(-1, -1);
    glTexCoord2f(s1, -3);
    glVertex2f(1, -1);
    glTexCoord2f(s1, 5);
    glVertex2f(1, 1);
    glTexCoord2f(s0, 5);
    glVertex2f(-1, 1);
    glEnd();
}

static void one_row(const char *what) {
    unsigned char rgb[side * 3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 7, side, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    printf("%s:", what);
    for (int i = 0; i < side * 3; ++i) printf(" %u", rgb[i]);
    printf("\n");
}

/* One-dimensional textures: stripes of red, green, blue and white from
 * glTexImage1D across a quad, nearest and linear, repeated and clamped to
 * the border colour, s generated from x; beside a 2D texture, which takes
 * precedence while it is on; the parts of an image replaced and copied
 * from the colour buffer; the state as read back, and the errors. */
static void one_dimensional(void) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint names[2];
    glGenTextures(2, names);
    glBindTexture(GL_TEXTURE_1D, names[0]);
    static const unsigned char stripes[8 * 3] = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0,
                                                 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, stripes);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_1D);
    quad_across(0, 1);
    one_row("1D nearest");
    quad_across(-0.5f, 1.5f);
    one_row("1D repeated");
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    quad_across(0, 1);
    picture("1D linear");
    static const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameterfv(GL_TEXTURE_1D, GL_TEXTURE_BORDER_COLOR, grey);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    quad_across(-0.5f, 1.5f);
    one_row("1D clamped to the border");
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    static const GLfloat across[4] = {0.5f, 0, 0, 0.5f};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, across);
    glEnable(GL_TEXTURE_GEN_S);
    quad_across(0, 0);
    one_row("1D from texgen");
    glDisable(GL_TEXTURE_GEN_S);
    error("1D drawing");

    /* A 2D texture on as well: it is the one drawn. */
    glBindTexture(GL_TEXTURE_2D, names[1]);
    static const unsigned char blue[3] = {0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, blue);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    quad_across(0, 1);
    picture("1D and 2D on");
    glDisable(GL_TEXTURE_2D);
    quad_across(0, 1);
    picture("2D off again");

    /* Part of the image replaced, then the whole copied back from the
     * drawn row and read. */
    static const unsigned char white[2 * 3] = {255, 255, 255, 255, 255, 255};
    glTexSubImage1D(GL_TEXTURE_1D, 0, 1, 2, GL_RGB, GL_UNSIGNED_BYTE, white);
    quad_across(0, 1);
    one_row("1D after a sub-image");
    glCopyTexSubImage1D(GL_TEXTURE_1D, 0, 4, 0, 7, 4);
    unsigned char texels[8 * 4];
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    printf("1D texels after a sub-copy:");
    for (int i = 0; i < 8 * 4; ++i) printf(" %u", texels[i]);
    printf("\n");
    glCopyTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 8, 7, 4, 0);
    level_parameters_of(GL_TEXTURE_1D, "1D copied", 0);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    printf("1D texels copied:");
    for (int i = 0; i < 4 * 3; ++i) printf(" %u", texels[i]);
    printf("\n");
    error("1D images");

    GLint v[4];
    glGetIntegerv(GL_TEXTURE_BINDING_1D, v);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, v + 1);
    glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, v + 2);
    glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, v + 3);
    printf("1D state: bindings %d %d wrap 0x%x min 0x%x enabled %d %d\n", v[0] == (GLint)names[0],
           v[1] == (GLint)names[1], (unsigned)v[2], (unsigned)v[3], glIsEnabled(GL_TEXTURE_1D),
           glIsEnabled(GL_TEXTURE_2D));
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_1D, 0);
    glDisable(GL_TEXTURE_1D);
    glGetIntegerv(GL_TEXTURE_BINDING_1D, v);
    printf("1D pushed: binding %d enabled %d\n", v[0], glIsEnabled(GL_TEXTURE_1D));
    glPopAttrib();
    glGetIntegerv(GL_TEXTURE_BINDING_1D, v);
    printf("1D popped: binding %d enabled %d\n", v[0] == (GLint)names[0], glIsEnabled(GL_TEXTURE_1D));
    GLboolean resident[2] = {7, 7};
    printf("resident: %d (%d %d)\n", glAreTexturesResident(2, names, resident), resident[0], resident[1]);
    static const GLclampf priorities[2] = {0.25f, 3};
    glPrioritizeTextures(2, names, priorities);
    GLfloat priority[2];
    glGetTexParameterfv(GL_TEXTURE_1D, GL_TEXTURE_PRIORITY, priority);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, priority + 1);
    printf("priorities: %g %g\n", priority[0], priority[1]);
    error("1D state");

    glBindTexture(GL_TEXTURE_2D, names[0]);
    error("a 1D texture bound as 2D");
    glTexImage1D(GL_TEXTURE_2D, 0, GL_RGB, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, stripes);
    error("glTexImage1D of GL_TEXTURE_2D");
    glTexSubImage1D(GL_TEXTURE_1D, 0, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, white);
    error("a 1D sub-image past the end");
    printf("resident with 0: %d\n", glAreTexturesResident(1, v + 3, resident));
    error("residence of a name that is no texture");
    glDeleteTextures(2, names);
    glGetIntegerv(GL_TEXTURE_BINDING_1D, v);
    printf("1D binding after deleting: %d\n", v[0]);
    glDisable(GL_TEXTURE_1D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

/* State and images compiled into a list: the list keeps a copy of the
 * image made at compile time under the unpack alignment of then, and the
 * calls take effect when the list runs, not when it is compiled. */
static void listed_state(void) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, 0); /* (generated names differ: Mesa's go on growing) */
    /* 2 x 2 RGB texels, rows padded to 4 bytes: red, green / blue, white. */
    unsigned char texels[2 * 8] = {255, 0, 0, 0, 255, 0, 9, 9, 0, 0, 255, 255, 255, 255, 9, 9};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glAlphaFunc(GL_GREATER, 0.25f);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    glScissor(1, 2, 3, 4);
    glFogi(GL_FOG_MODE, GL_EXP2);
    static const GLfloat fog_colour[4] = {0.25f, 0.5f, 0.75f, 1};
    glFogfv(GL_FOG_COLOR, fog_colour);
    glHint(GL_FOG_HINT, GL_NICEST);
    glListBase(40);
    GLint index = -1, mode = -1;
    glGetIntegerv(GL_LIST_INDEX, &index);
    glGetIntegerv(GL_LIST_MODE, &mode);
    printf("while compiling: index %d mode 0x%x\n", index == (GLint)list, (unsigned)mode);
    static const GLclampf low = 0.125f;
    static const GLuint zero = 0;
    glPrioritizeTextures(1, &zero, &low); /* texture 0: no object, ignored */
    glEndList();
    memset(texels, 0, sizeof texels); /* the list has its own copy */
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    state("state after compiling");
    GLint level_width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &level_width);
    printf("image after compiling: %d wide\n", level_width);
    GLboolean mask[4];
    GLint hint = -1;
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetIntegerv(GL_FOG_HINT, &hint);
    GLint base = -1;
    glGetIntegerv(GL_LIST_BASE, &base);
    printf("mask, hint and list base after compiling: %d %d %d %d 0x%x %d\n", mask[0], mask[1], mask[2], mask[3],
           (unsigned)hint, base);
    glCallList(list);
    state("state from the list");
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetIntegerv(GL_FOG_HINT, &hint);
    glGetIntegerv(GL_LIST_BASE, &base);
    glGetIntegerv(GL_MAX_LIST_NESTING, &index);
    glGetIntegerv(GL_LIST_INDEX, &mode);
    printf("nesting %d, index after %d\n", index, mode);
    printf("mask, hint and list base from the list: %d %d %d %d 0x%x %d\n", mask[0], mask[1], mask[2], mask[3],
           (unsigned)hint, base);
    glListBase(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    picture("texture from the list");
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glAlphaFunc(GL_ALWAYS, 0);
    glScissor(0, 0, side, side);
    glFogi(GL_FOG_MODE, GL_EXP);
    glDeleteLists(list, 1);
    error("listed state");
}

static void print_map(const char *what, GLenum target, int values) {
    GLfloat coeff[64], domain[4];
    GLint order[2] = {0, 0};
    glGetMapfv(target, GL_COEFF, coeff);
    glGetMapfv(target, GL_DOMAIN, domain);
    glGetMapiv(target, GL_ORDER, order);
    printf("%s: order %d %d domain %g %g coeff", what, order[0], order[1], domain[0], domain[1]);
    for (int i = 0; i < values; ++i) printf(" %g", coeff[i]);
    printf("\n");
}

/* Evaluators: a cubic curve's points from a grid, a bicubic patch filled
 * from a grid with a colour map and with analytic normals under a light,
 * maps and grids read back, a map and a mesh in a list, the attribute
 * group, and the errors. */
static void evaluators(void) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    /* (Moved a half pixel off the symmetric places, whose points would lie
     * on pixel edges, where the two may round either way.) */
    static const GLfloat curve[4][3] = {
        {-0.9f, -0.84f, 0}, {-0.44f, 1.66f, 0}, {0.56f, -1.54f, 0}, {0.96f, 0.96f, 0}};
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 4, &curve[0][0]);
    glEnable(GL_MAP1_VERTEX_3);
    glMapGrid1f(12, 0, 1);
    glColor3f(1, 1, 1);
    glPointSize(1);
    glEvalMesh1(GL_POINT, 0, 12);
    picture("curve points");
    print_map("curve map", GL_MAP1_VERTEX_3, 12);

    /* A patch over most of the buffer, bulging towards the viewer. */
    GLfloat patch[4][4][3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            patch[i][j][0] = -0.8f + 0.53333f * (float)i;
            patch[i][j][1] = -0.8f + 0.53333f * (float)j;
            patch[i][j][2] = (i == 1 || i == 2) && (j == 1 || j == 2) ? 0.5f : 0;
        }
    glMap2f(GL_MAP2_VERTEX_3, 0, 1, 3, 4, 0, 1, 12, 4, &patch[0][0][0]);
    glEnable(GL_MAP2_VERTEX_3);
    static const GLfloat blue[4] = {0, 0, 1, 1};
    glMap2f(GL_MAP2_COLOR_4, 0, 1, 4, 1, 0, 1, 4, 1, blue);
    glEnable(GL_MAP2_COLOR_4);
    glMapGrid2f(6, 0, 1, 6, 0, 1);
    glColor3f(1, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEvalMesh2(GL_FILL, 0, 6, 0, 6);
    picture("patch from the colour map");
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    printf("current colour after evaluating: %g %g %g %g\n", colour[0], colour[1], colour[2], colour[3]);
    glDisable(GL_MAP2_COLOR_4);

    /* Lit from the viewer: the current normal faces it; the analytic
     * normals, du x dv, face away (u runs up the patch, v across it). */
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    static const GLfloat front[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1};
    static const GLfloat none[4] = {0, 0, 0, 1};
    glDisable(GL_COLOR_MATERIAL);
    glLightfv(GL_LIGHT0, GL_POSITION, front);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glNormal3f(0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEvalMesh2(GL_FILL, 0, 6, 0, 6);
    picture("patch lit, current normal");
    glEnable(GL_AUTO_NORMAL);
    glClear(GL_COLOR_BUFFER_BIT);
    glEvalMesh2(GL_FILL, 0, 6, 0, 6);
    picture("patch lit, analytic normals");
    glDisable(GL_AUTO_NORMAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    print_map("patch map", GL_MAP2_VERTEX_3, 12);
    GLint order[2];
    GLfloat domain[4];
    glGetMapiv(GL_MAP2_VERTEX_3, GL_ORDER, order);
    glGetMapfv(GL_MAP2_VERTEX_3, GL_DOMAIN, domain);
    printf("patch order %d %d domain %g %g %g %g\n", order[0], order[1], domain[0], domain[1], domain[2], domain[3]);
    GLint segments[2], most = 0;
    GLfloat grid[4];
    glGetIntegerv(GL_MAP2_GRID_SEGMENTS, segments);
    glGetFloatv(GL_MAP2_GRID_DOMAIN, grid);
    glGetIntegerv(GL_MAX_EVAL_ORDER, &most);
    printf("grid %d %d over %g %g %g %g, orders up to %d\n", segments[0], segments[1], grid[0], grid[1], grid[2], grid[3],
           most);
    print_map("initial normal map", GL_MAP1_NORMAL, 3);
    print_map("initial texture map", GL_MAP2_TEXTURE_COORD_4, 4);
    error("evaluators");

    /* A map and a mesh compiled: the list keeps its own control points. */
    const GLuint list = glGenLists(1);
    GLfloat line[2][3] = {{-0.85f, 0.56f, 0}, {0.95f, 0.56f, 0}};
    glNewList(list, GL_COMPILE);
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 2, &line[0][0]);
    glEvalMesh1(GL_POINT, 0, 6);
    glEndList();
    line[0][1] = line[1][1] = -0.44f;
    glColor3f(0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(list);
    picture("points from a list");
    glDeleteLists(list, 1);

    glPushAttrib(GL_EVAL_BIT);
    glDisable(GL_MAP1_VERTEX_3);
    glEnable(GL_AUTO_NORMAL);
    glMapGrid1f(3, 0.25f, 0.75f);
    glPopAttrib();
    GLint n = 0;
    glGetIntegerv(GL_MAP1_GRID_SEGMENTS, &n);
    printf("popped: map %d auto normal %d segments %d\n", glIsEnabled(GL_MAP1_VERTEX_3), glIsEnabled(GL_AUTO_NORMAL), n);

    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 0, &curve[0][0]);
    error("a map of order 0");
    glMap1f(GL_MAP1_VERTEX_3, 1, 1, 3, 4, &curve[0][0]);
    error("a map of an empty domain");
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 2, 4, &curve[0][0]);
    error("a map stride below its values");
    glMap1f(GL_MAP2_VERTEX_3, 0, 1, 3, 4, &curve[0][0]);
    error("glMap1 of a 2D target");
    glMapGrid1f(0, 0, 1);
    error("a grid of no segments");
    glEvalMesh1(GL_FILL, 0, 4);
    error("glEvalMesh1 filled");
    GLfloat unused[4];
    glGetMapfv(GL_MAP1_VERTEX_3, GL_MAP1_VERTEX_3, unused);
    error("glGetMap of an unknown query");
    glDisable(GL_MAP1_VERTEX_3);
    glDisable(GL_MAP2_VERTEX_3);
}

/* Images under glPixelZoom: enlarged, shrunk and mirrored, from raster
 * positions a quarter pixel off the pixel edges, drawn and copied; the
 * zoom read back, through the attribute stack and a list. */
static void zoomed_images(void) {
    static const GLubyte image[3 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, side, 0, side, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    static const struct {
        const char *what;
        GLfloat x, y, zx, zy;
    } cases[] = {
        {"zoom 2, 3", 1.25f, 1.25f, 2, 3},
        {"zoom -2, 1.5", 14.25f, 2.25f, -2, 1.5f},
        {"zoom 1, -1", 3.25f, 12.25f, 1, -1},
        /* (Not a zoom below 1: Mesa then maps the window's pixels back to
         * the image's, which test_gl checks against GL's rule instead.) */
        {"zoom 9, 9, mostly outside", 10.25f, 10.25f, 9, 9},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        glPixelZoom(cases[i].zx, cases[i].zy);
        glRasterPos2f(cases[i].x, cases[i].y);
        glDrawPixels(3, 2, GL_RGB, GL_UNSIGNED_BYTE, image);
        picture(cases[i].what);
    }
    /* A copy enlarged: the first 3 x 2 pixels drawn again above them. */
    glClear(GL_COLOR_BUFFER_BIT);
    glPixelZoom(1, 1);
    glRasterPos2f(0.25f, 0.25f);
    glDrawPixels(3, 2, GL_RGB, GL_UNSIGNED_BYTE, image);
    glPixelZoom(2, 2);
    glRasterPos2f(4.25f, 6.25f);
    glCopyPixels(0, 0, 3, 2, GL_COLOR);
    picture("copy zoomed 2, 2");
    GLfloat zoom[2];
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelZoom(3, -4);
    glGetFloatv(GL_ZOOM_X, zoom);
    glGetFloatv(GL_ZOOM_Y, zoom + 1);
    printf("zoom pushed and changed: %g %g\n", zoom[0], zoom[1]);
    glPopAttrib();
    glGetFloatv(GL_ZOOM_X, zoom);
    glGetFloatv(GL_ZOOM_Y, zoom + 1);
    printf("zoom popped: %g %g\n", zoom[0], zoom[1]);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glPixelZoom(-1, 0.5f);
    glEndList();
    glGetFloatv(GL_ZOOM_X, zoom);
    printf("zoom after compiling: %g\n", zoom[0]);
    glCallList(list);
    glGetFloatv(GL_ZOOM_X, zoom);
    glGetFloatv(GL_ZOOM_Y, zoom + 1);
    printf("zoom from the list: %g %g\n", zoom[0], zoom[1]);
    glDeleteLists(list, 1);
    glPixelZoom(1, 1);
    error("zoomed images");
}

/* Hit records printed with their depths to three places: Mesa keeps
 * the depths in single precision. */
static void print_hits(const char *what, GLint hits, const GLuint *buffer) {
    printf("%s: %d hits", what, hits);
    size_t at = 0;
    for (GLint h = 0; h < hits; ++h) {
        const GLuint n = buffer[at];
        printf(" [%u names, %.3f..%.3f:", n, buffer[at + 1] / 4294967295.0, buffer[at + 2] / 4294967295.0);
        for (GLuint i = 0; i < n; ++i) printf(" %u", buffer[at + 3 + i]);
        printf("]");
        at += 3 + n;
    }
    printf("\n");
}

static void square_at(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1, GLfloat z) {
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

static void selection(void) {
    GLuint buffer[64];
    GLint value = 0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, side, 0, side, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    /* A viewport in a corner: the raster position and the volume are GL's. */
    glViewport(0, 0, side / 2, side / 2);
    GLfloat p[4];
    glRasterPos2f(4, 4);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, p);
    printf("raster position in a quarter viewport: %g %g %g\n", p[0], p[1], p[2]);
    glViewport(0, 0, side, side);
    glGetIntegerv(GL_RENDER_MODE, &value);
    printf("render mode 0x%04x\n", (unsigned)value);
    glGetIntegerv(GL_MAX_NAME_STACK_DEPTH, &value);
    printf("max name stack depth at least 64: %d\n", value >= 64);

    memset(buffer, 0, sizeof buffer);
    glSelectBuffer(64, buffer);
    printf("enter: %d\n", glRenderMode(GL_SELECT));
    glInitNames();
    glPushName(1);
    square_at(2, 2, 6, 6, 0.5f);
    glLoadName(2);
    square_at(20, 2, 26, 6, 0);
    glLoadName(3);
    glPushName(30);
    glBegin(GL_TRIANGLES);
    glVertex3f(2, 2, 0.5f);
    glVertex3f(6, 2, -0.5f);
    glVertex3f(4, 6, 0);
    glEnd();
    glPopName();
    glLoadName(4);
    glBegin(GL_LINES);
    glVertex3f(8, 8, 0);
    glVertex3f(24, 8, 1);
    glEnd();
    glLoadName(5);
    glEnable(GL_CULL_FACE);
    square_at(6, 2, 2, 6, 0);
    glDisable(GL_CULL_FACE);
    glRasterPos3f(4, 4, -0.5f);
    glLoadName(6);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(-8, 0);
    glVertex2f(-4, 0);
    glVertex2f(-8, 4);
    glVertex2f(-4, 4);
    glEnd();
    glGetIntegerv(GL_NAME_STACK_DEPTH, &value);
    printf("name stack depth %d\n", value);
    print_hits("selection", glRenderMode(GL_RENDER), buffer);
    error("selection");

    glLoadName(1);
    error("load name while drawing");
    glSelectBuffer(4, buffer);
    glRenderMode(GL_SELECT);
    glLoadName(1);
    error("load name on an empty stack");
    glPopName();
    error("pop an empty stack");
    glSelectBuffer(4, buffer);
    error("select buffer while selecting");
    glPushName(7);
    square_at(2, 2, 6, 6, 0);
    glLoadName(8);
    square_at(2, 2, 6, 6, 0);
    printf("overflowed: %d\n", glRenderMode(GL_RENDER));
    error("overflow");

    /* A user plane: kept in eye space, given back by the attribute stack,
     * and clipping the raster position and what is selected. */
    const GLdouble right_of_8[4] = {1, 0, 0, -8};
    glLoadIdentity();
    glTranslatef(2, 0, -0.25f);
    glClipPlane(GL_CLIP_PLANE1, right_of_8);
    GLdouble eq[4];
    glGetClipPlane(GL_CLIP_PLANE1, eq);
    printf("clip plane in eye space: %g %g %g %g\n", eq[0], eq[1], eq[2], eq[3]);
    glPushAttrib(GL_TRANSFORM_BIT);
    glLoadIdentity();
    glClipPlane(GL_CLIP_PLANE1, right_of_8);
    glPopAttrib();
    glGetClipPlane(GL_CLIP_PLANE1, eq);
    printf("clip plane popped: %g %g %g %g\n", eq[0], eq[1], eq[2], eq[3]);
    glEnable(GL_CLIP_PLANE1);
    glLoadIdentity();
    GLint valid = 0;
    glRasterPos2f(11, 3);
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    printf("raster position right of the plane valid: %d\n", valid);
    glRasterPos2f(7, 3);
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    printf("raster position left of the plane valid: %d\n", valid);
    glSelectBuffer(64, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(1);
    square_at(2, 2, 6, 6, 0);
    glLoadName(2);
    glBegin(GL_QUADS);
    glVertex3f(4, 2, 0.5f);
    glVertex3f(12, 2, -0.5f);
    glVertex3f(12, 6, -0.5f);
    glVertex3f(4, 6, 0.5f);
    glEnd();
    print_hits("selection beyond a plane", glRenderMode(GL_RENDER), buffer);
    glDisable(GL_CLIP_PLANE1);
    /* Faces drawn filled, as lines and as points around the window. */
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    static const GLenum polygon_modes[] = {GL_FILL, GL_LINE, GL_POINT};
    for (int i = 0; i < 3; ++i) {
        glLoadName(polygon_modes[i]);
        glPolygonMode(GL_FRONT_AND_BACK, polygon_modes[i]);
        square_at(-4, -4, 20, 20, 0);
        glLoadName(10 + polygon_modes[i]);
        square_at(-4, 4, 20, 20, 0);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    print_hits("selection of polygon modes", glRenderMode(GL_RENDER), buffer);
    error("user planes");
}

int main(void) {
#ifdef USE_OSMESA
    unsigned char *buffer = malloc((size_t)side * side * 4);
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, NULL);
    if (!buffer || !ctx || !OSMesaMakeCurrent(ctx, buffer, GL_UNSIGNED_BYTE, side, side)) {
        fprintf(stderr, "no OSMesa context\n");
        return 1;
    }
#else
    tqgl_context *ctx = tqgl_create_context(side, side);
    if (!ctx || !tqgl_make_current(ctx)) {
        fprintf(stderr, "no tarq-gl context\n");
        return 1;
    }
#endif
    textures();
    state_as_integers();
    lights_and_materials();
    rectangles_and_copies();
    attribute_stacks();
    interleaved_arrays();
    raster_images();
    vertex_forms();
    texture_generation();
    polygon_offset();
    one_dimensional();
    listed_state();
    evaluators();
    zoomed_images();
    selection();
#ifdef USE_OSMESA
    OSMesaDestroyContext(ctx);
    free(buffer);
#else
    tqgl_destroy_context(ctx);
#endif
    return 0;
}
