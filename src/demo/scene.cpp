// Set-up: band geometry, rendering context, floor texture and the title
// picture.
#include "render.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "image_ppm.h"
#include <tarq/tarq.h>

int vp_x;
int vp_y;
int band_top;
int voffset;
int slime_vp_x;
int slime_vp_y;
int floor_tex;
uint32_t *logo_pix;
int logo_x;
int logo_y;
int title_pending = 0;

void set_geometry(void) {
    vp_x = xres;
    slime_vp_x = xres / 2;
    // xres is at most max_side, so the truncated product is in range.
    vp_y = static_cast<int>(static_cast<float>(xres) * 0.5625);
    slime_vp_y = vp_y;
    band_top = (yres - vp_y) / 2;
    // |xres * band_top| stays below 2^29 for sides up to max_side; the
    // product is formed in 64 bits all the same.
    voffset = static_cast<int>(static_cast<int64_t>(xres) * band_top);
}

void start_scene(int w, int h, void (*open_display)(void)) {
    xres = w;
    yres = h;
    set_geometry();
    alloc_slime();
    if (open_display != nullptr) open_display();
    setup_context();
    make_floor_texture();
}

void setup_context(void) {
    tq_init();
    tq_set_thread_count(render_threads);
    tq_viewport(0, 0, vp_x, vp_y);
    tq_clear_color(0.0, 0.0, 0.0, 0.0);  // cleared pixels are 0: empty to the slime compositor
    tq_clear_depth(1.0);
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_FLAT);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_LIGHT0);
    // The modelview matrix is still the identity, so the light stays at
    // (-100, 100, 100) in eye space for the whole run.
    const float light_pos[4] = {-100.0, 100.0, 100.0, 1.0};
    tq_light(TQ_LIGHT0, TQ_POSITION, light_pos);
    const float ambient[4] = {0.3f, 0.3f, 0.3f, 0.0};
    tq_light_modelv(TQ_LIGHT_MODEL_AMBIENT, ambient);
    tq_matrix_mode(TQ_PROJECTION);
    tq_load_identity();
    tq_perspective(45.0, static_cast<float>(vp_x) / static_cast<float>(vp_y), 1.0, 100.0);
    tq_matrix_mode(TQ_MODELVIEW);
    if (precision) {
        tq_enable(TQ_CLIPPING);
        tq_enable(TQ_PERSPECTIVE_CORRECTION);
        tq_enable(TQ_SUBPIXEL_PRECISION);
    }
}

void make_floor_texture(void) {
    uint32_t *pix = static_cast<uint32_t *>(std::malloc(64 * 64 * sizeof(uint32_t)));
    if (pix == nullptr) {
        std::perror("malloc failed");
        std::exit(1);
    }
    // 8 by 8 squares of 8 texels, orange at the first square, pale green
    // beside it; the words are already in the library's 0xAARRGGBB layout.
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            pix[i * 64 + j] = (i / 8) % 2 == (j / 8) % 2 ? 0x00FFAA40u : 0x0080FFA0u;
    tq_gen_textures(1, &floor_tex);
    tq_bind_texture(TQ_TEXTURE_2D, floor_tex);
    tq_tex_image(TQ_TEXTURE_2D, 0, 3, 64, 64, 0, 703, 800, pix);
    std::free(pix);
}

void title_to_surface_order(uint32_t *pix, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t w = pix[i];
        pix[i] = (w & 0xFF00FF00u) | (w & 0xFFu) << 16 | (w >> 16 & 0xFFu);
    }
}

// title.ppm in the working folder; failing that, the copy installed with the
// program, found from the executable's own folder so that an installed tree
// can be moved (on Linux, through /proc/self/exe). With neither, the loader
// reports title.ppm.
std::string title_path(void) {
    std::string here = "title.ppm";
#if defined(OMBRIX_TITLE_FROM_BIN) && !defined(_WIN32)
    if (access(here.c_str(), F_OK) == 0) return here;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof exe)) return here;
    std::string installed(exe, static_cast<std::size_t>(n));
    installed = installed.substr(0, installed.rfind('/') + 1) + OMBRIX_TITLE_FROM_BIN;
    // Present is enough: an unreadable copy is the one to report, with the
    // open's own reason, rather than the missing title.ppm here.
    if (access(installed.c_str(), F_OK) == 0) return installed;
#endif
    return here;
}

std::string title_failure(void) {
    const std::string path = title_path();
    if (path != "title.ppm") return "cannot read " + path;
    char cwd[4096];
    const char *where = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
    return std::string("cannot read title.ppm in ") + where +
           "; run from the directory that holds the demo's title picture";
}

// The loader ends some messages without a line feed; its output is caught
// in a temporary file and passed on with one added, so that the caller's
// own line can follow.
uint32_t *read_title_picture(int *width, int *height) {
    std::fflush(stderr);
    std::FILE *caught = std::tmpfile();
    int saved = caught != nullptr ? dup(STDERR_FILENO) : -1;
    if (saved >= 0) dup2(fileno(caught), STDERR_FILENO);
    uint32_t *pix = load_image(title_path().c_str(), width, height);
    if (saved >= 0) {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        std::string text;
        std::rewind(caught);
        for (int c; (c = std::fgetc(caught)) != EOF;) text += static_cast<char>(c);
        if (!text.empty() && text.back() != '\n') text += '\n';
        std::fputs(text.c_str(), stderr);
    }
    if (caught != nullptr) std::fclose(caught);
    return pix;
}

void load_title(void) {
    // A program that has loaded the picture itself (the snapshot tool, to
    // report a bad one its own way) leaves it here in the loader's order.
    if (logo_pix == nullptr) logo_pix = read_title_picture(&logo_x, &logo_y);
    if (logo_pix == nullptr) {
        std::fprintf(stderr, "ombrix: %s\n", title_failure().c_str());
        std::exit(1);
    }
    title_to_surface_order(logo_pix, static_cast<std::size_t>(logo_x) * static_cast<std::size_t>(logo_y));
    title_pending = 1;
}
