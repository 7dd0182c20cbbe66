// Renders a few hundred frames of the demo headlessly, as the program does
// after its set-up, and shows that a frame allocates nothing and that the
// resident memory stays flat.
//
// Allocations are counted as count_allocations.h says.
//
// Resident memory is VmRSS from /proc/self/status, read with plain system
// calls so that reading it allocates nothing. The slime ring's 110 slots
// are written page by page while they are allocated, so the ring is
// resident from the set-up on (the resident set grows by the ring's size
// there). Other memory, such as the colour buffer's pages, may still become
// resident as the first frames write it. The test renders the same 440
// frame times twice (four turns of the ring, so each time lands in the same
// slot in both passes): the first pass may only grow within the ring's
// size, the second, which writes exactly the pages the first did, must not
// grow at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "count_allocations.h"
#include "demo.h"
#include <tarq/tarq.h>

namespace {

// VmRSS in KiB, or -1.
long resident_kib() {
    char buf[4096];
    const int fd = open("/proc/self/status", O_RDONLY);
    if (fd < 0) return -1;
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return -1;
    buf[n] = '\0';
    const char *p = std::strstr(buf, "VmRSS:");
    return p ? std::strtol(p + 6, nullptr, 10) : -1;
}

// Sum of the band's words: changes when the picture does.
uint64_t band_sum(const SDL_Surface *s) {
    uint64_t sum = 0;
    for (int y = 0; y < vp_y; ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(s->pixels) +
                                                             static_cast<size_t>(band_top + y) * s->pitch);
        for (int x = 0; x < vp_x; ++x) sum = sum * 31 + row[x];
    }
    return sum;
}

TEST(FrameMemory, FramesAllocateNothingAndResidentMemoryStaysFlat) {
    ASSERT_TRUE(hooks_installed);
    // The counter sees allocations at all: one is counted here.
    const unsigned long probe_before = allocations.load();
    void *volatile probe = std::malloc(64);
    std::free(probe);
    ASSERT_EQ(allocations.load() - probe_before, 1u);

    xres = 640;
    yres = 480;
    set_geometry();
    testing::internal::CaptureStdout();  // the ring's size message
    const long before_ring = resident_kib();
    alloc_slime();
    const long after_ring = resident_kib();
    testing::internal::GetCapturedStdout();
    setup_context();
    make_floor_texture();
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, xres, yres, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0x60);

    // Frame times frame_period_ms apart, as the main loop draws them;
    // pass 2 repeats pass 1's times, 4 x 110 frames later.
    constexpr int pass = 4 * slime_frames, frames = 2 * pass;
    std::vector<unsigned long> allocs(frames + 1, 0);
    std::vector<long> rss(frames + 1, 0);
    rss[0] = resident_kib();
    uint64_t previous_sum = 0;
    int changed_frames = 0;
    for (int k = 1; k <= frames; ++k) {
        const unsigned t = frame_period_ms * static_cast<unsigned>(k <= pass ? k : k - pass);
        const unsigned long before = allocations.load();
        render_frame(s, t);
        allocs[k] = allocations.load() - before;
        rss[k] = resident_kib();
        const uint64_t sum = band_sum(s);
        changed_frames += sum != previous_sum;
        previous_sum = sum;
    }

    unsigned long after_first = 0;
    int first_allocating = 0;
    for (int k = 2; k <= frames; ++k) {
        after_first += allocs[k];
        if (allocs[k] && !first_allocating) first_allocating = k;
    }
    std::printf(
        "allocations: frame 1 %lu, frames 2-%d %lu; VmRSS KiB: set-up %ld, frame 1 %ld, frame %d %ld, "
        "frame %d %ld, frame %d %ld\n",
        allocs[1], frames, after_first, rss[0], rss[1], slime_frames, rss[slime_frames], pass, rss[pass],
        frames, rss[frames]);
    RecordProperty("allocations_frame_1", static_cast<int>(allocs[1]));
    RecordProperty("rss_kib_frame_1", static_cast<int>(rss[1]));
    RecordProperty("rss_kib_end_of_pass_1", static_cast<int>(rss[pass]));
    RecordProperty("rss_kib_end_of_pass_2", static_cast<int>(rss[frames]));

    // The first frame too: the worker threads are running before
    // setup_context returns, so even their start-up is behind it.
    EXPECT_EQ(allocs[1], 0u) << "frame 1 allocated";
    EXPECT_EQ(after_first, 0u) << "first frame after frame 1 that allocated: " << first_allocating;
    ASSERT_GT(rss[1], 0);
    // A few pages of slack for the stack and the C library's bookkeeping.
    constexpr long slack_kib = 256;
    const long ring_kib = static_cast<long>(slime_vp_x) * slime_vp_y * 4 * slime_frames / 1024;
    EXPECT_LE(rss[pass] - rss[1], ring_kib + slack_kib) << "pass 1 grew beyond the ring's own pages";
    for (int k = pass + 1; k <= frames; ++k) ASSERT_LE(rss[k], rss[pass] + slack_kib) << "pass 2, frame " << k;
#ifndef OMBRIX_SANITIZED
    // The ring is the process's once allocated, which also shows that the
    // probe sees memory becoming resident.
    EXPECT_GE(after_ring - before_ring, ring_kib);
#else
    (void)before_ring;
    (void)after_ring;
#endif
    // The frames really were drawn: the animation changes the band.
    EXPECT_GE(changed_frames, frames - 10);

    SDL_FreeSurface(s);
    const int ids[1] = {floor_tex};
    tq_delete_textures(1, ids);
    tq_destroy();
}

}  // namespace
