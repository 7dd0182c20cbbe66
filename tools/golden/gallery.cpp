// gallery OUTDIR [WIDTH HEIGHT]: renders every golden scene at 320x240 (or
// the given size) into OUTDIR/<name>.png, the gallery of the README.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "golden_io.h"
#include "scenes.h"

int main(int argc, char **argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUTDIR [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const int width = argc == 4 ? std::atoi(argv[2]) : 320;
    const int height = argc == 4 ? std::atoi(argv[3]) : 240;
    if (width < 1 || height < 1 || width > TQ_MAX_SIZE || height > TQ_MAX_SIZE) {
        std::fprintf(stderr, "%s: bad size %sx%s\n", argv[0], argv[2], argv[3]);
        return 2;
    }
    for (const golden::scene &s : golden::scenes()) {
        const golden::picture p = golden::render(s, width, height);
        const std::string path = std::string(argv[1]) + "/" + s.name + ".png";
        if (p.colour.empty() || !golden::write_png(path, p.colour.data(), p.width, p.height)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
