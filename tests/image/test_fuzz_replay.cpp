// Runs the loader's fuzz entry over every file of its seed corpus, so that
// inputs that once crashed it stay fixed in the ordinary test runs (and under
// the sanitizers in the asan build).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

TEST(FuzzPpm, ReplaysSeedCorpus) {
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(OMBRIX_PPM_CORPUS)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        testing::internal::CaptureStderr();  // the loader's messages
        int rc = LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 0);
        ++seeds;
    }
    EXPECT_GE(seeds, 5);
}
