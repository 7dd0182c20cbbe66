// Draws the demo's title picture and writes it as a binary PPM (P6, maximum
// value 255): make_title OUTPUT.ppm
//
// The picture is 640 by 480, the default window. Only its top and bottom
// 60 rows stay on screen for the whole run (the animated 16:9 band covers
// the rest after the first frame), so the name sits in the top strip and the
// credits in the bottom one. Everything is computed from integers, so the
// output is the same byte for byte on every machine.
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int strip = 60;  // rows of each strip outside the band

struct rgb {
    int r, g, b;
};

std::vector<rgb> picture(static_cast<std::size_t>(width) * height);

void put(int x, int y, rgb c) {
    if (x >= 0 && x < width && y >= 0 && y < height) picture[static_cast<std::size_t>(y) * width + x] = c;
}

// c0 + (c1 - c0) * i / n per channel, integer only.
rgb mix(rgb c0, rgb c1, int i, int n) {
    return {c0.r + (c1.r - c0.r) * i / n, c0.g + (c1.g - c0.g) * i / n, c0.b + (c1.b - c0.b) * i / n};
}

// A 5 by 7 font with the letters the picture needs; each row is five bits,
// the leftmost pixel in bit 4.
struct glyph {
    char ch;
    uint8_t rows[7];
};
const glyph font[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'/', {0x01, 0x02, 0x02, 0x04, 0x08, 0x08, 0x10}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

const uint8_t *rows_of(char ch) {
    for (const glyph &g : font)
        if (g.ch == ch) return g.rows;
    std::fprintf(stderr, "make_title: no glyph for '%c'\n", ch);
    return nullptr;
}

// Text width in pixels: glyphs 5 wide with one column of space, scaled.
int text_width(const char *s, int scale) { return static_cast<int>(std::strlen(s)) * 6 * scale - scale; }

// Draws text with its top-left corner at (x, y), each font pixel a
// scale-by-scale block, coloured by a vertical gradient from top to bottom;
// a shadow offset by `shadow` pixels goes underneath.
bool draw_text(const char *s, int x, int y, int scale, rgb top, rgb bottom, rgb shade, int shadow) {
    int h = 7 * scale;
    for (int pass = 0; pass < 2; ++pass) {
        int off = pass == 0 ? shadow : 0;
        int cx = x;
        for (const char *p = s; *p; ++p, cx += 6 * scale) {
            const uint8_t *rows = rows_of(*p);
            if (rows == nullptr) return false;
            for (int gy = 0; gy < 7; ++gy)
                for (int gx = 0; gx < 5; ++gx) {
                    if (!(rows[gy] >> (4 - gx) & 1)) continue;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            int py = gy * scale + dy;
                            rgb c = pass == 0 ? shade : mix(top, bottom, py, h - 1);
                            put(cx + gx * scale + dx + off, y + py + off, c);
                        }
                }
        }
    }
    return true;
}

void background(void) {
    const rgb night = {10, 6, 28}, violet = {44, 18, 72};
    const rgb deep = {18, 40, 70}, sea = {30, 96, 110};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb c;
            if (y < strip)
                c = mix(night, violet, y, strip - 1);
            else if (y >= height - strip)
                c = mix(violet, night, y - (height - strip), strip - 1);
            else {
                // The middle, seen for one frame only: a diagonal wash with a
                // faint grid, the floor's squares in passing.
                c = mix(deep, sea, x + (y - strip), width + (height - 2 * strip) - 2);
                if (x % 40 == 0 || (y - strip) % 40 == 0) c = mix(c, {200, 220, 255}, 1, 4);
            }
            put(x, y, c);
        }
    // Thin bright rules where the strips meet the band.
    for (int x = 0; x < width; ++x) {
        rgb rule = mix({255, 170, 64}, {128, 255, 160}, x, width - 1);  // the floor's two colours
        put(x, strip - 2, rule);
        put(x, height - strip + 1, rule);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_title OUTPUT.ppm\n");
        return 2;
    }
    background();

    const char *name = "OMBRIX";
    const int big = 7;
    const char *line1 = "TARQ SOFTWARE RENDERER";
    const char *line2 = "KEDRAK / PIRNOK";
    const int small = 2;
    bool ok = draw_text(name, (width - text_width(name, big)) / 2, 4, big, {255, 224, 120}, {255, 120, 40},
                        {4, 2, 12}, 3) &&
              draw_text(line1, (width - text_width(line1, small)) / 2, height - strip + 10, small,
                        {190, 240, 255}, {110, 190, 230}, {4, 2, 12}, 1) &&
              draw_text(line2, (width - text_width(line2, small)) / 2, height - strip + 34, small,
                        {255, 255, 255}, {200, 200, 220}, {4, 2, 12}, 1);
    if (!ok) return 1;

    std::FILE *f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (const rgb &c : picture) {
        unsigned char px[3] = {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                               static_cast<unsigned char>(c.b)};
        std::fwrite(px, 1, 3, f);
    }
    bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
