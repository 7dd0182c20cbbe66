// Buffer fills: the streaming path for large buffers and the ordinary one
// give the same words, whatever the alignment and length.
#include <gtest/gtest.h>

#include <vector>

#include "fill.h"

namespace {

TEST(FillWords, FillsExactlyTheRangeAtEverySize) {
    // Around the streaming threshold (16 MiB of words) and small ones, from
    // an unaligned start, with a sentinel word on each side.
    const std::size_t big = (std::size_t{16} << 20) / 4;
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{33}, big - 1, big + 7}) {
        std::vector<std::uint32_t> words(n + 3, 0xDEADBEEFu);
        tq::fill_words(words.data() + 1, n, 0x00010000u);
        EXPECT_EQ(words[0], 0xDEADBEEFu) << n;
        EXPECT_EQ(words[n + 1], 0xDEADBEEFu) << n;
        std::size_t wrong = 0;
        for (std::size_t i = 1; i <= n; ++i) wrong += words[i] != 0x00010000u;
        EXPECT_EQ(wrong, 0u) << n;
    }
}

}  // namespace
