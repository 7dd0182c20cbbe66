// A context as a freshly started program has it, for the tests and the
// programs built from them (ombrix-exact, the golden tools); no GoogleTest.
//
// `state` is one global for the whole process, so each use first gives back
// what earlier ones left allocated (textures, buffers), then zeroes the
// record as static storage is at program start.
#ifndef OMBRIX_TESTS_SUPPORT_CONTEXT_RESET_H
#define OMBRIX_TESTS_SUPPORT_CONTEXT_RESET_H

#include <tarq/tarq.h>

// Deletes every texture id and releases both buffers.
inline void release_context() {
    int ids[TQ_MAX_TEXTURES - 1];
    for (int i = 0; i < TQ_MAX_TEXTURES - 1; ++i) ids[i] = i + 1;
    tq_delete_textures(TQ_MAX_TEXTURES - 1, ids);
    tq_destroy();
}

// release_context, then `state` zeroed as at program start; the caller
// initialises (tq_init, or the demo's set-up).
inline void clear_context() {
    release_context();
    state = render_state{};
}

// clear_context and tq_init: the context right after a program's tq_init.
inline void reset_context() {
    clear_context();
    tq_init();
}

#endif
