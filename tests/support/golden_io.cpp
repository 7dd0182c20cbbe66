#include "golden_io.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace golden {

namespace {

std::string hex64(std::uint64_t h) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
}

std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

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
    std::fprintf(f,
                 "# name width height colour-hash depth-hash (FNV-1a 64 over little-endian words)\n"
                 "# written by golden_update; see the README\n");
    for (const auto &[name, r] : rows)
        std::fprintf(f, "%s %d %d %016" PRIx64 " %016" PRIx64 "\n", name.c_str(), r.width, r.height, r.colour_hash,
                     r.depth_hash);
    return std::fclose(f) == 0;
}

scene_check check_scene(const scene &s, const picture &p, const std::string &dir, const picture_reader &read) {
    scene_check c;
    const auto note = [&c](const std::string &text) { c.problems.push_back(text); };
    const std::size_t n = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
    if (p.width != s.width || p.height != s.height || p.colour.size() != n || p.depth.size() != n) {
        note("the picture is " + size_text(p.width, p.height) + ", not " + size_text(s.width, s.height));
        return c;
    }

    std::map<std::string, reference> table;
    std::string error;
    bool colour_differs = false;
    const std::string table_path = dir + "/golden.txt";
    if (!read_table(table_path, table, error)) {
        note(error);
    } else if (const auto row = table.find(s.name); row == table.end()) {
        note(std::string("no line for ") + s.name + " in " + table_path);
    } else {
        const reference &r = row->second;
        const std::uint64_t colour = fnv1a(p.colour.data(), n), depth = fnv1a(p.depth.data(), n);
        if (r.width != s.width || r.height != s.height) note("golden.txt gives the size " + size_text(r.width, r.height));
        colour_differs = colour != r.colour_hash;
        if (colour_differs) note("colour hash " + hex64(colour) + ", reference " + hex64(r.colour_hash));
        if (depth != r.depth_hash) note("depth hash " + hex64(depth) + ", reference " + hex64(r.depth_hash));
    }

    const std::string png = dir + "/png/" + s.name + ".png";
    std::vector<std::uint32_t> words;
    int w = 0, h = 0;
    if (!read(png, words, w, h, error)) {
        note("no readable RGB picture " + png + (error.empty() ? "" : ": " + error));
        return c;
    }
    if (w != s.width || h != s.height) {
        note(png + " is " + size_text(w, h));
        return c;
    }
    std::size_t differing = 0;
    char first[128] = "";
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t a = p.colour[i] & 0xffffffu;
        if (a == words[i]) continue;
        if (differing++ == 0)
            std::snprintf(first, sizeof first, "first differing pixel (%zu, %zu): 0x%06" PRIx32 ", reference 0x%06" PRIx32,
                          i % static_cast<std::size_t>(w), i / static_cast<std::size_t>(w), a, words[i]);
    }
    if (differing > 0) note(std::string(first) + "; " + std::to_string(differing) + " pixels differ from " + png);
    else if (colour_differs) note("red, green and blue equal " + png + ": the alpha bytes or golden.txt differ");
    c.expected = std::move(words);
    return c;
}

}  // namespace golden
