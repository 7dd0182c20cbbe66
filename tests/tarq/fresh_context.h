// A fixture whose tests start from a context as a freshly started program
// has it, right after tq_init (context_reset.h), and leave nothing behind.
#ifndef TARQ_TESTS_FRESH_CONTEXT_H
#define TARQ_TESTS_FRESH_CONTEXT_H

#include <gtest/gtest.h>

#include "context_reset.h"

class FreshContext : public ::testing::Test {
protected:
    void SetUp() override { reset_context(); }
    void TearDown() override { release_context(); }  // nothing left for the leak checker
};

#endif
