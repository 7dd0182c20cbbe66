// Frame benchmark: the whole frame as redraw draws it (both passes, the band
// copy and the slime compositor, into an off-screen surface), and each of
// its parts on its own, at four window sizes.
//
// Every case reports the time per call (the Time column, in ms, and the
// counter time_per_frame) and the band pixels handled per second
// (band_px, vp_x * vp_y per call). Cases are registered size by size so the
// scene is set up once per size; the surface needs no video initialisation.
// A summary table of the medians follows the usual output.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "demo.h"
#include "scene_clock.h"
#include <tarq/tarq.h>

namespace {

constexpr double frame_budget_ms = 27.0; // the main loop draws at most once every 27 ms

struct window_size {
    int w, h;
};
constexpr window_size sizes[] = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};

SDL_Surface *surface = nullptr;
int set_w = 0, set_h = 0;
bool set_precise = false;
unsigned clock_ms = 0; // the demo clock, advanced one frame interval per frame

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
    for (int i = 0; i < slime_frames; ++i, clock_ms += bench::frame_step_ms) render_frame(surface, clock_ms);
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

// The whole frame, with the demo's -p (clipping, perspective correction and
// sub-pixel precision) when Precise.
template <bool Precise>
void bm_frame(benchmark::State &st, window_size s) {
    use_size(s.w, s.h, Precise);
    for (auto _ : st) {
        render_frame(surface, clock_ms);
        clock_ms += bench::frame_step_ms;
    }
    benchmark::DoNotOptimize(surface->pixels);
    set_counters(st);
}

// One of the frame's two passes, without its clear.
template <void (*Pass)(unsigned)>
void bm_pass(benchmark::State &st, window_size s) {
    use_size(s.w, s.h);
    for (auto _ : st) {
        Pass(clock_ms);
        clock_ms += bench::frame_step_ms;
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

void bm_band_copy(benchmark::State &st, window_size s) {
    use_size(s.w, s.h);
    const uint32_t *buf = tq_get_pixel_data();
    for (auto _ : st) {
        copy_band(surface_view(surface), buf);
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

// The compositor alone, called as render_frame calls it, on a colour
// buffer that holds the cube of the current frame.
void bm_compositor(benchmark::State &st, window_size s) {
    use_size(s.w, s.h);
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

void bm_clear(benchmark::State &st, window_size s) {
    use_size(s.w, s.h);
    for (auto _ : st) {
        tq_clear(TQ_COLOR_BUFFER_BIT);
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

// The usual console table, then one line per size with the median (or the
// single run) of each case in ms, and the frame's share of the budget.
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
            const std::string &name = r.run_name.function_name; // "<case>/<w>x<h>"
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            const double ms = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(r.time_unit);
            cells_[name.substr(slash + 1)][name.substr(0, slash)] = ms;
            auto px = r.counters.find("band_px");
            if (name.compare(0, slash, "frame") == 0 && px != r.counters.end())
                mpx_[name.substr(slash + 1)] = px->second.value / 1e6;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (cells_.empty()) return;
        static const char *const cases[] = {"frame", "frame_precise", "floor_pass", "cube_pass", "band_copy",
                                            "compositor", "clear"};
        std::printf("\nsummary, ms per call (median when repeated); budget %.0f ms per frame\n", frame_budget_ms);
        std::printf("%-10s", "window");
        for (const char *c : cases) std::printf(" %13s", c);
        std::printf(" %12s %9s\n", "frame Mpx/s", "budget");
        for (const window_size &s : sizes) {
            const std::string key = std::to_string(s.w) + "x" + std::to_string(s.h);
            auto row = cells_.find(key);
            if (row == cells_.end()) continue;
            std::printf("%-10s", key.c_str());
            for (const char *c : cases) {
                auto cell = row->second.find(c);
                if (cell == row->second.end())
                    std::printf(" %13s", "-");
                else
                    std::printf(" %13.3f", cell->second);
            }
            auto frame = row->second.find("frame");
            auto mpx = mpx_.find(key);
            if (frame == row->second.end() || mpx == mpx_.end()) {
                std::printf(" %12s %9s\n", "-", "-");
                continue;
            }
            std::printf(" %12.1f %8.1f%%\n", mpx->second, 100.0 * frame->second / frame_budget_ms);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, std::map<std::string, double>> cells_; // size -> case -> ms
    std::map<std::string, double> mpx_;                          // size -> frame's band Mpx/s
};

}  // namespace

int main(int argc, char **argv) {
    using case_fn = void (*)(benchmark::State &, window_size);
    struct named_case {
        const char *name;
        case_fn fn;
    };
    static const named_case cases[] = {
        {"frame", bm_frame<false>},  {"frame_precise", bm_frame<true>}, {"floor_pass", bm_pass<floor_pass>},
        {"cube_pass", bm_pass<cube_pass>}, {"band_copy", bm_band_copy}, {"compositor", bm_compositor},
        {"clear", bm_clear},
    };
    for (const window_size &s : sizes)
        for (const named_case &c : cases) {
            const std::string name = std::string(c.name) + "/" + std::to_string(s.w) + "x" + std::to_string(s.h);
            benchmark::RegisterBenchmark(name.c_str(), c.fn, s)->Unit(benchmark::kMillisecond)->UseRealTime();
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
