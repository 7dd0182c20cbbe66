// Frame benchmark: the whole frame as redraw draws it (both passes, the band
// copy and the slime compositor, into an off-screen surface), and each of
// its parts on its own, at four window sizes (16:9, so the band is the
// whole window). The frame is timed at 1, 2, 4 and 8 threads and one per
// CPU the process may use (the default count), the parts at one thread and
// the default count (every count with BENCH_EVERY_COUNT=1). The library's
// part of the frame (the frame without the compositor) is timed beside its
// memory floor: the same bytes (colour and depth buffers filled twice, the
// colour buffer copied once) with nothing drawn, as plain and as streaming
// fills, shared out over the same threads.
//
// Every case reports the time per call (the Time column, in ms, and the
// counter time_per_frame) and the band pixels handled per second
// (band_px, vp_x * vp_y per call). Cases are registered size by size so the
// scene is set up once per size; the surface needs no video initialisation.
// Case names are <case>/<width>x<height>/j<threads>. Summary tables of the
// medians follow the usual output.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sched.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "demo.h"
#include "mesh_scenes.h"
#include "scene_clock.h"
#include <tarq/tarq.h>
#if OMBRIX_BENCH_LLVMPIPE
#include "mesh_gl.h"
#endif

namespace {

constexpr double frame_budget_ms = frame_period_ms;  // the main loop draws at most once a period

struct window_size {
    int w, h;
};
constexpr window_size sizes[] = {{640, 360}, {1280, 720}, {1920, 1080}, {3840, 2160}};

struct bench_case {
    window_size size;
    int threads;
};

// The CPUs this process may run on (its affinity, as taskset sets it): the
// library's default count, tq_set_thread_count(0).
int allowed_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// 1, 2, 4 and 8 below the default count, and the default count itself,
// without repeats, in rising order.
std::vector<int> thread_counts() {
    const int all = allowed_cpus();
    std::vector<int> n{all};
    for (int k : {1, 2, 4, 8})
        if (k < all) n.push_back(k);
    std::sort(n.begin(), n.end());
    n.erase(std::unique(n.begin(), n.end()), n.end());
    return n;
}
int all_cores() { return thread_counts().back(); }

SDL_Surface *surface = nullptr;
int set_w = 0, set_h = 0;
bool set_precise = false;
unsigned clock_ms = 0;  // the demo clock, advanced one frame interval per frame

// Sets the scene up for a w x h window unless it already is, and renders
// one full turn of the slime ring so that every slot has been written (its
// pages touched) before anything is timed.
void use_size(int w, int h, bool precise = false) {
    if (w == set_w && h == set_h && precise == set_precise) return;
    if (surface != nullptr) SDL_FreeSurface(surface);
    bench::tarq_set_up(w, h, true, precise);
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (surface == nullptr || tq_get_pixel_data() == nullptr) {
        std::fprintf(stderr, "bench_frame: cannot set up a %dx%d scene\n", w, h);
        std::exit(1);
    }
    SDL_FillRect(surface, nullptr, 0x60);
    for (int i = 0; i < slime_frames; ++i, clock_ms += frame_period_ms) render_frame(surface, clock_ms);
    set_w = w;
    set_h = h;
    set_precise = precise;
}

void set_counters(benchmark::State &st, double band = static_cast<double>(vp_x) * vp_y) {
    st.counters["time_per_frame"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    st.counters["band_px"] = benchmark::Counter(static_cast<double>(st.iterations()) * band, benchmark::Counter::kIsRate);
}

// Sets the scene up for the case's size and its thread count, with the
// demo's -p (clipping, perspective correction and sub-pixel precision) when
// precise.
void use_case(const bench_case &c, bool precise = false) {
    use_size(c.size.w, c.size.h, precise);
    tq_set_thread_count(c.threads);
}

// The whole frame, with the demo's -p when Precise.
template <bool Precise>
void bm_frame(benchmark::State &st, bench_case c) {
    use_case(c, Precise);
    for (auto _ : st) {
        render_frame(surface, clock_ms);
        clock_ms += frame_period_ms;
    }
    benchmark::DoNotOptimize(surface->pixels);
    set_counters(st);
}

// The whole frame with exp fog and the alpha test on (bench::use_fog_alpha),
// which every polygon then draws through the pixel tests' stage.
void bm_frame_fog_alpha(benchmark::State &st, bench_case c) {
    use_case(c);
    bench::use_fog_alpha(true);
    for (auto _ : st) {
        render_frame(surface, clock_ms);
        clock_ms += frame_period_ms;
    }
    bench::use_fog_alpha(false);
    benchmark::DoNotOptimize(surface->pixels);
    set_counters(st);
}

// One of the frame's two passes, without its clear, drawn to the end
// (with several threads it is queued, then drawn by tq_finish).
template <void (*Pass)(unsigned)>
void bm_pass(benchmark::State &st, bench_case c) {
    use_case(c);
    for (auto _ : st) {
        Pass(clock_ms);
        tq_finish();
        clock_ms += frame_period_ms;
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

void bm_band_copy(benchmark::State &st, bench_case c) {
    use_case(c);
    const uint32_t *buf = tq_get_pixel_data();
    for (auto _ : st) {
        copy_band(surface_view(surface), buf);
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

// The compositor alone, called as render_frame calls it, on a colour
// buffer that holds the cube of the current frame.
void bm_compositor(benchmark::State &st, bench_case c) {
    use_case(c);
    tq_clear(TQ_COLOR_BUFFER_BIT);
    cube_pass(clock_ms);
    const uint32_t *buf = tq_get_pixel_data();
    const int hoff = (xres - slime_vp_x) / 2;
    // The band rows inside the surface, as render_frame finds them.
    const int first = std::max(0, -band_top);
    const int rows = std::max(0, std::min(vp_y, surface->h - band_top) - first);
    const int cols = std::max(0, std::min(slime_vp_x, surface->w - hoff));
    const std::size_t pitch = static_cast<std::size_t>(surface->pitch) / sizeof(uint32_t);
    uint32_t *dst = static_cast<uint32_t *>(surface->pixels) + static_cast<std::size_t>(band_top + first) * pitch + hoff;
    for (auto _ : st) {
        slime(dst, pitch, buf + hoff, first, rows, cols);
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

void bm_clear(benchmark::State &st, bench_case c) {
    use_case(c);
    for (auto _ : st) {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        tq_finish();
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

// The library's part of the frame, as render_frame draws it without the
// demo's compositor: clear, floor pass, read-back (the band copy), clear,
// cube pass, read to the end.
void bm_library_frame(benchmark::State &st, bench_case c) {
    use_case(c);
    const pixel_view view = surface_view(surface);
    for (auto _ : st) {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        floor_pass(clock_ms);
        if (const uint32_t *buf = tq_get_pixel_data()) copy_band(view, buf);
        tq_clear(TQ_COLOR_BUFFER_BIT);
        cube_pass(clock_ms);
        tq_finish();
        clock_ms += frame_period_ms;
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

// The memory floor of the library frame: its bytes with nothing drawn. The
// colour and depth buffers filled twice (each clear writes both) and the
// colour buffer copied once into the surface, shared out over the same
// threads. What the frame cannot go below at this machine's bandwidth:
// memory_floor with plain fills, memory_floor_stream with streaming
// (non-temporal) stores for the fills, the fastest way this machine has of
// writing memory that is not read back soon.
struct floor_job {
    uint32_t *colour;
    uint32_t *depth;
    uint32_t *surface;
    std::size_t pitch;
};

template <bool Streaming>
void fill_row(uint32_t *p, std::size_t n) {
#if defined(__SSE2__)
    if constexpr (Streaming) {
        std::size_t i = 0;
        for (; i < n && (reinterpret_cast<std::uintptr_t>(p + i) & 15) != 0; ++i) p[i] = 0;
        const __m128i z = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) _mm_stream_si128(reinterpret_cast<__m128i *>(p + i), z);
        for (; i < n; ++i) p[i] = 0;
        return;
    }
#endif
    std::fill_n(p, n, 0u);
}

template <bool Streaming>
void floor_rows(void *ctx, int lo, int hi) {
    const floor_job &j = *static_cast<const floor_job *>(ctx);
    const std::size_t w = static_cast<std::size_t>(vp_x);
    for (int r = lo; r < hi; ++r) {
        fill_row<Streaming>(j.colour + r * w, w);
        if (j.depth != nullptr) fill_row<Streaming>(j.depth + r * w, w);
    }
#if defined(__SSE2__)
    if constexpr (Streaming) _mm_sfence();
#endif
}

void copy_rows(void *ctx, int lo, int hi) {
    const floor_job &j = *static_cast<const floor_job *>(ctx);
    const std::size_t w = static_cast<std::size_t>(vp_x);
    for (int r = lo; r < hi; ++r) std::memcpy(j.surface + (band_top + r) * j.pitch, j.colour + r * w, w * 4);
}

template <bool Streaming>
void bm_memory_floor(benchmark::State &st, bench_case c) {
    use_case(c);
    // The depth words are 32 bits, as the colour words.
    static_assert(sizeof(fixed) == sizeof(uint32_t));
    floor_job j{tq_get_pixel_data(), reinterpret_cast<uint32_t *>(state.fb.zbuffer),
                static_cast<uint32_t *>(surface->pixels), static_cast<std::size_t>(surface->pitch) / sizeof(uint32_t)};
    for (auto _ : st) {
        tq_parallel_rows(0, vp_y, rows_worth_a_thread(vp_x), &floor_rows<Streaming>, &j);
        tq_parallel_rows(0, vp_y, rows_worth_a_thread(vp_x), &floor_rows<Streaming>, &j);
        tq_parallel_rows(0, vp_y, rows_worth_a_thread(vp_x), &copy_rows, &j);
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

// ---- The mesh scenes (mesh_scenes.h) -------------------------------------

enum class mesh_kind { gears_flat,
                       gears_smooth,
                       large };

const bench::mesh_scene &scene_of(mesh_kind k) {
    return k == mesh_kind::large ? bench::large_scene() : bench::gears_scene();
}
bool smooth_of(mesh_kind k) { return k == mesh_kind::gears_smooth; }

// The read-back of a mesh frame: the colour buffer copied into a
// program's buffer, shared out over the threads as the demo's band copy.
struct read_back_job {
    uint32_t *to;
    const uint32_t *from;
    std::size_t row;
};

void read_back_rows(void *ctx, int lo, int hi) {
    const read_back_job &j = *static_cast<const read_back_job *>(ctx);
    const std::size_t at = static_cast<std::size_t>(lo) * j.row;
    std::memcpy(j.to + at, j.from + at, static_cast<std::size_t>(hi - lo) * j.row * sizeof(uint32_t));
}

// tarq set up for a mesh scene at w x h: the demo's context, then depth
// test on, no culling or texture, the scene's light and shading.
void use_mesh(const bench_case &c, mesh_kind k, bool precise) {
    bench::tarq_set_up(c.size.w, c.size.h, false, precise);
    set_w = 0;  // the demo's scene is set up again by the next frame case
    tq_set_thread_count(c.threads);
    tq_enable(TQ_DEPTH_TEST);
    tq_depth_mask(1);
    tq_disable(TQ_CULL_FACE);
    tq_disable(TQ_TEXTURE_2D);
    tq_shade_model(smooth_of(k) ? TQ_SMOOTH : TQ_FLAT);
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();
    const float light_pos[4] = {-50.0, 50.0, 100.0, 1.0};
    tq_light(TQ_LIGHT0, TQ_POSITION, light_pos);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 0.0};
    tq_light_modelv(TQ_LIGHT_MODEL_AMBIENT, ambient);
}

void draw_mesh(const bench::mesh_scene &s, bool smooth, unsigned t) {
    for (const bench::mesh_object &o : s.objects) {
        tq_load_identity();
        tq_translate(0, 0, -s.distance);
        tq_rotate(s.tilt, 1, 0, 0);
        tq_rotate(s.yaw, 0, 1, 0);
        tq_translate(o.x, o.y, o.z);
        tq_rotate(bench::turn_degrees(o, t), 0, 0, 1);
        const float diffuse[4] = {o.colour[0], o.colour[1], o.colour[2], 1.0};
        const float specular[4] = {0, 0, 0, 0};
        tq_materialv(TQ_AMBIENT_AND_DIFFUSE, diffuse);
        tq_materialv(TQ_SPECULAR, specular);
        tq_color3(o.colour[0], o.colour[1], o.colour[2]);
        tq_begin(TQ_QUADS);
        for (const bench::mesh_quad &q : o.quads)
            for (int i = 0; i < 4; ++i) {
                const float *n = smooth ? q.vert[i] : q.face;
                tq_normal(n[0], n[1], n[2]);
                tq_vertex(q.p[i][0], q.p[i][1], q.p[i][2]);
            }
        tq_end();
    }
}

// One mesh frame on tarq: clear of colour and depth, the scene, the
// colour buffer read back (which waits for the queue, as glReadPixels
// waits for llvmpipe).
template <mesh_kind K, bool Precise>
void bm_mesh(benchmark::State &st, bench_case c) {
    use_mesh(c, K, Precise);
    std::vector<uint32_t> out(static_cast<std::size_t>(c.size.w) * c.size.h);
    const bench::mesh_scene &scene = scene_of(K);
    for (auto _ : st) {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        draw_mesh(scene, smooth_of(K), clock_ms);
        read_back_job j{out.data(), tq_get_pixel_data(), static_cast<std::size_t>(c.size.w)};
        tq_parallel_rows(0, c.size.h, rows_worth_a_thread(c.size.w), &read_back_rows, &j);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        clock_ms += frame_period_ms;
    }
    set_counters(st, static_cast<double>(c.size.w) * c.size.h);
}

#if OMBRIX_BENCH_LLVMPIPE
// The same frame on Mesa's llvmpipe, whose thread count is LP_NUM_THREADS,
// read once per process (see main).
template <mesh_kind K>
void bm_mesh_llvmpipe(benchmark::State &st, bench_case c) {
    if (!mesh_gl::open(c.size.w, c.size.h, smooth_of(K))) {
        st.SkipWithError("no OSMesa context");
        return;
    }
    std::vector<uint32_t> out(static_cast<std::size_t>(c.size.w) * c.size.h);
    const bench::mesh_scene &scene = scene_of(K);
    for (auto _ : st) {
        mesh_gl::frame(scene, clock_ms, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        clock_ms += frame_period_ms;
    }
    mesh_gl::close();
    set_counters(st, static_cast<double>(c.size.w) * c.size.h);
}

// Words of a picture that are not 0: the pixels something was drawn on.
double covered_fraction(const std::vector<uint32_t> &pix) {
    std::size_t c = 0;
    for (uint32_t p : pix) c += p != 0;
    return static_cast<double>(c) / static_cast<double>(pix.size());
}

// A picture of 0xAARRGGBB words as a binary PPM; bottom_up for OpenGL's.
void write_ppm(const std::string &path, const std::vector<uint32_t> &pix, int w, int h, bool bottom_up) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pix[static_cast<std::size_t>(bottom_up ? h - 1 - y : y) * w + x];
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, f);
        }
    std::fclose(f);
}

// Draws each mesh scene once with both renderers at 640x360 and compares
// how much of the window each covers: the pictures differ in detail (Mesa
// lights by OpenGL's equation), but a scene set up differently shows as a
// different coverage. With BENCH_DUMP=DIR the pictures are written there.
bool check_mesh_pictures() {
    const int w = 640, h = 360;
    const unsigned t = 100 * frame_period_ms;
    const char *dump = std::getenv("BENCH_DUMP");
    bool ok = true;
    for (mesh_kind k : {mesh_kind::gears_flat, mesh_kind::gears_smooth, mesh_kind::large}) {
        const char *name = k == mesh_kind::large ? "large" : smooth_of(k) ? "gears_smooth"
                                                                          : "gears_flat";
        std::vector<uint32_t> tq(static_cast<std::size_t>(w) * h), gl(tq.size());
        use_mesh({{w, h}, 1}, k, false);
        tq_clear(TQ_COLOR_BUFFER_BIT);
        draw_mesh(scene_of(k), smooth_of(k), t);
        std::memcpy(tq.data(), tq_get_pixel_data(), tq.size() * sizeof(uint32_t));
        if (!mesh_gl::open(w, h, smooth_of(k))) return false;
        mesh_gl::frame(scene_of(k), t, gl.data());
        mesh_gl::close();
        const double a = covered_fraction(tq), b = covered_fraction(gl);
        std::printf("picture check, %s at %dx%d (%d quads): covered by tarq %.1f%%, by llvmpipe %.1f%%\n", name, w, h,
                    bench::quad_count(scene_of(k)), 100 * a, 100 * b);
        if (!(a > 0 && b > 0 && std::abs(a - b) <= 0.05 * std::max(a, b))) ok = false;
        if (dump != nullptr) {
            write_ppm(std::string(dump) + "/tarq_" + name + ".ppm", tq, w, h, false);
            write_ppm(std::string(dump) + "/mesa_" + name + ".ppm", gl, w, h, true);
        }
    }
    if (!ok) std::fputs("bench_frame: the two renderers do not draw the same mesh scenes\n", stderr);
    std::fflush(stdout);
    return ok;
}
#endif

// The usual console table, then two summaries of the medians (or single
// runs) in ms: each part at one thread and at one per core, and the whole
// frame at every thread count with its speed-up, and the library frame
// beside its memory floor.
class summary_reporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that logs stay plain text.
    summary_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!single && !median) continue;
            const std::string &name = r.run_name.function_name;  // "<case>/<w>x<h>/j<n>"
            const auto slash = name.find('/');
            const auto j = name.rfind("/j");
            if (slash == std::string::npos || j == std::string::npos || j <= slash) continue;
            const double ms = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(r.time_unit);
            cells_[name.substr(slash + 1, j - slash - 1)][name.substr(0, slash)][std::stoi(name.substr(j + 2))] = ms;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (cells_.empty()) return;
        static const char *const parts[] = {"frame", "frame_precise", "frame_fog_alpha", "floor_pass",
                                            "cube_pass", "band_copy", "compositor", "clear"};
        const std::vector<int> counts = thread_counts();
        std::printf("\nparts, ms per call (median when repeated); budget %.0f ms per frame\n", frame_budget_ms);
        std::printf("%-10s %7s", "window", "threads");
        for (const char *c : parts) std::printf(" %11s", c);
        std::printf(" %9s\n", "budget");
        for (const window_size &s : sizes)
            for (int n : {1, all_cores()}) {
                const std::string key = size_key(s);
                if (!has(key, "frame", n)) continue;
                std::printf("%-10s %7d", key.c_str(), n);
                for (const char *c : parts) print_cell(key, c, n, " %11.3f", " %11s");
                std::printf(" %8.1f%%\n", 100.0 * cells_[key]["frame"][n] / frame_budget_ms);
                if (n == all_cores()) break;
            }

        std::printf("\nwhole frame, ms per call by thread count; speed-up of the most threads over one\n");
        std::printf("%-10s", "window");
        for (int n : counts) std::printf(" %8s%-3d", "j", n);
        std::printf(" %8s\n", "speed-up");
        for (const window_size &s : sizes) {
            const std::string key = size_key(s);
            if (!has(key, "frame", 1)) continue;
            std::printf("%-10s", key.c_str());
            for (int n : counts) print_cell(key, "frame", n, " %11.3f", " %11s");
            if (has(key, "frame", counts.back()))
                std::printf(" %7.2fx", cells_[key]["frame"][1] / cells_[key]["frame"][counts.back()]);
            else
                std::printf(" %8s", "-");
            std::printf("\n");
        }

        // The library frame against the memory floor of its bytes, on the
        // same threads: the streaming floor is the lower bound.
        bool floor_header = false;
        for (const window_size &s : sizes)
            for (int n : {1, all_cores()}) {
                const std::string key = size_key(s);
                if (!has(key, "library_frame", n)) continue;
                if (!floor_header) {
                    std::printf(
                        "\nlibrary frame (clear, floor pass, band copy, clear, cube pass) against its memory floor\n"
                        "(colour and depth filled twice, colour copied once; plain and streaming fills), ms per call\n");
                    std::printf("%-10s %7s %9s %9s %9s %9s %9s\n", "window", "threads", "library", "floor", "stream",
                                "/floor", "/stream");
                    floor_header = true;
                }
                std::printf("%-10s %7d", key.c_str(), n);
                print_cell(key, "library_frame", n, " %9.3f", " %9s");
                print_cell(key, "memory_floor", n, " %9.3f", " %9s");
                print_cell(key, "memory_floor_stream", n, " %9.3f", " %9s");
                for (const char *f : {"memory_floor", "memory_floor_stream"})
                    if (has(key, f, n))
                        std::printf(" %8.2fx", cells_[key]["library_frame"][n] / cells_[key][f][n]);
                    else
                        std::printf(" %9s", "-");
                std::printf("\n");
                if (n == all_cores()) break;
            }

        // The default count against the best of the fixed counts, for every
        // case that ran at more than two counts (BENCH_EVERY_COUNT=1 runs
        // them all): the thread budget's promise is that the default is
        // never slower than one thread, and close to the best count.
        bool header = false;
        for (const window_size &s : sizes) {
            const std::string key = size_key(s);
            auto row = cells_.find(key);
            if (row == cells_.end()) continue;
            for (const auto &[name, by_count] : row->second) {
                if (by_count.size() < 3 || !by_count.count(1) || !by_count.count(all_cores())) continue;
                if (!header) {
                    std::printf("\ndefault count (j%d) against the fixed counts, ms per call\n", all_cores());
                    std::printf("%-10s %-21s %9s %9s %9s %9s %9s\n", "window", "case", "default", "j1", "best",
                                "at", "def/best");
                    header = true;
                }
                int best = 1;
                for (const auto &[n, ms] : by_count)
                    if (ms < by_count.at(best)) best = n;
                const double def = by_count.at(all_cores());
                std::printf("%-10s %-21s %9.3f %9.3f %9.3f %9d %9.2f\n", key.c_str(), name.c_str(), def, by_count.at(1),
                            by_count.at(best), best, def / by_count.at(best));
            }
        }

        // The mesh scenes beside llvmpipe: the counts this process ran
        // (llvmpipe at the one LP_NUM_THREADS it was started with).
        static const char *const scenes[] = {"gears_flat", "gears_smooth", "gears_smooth_precise", "large"};
        bool any = false;
        for (const window_size &s : sizes)
            for (const char *c : scenes) any = any || has(size_key(s), c, 1) || has(size_key(s), c, all_cores());
        if (any) {
            std::printf("\nmesh scenes, ms per frame (clear, scene, read-back); lp: llvmpipe at LP_NUM_THREADS\n");
            std::printf("%-10s %-21s %9s %9s %9s %9s %9s %9s\n", "window", "scene", "tarq j1", "lp j1", "j1 ratio",
                        "tarq jN", "lp jN", "jN ratio");
            for (const window_size &s : sizes)
                for (const char *c : scenes) {
                    const std::string key = size_key(s), lp = std::string("lp_") + c;
                    if (!has(key, c, 1) && !has(key, c, all_cores())) continue;
                    std::printf("%-10s %-21s", key.c_str(), c);
                    for (int n : {1, all_cores()}) {
                        print_cell(key, c, n, " %9.3f", " %9s");
                        print_cell(key, lp.c_str(), n, " %9.3f", " %9s");
                        if (has(key, c, n) && has(key, lp.c_str(), n))
                            std::printf(" %9.2f", cells_[key][c][n] / cells_[key][lp][n]);
                        else
                            std::printf(" %9s", "-");
                    }
                    std::printf("\n");
                }
        }
        std::fflush(stdout);
    }

private:
    static std::string size_key(const window_size &s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

    bool has(const std::string &key, const char *c, int n) {
        auto row = cells_.find(key);
        if (row == cells_.end()) return false;
        auto cell = row->second.find(c);
        return cell != row->second.end() && cell->second.count(n) != 0;
    }

    void print_cell(const std::string &key, const char *c, int n, const char *number, const char *none) {
        if (has(key, c, n))
            std::printf(number, cells_[key][c][n]);
        else
            std::printf(none, "-");
    }

    // size -> case -> threads -> ms
    std::map<std::string, std::map<std::string, std::map<int, double>>> cells_;
};

}  // namespace

int main(int argc, char **argv) {
    using case_fn = void (*)(benchmark::State &, bench_case);
    struct named_case {
        const char *name;
        case_fn fn;
        bool every_count;  // else at one thread and one per core only
    };
    static const named_case cases[] = {
        {"frame", bm_frame<false>, true},
        {"frame_precise", bm_frame<true>, false},
        {"frame_fog_alpha", bm_frame_fog_alpha, false},
        {"floor_pass", bm_pass<floor_pass>, false},
        {"cube_pass", bm_pass<cube_pass>, false},
        {"band_copy", bm_band_copy, false},
        {"compositor", bm_compositor, false},
        {"clear", bm_clear, false},
        {"library_frame", bm_library_frame, false},
        {"memory_floor", bm_memory_floor<false>, false},
        {"memory_floor_stream", bm_memory_floor<true>, false},
        {"gears_flat", bm_mesh<mesh_kind::gears_flat, false>, false},
        {"gears_smooth", bm_mesh<mesh_kind::gears_smooth, false>, false},
        {"gears_smooth_precise", bm_mesh<mesh_kind::gears_smooth, true>, false},
        {"large", bm_mesh<mesh_kind::large, false>, false},
    };
#if OMBRIX_BENCH_LLVMPIPE
    // llvmpipe reads LP_NUM_THREADS once, when its first context is made:
    // its cases run at that count only (one per core when it is unset), so
    // its one-thread figures come from a second run with LP_NUM_THREADS=1
    // (tools/bench.sh).
    if (std::getenv("LP_NUM_THREADS") == nullptr) setenv("LP_NUM_THREADS", std::to_string(all_cores()).c_str(), 1);
    const int lp_threads = std::max(1, std::atoi(std::getenv("LP_NUM_THREADS")));
    static const named_case lp_cases[] = {
        {"lp_gears_flat", bm_mesh_llvmpipe<mesh_kind::gears_flat>, false},
        {"lp_gears_smooth", bm_mesh_llvmpipe<mesh_kind::gears_smooth>, false},
        {"lp_large", bm_mesh_llvmpipe<mesh_kind::large>, false},
    };
#endif
    for (const window_size &s : sizes)
        for (const named_case &c : cases)
            for (int n : thread_counts()) {
                if (!c.every_count && n != 1 && n != all_cores() && !std::getenv("BENCH_EVERY_COUNT")) continue;
                const std::string name =
                    std::string(c.name) + "/" + std::to_string(s.w) + "x" + std::to_string(s.h) + "/j" + std::to_string(n);
                benchmark::RegisterBenchmark(name.c_str(), c.fn, bench_case{s, n})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
#if OMBRIX_BENCH_LLVMPIPE
    for (const window_size &s : sizes)
        for (const named_case &c : lp_cases) {
            const std::string name =
                std::string(c.name) + "/" + std::to_string(s.w) + "x" + std::to_string(s.h) + "/j" + std::to_string(lp_threads);
            benchmark::RegisterBenchmark(name.c_str(), c.fn, bench_case{s, lp_threads})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
#endif

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#if OMBRIX_BENCH_LLVMPIPE
    if (!check_mesh_pictures()) return 1;
#endif
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (surface != nullptr) SDL_FreeSurface(surface);
    tq_destroy();
    return 0;
}
