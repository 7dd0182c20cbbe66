// What a window size costs in memory, and whether this machine can give it.
// In a browser the machine is the module: its memory limit is the physical
// memory that sysconf reports there, and there is no address-space limit.
#include "render.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <string>

namespace {

constexpr uint64_t mib = 1048576;

// Everything the size does not decide: the program and its libraries, the
// floor texture, a title picture of ordinary size, the PNG writer's state.
constexpr uint64_t fixed_part = 64 * mib;

// Window-sized surfaces: the display's own; in a browser, whose surface
// keeps red in the low byte (it holds the bytes that go to the canvas),
// also the page's read-back of a frame for its check, and a third that
// once held frames before their conversion (frames are now drawn in the
// canvas's order): still counted, it leaves room for the threaded
// module's worker stacks (2 MiB each, 30 MiB for 16 threads) beside the
// fixed part.
#if defined(__EMSCRIPTEN__)
constexpr uint64_t surfaces = 3;
#else
constexpr uint64_t surfaces = 1;
#endif

// One span end of the rasterizer's two edge tables (16 words) and one row
// offset, per band row.
constexpr uint64_t edge_bytes_per_row = 2 * 64 + 4;

#ifndef _WIN32
// Bytes of address space the process already uses, from /proc/self/statm
// (its first field, in pages); 0 where that cannot be read.
uint64_t address_space_in_use(void) {
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    unsigned long long pages = 0;
    if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
    std::fclose(f);
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}
#endif

uint64_t mib_up(uint64_t bytes) { return (bytes + mib - 1) / mib; }

}  // namespace

memory_need memory_for(int w, int h) {
    // The band and the slime window as set_geometry makes them.
    const uint64_t band_x = static_cast<uint64_t>(w);
    const uint64_t band_y = static_cast<uint64_t>(static_cast<float>(w) * 0.5625);
    const uint64_t slime_x = band_x / 2;
    memory_need n;
    n.ring = slime_frames * (slime_x * band_y * 4 + band_y * 2 * sizeof(int));
    n.band = band_x * band_y * 8 + band_y * edge_bytes_per_row;  // colour, depth, edge tables
    n.surface = surfaces * band_x * static_cast<uint64_t>(h) * 4;
    n.total = n.ring + n.band + n.surface + fixed_part;
    return n;
}

std::string memory_refusal(int w, int h) {
    const memory_need n = memory_for(w, h);
    std::string need = "a " + std::to_string(w) + "x" + std::to_string(h) + " window needs " +
                       std::to_string(mib_up(n.total)) + " MB of memory (" + std::to_string(mib_up(n.ring)) +
                       " MB of it for the slime ring)";
#ifndef _WIN32  // Windows has neither sysconf nor an address-space limit: the allocation is the test there
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) {
        const uint64_t physical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
        if (n.total > physical)
            return need + ", more than the " + std::to_string(physical / mib) + " MB this machine has";
    }
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const uint64_t used = address_space_in_use();
        const uint64_t room = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
        if (n.total > room)
            return need + ", more than the " + std::to_string(room / mib) + " MB that the address-space limit (" +
                   std::to_string(static_cast<uint64_t>(limit.rlim_cur) / mib) + " MB, ulimit -v) leaves";
    }
#endif
    return "";
}
