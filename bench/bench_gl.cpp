// The three GL 1.1 programs of examples/gl timed frame by frame, built once
// against tarq's GL front end (bench_gl_tarq) and once against Mesa's
// llvmpipe through OSMesa (bench_gl_mesa, -DBENCH_GL_MESA): the same source
// and the same frames, only the context differs.
//
// Cases are gl/<program>/<width>x<height>/threads:<n>. tarq's thread count
// is set with tq_set_thread_count after the context is made current (the
// front end starts at one); the cases run at 1 and at every CPU the process
// may run on (its affinity mask, so a taskset pin is honoured). llvmpipe
// reads LP_NUM_THREADS once per process, so bench_gl_mesa runs one thread
// count per process and names its cases by that variable (tools/bench.sh
// runs it twice, with LP_NUM_THREADS=1 and with the pinned CPU count).
// A frame ends with glFinish(); nothing is read back.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef BENCH_GL_MESA
#include <GL/osmesa.h>
#else
#include <tarq/gl.h>
#include <tarq/tarq.h>
#endif

extern "C" {
void bench_gl_gears_init(int width, int height);
void bench_gl_gears_frame(float angle);
void bench_gl_cube_init(int width, int height);
void bench_gl_cube_frame(float angle);
void bench_gl_heightfield_init(int width, int height);
void bench_gl_heightfield_frame(float angle);
}

namespace {

struct program {
    const char *name;
    void (*init)(int, int);
    void (*frame)(float);
    float angle;  // the program's own default angle; frames turn from it
};

const program programs[] = {
    {"gears", bench_gl_gears_init, bench_gl_gears_frame, 30.0f},
    {"cube", bench_gl_cube_init, bench_gl_cube_frame, 35.0f},
    {"heightfield", bench_gl_heightfield_init, bench_gl_heightfield_frame, 20.0f},
};

struct size {
    int width, height;
};
const size sizes[] = {{1280, 720}, {1920, 1080}, {3840, 2160}};

int allowed_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

void run(benchmark::State &state, const program &p, size s, int threads) {
#ifdef BENCH_GL_MESA
    (void)threads;
    std::vector<unsigned char> buffer(static_cast<size_t>(s.width) * s.height * 4);
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!ctx || !OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, s.width, s.height)) {
        state.SkipWithError("no OSMesa context");
        return;
    }
#else
    tqgl_context *ctx = tqgl_create_context(s.width, s.height);
    if (!ctx || !tqgl_make_current(ctx)) {
        state.SkipWithError("no tarq-gl context");
        return;
    }
    tq_set_thread_count(threads);
#endif
    p.init(s.width, s.height);
    int frame = 0;
    p.frame(p.angle);  // first frame outside the timing: textures, lists, workers
    for (auto _ : state) {
        p.frame(p.angle + static_cast<float>(frame % 360));
        ++frame;
    }
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL reported an error");
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
#ifdef BENCH_GL_MESA
    OSMesaDestroyContext(ctx);
#else
    tqgl_destroy_context(ctx);
#endif
}

void register_cases() {
#ifdef BENCH_GL_MESA
    const char *env = std::getenv("LP_NUM_THREADS");
    const int n = env && std::atoi(env) > 0 ? std::atoi(env) : allowed_cpus();
    const std::vector<int> counts = {n};
#else
    const int all = allowed_cpus();
    std::vector<int> counts = {1};
    if (all > 1) counts.push_back(all);
#endif
    for (const program &p : programs)
        for (size s : sizes)
            for (int t : counts) {
                char name[96];
                std::snprintf(name, sizeof name, "gl/%s/%dx%d/threads:%d", p.name, s.width, s.height, t);
                benchmark::RegisterBenchmark(name, [&p, s, t](benchmark::State &st) { run(st, p, s, t); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
}

}  // namespace

int main(int argc, char **argv) {
    register_cases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
