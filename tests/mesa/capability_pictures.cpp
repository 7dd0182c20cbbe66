// capability_pictures OUTDIR [WIDTH HEIGHT]: draws each comparison scene by
// tarq without and with the precision capabilities and by Mesa, and writes
// OUTDIR/<scene>-off.png, -on.png and -mesa.png (640x360 unless given).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compare_scenes.h"
#include "png_write.h"

int main(int argc, char **argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUTDIR [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const int width = argc == 4 ? std::atoi(argv[2]) : 640;
    const int height = argc == 4 ? std::atoi(argv[3]) : 360;
    if (width < 1 || height < 1 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "%s: sides from 1 to 4096\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<compare::scene> all = compare::scenes(static_cast<float>(width) / static_cast<float>(height));
    for (compare::scene &s : compare::texture_scenes(static_cast<float>(width) / static_cast<float>(height)))
        all.push_back(s);
    for (const compare::scene &s : all) {
        compare::picture mesa;
        std::string error;
        if (!compare::draw_mesa(s, width, height, mesa, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            return 1;
        }
        const compare::picture off = compare::draw_tarq(s, width, height, false);
        const compare::picture on = compare::draw_tarq(s, width, height, true);
        for (const auto &[suffix, p] : {std::pair{"off", &off}, std::pair{"on", &on}, std::pair{"mesa", static_cast<const compare::picture *>(&mesa)}}) {
            const std::string path = dir + "/" + s.name + "-" + suffix + ".png";
            if (write_png_rgb(path.c_str(), p->rgb.data(), width, height, static_cast<std::size_t>(width)) != 0) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
                return 1;
            }
            std::printf("%s\n", path.c_str());
        }
    }
    return 0;
}
