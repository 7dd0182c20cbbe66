/*
 * Decodes a PNG through libpng's simplified API: the header fills img, the pixels arrive as packed
 * RGB bytes, and these become malloc'd words, with the outputs stored last.
 */
#include "png_read.h"

#include <png.h>

#include <cstdlib>
#include <vector>

uint32_t *read_png_rgb(const char *path, int *width, int *height, int *exact_rgb8) {
    if (!path) return nullptr;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path)) return nullptr;
    // Taken before the next line replaces the file's own format with the requested one.
    const bool rgb8 = img.format == PNG_FORMAT_RGB;
    img.format = PNG_FORMAT_RGB;
    // The zeroed bytes matter: with no background given, libpng composites transparent pixels onto
    // the buffer, hence onto black.
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&img);
        return nullptr;
    }
    const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
    auto *words = static_cast<uint32_t *>(std::malloc((n > 0 ? n : 1) * sizeof(uint32_t)));
    if (!words) return nullptr;
    for (std::size_t i = 0; i < n; ++i)
        words[i] = uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    if (width) *width = static_cast<int>(img.width);
    if (height) *height = static_cast<int>(img.height);
    if (exact_rgb8) *exact_rgb8 = rgb8 ? 1 : 0;
    return words;
}
