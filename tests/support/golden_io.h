// Hashes, the reference table and PNG files of the golden scenes.
#ifndef OMBRIX_TESTS_GOLDEN_GOLDEN_IO_H
#define OMBRIX_TESTS_GOLDEN_GOLDEN_IO_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scenes.h"

namespace golden {

// 64-bit FNV-1a over the words taken as little-endian bytes.
std::uint64_t fnv1a(const std::uint32_t *words, std::size_t count);
std::uint64_t fnv1a(const std::int32_t *words, std::size_t count);

struct reference {
    int width = 0, height = 0;
    std::uint64_t colour_hash = 0, depth_hash = 0;
};

// golden.txt: one line per scene, "name width height colour-hash depth-hash"
// with the hashes as 16 hex digits; lines starting with # are comments.
// Returns false when the file cannot be read or a line is malformed.
bool read_table(const std::string &path, std::map<std::string, reference> &out, std::string &error);
bool write_table(const std::string &path, const std::vector<std::pair<std::string, reference>> &rows);

// The pictures (golden_png.cpp, which needs libpng):
// an 8-bit RGB PNG of words 0x??RRGGBB (the alpha byte is not kept).
bool write_png(const std::string &path, const std::uint32_t *words, int width, int height);
// Reads an 8-bit RGB PNG into words 0x00RRGGBB.
bool read_png(const std::string &path, std::vector<std::uint32_t> &words, int &width, int &height);

// Reads an 8-bit RGB PNG into words 0x00RRGGBB; false, with the reason in
// `error`, when it cannot. The tests read through libpng, the exactness
// program through its own decoder.
using picture_reader = std::function<bool(const std::string &path, std::vector<std::uint32_t> &words, int &width,
                                          int &height, std::string &error)>;

struct scene_check {
    // What differs from the references, one item each; empty when the
    // picture is the reference.
    std::vector<std::string> problems;
    // The reference picture when it could be read and has the scene's
    // size, else empty.
    std::vector<std::uint32_t> expected;
};

// Scene s's picture p against its committed references in `dir`: the line
// of golden.txt (size, colour and depth hashes) and png/NAME.png (size, and
// the colour of every pixel, alpha bytes aside).
scene_check check_scene(const scene &s, const picture &p, const std::string &dir, const picture_reader &read);

}  // namespace golden

#endif
