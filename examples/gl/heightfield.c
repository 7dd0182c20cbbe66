/* A heightfield of rolling hills, written as GL 1.1 programs draw one: a
 * grid of heights drawn row by row in triangle strips, a colour per vertex
 * taken by glColorMaterial, and two coloured lights: a warm directional
 * sun and a cold spot light above the hills, shining down on the middle
 * with a cutoff, an exponent and attenuation; linear fog in the distance.
 * One frame is drawn and written as a PPM picture:
 *   heightfield [WIDTH HEIGHT [OUT.ppm [ANGLE]]]   (default 1280 720 heightfield.ppm 20)
 * The same source builds against Mesa's OSMesa (-DUSE_OSMESA) and against
 * tarq's GL front end: only the context set-up below differs.
 *
 * Built with -DUSE_SDL2 (against tarq's GL front end), it shows its frames
 * live in an SDL2 window instead, the way a software renderer's pixels are
 * presented: each frame read back with glReadPixels into a streaming
 * texture, copied to the window and presented:
 *   heightfield [WIDTH HEIGHT [FRAMES]]   (default 640 360 0)
 * The field turns a degree a frame from 20 degrees. After FRAMES frames
 * (0: without end) it prints "shown N" and keeps the last frame in the
 * window until it is closed or a key is pressed. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef USE_OSMESA
#include <GL/osmesa.h>
#else
#include <tarq/gl.h>
#endif
#ifdef USE_SDL2
#include <SDL.h>
#endif

#define GRID 64    /* vertices along each side */
#define SIZE 16.0f /* the side of the field, centred on the origin */

static GLfloat heights[GRID][GRID];
static GLfloat normals[GRID][GRID][3];

/* A few sine waves: hills and a valley, the same on every build. */
static void make_field(void) {
    int i, j;
    for (j = 0; j < GRID; j++)
        for (i = 0; i < GRID; i++) {
            const double x = (double)i / (GRID - 1) * 6.0, z = (double)j / (GRID - 1) * 6.0;
            heights[j][i] = (GLfloat)(1.2 * sin(x * 1.3) * cos(z * 0.9) + 0.5 * sin(x * 3.1 + z * 2.3) +
                                      0.8 * cos(z * 1.7 - 0.4));
        }
    /* Normals from central differences (one-sided at the edges). */
    for (j = 0; j < GRID; j++)
        for (i = 0; i < GRID; i++) {
            const int i0 = i > 0 ? i - 1 : i, i1 = i < GRID - 1 ? i + 1 : i;
            const int j0 = j > 0 ? j - 1 : j, j1 = j < GRID - 1 ? j + 1 : j;
            const GLfloat step = SIZE / (GRID - 1);
            const GLfloat dx = (heights[j][i1] - heights[j][i0]) / ((GLfloat)(i1 - i0) * step);
            const GLfloat dz = (heights[j1][i] - heights[j0][i]) / ((GLfloat)(j1 - j0) * step);
            normals[j][i][0] = -dx;
            normals[j][i][1] = 1.0f;
            normals[j][i][2] = -dz;
        }
}

/* Grass low, rock higher, snow on the tops. */
static void height_colour(GLfloat h) {
    if (h < 0.0f) glColor3f(0.25f, 0.55f, 0.2f);
    else if (h < 1.2f) glColor3f(0.25f + 0.3f * h, 0.55f - 0.1f * h, 0.2f + 0.05f * h);
    else glColor3f(0.9f, 0.9f, 0.92f);
}

static void field_vertex(int i, int j) {
    const GLfloat step = SIZE / (GRID - 1);
    height_colour(heights[j][i]);
    glNormal3fv(normals[j][i]);
    glVertex3f(-SIZE / 2 + i * step, heights[j][i], -SIZE / 2 + j * step);
}

static void draw(GLfloat angle) {
    static const GLfloat spot_position[4] = {0.0f, 7.0f, 0.0f, 1.0f};
    static const GLfloat spot_direction[3] = {0.0f, -1.0f, 0.0f};
    static const GLfloat sun_direction[4] = {-0.6f, 0.5f, 0.4f, 0.0f};
    int i, j;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glTranslatef(0.0f, -1.0f, -27.0f);
    glRotatef(32.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    /* The lights move with the field. */
    glLightfv(GL_LIGHT0, GL_POSITION, sun_direction);
    glLightfv(GL_LIGHT1, GL_POSITION, spot_position);
    glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, spot_direction);
    for (j = 0; j < GRID - 1; j++) {
        glBegin(GL_TRIANGLE_STRIP);
        for (i = 0; i < GRID; i++) {
            field_vertex(i, j);
            field_vertex(i, j + 1);
        }
        glEnd();
    }
    glPopMatrix();
}

static void init(int width, int height) {
    static const GLfloat sun_diffuse[4] = {0.9f, 0.7f, 0.45f, 1.0f};
    static const GLfloat sun_ambient[4] = {0.1f, 0.08f, 0.05f, 1.0f};
    static const GLfloat spot_diffuse[4] = {0.35f, 0.55f, 1.0f, 1.0f};
    static const GLfloat spot_specular[4] = {0.6f, 0.7f, 1.0f, 1.0f};
    static const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    static const GLfloat model_ambient[4] = {0.15f, 0.15f, 0.2f, 1.0f};
    static const GLfloat fog_colour[4] = {0.35f, 0.4f, 0.5f, 1.0f};
    const GLdouble aspect = (GLdouble)height / width;

    glLightfv(GL_LIGHT0, GL_DIFFUSE, sun_diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, sun_ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, spot_diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, spot_specular);
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 30.0f);
    glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 6.0f);
    glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 0.6f);
    glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.05f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 24.0f);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 18.0f);
    glFogf(GL_FOG_END, 42.0f);
    glFogfv(GL_FOG_COLOR, fog_colour);
    glEnable(GL_FOG);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -aspect, aspect, 2.0, 60.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    make_field();
}

#ifndef USE_SDL2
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
#endif

#ifdef USE_SDL2
/* Copies the frame into the streaming texture, top row first. */
static int present(SDL_Renderer *renderer, SDL_Texture *texture, unsigned char *rgba, int width, int height) {
    void *pixels;
    int pitch, y;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (SDL_LockTexture(texture, NULL, &pixels, &pitch) != 0) return 1;
    for (y = 0; y < height; y++)
        memcpy((unsigned char *)pixels + (size_t)y * pitch, rgba + (size_t)(height - 1 - y) * width * 4, (size_t)width * 4);
    SDL_UnlockTexture(texture);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, NULL, NULL);
    SDL_RenderPresent(renderer);
    return 0;
}

int main(int argc, char **argv) {
    const int width = argc > 1 ? atoi(argv[1]) : 640;
    const int height = argc > 2 ? atoi(argv[2]) : 360;
    const int frames = argc > 3 ? atoi(argv[3]) : 0;
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *texture;
    tqgl_context *ctx;
    unsigned char *rgba;
    int shown = 0, running = 1;
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        fprintf(stderr, "a window of %dx%d is not drawn\n", width, height);
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    window = SDL_CreateWindow("heightfield (tarq-gl)", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : NULL;
    texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height)
                       : NULL;
    rgba = malloc((size_t)width * height * 4);
    ctx = tqgl_create_context(width, height);
    if (!texture || !rgba || !ctx || !tqgl_make_current(ctx)) {
        fprintf(stderr, "no window or context of %dx%d: %s\n", width, height, SDL_GetError());
        return 1;
    }
    init(width, height);
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT || e.type == SDL_KEYDOWN) running = 0;
        if (frames == 0 || shown < frames) {
            draw(20.0f + (GLfloat)shown);
            if (present(renderer, texture, rgba, width, height) != 0) break;
            if (++shown == frames) {
                printf("shown %d\n", shown);
                fflush(stdout);
            }
        } else {
            /* the last frame stays; the window is redrawn when it needs it */
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, NULL, NULL);
            SDL_RenderPresent(renderer);
            SDL_Delay(20);
        }
    }
    tqgl_destroy_context(ctx);
    free(rgba);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
#else
int main(int argc, char **argv) {
    const int width = argc > 1 ? atoi(argv[1]) : 1280;
    const int height = argc > 2 ? atoi(argv[2]) : 720;
    const char *out = argc > 3 ? argv[3] : "heightfield.ppm";
    const GLfloat angle = argc > 4 ? (GLfloat)atof(argv[4]) : 20.0f;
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
#endif
