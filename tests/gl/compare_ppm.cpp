// Compares two P6 pictures as tests/mesa does: coverage IoU (a pixel is
// drawn when it is not black) and the mean |difference| of r, g, b in
// levels where both drew; and the 64-bit FNV-1a hash of the first.
//   compare_ppm A.ppm B.ppm MIN_IOU MAX_DIFFERENCE [HASH]
// Exits 0 when the figures are within the limits and the hash (if given,
// 16 hex digits) matches; prints the figures either way.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
struct ppm {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool read_ppm(const char *path, ppm &out) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int max = 0;
    if (!(f >> magic >> out.width >> out.height >> max) || magic != "P6" || max != 255) return false;
    f.get();
    out.rgb.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return out.width > 0 && out.height > 0 && out.rgb.size() == std::size_t(out.width) * out.height * 3;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: compare_ppm A.ppm B.ppm MIN_IOU MAX_DIFFERENCE [HASH]\n");
        return 2;
    }
    ppm a, b;
    if (!read_ppm(argv[1], a) || !read_ppm(argv[2], b)) {
        std::fprintf(stderr, "cannot read %s or %s as a P6 picture\n", argv[1], argv[2]);
        return 2;
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    long long both = 0, either = 0, sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        const bool da = a.rgb[i] | a.rgb[i + 1] | a.rgb[i + 2], db = b.rgb[i] | b.rgb[i + 1] | b.rgb[i + 2];
        either += da || db;
        if (!(da && db)) continue;
        ++both;
        for (int c = 0; c < 3; ++c) sum += std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c]));
    }
    const double iou = either ? double(both) / double(either) : 1.0;
    const double difference = both ? double(sum) / (3.0 * double(both)) : 0.0;
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : a.rgb) hash = (hash ^ c) * 1099511628211ull;
    std::printf("%dx%d: IoU %.5f, mean difference %.3f levels, hash %016" PRIx64 "\n", a.width, a.height, iou,
                difference, hash);
    bool ok = iou >= std::atof(argv[3]) && difference <= std::atof(argv[4]);
    if (argc == 6 && std::strtoull(argv[5], nullptr, 16) != hash) {
        std::printf("hash differs from the pinned %s\n", argv[5]);
        ok = false;
    }
    return ok ? 0 : 1;
}
