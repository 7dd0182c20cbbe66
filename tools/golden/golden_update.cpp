// golden_update [DIR]: renders every golden scene at its reference size and
// rewrites DIR/golden.txt and DIR/png/<name>.png (DIR defaults to the
// source tree's tests/golden). Look at the pictures before committing them.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "golden_io.h"
#include "scenes.h"

// Renders the scenes one after another, writing each colour buffer as a PNG at once but holding
// the hashes in rows until the loop ends. Wrong usage returns 2; the first failed render or write
// returns 1.
int main(int argc, char **argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [DIR]\n", argv[0]);
        return 2;
    }
    const std::string dir = argc == 2 ? argv[1] : GOLDEN_DIR;
    std::vector<std::pair<std::string, golden::reference>> rows;
    for (const golden::scene &s : golden::scenes()) {
        const golden::picture p = golden::render(s, s.width, s.height);
        if (p.colour.empty()) {
            std::fprintf(stderr, "%s: no buffers of %dx%d\n", s.name, s.width, s.height);
            return 1;
        }
        golden::reference r;
        r.width = p.width;
        r.height = p.height;
        // Both hashes are taken from the buffers in memory, so PNG encoding has no effect on them.
        // Depth gets no picture; its hash is all that is kept of it.
        r.colour_hash = golden::fnv1a(p.colour.data(), p.colour.size());
        r.depth_hash = golden::fnv1a(p.depth.data(), p.depth.size());
        const std::string png = dir + "/png/" + s.name + ".png";
        if (!golden::write_png(png, p.colour.data(), p.width, p.height)) {
            std::fprintf(stderr, "cannot write %s\n", png.c_str());
            return 1;
        }
        // The casts make the arguments match %llx whatever integer type the hashes have.
        std::printf("%s %dx%d %016llx %016llx -> %s\n", s.name, r.width, r.height,
                    static_cast<unsigned long long>(r.colour_hash), static_cast<unsigned long long>(r.depth_hash),
                    png.c_str());
        rows.emplace_back(s.name, r);
    }
    // Reached only once every scene's PNG is written: an earlier failure leaves the table
    // untouched beside pictures already replaced.
    const std::string table = dir + "/golden.txt";
    if (!golden::write_table(table, rows)) {
        std::fprintf(stderr, "cannot write %s\n", table.c_str());
        return 1;
    }
    std::printf("wrote %s\n", table.c_str());
    return 0;
}
