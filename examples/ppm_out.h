/* Writes tarq's colour buffer as a binary PPM picture (P6, 8 bits per
 * channel). Shared by the examples; not part of the library. */
#ifndef EXAMPLES_PPM_OUT_H
#define EXAMPLES_PPM_OUT_H

#include <stdint.h>
#include <stdio.h>

#include <tarq/tarq.h>

/* The buffer's words are 0xAARRGGBB, row after row from the top: alpha is
 * dropped. Returns 0 on success, 1 (with a message) on failure. */
static int write_ppm(const char *path, int width, int height) {
    const uint32_t *pixels = tq_get_pixel_data();
    FILE *f;
    long i;
    if (!pixels) {
        fprintf(stderr, "no colour buffer for %dx%d\n", width, height);
        return 1;
    }
    f = fopen(path, "wb");
    if (!f) {
        perror(path);
        return 1;
    }
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (i = 0; i < (long)width * height; ++i) {
        putc((int)(pixels[i] >> 16 & 0xFFu), f);
        putc((int)(pixels[i] >> 8 & 0xFFu), f);
        putc((int)(pixels[i] & 0xFFu), f);
    }
    if (fclose(f) != 0) {
        perror(path);
        return 1;
    }
    return 0;
}

#endif
