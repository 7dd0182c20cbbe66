// Side-by-side: the demo's scene drawn by tarq and by Mesa's llvmpipe
// through OSMesa, at four band sizes, with llvmpipe at its default thread
// count and with one thread, and beside them the memory floor: plain fills
// and a copy of the same byte counts.
//
// One frame, timed on both sides: clear, floor pass, clear, cube pass, and
// the colour buffer read back into a band-sized buffer (a copy out of
// tq_get_pixel_data on tarq, glReadPixels on Mesa). Figures are medians
// over the timed frames, after warm-up frames; the demo clock advances
// 27 ms per frame so the floor turns and the cube moves.
//
// llvmpipe reads LP_NUM_THREADS when its screen is created, once per
// process, so the one-thread figures come from a child process, this
// program run again with --child and LP_NUM_THREADS=1, whose lines are
// read back through a pipe and printed in the same table.
//
//   compare_mesa [--frames N] [--warmup N] [--dump DIR]
//
// --dump writes the pictures of the first size (floor pass alone, cube pass
// alone) from both renderers as PPM files into DIR, to look at side by side.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <emmintrin.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo.h"
#include "mesa_scene.h"
#include "scene_clock.h"
#include <tarq/tarq.h>

namespace {

struct band_size {
    int w, h;
};
constexpr band_size sizes[] = {{640, 360}, {1280, 720}, {1920, 1080}, {3840, 2160}};
constexpr int size_count = sizeof sizes / sizeof sizes[0];

// Performance targets the figures are reported against.
constexpr double target_all_threads = 1.0;  // tarq / llvmpipe at its default thread count
constexpr double target_one_thread = 0.5;   // tarq / llvmpipe with one thread
constexpr double target_memory_floor = 1.3; // tarq / memory floor at the largest size

struct options {
    int frames = 100;
    int warmup = 10;
    bool child = false;
    std::string dump_dir;
};

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Runs frame(t) warmup + frames times with the demo clock advancing and
// returns the median time of the timed frames, in ms. `times` is the
// caller's, sized once, so the loop allocates nothing.
template <typename Frame>
double median_frame_ms(const options &o, std::vector<double> &times, Frame frame) {
    unsigned t = 0;
    for (int i = 0; i < o.warmup; ++i, t += bench::frame_step_ms) frame(t);
    for (int i = 0; i < o.frames; ++i, t += bench::frame_step_ms) {
        const auto start = clock_type::now();
        frame(t);
        times[i] = ms_since(start);
    }
    return median(times);
}

// Threads of this process, from /proc/self/task (0 when unreadable).
int thread_count() {
    DIR *d = opendir("/proc/self/task");
    if (d == nullptr) return 0;
    int n = 0;
    while (const dirent *e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}

// Words of a picture that are not 0: the pixels something was drawn on.
double covered_fraction(const uint32_t *pix, std::size_t n) {
    std::size_t c = 0;
    for (std::size_t i = 0; i < n; ++i) c += pix[i] != 0;
    return static_cast<double>(c) / static_cast<double>(n);
}

// A w x h picture of 0xAARRGGBB words as a binary PPM; bottom_up for
// pictures read back by OpenGL.
bool write_ppm(const std::string &path, const uint32_t *pix, int w, int h, bool bottom_up) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        const uint32_t *src = pix + static_cast<std::size_t>(bottom_up ? h - 1 - y : y) * w;
        for (int x = 0; x < w; ++x) {
            row[3 * x] = static_cast<unsigned char>(src[x] >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(src[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(src[x]);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

// ---- The three measurements of one size --------------------------------

// Two clears of colour and depth and one copy of the colour buffer, the
// byte counts of one frame. Plain: std::fill_n and memcpy. Streaming: the
// fills with SSE2 non-temporal stores, which do not read the lines they
// overwrite (what a tuned clear can reach), and the same memcpy.
template <bool Streaming>
double memory_floor_ms(const options &o, band_size s, std::vector<double> &times) {
    const std::size_t n = static_cast<std::size_t>(s.w) * s.h;
    std::vector<uint32_t> colour(n, 1), depth(n, 1), out(n, 1); // touched before timing
    auto fill = [n](uint32_t *p, uint32_t v) {
        if constexpr (Streaming) {
            std::size_t i = 0;
            while (i < n && (reinterpret_cast<std::uintptr_t>(p + i) & 15) != 0) p[i++] = v;
            const __m128i x = _mm_set1_epi32(static_cast<int>(v));
            for (; i + 4 <= n; i += 4) _mm_stream_si128(reinterpret_cast<__m128i *>(p + i), x);
            _mm_sfence();
            for (; i < n; ++i) p[i] = v;
        } else {
            std::fill_n(p, n, v);
        }
    };
    return median_frame_ms(o, times, [&](unsigned) {
        for (int pass = 0; pass < 2; ++pass) {
            fill(colour.data(), 0u);
            fill(depth.data(), 0x10000u); // depth 1.0 in 16.16
            benchmark::ClobberMemory();
        }
        std::memcpy(out.data(), colour.data(), n * sizeof(uint32_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
}

double tarq_ms(const options &o, band_size s, std::vector<double> &times, std::vector<uint32_t> &out,
               bool precise) {
    bench::tarq_set_up(s.w, s.h, false, precise);
    const uint32_t *buf = tq_get_pixel_data();
    if (buf == nullptr) {
        std::fprintf(stderr, "compare_mesa: tarq has no %dx%d buffer\n", s.w, s.h);
        std::exit(1);
    }
    const std::size_t bytes = static_cast<std::size_t>(s.w) * s.h * sizeof(uint32_t);
    return median_frame_ms(o, times, [&](unsigned t) {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        floor_pass(t);
        tq_clear(TQ_COLOR_BUFFER_BIT);
        cube_pass(t);
        std::memcpy(out.data(), buf, bytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
}

double mesa_ms(const options &o, band_size s, std::vector<double> &times, std::vector<uint32_t> &out) {
    if (!mesa_scene::open(s.w, s.h)) std::exit(1);
    const double ms = median_frame_ms(o, times, [&](unsigned t) {
        mesa_scene::clear();
        mesa_scene::floor_pass(t);
        mesa_scene::clear();
        mesa_scene::cube_pass(t);
        mesa_scene::read_back(out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    return ms;
}

// ---- Picture check -------------------------------------------------------

// Draws one frame's floor and cube with both renderers at the first size
// and compares how much of the band each covers: the pictures differ in
// detail by design, but a scene set up differently (a culled floor, a
// missing cube, another projection) shows as a different coverage. With
// --dump the four pictures are written out. Returns false on a mismatch.
bool check_pictures(const options &o) {
    const band_size s = sizes[0];
    const std::size_t n = static_cast<std::size_t>(s.w) * s.h;
    const unsigned t = 100 * bench::frame_step_ms;
    std::vector<uint32_t> tq_floor(n), tq_cube(n), gl_floor(n), gl_cube(n);

    bench::tarq_set_up(s.w, s.h, false);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    floor_pass(t);
    std::memcpy(tq_floor.data(), tq_get_pixel_data(), n * sizeof(uint32_t));
    tq_clear(TQ_COLOR_BUFFER_BIT);
    cube_pass(t);
    std::memcpy(tq_cube.data(), tq_get_pixel_data(), n * sizeof(uint32_t));

    if (!mesa_scene::open(s.w, s.h)) std::exit(1);
    mesa_scene::clear();
    mesa_scene::floor_pass(t);
    mesa_scene::read_back(gl_floor.data());
    mesa_scene::clear();
    mesa_scene::cube_pass(t);
    mesa_scene::read_back(gl_cube.data());
    mesa_scene::close();

    const double f_tq = covered_fraction(tq_floor.data(), n), f_gl = covered_fraction(gl_floor.data(), n);
    const double c_tq = covered_fraction(tq_cube.data(), n), c_gl = covered_fraction(gl_cube.data(), n);
    std::printf("picture check at %dx%d, t = %u ms: band covered by the floor tarq %.1f%% mesa %.1f%%, "
                "by the cube tarq %.1f%% mesa %.1f%%\n",
                s.w, s.h, t, 100 * f_tq, 100 * f_gl, 100 * c_tq, 100 * c_gl);
    if (!o.dump_dir.empty()) {
        const std::string d = o.dump_dir + "/";
        bool ok = write_ppm(d + "tarq_floor.ppm", tq_floor.data(), s.w, s.h, false) &&
                  write_ppm(d + "tarq_cube.ppm", tq_cube.data(), s.w, s.h, false) &&
                  write_ppm(d + "mesa_floor.ppm", gl_floor.data(), s.w, s.h, true) &&
                  write_ppm(d + "mesa_cube.ppm", gl_cube.data(), s.w, s.h, true);
        std::printf("pictures %s %s\n", ok ? "written to" : "could not all be written to", o.dump_dir.c_str());
    }
    // Edges and perspective move a few pixels; anything beyond 5% of the
    // covered area is a different scene.
    auto close_enough = [](double a, double b) { return a > 0 && b > 0 && std::abs(a - b) <= 0.05 * std::max(a, b); };
    if (!close_enough(f_tq, f_gl) || !close_enough(c_tq, c_gl)) {
        std::fputs("compare_mesa: the two renderers do not draw the same scene\n", stderr);
        return false;
    }
    return true;
}

// ---- Child: llvmpipe with LP_NUM_THREADS set by the parent ---------------

int run_child(const options &o) {
    std::vector<double> times(o.frames);
    std::vector<uint32_t> out;
    for (const band_size &s : sizes) {
        out.assign(static_cast<std::size_t>(s.w) * s.h, 0);
        const double ms = mesa_ms(o, s, times, out);
        if (&s == &sizes[0]) std::printf("threads %d\n", thread_count());
        mesa_scene::close();
        std::printf("mesa %d %d %.6f\n", s.w, s.h, ms);
        std::fflush(stdout);
    }
    return 0;
}

// Runs this program as a child with LP_NUM_THREADS=1 and reads its figures:
// ms[i] for sizes[i]; threads gets the child's thread count. False when the
// child fails or does not report every size.
bool one_thread_figures(const options &o, double ms[size_count], int *threads) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fd[0]);
        dup2(fd[1], STDOUT_FILENO);
        close(fd[1]);
        setenv("LP_NUM_THREADS", "1", 1);
        const std::string frames = std::to_string(o.frames), warmup = std::to_string(o.warmup);
        char *argv[] = {const_cast<char *>("compare_mesa"), const_cast<char *>("--child"),
                        const_cast<char *>("--frames"),     const_cast<char *>(frames.c_str()),
                        const_cast<char *>("--warmup"),     const_cast<char *>(warmup.c_str()),
                        nullptr};
        execv("/proc/self/exe", argv);
        std::perror("compare_mesa: exec");
        _exit(127);
    }
    close(fd[1]);
    FILE *in = fdopen(fd[0], "r");
    int found = 0;
    char line[256];
    while (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
        int w, h, n;
        double v;
        if (std::sscanf(line, "threads %d", &n) == 1) *threads = n;
        if (std::sscanf(line, "mesa %d %d %lf", &w, &h, &v) == 3)
            for (int i = 0; i < size_count; ++i)
                if (sizes[i].w == w && sizes[i].h == h) {
                    ms[i] = v;
                    ++found;
                }
    }
    if (in != nullptr) std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && found == size_count;
}

bool parse(int argc, char **argv, options *o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--child") {
            o->child = true;
        } else if ((a == "--frames" || a == "--warmup" || a == "--dump") && i + 1 < argc) {
            const char *v = argv[++i];
            if (a == "--dump") {
                o->dump_dir = v;
                continue;
            }
            const int n = std::atoi(v);
            if (n < (a == "--frames" ? 1 : 0)) return false;
            (a == "--frames" ? o->frames : o->warmup) = n;
        } else {
            return false;
        }
    }
    return true;
}

const char *verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char **argv) {
    options o;
    if (!parse(argc, argv, &o)) {
        std::fputs("usage: compare_mesa [--frames N] [--warmup N] [--dump DIR]\n", stderr);
        return 2;
    }
    if (o.child) return run_child(o);

    if (const char *lp = std::getenv("LP_NUM_THREADS"))
        std::printf("note: LP_NUM_THREADS=%s is set, so the \"default\" column runs with it\n", lp);
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);

    if (!check_pictures(o)) return 1;

    std::vector<double> times(o.frames);
    std::vector<uint32_t> out;
    double floor_ms[size_count], stream_ms[size_count], tq[size_count], tq_p[size_count], lp_all[size_count],
        lp_one[size_count];
    int all_threads = 0, one_threads = 0;
    std::string renderer;
    for (int i = 0; i < size_count; ++i) {
        const band_size s = sizes[i];
        out.assign(static_cast<std::size_t>(s.w) * s.h, 0);
        floor_ms[i] = memory_floor_ms<false>(o, s, times);
        stream_ms[i] = memory_floor_ms<true>(o, s, times);
        tq[i] = tarq_ms(o, s, times, out, false);
        tq_p[i] = tarq_ms(o, s, times, out, true);
        lp_all[i] = mesa_ms(o, s, times, out);
        if (i == 0) {
            renderer = mesa_scene::renderer();
            all_threads = thread_count();
        }
        mesa_scene::close();
    }
    if (!one_thread_figures(o, lp_one, &one_threads)) {
        std::fputs("compare_mesa: the one-thread run failed\n", stderr);
        return 1;
    }

    std::printf("\nrenderer: %s; online CPUs (nproc): %ld\n", renderer.c_str(), cpus);
    std::printf("process threads with a Mesa context: %d at the default thread count, %d with LP_NUM_THREADS=1\n",
                all_threads, one_threads);
    std::printf("frame: clear, floor pass, clear, cube pass, colour read-back; median of %d frames after %d warm-up\n",
                o.frames, o.warmup);
    std::printf("memory floor: colour and depth filled twice, colour copied once, same byte counts;\n"
                "  floor = std::fill_n + memcpy, stream = non-temporal fills + memcpy\n\n");
    std::printf("%-10s %9s %9s %11s %11s %10s %10s %10s %10s %10s %10s %11s\n", "band", "tarq ms", "-p ms",
                "lp-all ms", "lp-1 ms", "tarq/all", "-p/all", "tarq/1", "floor ms", "tarq/floor", "stream ms",
                "tarq/stream");
    for (int i = 0; i < size_count; ++i) {
        const std::string name = std::to_string(sizes[i].w) + "x" + std::to_string(sizes[i].h);
        std::printf("%-10s %9.3f %9.3f %11.3f %11.3f %10.2f %10.2f %10.2f %10.3f %10.2f %10.3f %11.2f\n",
                    name.c_str(), tq[i], tq_p[i], lp_all[i], lp_one[i], tq[i] / lp_all[i], tq_p[i] / lp_all[i],
                    tq[i] / lp_one[i], floor_ms[i], tq[i] / floor_ms[i], stream_ms[i], tq[i] / stream_ms[i]);
    }
    std::printf("(-p: the same frame with clipping, perspective correction and sub-pixel precision)\n");

    std::printf("\ntargets:\n");
    bool all_ok = true, one_ok = true, precise_ok = true;
    double worst_precise = 0;
    for (int i = 0; i < size_count; ++i) {
        precise_ok = precise_ok && tq_p[i] / lp_all[i] < target_all_threads;
        worst_precise = std::max(worst_precise, tq_p[i] / lp_all[i]);
        all_ok = all_ok && tq[i] / lp_all[i] < target_all_threads;
        one_ok = one_ok && tq[i] / lp_one[i] <= target_one_thread;
    }
    double worst_all = 0, worst_one = 0;
    for (int i = 0; i < size_count; ++i) {
        worst_all = std::max(worst_all, tq[i] / lp_all[i]);
        worst_one = std::max(worst_one, tq[i] / lp_one[i]);
    }
    const int last = size_count - 1;
    const double mem = tq[last] / floor_ms[last];
    std::printf("  tarq / llvmpipe all threads < %.1f at every size: %s (largest ratio %.2f)\n", target_all_threads,
                verdict(all_ok), worst_all);
    std::printf("  tarq -p / llvmpipe all threads < %.1f at every size: %s (largest ratio %.2f)\n",
                target_all_threads, verdict(precise_ok), worst_precise);
    std::printf("  tarq <= %.1f x llvmpipe one thread at every size: %s (largest ratio %.2f)\n", target_one_thread,
                verdict(one_ok), worst_one);
    const double mem_stream = tq[last] / stream_ms[last];
    std::printf("  tarq within %.1fx of the memory floor at %dx%d: %s (%.2fx the plain floor; %.2fx the streaming one, %s)\n",
                target_memory_floor, sizes[last].w, sizes[last].h, verdict(mem <= target_memory_floor), mem,
                mem_stream, verdict(mem_stream <= target_memory_floor));
    return 0;
}
