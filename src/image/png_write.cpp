// PNG writer over libpng's classic interface, one row at a time.
#include "png_write.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace {

// libpng reports errors by longjmp back into write_png_rgb; it prints
// nothing here, the caller sees -1.
void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

// Everything that must survive the longjmp lives here, outside the frame
// that setjmp saves, so no local needs to be volatile.
struct writer {
    std::FILE *f = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep row = nullptr;
};

// Runs the whole write; returns 0, or -1 after a libpng error.
int write_rows(writer *w, const uint32_t *words, int width, int height, size_t stride) {
    if (setjmp(png_jmpbuf(w->png))) return -1;
    png_init_io(w->png, w->f);
    // The demo's frames are mostly flat colour: the strongest compression
    // keeps the committed pictures small at little cost.
    png_set_compression_level(w->png, 9);
    png_set_IHDR(w->png, w->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w->png, w->info);
    for (int y = 0; y < height; ++y) {
        const uint32_t *src = words + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            w->row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            w->row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            w->row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(w->png, w->row);
    }
    png_write_end(w->png, w->info);
    return 0;
}

}  // namespace

extern "C" int write_png_rgb(const char *path, const uint32_t *words, int width, int height, size_t stride_words) {
    // PNG sides are limited to 2^31 - 1, which an int already keeps.
    if (path == nullptr || words == nullptr || width < 1 || height < 1 || stride_words < static_cast<size_t>(width))
        return -1;
    writer w;
    w.row = static_cast<png_bytep>(std::malloc(static_cast<size_t>(width) * 3));
    if (w.row == nullptr) return -1;
    w.f = std::fopen(path, "wb");
    int result = -1;
    if (w.f != nullptr) {
        w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
        if (w.png != nullptr) w.info = png_create_info_struct(w.png);
        if (w.info != nullptr) result = write_rows(&w, words, width, height, stride_words);
        png_destroy_write_struct(&w.png, &w.info); // either may be null
        // A full disk may show only when the stream is closed.
        if (std::fclose(w.f) != 0) result = -1;
        // Only a regular file is removed: a failed write to a device such as
        // /dev/full must leave the device alone.
        struct stat st;
        if (result != 0 && stat(path, &st) == 0 && S_ISREG(st.st_mode)) std::remove(path);
    }
    std::free(w.row);
    return result;
}
