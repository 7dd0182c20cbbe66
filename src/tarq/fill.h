// Filling large word buffers at memory speed.
#ifndef TARQ_FILL_H
#define TARQ_FILL_H

#include <cstddef>
#include <cstdint>

namespace tq {

// Stores v into p[0] .. p[n-1]. Buffers larger than the cache are written
// with streaming stores, which skip reading the lines they overwrite; the
// words stored are the same either way.
void fill_words(std::uint32_t *p, std::size_t n, std::uint32_t v);

}  // namespace tq

#endif
