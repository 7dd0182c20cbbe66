#include "golden_io.h"

#include <png.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace golden {

std::uint64_t fnv1a(const std::uint32_t *words, std::size_t count) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < count; ++i) {
        for (int byte = 0; byte < 4; ++byte) {
            h ^= (words[i] >> (8 * byte)) & 0xffu;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

std::uint64_t fnv1a(const std::int32_t *words, std::size_t count) {
    std::vector<std::uint32_t> u(words, words + count);
    return fnv1a(u.data(), u.size());
}

bool read_table(const std::string &path, std::map<std::string, reference> &out, std::string &error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, colour, depth;
        reference r;
        if (!(fields >> name >> r.width >> r.height >> colour >> depth) || colour.size() != 16 || depth.size() != 16) {
            error = path + ":" + std::to_string(number) + ": malformed line";
            return false;
        }
        r.colour_hash = std::stoull(colour, nullptr, 16);
        r.depth_hash = std::stoull(depth, nullptr, 16);
        out[name] = r;
    }
    return true;
}

bool write_table(const std::string &path, const std::vector<std::pair<std::string, reference>> &rows) {
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "# name width height colour-hash depth-hash (FNV-1a 64 over little-endian words)\n"
                    "# written by golden_update; see docs/golden.md\n");
    for (const auto &[name, r] : rows)
        std::fprintf(f, "%s %d %d %016" PRIx64 " %016" PRIx64 "\n", name.c_str(), r.width, r.height, r.colour_hash,
                     r.depth_hash);
    return std::fclose(f) == 0;
}

bool write_png(const std::string &path, const std::uint32_t *words, int width, int height) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    bool ok = false;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t w = words[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                              static_cast<std::size_t>(x)];
                row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<png_byte>(w >> 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(w >> 8);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(w);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

bool read_png(const std::string &path, std::vector<std::uint32_t> &words, int &width, int &height) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    std::vector<png_byte> row;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_info(png, info);
        if (png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB &&
            png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
            width = static_cast<int>(png_get_image_width(png, info));
            height = static_cast<int>(png_get_image_height(png, info));
            row.resize(static_cast<std::size_t>(width) * 3);
            words.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
            for (int y = 0; y < height; ++y) {
                png_read_row(png, row.data(), nullptr);
                for (int x = 0; x < width; ++x) {
                    const png_byte *p = &row[static_cast<std::size_t>(x) * 3];
                    words[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                        (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
                }
            }
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

}  // namespace golden
