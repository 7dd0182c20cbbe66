/* A program outside the project that uses the installed tarq library: it
 * must compile as plain C99 against the installed header and link against
 * the installed archive. It exits with 0 only if the library works. */
#include <stdio.h>
#include <string.h>

#include <tarq/tarq.h>

int main(void) {
    int id = 0;
    int i;

#ifdef TARQ_PACKAGE_VERSION
    if (strcmp(TARQ_PACKAGE_VERSION, TQ_VERSION_STRING) != 0) {
        fprintf(stderr, "package %s, header %s\n", TARQ_PACKAGE_VERSION, TQ_VERSION_STRING);
        return 1;
    }
#endif
    tq_init();
    tq_viewport(0, 0, 4, 2);
    if (!tq_get_pixel_data()) {
        fputs("no colour buffer\n", stderr);
        return 1;
    }
    tq_clear_color(1.0f, 0.5f, 0.0f, 1.0f);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    for (i = 0; i < 4 * 2; ++i) {
        if (tq_get_pixel_data()[i] != 0xFFFF7F00u) {
            fprintf(stderr, "pixel %d is %08x\n", i, (unsigned)tq_get_pixel_data()[i]);
            return 1;
        }
    }
    if (state.flags != 0x80301u || state.fb.width != 4) {
        fputs("unexpected context record\n", stderr);
        return 1;
    }
    tq_gen_textures(1, &id);
    if (id != 1 || !tq_is_texture(id)) {
        fprintf(stderr, "texture id %d\n", id);
        return 1;
    }
    tq_delete_textures(1, &id);
    if (fixed_sin(102944) != 65535 || fixed_cos(0) != fixed_one) {
        fputs("fixed-point tables\n", stderr);
        return 1;
    }
    tq_destroy();
    puts("tarq consumer ok");
    return 0;
}
