// The golden scenes' pictures through the project's PNG code (libpng), kept
// apart from the tables and hashes so that those build without it.
#include <cstdlib>

#include "golden_io.h"
#include "png_read.h"
#include "png_write.h"

namespace golden {

bool write_png(const std::string &path, const std::uint32_t *words, int width, int height) {
    return write_png_rgb(path.c_str(), words, width, height, static_cast<std::size_t>(width)) == 0;
}

bool read_png(const std::string &path, std::vector<std::uint32_t> &words, int &width, int &height) {
    int w = 0, h = 0, rgb8 = 0;
    std::uint32_t *p = read_png_rgb(path.c_str(), &w, &h, &rgb8);
    if (!p) return false;
    if (rgb8) {
        words.assign(p, p + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        width = w;
        height = h;
    }
    std::free(p);
    return rgb8 != 0;
}

}  // namespace golden
