// Filling large word buffers at memory speed.
#ifndef TARQ_FILL_H
#define TARQ_FILL_H

#include <cstddef>
#include <cstdint>

namespace tq {

// Stores v into p[0] .. p[n-1]. Buffers larger than the cache are written
// with streaming stores, which skip reading the lines they overwrite; on
// x86 other fills of 1024 words or more are one string store, which leaves
// the lines in the cache. The words stored are the same either way.
void fill_words(std::uint32_t *p, std::size_t n, std::uint32_t v);

// The same with the choice made by the caller, for a piece of a larger
// buffer: whether that buffer is one for streaming stores.
void fill_words(std::uint32_t *p, std::size_t n, std::uint32_t v, bool streaming);
bool streaming_size(std::size_t n);

}  // namespace tq

#endif
