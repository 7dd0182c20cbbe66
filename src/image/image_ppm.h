/* Binary PPM (P6, maximum value 255) loader.
 *
 * load_image returns width * height words, row by row from the top-left
 * pixel, each holding red | green << 8 | blue << 16 (bits 24 to 31 zero).
 * The buffer comes from malloc and belongs to the caller, who frees it.
 * On failure it returns null, writes a message on standard error (for most
 * failures), and leaves *width and *height untouched. Either pointer may be
 * null. Only a regular file is read: a pipe, a device, a socket or a folder
 * is refused at once, without waiting for a writer, and a failed open names
 * its reason (strerror of the open's errno). */
#ifndef OMBRIX_IMAGE_PPM_H
#define OMBRIX_IMAGE_PPM_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

uint32_t *load_image(const char *path, int *width, int *height);

/* Rewinds f and returns 1 when it starts with the bytes 'P' '6', else 0.
 * The second byte is read only when the first one is 'P'. */
int check_ppm(FILE *f);

/* Reads the next header token into buf (at most size - 1 characters and a
 * terminating zero), dropping '#' comments wherever they appear, then skips
 * the whitespace after it. Returns the number of characters stored. */
int read_to_wspace(FILE *f, char *buf, int size);

#ifdef __cplusplus
}
#endif

#endif
