// Buffer fills: the streaming path for large buffers, the string store for
// long ordinary fills and the vector stores for short ones give the same
// words, whatever the alignment and length.
#include <gtest/gtest.h>

#include <vector>

#include "fill.h"

namespace {

// Fills n words from `offset` words into a buffer with a sentinel word on
// each side; returns the words that are wrong, sentinels included.
std::size_t wrong_words(std::size_t n, std::size_t offset, int choice) {
    std::vector<std::uint32_t> words(n + offset + 2, 0xDEADBEEFu);
    std::uint32_t *p = words.data() + offset + 1;
    if (choice < 0) tq::fill_words(p, n, 0x00010000u);
    else tq::fill_words(p, n, 0x00010000u, choice != 0);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool inside = i >= offset + 1 && i < offset + 1 + n;
        wrong += words[i] != (inside ? 0x00010000u : 0xDEADBEEFu);
    }
    return wrong;
}

TEST(FillWords, FillsExactlyTheRangeAtEverySize) {
    // Around the streaming threshold (16 MiB of words) and small ones, from
    // an unaligned start, the choice left to the size.
    const std::size_t big = (std::size_t{16} << 20) / 4;
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{33}, big - 1, big + 7})
        EXPECT_EQ(wrong_words(n, 0, -1), 0u) << n;
}

TEST(FillWords, EitherChoiceFillsExactlyTheRange) {
    // A band of a larger buffer, with streaming stores or without: lengths
    // on both sides of where the ordinary fill becomes one string store
    // (1024 words), from starts on and off a 16-byte boundary.
    for (int streaming : {0, 1})
        for (std::size_t n : {std::size_t{17}, std::size_t{1023}, std::size_t{1024}, std::size_t{1025},
                              std::size_t{3071}, std::size_t{40000}})
            for (std::size_t offset : {std::size_t{0}, std::size_t{1}, std::size_t{3}})
                EXPECT_EQ(wrong_words(n, offset, streaming), 0u)
                    << n << " words at +" << offset << (streaming ? ", streaming" : "");
}

}  // namespace
