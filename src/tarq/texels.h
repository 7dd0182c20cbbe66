// Texel formats: the bytes of an uploaded texel, and the 0xAARRGGBB word a
// texture of each base format stores.
#ifndef TARQ_TEXELS_H
#define TARQ_TEXELS_H

#include <cstdint>

#include <tarq/tarq.h>

namespace tq {

// Bytes per texel of a format, 0 for a code that is none.
constexpr int texel_bytes(int format) {
    switch (format) {
    case TQ_RGB: return 3;
    case TQ_RGBA: return 4;
    case TQ_LUMINANCE:
    case TQ_ALPHA: return 1;
    case TQ_LUMINANCE_ALPHA: return 2;
    default: return 0;
    }
}

constexpr uint32_t word_of(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

// One texel of `format` as red, green, blue and alpha: a missing colour is
// 0 (luminance gives all three), a missing alpha 255.
constexpr uint32_t rgba_word(const unsigned char *p, int format) {
    switch (format) {
    case TQ_RGB: return word_of(p[0], p[1], p[2], 255);
    case TQ_RGBA: return word_of(p[0], p[1], p[2], p[3]);
    case TQ_LUMINANCE: return word_of(p[0], p[0], p[0], 255);
    case TQ_ALPHA: return word_of(0, 0, 0, p[0]);
    case TQ_LUMINANCE_ALPHA: return word_of(p[0], p[0], p[0], p[1]);
    default: return 0;
    }
}

// The word a texture of base format `base` stores for the colour `rgba`:
// what the format lacks is fixed (colour 255 for alpha textures, alpha 255
// for those without alpha, and luminance is red in all three), so that the
// texture functions and the filter need not know the format.
constexpr uint32_t base_word(uint32_t rgba, int base) {
    const uint32_t r = rgba >> 16 & 0xff, a = rgba >> 24;
    switch (base) {
    case TQ_RGB: return rgba | 0xff000000u;
    case TQ_LUMINANCE: return word_of(r, r, r, 255);
    case TQ_ALPHA: return word_of(255, 255, 255, a);
    case TQ_LUMINANCE_ALPHA: return word_of(r, r, r, a);
    default: return rgba;
    }
}

// Whether a base format gives the colour and the alpha of a texel.
constexpr bool format_has_colour(int base) { return base != TQ_ALPHA; }
constexpr bool format_has_alpha(int base) {
    return base == TQ_RGBA || base == TQ_ALPHA || base == TQ_LUMINANCE_ALPHA || base == 0;
}

}  // namespace tq

#endif
