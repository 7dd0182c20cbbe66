/* PNG output of 32-bit pixel words.
 *
 * write_png_rgb writes a width by height picture as an 8-bit RGB PNG (no
 * alpha channel). Each word holds red in bits 16 to 23, green in 8 to 15 and
 * blue in 0 to 7 (0x00RRGGBB, or the demo's 0xAARRGGBB with the alpha byte
 * ignored). Row y starts at words + y * stride_words, so a surface with
 * padded rows is written straight from its pixels; stride_words must be at
 * least width. The rows are streamed: the only buffer is one row of bytes.
 *
 * The picture goes into a new file in the final one's folder, which is
 * flushed, synced to the disk and then takes the final name in one step, so
 * that name holds either its old content or the whole new picture, however
 * the write ends. Where the system has unnamed files (O_TMPFILE on Linux)
 * the new file has no name while it is written, so a write killed even by
 * SIGKILL leaves nothing behind; it is linked under the final name when
 * there is none yet, else under ".NAME.PID-N.tmp" and at once renamed over
 * it. Elsewhere (or where unnamed files cannot be linked) it is written as
 * ".NAME.PID-N.tmp" and renamed. Temporaries of this name left by a process
 * that no longer exists are removed by the next write of the same name.
 * An existing file keeps its permission bits; a symbolic link keeps its
 * target, which is the file replaced; a name that exists but is not a
 * regular file (a device, a pipe) is written in place. A folder where no
 * file can be made though it exists (/proc, say) fails with the target's
 * own reason, or EOPNOTSUPP.
 *
 * Returns 0 on success. On failure (a side below 1, a stride below the
 * width, a null pointer, a file that cannot be created or written) returns
 * -1 with nothing printed and errno as the failing call left it (0 after a
 * failure of libpng's own, untouched for refused arguments); the temporary
 * file is removed and the final name is untouched.
 *
 * png_write_abandon removes the temporary file of a write in progress; it
 * is async-signal-safe, for a signal handler that ends the program during
 * a write. */
#ifndef OMBRIX_PNG_WRITE_H
#define OMBRIX_PNG_WRITE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int write_png_rgb(const char *path, const uint32_t *words, int width, int height, size_t stride_words);
void png_write_abandon(void);

#ifdef __cplusplus
}
#endif

#endif
