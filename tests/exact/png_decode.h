// A PNG decoder of its own for the exactness runs, which build for targets
// that have no libpng: it reads the pictures that write_png_rgb writes
// (8-bit RGB, no interlacing, any filters, any deflate compression) and
// refuses every other kind with a message.
#ifndef OMBRIX_TESTS_EXACT_PNG_DECODE_H
#define OMBRIX_TESTS_EXACT_PNG_DECODE_H

#include <cstdint>
#include <string>
#include <vector>

namespace exact {

// Decodes the PNG file held in `file` into width x height words 0x00RRGGBB,
// row after row. Returns false with `error` set when the file is not an
// intact 8-bit RGB PNG without interlacing; the outputs are then unchanged.
bool decode_png_rgb8(const std::vector<std::uint8_t> &file, std::vector<std::uint32_t> &words, int &width,
                     int &height, std::string &error);

// Reads a whole file; false when it cannot be read.
bool read_file(const std::string &path, std::vector<std::uint8_t> &bytes);

}  // namespace exact

#endif
