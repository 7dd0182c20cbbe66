// ombrix-exact: renders every golden scene and every golden demo frame and
// compares them bit for bit with the committed expectations, on whatever
// machine it was built for. It needs nothing but the library, the demo's
// display-free core and the C++ standard library, so it cross-builds for
// other architectures and for WebAssembly, and runs there under an emulator.
//
//   ombrix-exact [--target NAME] [--dir SOURCE_TREE] [scenes|frames]
//
// It reads the same tables as the host tests: tests/golden/golden.txt (hashes
// of colour and depth) with tests/golden/png/, and tests/frames/frames.txt
// with tests/frames/ref/, and title.ppm, all from the source tree. Every case
// that differs is named with the target and its first differing pixel; the
// last line is "TARGET: N passed, M failed", and the exit status is 0 only
// when nothing failed.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <tarq/tarq.h>

#include "context_reset.h"
#include "frames_table.h"
#include "golden_io.h"
#include "png_decode.h"
#include "render.h"
#include "scenes.h"

#ifndef EXACT_TARGET
#define EXACT_TARGET "this machine"
#endif
#ifndef SOURCE_DIR
#define SOURCE_DIR "."
#endif

namespace {

std::string target = EXACT_TARGET;
int passed = 0, failed = 0;

void fail(const std::string &what, const std::string &why) {
    std::printf("%s: FAIL %s: %s\n", target.c_str(), what.c_str(), why.c_str());
    std::fflush(stdout);
    ++failed;
}

// The expected picture of a case from its PNG file.
bool load_expected(const std::string &path, std::vector<std::uint32_t> &words, int &w, int &h, std::string &error) {
    std::vector<std::uint8_t> file;
    if (!exact::read_file(path, file)) return error = "cannot read " + path, false;
    if (!exact::decode_png_rgb8(file, words, w, h, error)) return error = path + ": " + error, false;
    return true;
}

// "" when the colour bytes of `actual` (rows `pitch` words apart) equal
// `expected`, else where they part and how many pixels differ.
std::string first_difference(const std::uint32_t *actual, std::size_t pitch, const std::vector<std::uint32_t> &expected,
                             int w, int h) {
    std::size_t differing = 0;
    char first[128] = "";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = actual[static_cast<std::size_t>(y) * pitch + x] & 0xffffffu;
            const std::uint32_t e = expected[static_cast<std::size_t>(y) * w + x];
            if (a == e) continue;
            if (differing++ == 0)
                std::snprintf(first, sizeof first, "first differing pixel (%d, %d): 0x%06" PRIx32 ", expected 0x%06" PRIx32,
                              x, y, a, e);
        }
    if (differing == 0) return "";
    return std::string(first) + "; " + std::to_string(differing) + " pixels differ";
}

void check_scenes() {
    for (const golden::scene &s : golden::scenes()) {
        const golden::scene_check c = golden::check_scene(s, golden::render(s, s.width, s.height), "tests/golden", load_expected);
        if (c.problems.empty()) {
            ++passed;
            continue;
        }
        std::string problems;
        for (const std::string &text : c.problems) problems += (problems.empty() ? "" : "; ") + text;
        fail(std::string("scene ") + s.name, problems);
    }
}

// One row of frames.txt: the demo's start for its window, then every frame
// from 0 to the last listed one as the main loop draws them, the listed
// ones compared with their pictures.
void check_row(const golden_row &r) {
    const std::string what = "frames " + r.name;
    int w = 0, h = 0;
    uint64_t offset = 0, start = 0;
    if (!r.error.empty()) return fail(what, r.error);
    if (r.frames.empty() || !read_size(r.size.c_str(), &w, &h) || !read_number(r.hack.c_str(), INT32_MAX, &offset) ||
        !read_number(r.start.c_str(), UINT32_MAX, &start))
        return fail(what, "bad row in tests/frames/frames.txt");
    hack = static_cast<int>(offset);
    // The library's state as a freshly started demo has it.
    clear_context();
    start_scene(w, h);
#if defined(EXACT_WORKERS)
    if (tq_get_thread_count() != render_threads)
        fail(what, "drawn with " + std::to_string(tq_get_thread_count()) + " threads, not " +
                       std::to_string(render_threads));
#endif
    load_title();
    // The demo fills its window dark blue once, before the first frame.
    std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0x60u);
    const pixel_view view{window.data(), w, h, static_cast<std::size_t>(w)};
    unsigned last = 0;
    for (unsigned f : r.frames) last = f > last ? f : last;
    render_frames(view, static_cast<unsigned>(start), last, [&](unsigned k, unsigned) {
        for (unsigned f : r.frames) {
            if (f != k) continue;
            const std::string name = frame_name(r.name, f);
            std::vector<std::uint32_t> expected;
            int ew = 0, eh = 0;
            std::string error;
            if (!load_expected("tests/frames/ref/" + name + ".png", expected, ew, eh, error)) {
                fail("frame " + name, error);
            } else if (ew != w || eh != h) {
                fail("frame " + name, "the reference picture has another size");
            } else {
                const std::string diff = first_difference(window.data(), view.pitch, expected, w, h);
                if (diff.empty())
                    ++passed;
                else
                    fail("frame " + name, diff);
            }
        }
        return 0;
    });
    release_context();
    std::free(logo_pix);
    logo_pix = nullptr;
}

int usage() {
    std::fputs("usage: ombrix-exact [--target NAME] [--dir SOURCE_TREE] [scenes|frames]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::string dir = SOURCE_DIR, only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--target" || arg == "--dir") && i + 1 < argc)
            (arg == "--target" ? target : dir) = argv[++i];
        else if ((arg == "scenes" || arg == "frames") && only.empty())
            only = arg;
        else
            return usage();
    }
    // The tables, the pictures and title.ppm are named from the tree's top.
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot enter %s\n", target.c_str(), dir.c_str());
        return 2;
    }
#if defined(EXACT_WORKERS)
    // WebAssembly with threads: the frames are drawn with the workers that
    // the runtime starts before main (a worker started later would need
    // node's event loop, which a waiting main thread does not return to).
    render_threads = EXACT_WORKERS + 1;
#endif
    if (only != "frames") check_scenes();
    if (only != "scenes")
        for (const golden_row &r : read_frames_table("tests/frames/frames.txt")) check_row(r);
    std::printf("%s: %d passed, %d failed\n", target.c_str(), passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
