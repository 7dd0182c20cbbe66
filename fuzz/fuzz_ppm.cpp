// libFuzzer entry for the PPM loader. load_image takes a path, so each input
// is written to a file of this process's own (made once with mkstemp, in
// /dev/shm when it exists) and loaded from there.
//
// Besides the sanitizers' checks, the entry aborts when the loader breaks its
// contract: a failure that changed the caller's sizes, a picture with more
// pixels than the input had bytes for, a word with bits 24 to 31 set, or a
// file descriptor left open.
#include "image_ppm.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char input_path[64];

void remove_input_file() {
    unlink(input_path);
}

bool make_input_file() {
    const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    snprintf(input_path, sizeof input_path, "%s/fuzz_ppm_XXXXXX", dir);
    int fd = mkstemp(input_path);
    if (fd < 0) {
        perror("fuzz_ppm: mkstemp");
        abort();
    }
    close(fd);
    atexit(remove_input_file);
    return true;
}

// The lowest free descriptor: it moves if the loader leaves a file open.
int lowest_free_fd() {
    int fd = open("/dev/null", O_RDONLY);
    if (fd >= 0)
        close(fd);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = make_input_file();
    (void)ready;

    FILE *f = fopen(input_path, "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) {
        perror("fuzz_ppm: writing the input file");
        abort();
    }

    const int sentinel = -7;
    int width = sentinel, height = sentinel;
    int fd_before = lowest_free_fd();
    uint32_t *pixels = load_image(input_path, &width, &height);
    if (lowest_free_fd() != fd_before)
        abort();
    if (!pixels) {
        if (width != sentinel || height != sentinel)
            abort();
        return 0;
    }
    if (width < 0 || height < 0)
        abort();
    size_t count = size_t(width) * size_t(height);
    if (count > size / 3)
        abort();
    for (size_t i = 0; i < count; ++i)
        if (pixels[i] >> 24)
            abort();
    free(pixels);
    return 0;
}
