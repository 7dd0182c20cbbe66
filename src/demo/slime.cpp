// The slime delay line: the cube's image of each of the last 110 frames is
// kept in a ring, and every pair of band rows is drawn from a different past
// frame, so the cube smears and shears down the screen through time.
#include "render.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tarq/tarq.h>

// The SSE2 test below, unless the build forces the scalar paths
// (TARQ_FORCE_SCALAR), as the library decides for its own.
#if defined(__SSE2__) && !defined(TQ_FORCE_SCALAR)
#define OMBRIX_SLIME_SSE2 1
#include <emmintrin.h>
#else
#define OMBRIX_SLIME_SSE2 0
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

int hack = 152;

namespace {

// Ring slots of slime_vp_x * slime_vp_y words each, zero-filled: a 0 word is
// a pixel the cube did not cover. Kept to the end of the process.
uint32_t *frames[slime_frames];
int current = 0;  // the slot that receives the frame being captured

// Columns [first, last) of a row that hold its non-zero words; first == last
// for a row of zeros.
struct extent {
    int first, last;
};

// Per slot and row, the extent of the non-zero words captured there: a
// word outside it counts as 0 (it may hold an older frame's word), so
// capture copies only the extent and the compositor reads only the extent. The cube covers a small part of the
// window, so this saves most of the ring's memory traffic.
extent *extents[slime_frames];

// Whether the 16 words from p are all 0. The cube covers little of the
// window, so most of the capture's time goes into this test: with SSE2 it
// reads a row at memory speed, where a word-by-word search does not.
bool zero16(const uint32_t *p) {
#if OMBRIX_SLIME_SSE2
    const __m128i any = _mm_or_si128(
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4))),
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 12))));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF;
#else
    uint32_t any = 0;
    for (int k = 0; k < 16; ++k) any |= p[k];
    return any == 0;
#endif
}

extent find_extent(const uint32_t *row, int n) {
    int first = 0, last = n;
    while (first + 16 <= n && zero16(row + first)) first += 16;
    while (first < n && row[first] == 0) ++first;
    while (last - 16 >= first && zero16(row + last - 16)) last -= 16;
    while (last > first && row[last - 1] == 0) --last;
    return {first, last};
}

}  // namespace

void alloc_slime(void) {
    std::size_t words = static_cast<std::size_t>(slime_vp_x) * static_cast<std::size_t>(slime_vp_y);
    // 110 slots of 4 bytes per word, in whole mebibytes.
    std::printf("allocating: %d mb for slime buffers\n",
                static_cast<int>(static_cast<uint64_t>(words) * (slime_frames * 4) / 1048576));
    std::fflush(stdout);
    current = 0;
    for (uint32_t *&slot : frames) {
        std::free(slot);  // a ring set up again (by a test) replaces the old one
        // A one-pixel-wide window has no rows; one word keeps calloc from
        // being asked for nothing, which may give null.
        slot = static_cast<uint32_t *>(std::calloc(words > 0 ? words : 1, sizeof(uint32_t)));
        if (slot == nullptr) {
            std::perror("malloc failure");
            std::exit(1);
        }
        // Large blocks come as untouched zero pages that become the
        // process's only when written; writing them now makes a shortage
        // show at start rather than minutes into the run.
        // The stores are volatile, as a compiler may drop a plain zero
        // store into memory that calloc has just cleared.
        volatile uint32_t *page = slot;
        for (std::size_t i = 0; i < words; i += 1024) page[i] = 0;  // every 4 KiB
    }
    for (extent *&e : extents) {
        std::free(e);
        e = static_cast<extent *>(std::calloc(slime_vp_y > 0 ? slime_vp_y : 1, sizeof(extent)));
        if (e == nullptr) {
            std::perror("malloc failure");
            std::exit(1);
        }
    }
}

namespace {

struct slime_job {
    uint32_t *dst;
    std::size_t pitch;
    const uint32_t *src;
    int first, rows, cols;
};

// Captures window rows [lo, hi) into the current slot and composes those of
// them that are shown. Composing row r reads row r of the ring only, which
// for the current slot was captured just before, so rows can go to
// different threads.
void slime_rows(void *ctx, int lo, int hi) {
    const slime_job &j = *static_cast<const slime_job *>(ctx);
    const std::size_t w = static_cast<std::size_t>(slime_vp_x);
    uint32_t *capture = frames[current];
    extent *captured = extents[current];
    for (int r = lo; r < hi; ++r) {
        const uint32_t *row = j.src + static_cast<std::size_t>(r) * vp_x;
        const extent e = find_extent(row, slime_vp_x);
        captured[r] = e;
        std::memcpy(capture + r * w + e.first, row + e.first, static_cast<std::size_t>(e.last - e.first) * sizeof(uint32_t));

        // Slot current + d holds the frame 110 - d frames old (d = 0: this
        // one). The delay steps by one frame every two rows; hack shifts the
        // pattern. Only the rows and columns inside the surface are drawn.
        if (r < j.first || r >= j.first + j.rows) continue;
        const int k = static_cast<int>((current + (static_cast<int64_t>(r) + hack) / 2) % slime_frames);
        const uint32_t *from = frames[k] + r * w;
        uint32_t *to = j.dst + static_cast<std::size_t>(r - j.first) * j.pitch;
        const int end = extents[k][r].last < j.cols ? extents[k][r].last : j.cols;
        // Every word of the extent is stored, unchanged where the ring holds
        // 0, so that the loop has no branch.
        if (!canvas_order) {
            for (int c = extents[k][r].first; c < end; ++c) to[c] = from[c] != 0 ? from[c] : to[c];
        } else {
            int c = extents[k][r].first;
#if defined(__wasm_simd128__)
            // Four words at a time: the ring's word in the canvas's order
            // where it is not 0, the surface's own word where it is.
            const v128_t opaque = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
            const v128_t zero = wasm_i32x4_splat(0);
            for (; c + 4 <= end; c += 4) {
                const v128_t p = wasm_v128_load(from + c);
                const v128_t q = wasm_v128_or(
                    wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15), opaque);
                wasm_v128_store(to + c, wasm_v128_bitselect(wasm_v128_load(to + c), q, wasm_i32x4_eq(p, zero)));
            }
#endif
            for (; c < end; ++c) {
                const uint32_t p = from[c];
                const uint32_t rgba = (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16 | 0xFF000000u;
                to[c] = p != 0 ? rgba : to[c];
            }
        }
    }
}

}  // namespace

// The rows are shared out among the library's threads.
void slime(uint32_t *dst, std::size_t pitch, const uint32_t *src, int first, int rows, int cols) {
    slime_job j{dst, pitch, src, first, rows, cols};
    tq_parallel_rows(0, slime_vp_y, rows_worth_a_thread(slime_vp_x), &slime_rows, &j);
    current = (current + 1) % slime_frames;
}
