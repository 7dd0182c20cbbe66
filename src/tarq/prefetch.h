// Asking for cache lines ahead of writing them, shared by the rasterizer's
// queue and the GL front end's held vertices.
#ifndef TARQ_PREFETCH_H
#define TARQ_PREFETCH_H

#include <cstddef>

namespace tq {

// Asks for the lines of `bytes` bytes at `p` to be owned by this core
// before they are written. Both callers write lines that worker threads
// read last, and a store that waits for its line to be taken back from
// another core holds up every later one. x86's prefetchw (a no-op where a
// processor lacks it) asks for the line to own; __builtin_prefetch's write
// hint gives only a read prefetch there without a -m flag for it. Elsewhere
// the write hint is the best there is, and without either nothing is asked.
inline void own_lines(const void *p, std::size_t bytes) {
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    const char *c = static_cast<const char *>(p);
    for (std::size_t k = 0; k < bytes; k += 64) asm volatile("prefetchw %0"
                                                             :
                                                             : "m"(c[k]));
#elif defined(__GNUC__) || defined(__clang__)
    const char *c = static_cast<const char *>(p);
    for (std::size_t k = 0; k < bytes; k += 64) __builtin_prefetch(c + k, 1, 3);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace tq

#endif
