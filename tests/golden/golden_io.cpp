/*
 * Folds 32-bit words into 64-bit hashes and stores such hashes per scene name in a text table.
 * write_table prints the fields in the order read_table parses them, zero-padding hashes to the 16
 * digits the reader requires.
 */
#include "golden_io.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace golden {

std::uint64_t fnv1a(const std::uint32_t *words, std::size_t count) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < count; ++i) {
        for (int byte = 0; byte < 4; ++byte) {
            // Shifting takes the low byte first whatever the host's byte order: 0x00112233 feeds
            // 0x33, 0x22, 0x11, 0x00.
            h ^= (words[i] >> (8 * byte)) & 0xffu;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

std::uint64_t fnv1a(const std::int32_t *words, std::size_t count) {
    // Conversion to unsigned is modulo 2^32, so -1 hashes as 0xffffffff.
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
        // Sixteen hex digits fill 64 bits exactly, so a longer value cannot reach stoull.
        if (!(fields >> name >> r.width >> r.height >> colour >> depth) || colour.size() != 16 || depth.size() != 16) {
            error = path + ":" + std::to_string(number) + ": malformed line";
            return false;
        }
        r.colour_hash = std::stoull(colour, nullptr, 16);
        r.depth_hash = std::stoull(depth, nullptr, 16);
        // A repeated name replaces the earlier row; rows stored before a malformed line stay in
        // out.
        out[name] = r;
    }
    return true;
}

bool write_table(const std::string &path, const std::vector<std::pair<std::string, reference>> &rows) {
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "# name width height colour-hash depth-hash (FNV-1a 64 over little-endian words)\n"
                 "# written by golden_update; see the README\n");
    for (const auto &[name, r] : rows)
        std::fprintf(f, "%s %d %d %016" PRIx64 " %016" PRIx64 "\n", name.c_str(), r.width, r.height, r.colour_hash,
                     r.depth_hash);
    // Closing flushes rows still buffered, so failing to write those returns false.
    return std::fclose(f) == 0;
}

}  // namespace golden
