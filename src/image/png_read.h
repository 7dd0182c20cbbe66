/* PNG input as 32-bit pixel words, the counterpart of png_write.h.
 *
 * read_png_rgb decodes any PNG that libpng reads into width x height words
 * 0x00RRGGBB, row after row, in a buffer from malloc that the caller frees.
 * When exact_rgb8 is not null it receives 1 if the file itself is 8-bit RGB
 * without alpha (what write_png_rgb writes), else 0. Returns null, leaving
 * the outputs unchanged, when the file cannot be read or decoded. */
#ifndef OMBRIX_PNG_READ_H
#define OMBRIX_PNG_READ_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint32_t *read_png_rgb(const char *path, int *width, int *height, int *exact_rgb8);

#ifdef __cplusplus
}
#endif

#endif
