// Frame benchmark: the whole frame as redraw draws it (both passes, the band
// copy and the slime compositor, into an off-screen surface), and each of
// its parts on its own, at four window sizes (16:9, so the band is the
// whole window). The frame is timed at 1, 2, 4 and 8 threads and one per
// online core, the parts at one thread and one per core, beside the memory
// floor: the frame's two clears and its band copy as plain fills and a
// memcpy shared out over the same threads.
//
// Every case reports the time per call (the Time column, in ms, and the
// counter time_per_frame) and the band pixels handled per second
// (band_px, vp_x * vp_y per call). Cases are registered size by size so the
// scene is set up once per size; the surface needs no video initialisation.
// Case names are <case>/<width>x<height>/j<threads>. Summary tables of the
// medians follow the usual output.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "demo.h"
#include "scene_clock.h"
#include <tarq/tarq.h>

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

// 1, 2, 4, 8 and one per online core, without repeats, in rising order.
std::vector<int> thread_counts() {
    std::vector<int> n{1, 2, 4, 8};
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores > 0) n.push_back(cores);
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

void set_counters(benchmark::State &st) {
    const double band = static_cast<double>(vp_x) * vp_y;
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

// The memory floor of a frame: the bytes of its two colour clears and of
// its band copy, as plain fills and a memcpy over the same threads, with
// nothing drawn. What the frame cannot go below at this machine's
// bandwidth.
struct floor_job {
    uint32_t *colour;
    uint32_t *surface;
    std::size_t pitch;
};

void floor_rows(void *ctx, int lo, int hi) {
    const floor_job &j = *static_cast<const floor_job *>(ctx);
    const std::size_t w = static_cast<std::size_t>(vp_x);
    for (int r = lo; r < hi; ++r) std::fill_n(j.colour + r * w, w, 0u);
}

void copy_rows(void *ctx, int lo, int hi) {
    const floor_job &j = *static_cast<const floor_job *>(ctx);
    const std::size_t w = static_cast<std::size_t>(vp_x);
    for (int r = lo; r < hi; ++r) std::memcpy(j.surface + (band_top + r) * j.pitch, j.colour + r * w, w * 4);
}

void bm_memory_floor(benchmark::State &st, bench_case c) {
    use_case(c);
    floor_job j{tq_get_pixel_data(), static_cast<uint32_t *>(surface->pixels),
                static_cast<std::size_t>(surface->pitch) / sizeof(uint32_t)};
    for (auto _ : st) {
        tq_parallel_rows(0, vp_y, rows_worth_a_thread(vp_x), &floor_rows, &j);
        tq_parallel_rows(0, vp_y, rows_worth_a_thread(vp_x), &floor_rows, &j);
        tq_parallel_rows(0, vp_y, rows_worth_a_thread(vp_x), &copy_rows, &j);
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

// The usual console table, then two summaries of the medians (or single
// runs) in ms: each part at one thread and at one per core, and the whole
// frame at every thread count with its speed-up and the memory floor.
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

        std::printf(
            "\nwhole frame, ms per call by thread count; speed-up of the most threads over one;\n"
            "floor: two colour clears and the band copy as plain fills and memcpy, same threads\n");
        std::printf("%-10s", "window");
        for (int n : counts) std::printf(" %8s%-3d", "j", n);
        std::printf(" %8s %9s %9s\n", "speed-up", "floor j1", "floor jN");
        for (const window_size &s : sizes) {
            const std::string key = size_key(s);
            if (!has(key, "frame", 1)) continue;
            std::printf("%-10s", key.c_str());
            for (int n : counts) print_cell(key, "frame", n, " %11.3f", " %11s");
            if (has(key, "frame", counts.back()))
                std::printf(" %7.2fx", cells_[key]["frame"][1] / cells_[key]["frame"][counts.back()]);
            else
                std::printf(" %8s", "-");
            print_cell(key, "memory_floor", 1, " %9.3f", " %9s");
            print_cell(key, "memory_floor", counts.back(), " %9.3f", " %9s");
            std::printf("\n");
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
        {"memory_floor", bm_memory_floor, false},
    };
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

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (surface != nullptr) SDL_FreeSurface(surface);
    tq_destroy();
    return 0;
}
