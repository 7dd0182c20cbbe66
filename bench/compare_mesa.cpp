// Side-by-side: the demo's scene drawn by tarq and by Mesa's llvmpipe
// through OSMesa, at four band sizes and at equal thread counts (1, 2, 4, 8
// and one per online core: tq_set_thread_count on tarq, LP_NUM_THREADS on
// llvmpipe), and beside them the memory floor: plain fills and a copy of
// the same byte counts, on one thread and shared out over all.
//
// One frame, timed on both sides: clear, floor pass, clear, cube pass, and
// the colour buffer read back into a band-sized buffer (a copy out of
// tq_get_pixel_data on tarq, glReadPixels on Mesa). Figures are medians
// over the timed frames, after warm-up frames; the demo clock advances
// 27 ms per frame so the floor turns and the cube moves.
//
// llvmpipe reads LP_NUM_THREADS when its screen is created, once per
// process, so its figures come from child processes, this program run
// again with --child and LP_NUM_THREADS=N, whose lines are read back
// through a pipe and printed in the same table.
//
//   compare_mesa [--frames N] [--warmup N] [--dump DIR] [--filtered] [--fog-alpha]
//
// --filtered filters the floor's texture linearly (magnified and minified)
// on both sides: tq_tex_parameter on tarq, glTexParameteri on Mesa.
// --fog-alpha draws the same frames with exp fog and the alpha test on in
// both renderers (bench::use_fog_alpha, mesa_scene::use_fog_alpha).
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
constexpr double target_equal_threads = 0.5;  // tarq / llvmpipe at every size and equal thread counts
constexpr double target_all_cores = 0.25;     // tarq / llvmpipe on all cores, at the two largest sizes
constexpr double target_memory_floor = 1.3;   // tarq / memory floor at the largest size, on one thread

// 1, 2, 4, 8 and one per online core, without repeats, in rising order.
std::vector<int> thread_counts() {
    std::vector<int> n{1, 2, 4, 8};
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (cores > 0) n.push_back(static_cast<int>(cores));
    std::sort(n.begin(), n.end());
    n.erase(std::unique(n.begin(), n.end()), n.end());
    return n;
}

struct options {
    int frames = 100;
    int warmup = 10;
    bool child = false;
    bool filtered = false;
    bool fog_alpha = false;  // --fog-alpha: exp fog and the alpha test on both sides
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
    for (int i = 0; i < o.warmup; ++i, t += frame_period_ms) frame(t);
    for (int i = 0; i < o.frames; ++i, t += frame_period_ms) {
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
// With more than one thread (the count tq_set_thread_count was given last)
// each fill and the copy are cut into rows shared out by tq_parallel_rows.
template <bool Streaming>
double memory_floor_ms(const options &o, band_size s, std::vector<double> &times) {
    const std::size_t n = static_cast<std::size_t>(s.w) * s.h;
    std::vector<uint32_t> colour(n, 1), depth(n, 1), out(n, 1);  // touched before timing
    struct job {
        uint32_t *p;
        const uint32_t *from;  // null: fill with v
        uint32_t v;
        std::size_t row;
    };
    auto rows = [](void *ctx, int lo, int hi) {
        const job &j = *static_cast<const job *>(ctx);
        uint32_t *p = j.p + static_cast<std::size_t>(lo) * j.row;
        const std::size_t n = static_cast<std::size_t>(hi - lo) * j.row;
        if (j.from != nullptr) {
            std::memcpy(p, j.from + static_cast<std::size_t>(lo) * j.row, n * sizeof(uint32_t));
        } else if constexpr (Streaming) {
            std::size_t i = 0;
            while (i < n && (reinterpret_cast<std::uintptr_t>(p + i) & 15) != 0) p[i++] = j.v;
            const __m128i x = _mm_set1_epi32(static_cast<int>(j.v));
            for (; i + 4 <= n; i += 4) _mm_stream_si128(reinterpret_cast<__m128i *>(p + i), x);
            _mm_sfence();
            for (; i < n; ++i) p[i] = j.v;
        } else {
            std::fill_n(p, n, j.v);
        }
    };
    const std::size_t row = static_cast<std::size_t>(s.w);
    job clear_colour{colour.data(), nullptr, 0u, row}, clear_depth{depth.data(), nullptr, 0x10000u, row};
    job copy{out.data(), colour.data(), 0u, row};
    return median_frame_ms(o, times, [&](unsigned) {
        for (int pass = 0; pass < 2; ++pass) {
            tq_parallel_rows(0, s.h, rows_worth_a_thread(s.w), rows, &clear_colour);
            tq_parallel_rows(0, s.h, rows_worth_a_thread(s.w), rows, &clear_depth);  // depth 1.0 in 16.16
            benchmark::ClobberMemory();
        }
        tq_parallel_rows(0, s.h, rows_worth_a_thread(s.w), rows, &copy);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
}

// Every texture of the context filtered linearly both ways.
void linear_textures() {
    const int bound = state.bound_tex;
    for (int id = 1; id < TQ_MAX_TEXTURES; ++id) {
        if (!tq_is_texture(id)) continue;
        tq_bind_texture(TQ_TEXTURE_2D, id);
        tq_tex_parameter(TQ_TEXTURE_MIN_FILTER, TQ_LINEAR);
        tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
    }
    tq_bind_texture(TQ_TEXTURE_2D, bound);
}

double tarq_ms(const options &o, band_size s, int threads, std::vector<double> &times, std::vector<uint32_t> &out,
               bool precise = false) {
    bench::tarq_set_up(s.w, s.h, false, precise);
    if (o.filtered) linear_textures();
    bench::use_fog_alpha(o.fog_alpha);
    tq_set_thread_count(threads);
    const uint32_t *buf = tq_get_pixel_data();
    if (buf == nullptr) {
        std::fprintf(stderr, "compare_mesa: tarq has no %dx%d buffer\n", s.w, s.h);
        std::exit(1);
    }
    // The read-back is a memcpy of the rows, shared out over the same
    // threads through tq_parallel_rows.
    struct copy_job {
        uint32_t *to;
        const uint32_t *from;
        std::size_t row;
    } copy{out.data(), buf, static_cast<std::size_t>(s.w)};
    auto copy_rows = [](void *ctx, int lo, int hi) {
        const copy_job &j = *static_cast<const copy_job *>(ctx);
        const std::size_t at = static_cast<std::size_t>(lo) * j.row;
        std::memcpy(j.to + at, j.from + at, static_cast<std::size_t>(hi - lo) * j.row * sizeof(uint32_t));
    };
    return median_frame_ms(o, times, [&](unsigned t) {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        floor_pass(t);
        tq_clear(TQ_COLOR_BUFFER_BIT);
        cube_pass(t);
        tq_finish();  // as glReadPixels waits for llvmpipe
        tq_parallel_rows(0, s.h, rows_worth_a_thread(s.w), copy_rows, &copy);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
}

double mesa_ms(const options &o, band_size s, std::vector<double> &times, std::vector<uint32_t> &out) {
    if (!mesa_scene::open(s.w, s.h, o.filtered)) std::exit(1);
    if (o.fog_alpha) mesa_scene::use_fog_alpha();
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
    const unsigned t = 100 * frame_period_ms;
    std::vector<uint32_t> tq_floor(n), tq_cube(n), gl_floor(n), gl_cube(n);

    bench::tarq_set_up(s.w, s.h, false);
    if (o.filtered) linear_textures();
    tq_clear(TQ_COLOR_BUFFER_BIT);
    floor_pass(t);
    std::memcpy(tq_floor.data(), tq_get_pixel_data(), n * sizeof(uint32_t));
    tq_clear(TQ_COLOR_BUFFER_BIT);
    cube_pass(t);
    std::memcpy(tq_cube.data(), tq_get_pixel_data(), n * sizeof(uint32_t));

    if (!mesa_scene::open(s.w, s.h, o.filtered)) std::exit(1);
    mesa_scene::clear();
    mesa_scene::floor_pass(t);
    mesa_scene::read_back(gl_floor.data());
    mesa_scene::clear();
    mesa_scene::cube_pass(t);
    mesa_scene::read_back(gl_cube.data());
    mesa_scene::close();

    const double f_tq = covered_fraction(tq_floor.data(), n), f_gl = covered_fraction(gl_floor.data(), n);
    const double c_tq = covered_fraction(tq_cube.data(), n), c_gl = covered_fraction(gl_cube.data(), n);
    std::printf(
        "picture check at %dx%d, t = %u ms: band covered by the floor tarq %.1f%% mesa %.1f%%, "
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

// Runs this program as a child with LP_NUM_THREADS=lp and reads its
// figures: ms[i] for sizes[i]; threads gets the child's thread count. False
// when the child fails or does not report every size.
bool llvmpipe_figures(const options &o, int lp, double ms[size_count], int *threads) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fd[0]);
        dup2(fd[1], STDOUT_FILENO);
        close(fd[1]);
        setenv("LP_NUM_THREADS", std::to_string(lp).c_str(), 1);
        const std::string frames = std::to_string(o.frames), warmup = std::to_string(o.warmup);
        char *argv[9] = {const_cast<char *>("compare_mesa"), const_cast<char *>("--child"),
                         const_cast<char *>("--frames"), const_cast<char *>(frames.c_str()),
                         const_cast<char *>("--warmup"), const_cast<char *>(warmup.c_str())};
        int argc = 6;
        if (o.filtered) argv[argc++] = const_cast<char *>("--filtered");
        if (o.fog_alpha) argv[argc++] = const_cast<char *>("--fog-alpha");
        argv[argc] = nullptr;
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
        } else if (a == "--filtered") {
            o->filtered = true;
        } else if (a == "--fog-alpha") {
            o->fog_alpha = true;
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
        std::fputs("usage: compare_mesa [--frames N] [--warmup N] [--dump DIR] [--filtered] [--fog-alpha]\n", stderr);
        return 2;
    }
    if (o.child) return run_child(o);

    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    if (!check_pictures(o)) return 1;

    // One size after another, every thread count of tarq and the floor;
    // then each llvmpipe count in a child over all sizes.
    const std::vector<int> counts = thread_counts();
    const std::size_t nc = counts.size();
    std::vector<double> times(o.frames);
    std::vector<uint32_t> out;
    std::vector<double> floor_ms(size_count * 2), stream_ms(size_count * 2);  // [size][one, all]
    std::vector<double> tq(size_count * nc), lp(size_count * nc);             // [size][count]
    std::vector<double> tq_p(size_count);                                     // -p on one thread
    std::string renderer;
    for (int i = 0; i < size_count; ++i) {
        const band_size s = sizes[i];
        out.assign(static_cast<std::size_t>(s.w) * s.h, 0);
        for (std::size_t c = 0; c < nc; ++c) tq[i * nc + c] = tarq_ms(o, s, counts[c], times, out);
        tq_p[i] = tarq_ms(o, s, 1, times, out, true);
        for (int k = 0; k < 2; ++k) {
            tq_set_thread_count(k == 0 ? 1 : counts.back());
            floor_ms[i * 2 + k] = memory_floor_ms<false>(o, s, times);
            stream_ms[i * 2 + k] = memory_floor_ms<true>(o, s, times);
        }
        tq_set_thread_count(1);
    }
    std::vector<int> lp_threads(nc);
    for (std::size_t c = 0; c < nc; ++c) {
        double ms[size_count];
        if (!llvmpipe_figures(o, counts[c], ms, &lp_threads[c])) {
            std::fprintf(stderr, "compare_mesa: the llvmpipe run with LP_NUM_THREADS=%d failed\n", counts[c]);
            return 1;
        }
        for (int i = 0; i < size_count; ++i) lp[i * nc + c] = ms[i];
    }
    if (mesa_scene::open(sizes[0].w, sizes[0].h)) {
        renderer = mesa_scene::renderer();
        mesa_scene::close();
    }

    std::printf("\nrenderer: %s; online CPUs (nproc): %ld\n", renderer.c_str(), cpus);
    std::printf("process threads of the llvmpipe children:");
    for (std::size_t c = 0; c < nc; ++c) std::printf(" %d with LP_NUM_THREADS=%d%s", lp_threads[c], counts[c],
                                                     c + 1 < nc ? "," : "\n");
    std::printf("frame: clear, floor pass, clear, cube pass, colour read-back; median of %d frames after %d warm-up\n",
                o.frames, o.warmup);
    std::printf(
        "memory floor: colour and depth filled twice, colour copied once, same byte counts, on 1 thread\n"
        "  and on %d; floor = std::fill_n + memcpy, stream = non-temporal fills + memcpy\n\n",
        counts.back());
    std::printf("%-10s %7s %9s %9s %9s\n", "band", "threads", "tarq ms", "lp ms", "tarq/lp");
    for (int i = 0; i < size_count; ++i)
        for (std::size_t c = 0; c < nc; ++c) {
            const std::string name = std::to_string(sizes[i].w) + "x" + std::to_string(sizes[i].h);
            const double t = tq[i * nc + c], l = lp[i * nc + c];
            std::printf("%-10s %7d %9.3f %9.3f %9.2f\n", name.c_str(), counts[c], t, l, t / l);
        }
    std::printf("\n%-10s %9s %9s %10s %10s %10s %10s\n", "band", "floor j1", "stream j1", "floor jN", "stream jN",
                "tarq/fl j1", "tarq/fl jN");
    for (int i = 0; i < size_count; ++i) {
        const std::string name = std::to_string(sizes[i].w) + "x" + std::to_string(sizes[i].h);
        std::printf("%-10s %9.3f %9.3f %10.3f %10.3f %10.2f %10.2f\n", name.c_str(), floor_ms[i * 2],
                    stream_ms[i * 2], floor_ms[i * 2 + 1], stream_ms[i * 2 + 1], tq[i * nc] / floor_ms[i * 2],
                    tq[i * nc + nc - 1] / floor_ms[i * 2 + 1]);
    }
    std::printf("\n-p: the same frame with clipping, perspective correction and sub-pixel precision, on one thread\n");
    std::printf("%-10s %9s %9s %12s\n", "band", "-p j1 ms", "lp jN ms", "-p j1/lp jN");
    for (int i = 0; i < size_count; ++i) {
        const std::string name = std::to_string(sizes[i].w) + "x" + std::to_string(sizes[i].h);
        std::printf("%-10s %9.3f %9.3f %12.2f\n", name.c_str(), tq_p[i], lp[i * nc + nc - 1], tq_p[i] / lp[i * nc + nc - 1]);
    }

    std::printf("\ntargets:\n");
    double worst_equal = 0, worst_all = 0;
    for (int i = 0; i < size_count; ++i)
        for (std::size_t c = 0; c < nc; ++c) worst_equal = std::max(worst_equal, tq[i * nc + c] / lp[i * nc + c]);
    for (int i = size_count - 2; i < size_count; ++i)
        worst_all = std::max(worst_all, tq[i * nc + nc - 1] / lp[i * nc + nc - 1]);
    double worst_precise = 0;
    for (int i = 0; i < size_count; ++i) worst_precise = std::max(worst_precise, tq_p[i] / lp[i * nc + nc - 1]);
    const int last = size_count - 1;
    const double mem = tq[last * nc] / floor_ms[last * 2];
    std::printf("  tarq <= %.2f x llvmpipe at every size and equal thread counts: %s (largest ratio %.2f)\n",
                target_equal_threads, verdict(worst_equal <= target_equal_threads), worst_equal);
    std::printf("  tarq <= %.2f x llvmpipe on all %d cores at %dx%d and %dx%d: %s (largest ratio %.2f)\n",
                target_all_cores, counts.back(), sizes[last - 1].w, sizes[last - 1].h, sizes[last].w, sizes[last].h,
                verdict(worst_all <= target_all_cores), worst_all);
    std::printf("  tarq -p on one thread < llvmpipe on all %d cores at every size: %s (largest ratio %.2f)\n",
                counts.back(), verdict(worst_precise < 1.0), worst_precise);
    std::printf("  tarq on one thread within %.1fx of the one-thread memory floor at %dx%d: %s (%.2fx)\n",
                target_memory_floor, sizes[last].w, sizes[last].h, verdict(mem <= target_memory_floor), mem);
    return 0;
}
