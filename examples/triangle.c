/* A lit, textured triangle, written to triangle.ppm (or the path given).
 *
 * It shows the three defaults that surprise a first program:
 * - tq_init leaves the depth test on and the clear depth at 0, so nothing
 *   passes the test until the depth buffer is cleared to 1.0 (or the test
 *   is switched off);
 * - a light whose w is 0 is a direction the light travels, not a direction
 *   towards the light: (0, 0, -1, 0) shines into the screen, onto surfaces
 *   that face the viewer;
 * - with lighting on, the lit colour replaces the current colour: surfaces
 *   take their colour from the material, and tq_color3 has no effect.
 *
 * Build: cc triangle.c $(pkg-config --cflags --libs tarq) */
#include <stdint.h>

#include <tarq/tarq.h>

#include "ppm_out.h"

#define WIDTH  256
#define HEIGHT 256

int main(int argc, char **argv) {
    static uint32_t checker[8 * 8];
    const float light_direction[4] = {0.5f, -0.5f, -1.0f, 0.0f}; /* down, right, into the screen */
    const float ambient[4] = {0.15f, 0.15f, 0.15f, 1.0f};
    const float warm[4] = {1.0f, 0.8f, 0.6f, 1.0f};
    const float white[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    int texture = 0;
    int i;
    int status;

    tq_init();
    tq_viewport(0, 0, WIDTH, HEIGHT);
    tq_clear_color(0.05f, 0.05f, 0.15f, 1.0f);
    tq_clear_depth(1.0f); /* the default, 0, would hide everything */
    tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);

    tq_matrix_mode(TQ_PROJECTION);
    tq_load_identity();
    tq_perspective(45.0f, (float)WIDTH / HEIGHT, 1.0f, 100.0f);
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();

    /* Lights are given before the model transform, so they stay fixed to
     * the eye. */
    tq_light(TQ_LIGHT0, TQ_POSITION, light_direction);
    tq_light_modelv(TQ_LIGHT_MODEL_AMBIENT, ambient);
    tq_materialv(TQ_DIFFUSE, warm);
    tq_materialv(TQ_SPECULAR, white);
    tq_material(TQ_SHININESS, 12.0f);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_LIGHT0);
    tq_enable(TQ_PHONG); /* lit per pixel, for a round highlight */

    /* 8x8 texels, 0xAARRGGBB: a checker of four squares, white and teal. */
    for (i = 0; i < 8 * 8; ++i) checker[i] = ((i / 32 + i % 8 / 4) % 2) ? 0xFFFFFFFFu : 0xFF20A0A0u;
    tq_gen_textures(1, &texture);
    tq_bind_texture(TQ_TEXTURE_2D, texture);
    tq_tex_image(TQ_TEXTURE_2D, 0, 4, 8, 8, 0, 0, 0, checker);
    tq_enable(TQ_TEXTURE_2D);

    tq_translate(0.0f, 0.0f, -3.0f);
    tq_rotate(-25.0f, 0.0f, 1.0f, 0.0f);

    /* Corners run clockwise on the screen: counter-clockwise ones are culled.
     * Each corner has its own normal, so the light shades across the face. */
    tq_begin(TQ_TRIANGLES);
    tq_normal(-0.8f, 0.5f, 0.4f);
    tq_tex_coord(0.0f, 0.0f);
    tq_vertex(-1.0f, 1.0f, 0.0f);
    tq_normal(0.7f, 0.6f, 0.4f);
    tq_tex_coord(2.0f, 0.0f);
    tq_vertex(1.0f, 1.0f, 0.0f);
    tq_normal(0.1f, -0.7f, 0.7f);
    tq_tex_coord(1.0f, 2.0f);
    tq_vertex(0.0f, -1.0f, 0.0f);
    tq_end();

    status = write_ppm(argc > 1 ? argv[1] : "triangle.ppm", WIDTH, HEIGHT);
    tq_delete_textures(1, &texture);
    tq_destroy();
    return status;
}
