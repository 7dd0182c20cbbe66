// Replays every seed of a fuzz target's corpus through its entry, one test
// per seed, so that inputs that once broke the code keep being run by the
// ordinary test suite (and under the sanitizers in the asan build). The
// entry aborts on any broken contract, which fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<std::filesystem::path> seeds() {
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(OMBRIX_FUZZ_CORPUS))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string test_name(const testing::TestParamInfo<std::filesystem::path> &info) {
    std::string name = info.param.filename().string();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class Seed : public testing::TestWithParam<std::filesystem::path> {};

TEST_P(Seed, RunsClean) {
    std::ifstream in(GetParam(), std::ios::binary);
    ASSERT_TRUE(in) << GetParam();
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    testing::internal::CaptureStderr();  // the messages of the code under test
    const int rc = LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Seed, testing::ValuesIn(seeds()), test_name);

TEST(Corpus, HasSeeds) { EXPECT_GE(seeds().size(), 5u) << OMBRIX_FUZZ_CORPUS; }

}  // namespace
