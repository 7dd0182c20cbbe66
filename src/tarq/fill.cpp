#include "fill.h"

#include "numeric.h"

#include <cstring>

#if TQ_HAVE_SSE2
#include <emmintrin.h>
#endif

namespace {

// Above this size a buffer no longer fits the last-level cache beside its
// twin, and streaming stores are about twice as fast as ordinary ones.
// Unused where there is no SSE2.
[[maybe_unused]] constexpr std::size_t streaming_bytes = std::size_t{16} << 20;

#if TQ_HAVE_SSE2 && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define TQ_STRING_STORES 1
// From this many words on, a fill that stays in the cache is one string
// store (rep stosl). On this machine's processor it writes whole lines
// without reading them first and leaves them in the cache: a band cleared
// just before polygons are drawn over it no longer reads its lines from
// memory, and the library frame on one thread took 9% less at 3840x2160
// and 12% less at 1920x1080 than with vector stores (docs/benchmarks.md).
// Below it, the string store's start costs more than it saves.
constexpr std::size_t string_store_words = 1024;

void store_string(std::uint32_t *p, std::size_t n, std::uint32_t v) {
    asm volatile("rep stosl"
                 : "+D"(p), "+c"(n)
                 : "a"(v)
                 : "memory");
}
#else
#define TQ_STRING_STORES 0
#endif

}  // namespace

bool tq::streaming_size(std::size_t n) { return n * sizeof(std::uint32_t) >= streaming_bytes; }

void tq::fill_words(std::uint32_t *p, std::size_t n, std::uint32_t v) { fill_words(p, n, v, streaming_size(n)); }

void tq::fill_words(std::uint32_t *p, std::size_t n, std::uint32_t v, [[maybe_unused]] bool streaming) {
#if defined(__wasm_bulk_memory__)
    // A word of four equal bytes (the cleared 0 of a colour buffer) is the
    // engine's own fill, memory.fill, which runs as the host's memset: about
    // twice as fast as the vector stores below on a large buffer.
    if ((v & 0xff) * 0x01010101u == v) {
        std::memset(p, static_cast<int>(v & 0xff), n * sizeof(std::uint32_t));
        return;
    }
#endif
    std::size_t i = 0;
#if TQ_HAVE_SSE2
    while (i < n && (reinterpret_cast<std::uintptr_t>(p + i) & 15) != 0) p[i++] = v;
    const __m128i x = _mm_set1_epi32(static_cast<int>(v));
    if (streaming) {
        for (; i + 16 <= n; i += 16) {
            _mm_stream_si128(reinterpret_cast<__m128i *>(p + i), x);
            _mm_stream_si128(reinterpret_cast<__m128i *>(p + i + 4), x);
            _mm_stream_si128(reinterpret_cast<__m128i *>(p + i + 8), x);
            _mm_stream_si128(reinterpret_cast<__m128i *>(p + i + 12), x);
        }
        _mm_sfence();
    } else {
#if TQ_STRING_STORES
        if (n - i >= string_store_words) {
            store_string(p + i, n - i, v);
            return;
        }
#endif
        for (; i + 16 <= n; i += 16) {
            _mm_store_si128(reinterpret_cast<__m128i *>(p + i), x);
            _mm_store_si128(reinterpret_cast<__m128i *>(p + i + 4), x);
            _mm_store_si128(reinterpret_cast<__m128i *>(p + i + 8), x);
            _mm_store_si128(reinterpret_cast<__m128i *>(p + i + 12), x);
        }
    }
#endif
    for (; i < n; ++i) p[i] = v;
}
