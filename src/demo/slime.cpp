// The slime delay line: the cube's image of each of the last 110 frames is
// kept in a ring, and every pair of band rows is drawn from a different past
// frame, so the cube smears and shears down the screen through time.
#include "demo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int hack = 152;

namespace {

// Ring slots of slime_vp_x * slime_vp_y words each, zero-filled: a 0 word is
// a pixel the cube did not cover. Kept to the end of the process.
uint32_t *frames[slime_frames];
int current = 0; // the slot that receives the frame being captured

}  // namespace

void alloc_slime(void) {
    std::size_t words = static_cast<std::size_t>(slime_vp_x) * static_cast<std::size_t>(slime_vp_y);
    // 110 slots of 4 bytes per word, in whole mebibytes.
    std::printf("allocating: %d mb for slime buffers\n",
                static_cast<int>(static_cast<uint64_t>(words) * (slime_frames * 4) / 1048576));
    std::fflush(stdout);
    current = 0;
    for (uint32_t *&slot : frames) {
        std::free(slot); // a ring set up again (by a test) replaces the old one
        // A one-pixel-wide window has no rows; one word keeps calloc from
        // being asked for nothing, which may give null.
        slot = static_cast<uint32_t *>(std::calloc(words > 0 ? words : 1, sizeof(uint32_t)));
        if (slot == nullptr) {
            std::perror("malloc failure");
            std::exit(1);
        }
    }
}

void slime(uint32_t *dst, std::size_t pitch, const uint32_t *src, int first, int rows, int cols) {
    std::size_t w = static_cast<std::size_t>(slime_vp_x);

    uint32_t *capture = frames[current];
    for (int r = 0; r < slime_vp_y; ++r)
        std::memcpy(capture + r * w, src + static_cast<std::size_t>(r) * vp_x, w * sizeof(uint32_t));

    // Slot current + d holds the frame 110 - d frames old (d = 0: this one).
    // The delay steps by one frame every two rows; hack shifts the pattern.
    // Only the rows and columns inside the surface are drawn.
    for (int r = first; r < first + rows; ++r) {
        const uint32_t *from = frames[(current + (static_cast<int64_t>(r) + hack) / 2) % slime_frames] + r * w;
        uint32_t *to = dst + static_cast<std::size_t>(r - first) * pitch;
        for (int c = 0; c < cols; ++c)
            if (from[c] != 0) to[c] = from[c];
    }

    current = (current + 1) % slime_frames;
}
