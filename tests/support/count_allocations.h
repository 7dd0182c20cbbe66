// Counts every allocation of the process in `allocations`, for the tests
// that show a frame allocates nothing. Include it in one source file of a
// test executable, and label the test no_memcheck (valgrind replaces the
// allocator itself).
//
// Allocations are counted by build:
// - plain builds: the executable defines malloc, calloc, realloc and free
//   itself, counting every call and passing it on to glibc's __libc_malloc
//   and friends. Defined in the executable, they stand in for glibc's in
//   every library of the process (the demo, tarq, SDL, libstdc++).
// - sanitizer builds, whose runtime owns malloc: the runtime's allocation
//   hooks (__sanitizer_install_malloc_and_free_hooks) count instead.
#ifndef OMBRIX_TESTS_COUNT_ALLOCATIONS_H
#define OMBRIX_TESTS_COUNT_ALLOCATIONS_H

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OMBRIX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OMBRIX_SANITIZED 1
#endif
#endif

namespace {

std::atomic<unsigned long> allocations{0};

}  // namespace

#ifdef OMBRIX_SANITIZED
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));

namespace {

void count_malloc(const volatile void *, size_t) { allocations.fetch_add(1, std::memory_order_relaxed); }
void ignore_free(const volatile void *) {}
const bool hooks_installed = __sanitizer_install_malloc_and_free_hooks(count_malloc, ignore_free) != 0;

}  // namespace
#else
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);

void *malloc(size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void *calloc(size_t n, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
void free(void *p) { __libc_free(p); }
}

namespace {
const bool hooks_installed = true;
}  // namespace
#endif

#endif
