// A context as a freshly started program has it, right after tq_init.
//
// `state` is a global shared by every test in the binary, so each test
// first gives back what earlier tests left allocated (textures, buffers),
// then zeroes the record as static storage is at program start, and calls
// tq_init.
#ifndef TARQ_TESTS_FRESH_CONTEXT_H
#define TARQ_TESTS_FRESH_CONTEXT_H

#include <gtest/gtest.h>

#include <tarq/tarq.h>

// Deletes every texture id and releases both buffers.
inline void release_context() {
    int ids[TQ_MAX_TEXTURES - 1];
    for (int i = 0; i < TQ_MAX_TEXTURES - 1; ++i) ids[i] = i + 1;
    tq_delete_textures(TQ_MAX_TEXTURES - 1, ids);
    tq_destroy();
}

inline void reset_context() {
    release_context();
    state = render_state{};
    tq_init();
}

class FreshContext : public ::testing::Test {
protected:
    void SetUp() override { reset_context(); }
    void TearDown() override { release_context(); }  // nothing left for the leak checker
};

#endif
