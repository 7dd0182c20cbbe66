/* PNG output of 32-bit pixel words.
 *
 * write_png_rgb writes a width by height picture as an 8-bit RGB PNG (no
 * alpha channel). Each word holds red in bits 16 to 23, green in 8 to 15 and
 * blue in 0 to 7 (0x00RRGGBB, or the demo's 0xAARRGGBB with the alpha byte
 * ignored). Row y starts at words + y * stride_words, so a surface with
 * padded rows is written straight from its pixels; stride_words must be at
 * least width. The rows are streamed: the only buffer is one row of bytes.
 *
 * Returns 0 on success. On failure (a side below 1, a stride below the
 * width, a null pointer, a file that cannot be created or written) returns
 * -1 with nothing printed, and removes the partly written file when it is a
 * regular one. */
#ifndef OMBRIX_PNG_WRITE_H
#define OMBRIX_PNG_WRITE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int write_png_rgb(const char *path, const uint32_t *words, int width, int height, size_t stride_words);

#ifdef __cplusplus
}
#endif

#endif
