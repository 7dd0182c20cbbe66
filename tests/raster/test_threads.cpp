// Drawing on worker threads: the thread count's settings, idle workers
// asleep, row ranges shared out exactly once, and polygons cut into bands
// leaving the edge tables, colours and depths exactly as one thread does.
#include <gtest/gtest.h>

#include <signal.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "draw_fixture.h"
#include "raster/bands.h"
#include "raster/precise.h"
#include "raster/queue.h"
#include "raster/rasterizer.h"
#include "raster/rasterizer.h"

namespace {

// The processors this process may run on: what a count of 0 means.
int cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    return n > 0 ? n : 1;
}

class Threads : public DrawContext {
protected:
    void TearDown() override {
        tq::raster::rs.band_limit = {};
        DrawContext::TearDown();  // tq_destroy stops the workers
    }
};

TEST_F(Threads, CountFollowsSetInitAndDestroy) {
    EXPECT_EQ(tq_get_thread_count(), 1);  // the default
    const struct {
        int set, expected;
    } cases[] = {{3, 3}, {1, 1}, {0, cores()}, {-4, cores()}, {2, 2}, {300, 256}, {5, 5}};
    for (const auto &c : cases) {
        tq_set_thread_count(c.set);
        EXPECT_EQ(tq_get_thread_count(), c.expected) << "after setting " << c.set;
    }
    tq_destroy();
    EXPECT_EQ(tq_get_thread_count(), 1) << "tq_destroy stops the workers";
    tq_set_thread_count(4);
    tq_init();  // the buffers are already released: nothing is lost
    EXPECT_EQ(tq_get_thread_count(), 1) << "tq_init stops the workers";
}

volatile sig_atomic_t usr1_handled = 0;
void on_usr1(int) { usr1_handled = 1; }

// A signal sent to the process while the program's own thread blocks it
// waits for that thread: no worker takes it (a program that blocks signals
// around a critical step relies on that).
TEST_F(Threads, WorkersNeverTakeTheProgramsSignals) {
    struct sigaction sa {};
    sa.sa_handler = on_usr1;
    sigemptyset(&sa.sa_mask);
    struct sigaction old {};
    ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);
    usr1_handled = 0;
    tq_set_thread_count(4);  // created while this thread takes SIGUSR1
    sigset_t usr1, before;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &before), 0);
    kill(getpid(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(usr1_handled, 0) << "a worker ran the handler";
    const timespec wait{1, 0};
    EXPECT_EQ(sigtimedwait(&usr1, nullptr, &wait), SIGUSR1) << "the signal is not pending for this thread";
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGUSR1, &old, nullptr);
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Workers that spun after the last job would burn a core each while the
// caller sleeps; sleeping ones burn nothing.
TEST_F(Threads, IdleWorkersUseNoProcessorTime) {
    tq_set_thread_count(8);
    tq::raster::rs.band_limit = {1, 1};  // the flush goes to the workers
    draw({screen_vertex(0, 0), screen_vertex(64, 0), screen_vertex(64, 48), screen_vertex(0, 48)});
    tq_finish();
    const double before = process_cpu_seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double used = process_cpu_seconds() - before;
    EXPECT_LT(used, 0.05) << "7 idle workers used " << used << " s of processor time in 0.2 s";
}

// Each call adds 1 to the rows it was given, so a row missed or taken twice
// shows (four grains, so 4 for each row of the range), and the race
// detector sees overlapping bands.
void count_rows(void *ctx, int lo, int hi) {
    auto &rows = *static_cast<std::vector<int> *>(ctx);
    for (int r = lo; r < hi; ++r) ++rows[static_cast<std::size_t>(r + 10)];
}

void nested(void *ctx, int lo, int hi) { tq_parallel_rows(lo, hi, 1, &count_rows, ctx); }

TEST_F(Threads, ParallelRowsRunEachRowOnce) {
    const struct {
        int first, last;
    } ranges[] = {{0, 0}, {5, 4}, {0, 1}, {-10, 3}, {0, 7}, {0, 1000}};
    for (int threads : {1, 3, 8}) {
        tq_set_thread_count(threads);
        for (auto r : ranges) {
            for (auto fn : {&count_rows, &nested}) {
                std::vector<int> rows(1010, 0);
                for (int grain : {-1, 1, 3, 600}) tq_parallel_rows(r.first, r.last, grain, fn, &rows);
                for (int y = -10; y < 1000; ++y)
                    ASSERT_EQ(rows[static_cast<std::size_t>(y + 10)], y >= r.first && y < r.last ? 4 : 0)
                        << "row " << y << " of [" << r.first << ", " << r.last << ") with " << threads << " threads";
            }
        }
        tq_parallel_rows(0, 10, 1, nullptr, nullptr);  // does nothing
    }
}

// A range worth no more than one thread (fewer than two grains for each
// thread that could be woken) is one call on the calling thread, whatever
// the count: no worker is woken for it.
struct call_log {
    std::thread::id caller;
    std::atomic<int> calls{0}, foreign{0}, rows{0};
};

void log_call(void *ctx, int lo, int hi) {
    auto &log = *static_cast<call_log *>(ctx);
    ++log.calls;
    log.rows += hi - lo;
    if (std::this_thread::get_id() != log.caller) ++log.foreign;
}

TEST_F(Threads, ParallelRowsWorthOneThreadStayOnTheCaller) {
    tq_set_thread_count(8);
    const struct {
        int rows, grain;
    } cases[] = {{1, 1}, {3, 1}, {399, 100}, {60, 16}};
    for (const auto &c : cases) {
        call_log log;
        log.caller = std::this_thread::get_id();
        tq_parallel_rows(0, c.rows, c.grain, &log_call, &log);
        EXPECT_EQ(log.calls, 1) << c.rows << " rows, grain " << c.grain;
        EXPECT_EQ(log.foreign, 0) << c.rows << " rows, grain " << c.grain;
        EXPECT_EQ(log.rows, c.rows) << c.rows << " rows, grain " << c.grain;
    }
}

raster_vertex coloured(double x, double y, double z, double r, double g, double b, double a) {
    raster_vertex v = screen_vertex(x, y);
    v.z = static_cast<fixed>(z * 65536);
    v.r = static_cast<fixed>(r * 65536);
    v.g = static_cast<fixed>(g * 65536);
    v.b = static_cast<fixed>(b * 65536);
    v.a = static_cast<fixed>(a * 65536);
    return v;
}

// Polygons that store table rows outside the rows they fill, or read rows
// that only earlier polygons stored, drawn smooth, depth-tested and blended
// so that order matters; everything the rasterizer leaves is compared, the
// tables after each polygon.
struct frame_words {
    std::vector<edge_entry> left, right;  // the tables after each polygon, one after the other
    std::vector<uint32_t> colour;
    std::vector<fixed> depth;
};

// Reads the tables after each polygon (finishing it first) or, with
// each_polygon false, only once at the end, so that the whole sequence is
// queued and drawn in one flush. With threads count_not_set no count is set,
// so every call draws at once.
constexpr int count_not_set = -1;

// Both buffers cleared, then smooth shading, the depth test and
// source-alpha blending, which the drawing sequences below draw with.
void clear_for_blended_polygons() {
    tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_DEPTH_TEST);
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
}

frame_words draw_sequence(int threads, int width, int height, bool each_polygon = true) {
    if (threads != count_not_set) tq_set_thread_count(threads);
    clear_for_blended_polygons();
    const std::vector<std::vector<raster_vertex>> polygons = {
        // Over the top and the bottom edges.
        {coloured(5, -20.3, 0.2, 1, 0, 0, 1), coloured(60, -7, 0.1, 0, 1, 0, 1), coloured(40, 70, 0.9, 0, 0, 1, 1)},
        // Its last row inside the buffer: the row below gets attributes only.
        {coloured(2, 3.4, 0.5, 0.2, 0.4, 0.6, 0.5), coloured(50, 9, 0.3, 0.9, 0.1, 0.1, 0.5),
         coloured(30, 30.6, 0.4, 0.1, 0.9, 0.3, 0.5), coloured(4, 25, 0.6, 0.5, 0.5, 0.5, 0.5)},
        // Wholly above the buffer, ending on row 0: stores row 0 only.
        {coloured(10, -30, 0.1, 1, 1, 1, 1), coloured(30, -30, 0.1, 1, 1, 1, 1), coloured(20, 0.2, 0.1, 1, 1, 1, 1)},
        // Counter-clockwise: walks, fills nothing.
        {coloured(10, 10, 0.1, 1, 1, 0, 1), coloured(10, 40, 0.1, 1, 1, 0, 1), coloured(50, 20, 0.1, 1, 1, 0, 1)},
        // Not convex: some rows are read as earlier polygons left them.
        {coloured(0, 0, 0.05, 0, 1, 1, 0.7), coloured(60, 2, 0.05, 1, 0, 1, 0.7), coloured(30, 20, 0.05, 1, 1, 0, 0.7),
         coloured(63, 46, 0.05, 0, 0, 1, 0.7), coloured(1, 44, 0.05, 1, 0, 0, 0.7)},
        // Equal depths over earlier ones.
        {coloured(-8, 12, 0.05, 0.3, 0.3, 0.9, 0.6), coloured(70, 12, 0.05, 0.9, 0.3, 0.3, 0.6),
         coloured(70, 36, 0.05, 0.3, 0.9, 0.3, 0.6), coloured(-8, 36, 0.05, 0.9, 0.9, 0.3, 0.6)},
    };
    const auto rows = static_cast<std::size_t>(height), words = rows * static_cast<std::size_t>(width);
    frame_words f;
    for (const auto &p : polygons) {
        tq_draw_polygon(p.data(), static_cast<int>(p.size()));
        if (!each_polygon) continue;
        tq_finish();
        f.left.insert(f.left.end(), tq::raster::rs.left, tq::raster::rs.left + rows);
        f.right.insert(f.right.end(), tq::raster::rs.right, tq::raster::rs.right + rows);
    }
    tq_finish();
    if (!each_polygon) {
        f.left.assign(tq::raster::rs.left, tq::raster::rs.left + rows);
        f.right.assign(tq::raster::rs.right, tq::raster::rs.right + rows);
    }
    f.colour.assign(state.fb.pixels, state.fb.pixels + words);
    f.depth.assign(state.fb.zbuffer, state.fb.zbuffer + words);
    return f;
}

bool same_entries(const std::vector<edge_entry> &a, const std::vector<edge_entry> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(edge_entry)) == 0;
}

TEST_F(Threads, BandsLeaveTablesColoursAndDepthsAsOneThread) {
    const frame_words one = draw_sequence(count_not_set, width, height);
    tq::raster::rs.band_limit = {1, 1, 1};  // cut every polygon of two rows or more, one thread too
    for (int threads : {1, 2, 3, 7}) {
        tq_rasterizer_setup(&state.fb);  // zeroed tables, as for the first run
        const frame_words many = draw_sequence(threads, width, height);
        EXPECT_TRUE(same_entries(many.left, one.left)) << threads << " threads: left edge table";
        EXPECT_TRUE(same_entries(many.right, one.right)) << threads << " threads: right edge table";
        EXPECT_EQ(many.colour, one.colour) << threads << " threads";
        EXPECT_EQ(many.depth, one.depth) << threads << " threads";
    }
}

// The whole sequence queued and drawn in one flush, in bands of one row.
TEST_F(Threads, OneFlushLeavesTablesColoursAndDepthsAsOneThread) {
    const frame_words one = draw_sequence(count_not_set, width, height, false);
    tq::raster::rs.band_limit = {1, 1, 1};
    for (int threads : {1, 2, 7}) {
        tq_rasterizer_setup(&state.fb);
        const frame_words many = draw_sequence(threads, width, height, false);
        EXPECT_TRUE(same_entries(many.left, one.left)) << threads << " threads: left edge table";
        EXPECT_TRUE(same_entries(many.right, one.right)) << threads << " threads: right edge table";
        EXPECT_EQ(many.colour, one.colour) << threads << " threads";
        EXPECT_EQ(many.depth, one.depth) << threads << " threads";
    }
}

// Frames (the drawing between two read-backs) worth one thread, eight in a
// row, leave the workers asleep for the next ones, which are drawn at once
// as on one thread; one frame worth more has the next one queued again, so
// a large piece of a frame read back in pieces is never drawn at once
// because the piece before it was small.
TEST_F(Threads, FramesWorthOneThreadHaveTheNextDrawnAtOnce) {
    tq_set_thread_count(4);
    tq::raster::rs.band_limit = {1, 64};  // a thread's share: 64 x 64 units
    const std::vector<raster_vertex> small = {screen_vertex(2, 2), screen_vertex(6, 2), screen_vertex(6, 6),
                                              screen_vertex(2, 6)};
    const std::vector<raster_vertex> whole = {screen_vertex(0, 0), screen_vertex(64, 0), screen_vertex(64, 48),
                                              screen_vertex(0, 48)};
    auto small_frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            draw(small);
            tq_finish();
        }
    };
    small_frames(7);
    draw(small);
    EXPECT_EQ(tq::raster::queued_items(), 1) << "after seven small frames";
    tq_finish();
    draw(small);
    EXPECT_EQ(tq::raster::queued_items(), 0) << "after eight small frames";
    for (int i = 0; i < 4; ++i) draw(whole);
    tq_finish();
    draw(small);
    EXPECT_EQ(tq::raster::queued_items(), 1) << "after a frame worth four threads";
    tq_finish();
    for (int i = 0; i < 6; ++i) {  // small and large pieces in turn
        draw(i % 2 ? whole : small);
        if (i % 2) {
            draw(whole);
            draw(whole);
            draw(whole);
            EXPECT_EQ(tq::raster::queued_items(), 4) << "a large piece after a small one, round " << i;
        }
        tq_finish();
    }
    small_frames(8);
    tq_finish();  // nothing drawn since the last read-back: the choice stands
    draw(small);
    EXPECT_EQ(tq::raster::queued_items(), 0) << "after small frames and an empty one";
    tq_set_thread_count(3);
    draw(small);
    EXPECT_EQ(tq::raster::queued_items(), 1) << "the first frame after a new count is queued";
    tq_finish();
}

// A program that never sets a count (or has not since tq_destroy) has
// every call drawn at once; once it sets one, one included, drawing is queued as with several threads. A
// frame no larger than the caches, worth one thread, has the next ones
// drawn at once after eight in a row; a larger one never does, since its
// bands pay on one thread too.
TEST_F(Threads, OneThreadQueuesOnceACountIsSet) {
    const std::vector<raster_vertex> small = {screen_vertex(2, 2), screen_vertex(6, 2), screen_vertex(6, 6),
                                              screen_vertex(2, 6)};
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            draw(small);
            tq_finish();
        }
        draw(small);
        const int queued = tq::raster::queued_items();
        tq_finish();
        return queued;
    };
    EXPECT_EQ(frames(0), 0) << "no count set";
    tq_set_thread_count(1);
    EXPECT_EQ(frames(0), 1) << "one thread set";
    EXPECT_EQ(frames(8), 0) << "after eight frames within the caches";
    tq::raster::rs.band_limit.frame_pixels = 1;  // the buffers now count as larger than the caches
    tq_set_thread_count(1);
    EXPECT_EQ(frames(9), 1) << "after nine frames larger than the caches";
    tq_destroy();
    tq_viewport(0, 0, width, height);
    EXPECT_EQ(frames(0), 0) << "after tq_destroy";
}

// A frame drawn on one thread in bands one after the other (the buffers
// counted larger than the caches): a clear, polygons smooth, depth-tested
// and blended over it, read back, then a clear with nothing drawn after it.
// Both leave the colours and depths of the frame drawn call by call, at
// sizes whose rows do not share out evenly into the bands, and with bands
// of one row to a few thousand words.
struct two_flushes {
    std::vector<uint32_t> colour, cleared_colour;
    std::vector<fixed> depth, cleared_depth;
};

two_flushes draw_two_flushes(int threads, int w, int h) {
    tq_viewport(0, 0, w, h);
    tq_rasterizer_setup(&state.fb);  // zeroed tables for every run
    if (threads != count_not_set) tq_set_thread_count(threads);
    const auto words = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const double x = w / 64.0, y = h / 48.0;
    tq_clear_color(0.25f, 0.5f, 0.75f, 1.0f);
    tq_clear_depth(0.75);
    clear_for_blended_polygons();
    const std::vector<std::vector<raster_vertex>> polygons = {
        {coloured(5 * x, -20.3 * y, 0.2, 1, 0, 0, 1), coloured(60 * x, -7 * y, 0.1, 0, 1, 0, 1),
         coloured(40 * x, 70 * y, 0.9, 0, 0, 1, 1)},
        {coloured(0, 0, 0.05, 0, 1, 1, 0.7), coloured(60 * x, 2 * y, 0.05, 1, 0, 1, 0.7),
         coloured(30 * x, 20 * y, 0.05, 1, 1, 0, 0.7), coloured(63 * x, 46 * y, 0.05, 0, 0, 1, 0.7),
         coloured(1 * x, 44 * y, 0.05, 1, 0, 0, 0.7)},
        {coloured(-8 * x, 12 * y, 0.05, 0.3, 0.3, 0.9, 0.6), coloured(70 * x, 12 * y, 0.05, 0.9, 0.3, 0.3, 0.6),
         coloured(70 * x, 36 * y, 0.05, 0.3, 0.9, 0.3, 0.6), coloured(-8 * x, 36 * y, 0.05, 0.9, 0.9, 0.3, 0.6)},
    };
    for (const auto &p : polygons) tq_draw_polygon(p.data(), static_cast<int>(p.size()));
    two_flushes f;
    f.colour.assign(tq_get_pixel_data(), tq_get_pixel_data() + words);
    f.depth.assign(state.fb.zbuffer, state.fb.zbuffer + words);
    tq_disable(TQ_DEPTH_TEST);
    tq_disable(TQ_BLEND);
    tq_clear_color(0.5f, 0.0f, 1.0f, 0.0f);
    tq_clear_depth(0.25);
    tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
    tq_finish();
    f.cleared_colour.assign(state.fb.pixels, state.fb.pixels + words);
    f.cleared_depth.assign(state.fb.zbuffer, state.fb.zbuffer + words);
    return f;
}

TEST_F(Threads, OneThreadBandsDrawTheFramesDrawnCallByCall) {
    const struct {
        int w, h;
    } sizes[] = {{640, 360}, {333, 201}, {1000, 7}, {61, 97}};
    for (const auto &s : sizes) {
        const two_flushes direct = draw_two_flushes(count_not_set, s.w, s.h);
        tq::raster::rs.band_limit = {1, 1, 1};  // bands on one thread, from one row up
        const two_flushes banded = draw_two_flushes(1, s.w, s.h);
        EXPECT_EQ(banded.colour, direct.colour) << s.w << "x" << s.h;
        EXPECT_EQ(banded.depth, direct.depth) << s.w << "x" << s.h;
        EXPECT_EQ(banded.cleared_colour, direct.cleared_colour) << s.w << "x" << s.h << ", the clear alone";
        EXPECT_EQ(banded.cleared_depth, direct.cleared_depth) << s.w << "x" << s.h << ", the clear alone";
        tq_destroy();  // no count set for the next size's direct frame
        tq::raster::rs.band_limit = {};
    }
}

// ---- Calls that must draw the queue first --------------------------------

// Everything drawing leaves: both buffers, all four tables, and what the
// program could read at the flush point itself.
struct drawn_words {
    std::vector<uint32_t> colour, at_flush;
    std::vector<fixed> depth;
    std::vector<edge_entry> left, right;
    std::vector<tq::raster::precise_end> precise_left, precise_right;
};

void capture(drawn_words &d) {
    const auto rows = static_cast<std::size_t>(state.fb.height);
    const std::size_t words = rows * static_cast<std::size_t>(state.fb.width);
    d.colour.assign(state.fb.pixels, state.fb.pixels + words);
    d.depth.assign(state.fb.zbuffer, state.fb.zbuffer + words);
    d.left.assign(tq::raster::rs.left, tq::raster::rs.left + rows);
    d.right.assign(tq::raster::rs.right, tq::raster::rs.right + rows);
    d.precise_left.assign(tq::raster::rs.centre_left, tq::raster::rs.centre_left + rows);
    d.precise_right.assign(tq::raster::rs.centre_right, tq::raster::rs.centre_right + rows);
}

template <typename T>
bool same_bytes(const std::vector<T> &a, const std::vector<T> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// A vertex for per-pixel lighting whose normal and eye position change
// across the buffer, so that the shininess and the viewer show.
raster_vertex lit(double x, double y) {
    raster_vertex v = coloured(x, y, 0.3, 1, 1, 1, 0.8);
    v.nx = static_cast<fixed>((x - 32) / 40 * 65536);
    v.ny = static_cast<fixed>((y - 24) / 40 * 65536);
    v.nz = 65536;
    v.ex = static_cast<fixed>((x - 32) / 8 * 65536);
    v.ey = static_cast<fixed>((24 - y) / 8 * 65536);
    v.ez = -3 * 65536;
    v.u = static_cast<fixed>(x / 20 * 65536);  // the 2x2 texture a few times over, for the filters
    v.v = static_cast<fixed>(y / 15 * 65536);
    return v;
}

void draw_list(std::initializer_list<raster_vertex> v) { tq_draw_polygon(v.begin(), static_cast<int>(v.size())); }

// Two overlapping blended, textured, smooth triangles before and after
// each flush point, so that order and the texture both show.
void before_flush() {
    draw_list({coloured(2, 2, 0.4, 1, 0, 0, 0.6), coloured(50, 6, 0.4, 0, 1, 0, 0.6), coloured(20, 40, 0.4, 0, 0, 1, 0.6)});
    draw_list({coloured(10, 8, 0.2, 0, 1, 1, 0.5), coloured(60, 20, 0.2, 1, 0, 1, 0.5), coloured(8, 30, 0.2, 1, 1, 0, 0.5)});
}
void after_flush() {
    draw_list({coloured(-5, 12, 0.3, 0.5, 0.2, 0.9, 0.7), coloured(40, 1, 0.3, 0.9, 0.5, 0.2, 0.7),
               coloured(35, 45, 0.3, 0.2, 0.9, 0.5, 0.7)});
}

const uint32_t image_a[4] = {0xffffffffu, 0xff8040c0u, 0xff20e060u, 0xffc0c0c0u};
const uint32_t image_b[4] = {0xff102030u, 0xffffff00u, 0xff00ffffu, 0xff805020u};

struct flush_case {
    const char *name;
    const char *function;  // the library call whose flush the row shows
    void (*act)(drawn_words &);
};

const flush_case flush_cases[] = {
    {"tq_get_pixel_data", "tq_get_pixel_data", [](drawn_words &d) {
         const uint32_t *p = tq_get_pixel_data();
         d.at_flush.assign(p, p + static_cast<std::size_t>(state.fb.width) * state.fb.height);
     }},
    {"tq_finish", "tq_finish", [](drawn_words &d) {
         tq_finish();
         d.at_flush.assign(state.fb.pixels, state.fb.pixels + static_cast<std::size_t>(state.fb.width) * state.fb.height);
     }},
    {"tq_set_thread_count(1)", "tq_set_thread_count", [](drawn_words &d) {
         tq_set_thread_count(1);
         d.at_flush.assign(state.fb.pixels, state.fb.pixels + static_cast<std::size_t>(state.fb.width) * state.fb.height);
     }},
    {"clears between polygons", "tq_clear", [](drawn_words &) {
         tq_clear_color(0.25f, 0.5f, 0.75f, 1.0f);
         tq_clear(TQ_COLOR_BUFFER_BIT);
         before_flush();
         tq_clear_depth(0.3f);
         tq_clear(1);  // depth only
     }},
    {"tq_viewport", "tq_viewport", [](drawn_words &) {
         // Smaller buffers: the queued polygons go to the old ones, and
         // their walks to the old tables.
         tq_viewport(0, 0, 40, 30);
         tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
     }},
    {"tq_rasterizer_setup", "tq_rasterizer_setup", [](drawn_words &) {
         // Table rows 46 and 47, which nothing drawn later stores: the
         // setup zeroes them after this polygon.
         draw_list({coloured(0, 40, 0.1, 1, 1, 1, 1), coloured(60, 40, 0.1, 1, 1, 1, 1), coloured(30, 48, 0.1, 1, 1, 1, 1)});
         tq_rasterizer_setup(&state.fb);
     }},
    {"tq_init", "tq_init", [](drawn_words &d) {
         uint32_t *pixels = state.fb.pixels;
         fixed *depth = state.fb.zbuffer;
         std::vector<texture_object *> textures(std::begin(state.textures), std::end(state.textures));
         tq_init();  // forgets the buffers and the textures without releasing them
         d.at_flush.assign(pixels, pixels + 64 * 48);
         std::free(pixels);
         std::free(depth);
         for (texture_object *t : textures) {
             if (!t) continue;
             std::free(t->pixels);
             std::free(t);
         }
         tq_viewport(0, 0, 64, 48);
         tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
         tq_disable(TQ_DEPTH_TEST);
         tq_enable(TQ_BLEND);
         tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
     }},
    {"tq_tex_image of a sampled texture", "tq_tex_image", [](drawn_words &) { tq_tex_image(0, 0, 4, 2, 2, 0, 0, 0, image_b); }},
    {"tq_tex_image_format of a sampled texture", "tq_tex_image_format", [](drawn_words &) {
         const unsigned char grey[4] = {10, 200, 90, 255};
         tq_tex_image_format(2, 2, TQ_LUMINANCE, grey);
     }},
    {"tq_tex_sub_image of a sampled texture", "tq_tex_sub_image", [](drawn_words &) {
         const unsigned char texel[3] = {250, 20, 30};  // changes the words the queued polygons sample
         tq_tex_sub_image(1, 0, 1, 1, TQ_RGB, texel);
     }},
    {"tq_delete_textures of a sampled texture", "tq_delete_textures", [](drawn_words &) {
         const int id = state.bound_tex;
         tq_delete_textures(1, &id);
     }},
    {"tq_destroy", "tq_destroy", [](drawn_words &) {
         tq_destroy();  // the queued polygons are drawn before the buffers go
         tq_viewport(0, 0, 64, 48);
         tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
     }},
    {"a full queue through tq_vertex", "tq_vertex", [](drawn_words &) {
         tq_matrix_mode(TQ_PROJECTION);
         tq_load_identity();
         tq_matrix_mode(TQ_MODELVIEW);
         tq_load_identity();
         tq_begin(TQ_TRIANGLES);
         for (int i = 0; i < tq::raster::queue_items + 100; ++i) {
             const float x = static_cast<float>(i % 37) / 20 - 0.9f, y = 0.9f - static_cast<float>(i % 29) / 16;
             tq_color4(static_cast<float>(i % 3) / 2, static_cast<float>(i % 5) / 4, 1, 0.5f);
             tq_vertex(x, y, 0.5f);
             tq_vertex(x + 0.2f, y - 0.05f, 0.5f);
             tq_vertex(x + 0.05f, y - 0.2f, 0.5f);
         }
         tq_end();
     }},
    {"a full queue", "tq_draw_polygon", [](drawn_words &) {
         for (int i = 0; i < tq::raster::queue_items + 100; ++i) {
             const double x = i % 53, y = (i * 7) % 41;
             draw_list({coloured(x, y, 0.5, (i % 3) / 2.0, (i % 5) / 4.0, 1, 0.5),
                        coloured(x + 9, y + 2, 0.5, 1, 0, 0, 0.5), coloured(x + 2, y + 7, 0.5, 0, 1, 0, 0.5)});
         }
     }},
    {"a full vertex arena", "tq_draw_polygon", [](drawn_words &) {
         // Octagons: the arena fills before the item count does.
         for (int i = 0; i < tq::raster::queue_vertices / 8 + 60; ++i) {
             std::vector<raster_vertex> v;
             for (int k = 0; k < 8; ++k) {
                 const double angle = k * 0.785398;  // clockwise on the screen, y down
                 v.push_back(coloured(10 + i % 44 + 6 * std::cos(angle), 8 + i % 31 + 6 * std::sin(angle), 0.5,
                                      (i % 4) / 3.0, 0.5, (k % 2), 0.4));
             }
             tq_draw_polygon(v.data(), static_cast<int>(v.size()));
         }
     }},
    {"a polygon larger than the arena", "tq_draw_polygon", [](drawn_words &) {
         std::vector<raster_vertex> v;
         const int n = tq::raster::queue_vertices + 100;
         for (int k = 0; k < n; ++k) {
             const double angle = 6.2831853 * k / n;
             v.push_back(coloured(32 + 30 * std::cos(angle), 24 + 22 * std::sin(angle), 0.5, 0.5 + 0.5 * std::cos(angle),
                                  0.5, 0.5 + 0.5 * std::sin(angle), 0.5));
         }
         tq_draw_polygon(v.data(), n);
     }},
    {"centre-sampled polygons and a clear", "tq_clear", [](drawn_words &) {
         tq_enable(TQ_SUBPIXEL_PRECISION);
         tq_enable(TQ_PERSPECTIVE_CORRECTION);
         before_flush();
         tq_clear(TQ_COLOR_BUFFER_BIT);
         after_flush();
         tq_disable(TQ_SUBPIXEL_PRECISION);
         before_flush();
         tq_disable(TQ_PERSPECTIVE_CORRECTION);
     }},
};

// The set-up of every row: blended, textured, smooth drawing on `threads`
// threads.
void start_case(int threads) {
    reset_context();
    tq_viewport(0, 0, 64, 48);
    tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
    tq_disable(TQ_DEPTH_TEST);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
    int ids[2] = {};
    tq_gen_textures(2, ids);
    tq_bind_texture(0, ids[1]);
    tq_tex_image(0, 0, 4, 2, 2, 0, 0, 0, image_b);  // a second texture, not sampled until bound
    tq_bind_texture(0, ids[0]);
    tq_tex_image(0, 0, 4, 2, 2, 0, 0, 0, image_a);
    tq_enable(TQ_TEXTURE_2D);
    tq_set_thread_count(threads);
}

drawn_words run_flush_case(const flush_case &c, int threads) {
    start_case(threads);
    drawn_words d;
    before_flush();
    c.act(d);
    after_flush();
    tq_finish();
    capture(d);
    return d;
}

void expect_same(const drawn_words &many, const drawn_words &one, const char *name, int threads) {
    EXPECT_EQ(many.at_flush, one.at_flush) << name << ", " << threads << " threads: buffer at the call";
    EXPECT_EQ(many.colour, one.colour) << name << ", " << threads << " threads";
    EXPECT_EQ(many.depth, one.depth) << name << ", " << threads << " threads";
    EXPECT_TRUE(same_bytes(many.left, one.left) && same_bytes(many.right, one.right))
        << name << ", " << threads << " threads: edge tables";
    EXPECT_TRUE(same_bytes(many.precise_left, one.precise_left) && same_bytes(many.precise_right, one.precise_right))
        << name << ", " << threads << " threads: centre-sampling tables";
}

// Each call, made with polygons queued, leaves everything as one thread
// does, and what it lets the program read is finished.
TEST_F(Threads, FlushPointsLeaveWhatOneThreadLeaves) {
    tq::raster::rs.band_limit = {1, 1};  // bands of one row, every flush on the workers
    for (const flush_case &c : flush_cases) {
        const drawn_words one = run_flush_case(c, 1);
        for (int threads : {2, 7}) expect_same(run_flush_case(c, threads), one, c.name, threads);
    }
}

// More polygons than the queue holds, each blended over the ones before:
// the full queue goes to the workers while this thread queues the next
// ones. What comes after must still be drawn after it: the rows a
// tq_parallel_rows call gets meanwhile, a texture only the handed polygons
// sample rewritten, a queued clear, and the read-back.
struct handed_frame {
    drawn_words words;
    bool handed = false;  // the first full queue went to the workers
    bool rows_once = true;
};

void count_each_row(void *ctx, int lo, int hi) {
    auto &rows = *static_cast<std::vector<int> *>(ctx);
    for (int r = lo; r < hi; ++r) ++rows[static_cast<std::size_t>(r)];
}

handed_frame draw_past_a_full_queue(int threads) {
    start_case(threads);
    handed_frame f;
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / (1 << 24) * range;
    };
    // The texture a few times over each triangle, so that every texel shows.
    auto corner = [&](double x, double y) {
        raster_vertex v = coloured(x, y, 0.5, next(1), next(1), next(1), 0.5);
        v.u = static_cast<fixed>(x / 3 * 65536);
        v.v = static_cast<fixed>(y / 3 * 65536);
        return v;
    };
    auto triangles = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const double x = next(70) - 3, y = next(54) - 3;
            draw_list({corner(x, y), corner(x + 1 + next(8), y + next(3)), corner(x + next(4), y + 1 + next(8))});
        }
    };
    // Textured up to a full queue (some fall outside the buffer and are
    // not queued), then untextured, the first of which hands it over.
    for (int i = 0; i < 3 * tq::raster::queue_items && tq::raster::queued_items() < tq::raster::queue_items; ++i)
        triangles(1);
    tq_disable(TQ_TEXTURE_2D);
    triangles(1);
    f.handed = tq::raster::rs.queue.handed.size > 0;
    std::vector<int> rows(100, 0);
    tq_parallel_rows(0, 100, 1, &count_each_row, &rows);
    for (int r : rows) f.rows_once = f.rows_once && r == 1;
    triangles(300);
    // The handed polygons sample it, the queued ones do not.
    const unsigned char texels[12] = {250, 20, 30, 10, 240, 60, 90, 90, 200, 30, 30, 30};
    tq_tex_sub_image(0, 0, 2, 2, TQ_RGB, texels);
    triangles(tq::raster::queue_items);
    tq_clear_depth(0.3f);
    tq_clear(1);  // depth only, queued behind the handed polygons
    triangles(200);
    const uint32_t *p = tq_get_pixel_data();
    f.words.at_flush.assign(p, p + static_cast<std::size_t>(state.fb.width) * state.fb.height);
    capture(f.words);
    return f;
}

TEST_F(Threads, FullQueueHandedToTheWorkersLeavesWhatOneThreadLeaves) {
    tq::raster::rs.band_limit = {1, 1};  // every flush worth every thread
    const handed_frame one = draw_past_a_full_queue(1);
    EXPECT_FALSE(one.handed) << "one thread has no workers to hand the queue to";
    for (int threads : {2, 3, 7}) {
        const handed_frame many = draw_past_a_full_queue(threads);
        EXPECT_TRUE(many.handed) << threads << " threads";
        EXPECT_TRUE(many.rows_once) << threads << " threads: tq_parallel_rows while the queue is out";
        expect_same(many.words, one.words, "past a full queue", threads);
    }
}

// A strip of triangles down the buffer, as meshes queue them: each run of
// queued items covers a few rows, so most bands skip most runs. Among them
// tall triangles that widen their run to every row, a queued clear, lines,
// and a queue that ends in a partial run; every band must still draw each
// of its items in order.
drawn_words draw_down_a_strip(int threads) {
    start_case(threads);
    tq_disable(TQ_TEXTURE_2D);
    tq_enable(TQ_DEPTH_TEST);
    tq_matrix_mode(TQ_PROJECTION);
    tq_load_identity();
    tq_matrix_mode(TQ_MODELVIEW);
    tq_load_identity();
    // Lines are given in clip coordinates: pixel (x, y) of the 64 x 48 buffer.
    auto line_vertex = [](double x, double y) {
        tq_vertex(static_cast<float>(x / 32 - 1), static_cast<float>(1 - y / 24), 0.2f);
    };
    const int count = 3 * tq::raster::group_items * 3 + 7;
    for (int k = 0; k < count; ++k) {
        const double y = 46.0 * k / count, x = (k * 13) % 56;
        const double shade = (k % 7) / 7.0;
        if (k % 41 == 20) {
            draw_list({coloured(x, 0, 0.7, 1, shade, 0, 0.5), coloured(x + 6, 47, 0.7, 0, 1, shade, 0.5),
                       coloured(x + 1, 47, 0.1, shade, 0, 1, 0.5)});
        } else {
            draw_list({coloured(x, y, 0.5, shade, 1, 0, 0.6), coloured(x + 9, y + 0.5, 0.3, 0, shade, 1, 0.6),
                       coloured(x + 3, y + 2.5, 0.4, 1, 0, shade, 0.6)});
        }
        if (k == count / 2) {
            tq_clear_depth(0.8f);
            tq_clear(TQ_DEPTH_BUFFER_BIT);
        }
        if (k % 53 == 0) {
            tq_begin(TQ_LINES);
            tq_color4(0.2f, 0.9f, 0.4f, 0.7f);
            line_vertex(x, y);
            line_vertex(x + 20, y + 3);
            tq_end();
        }
    }
    drawn_words d;
    tq_finish();
    capture(d);
    return d;
}

TEST_F(Threads, BandsSkippingRunsOfItemsLeaveWhatOneThreadLeaves) {
    tq::raster::rs.band_limit = {1, 1};  // bands of one row, on the workers
    const drawn_words one = draw_down_a_strip(1);
    for (int threads : {2, 3, 7}) expect_same(draw_down_a_strip(threads), one, "a strip down the buffer", threads);
}

// ---- Calls that leave the queue alone --------------------------------------

// State changes between queued polygons, which own what they read (their
// set-up, their sampler, their lighting record): each must leave the queue
// as it was and the pixels as one thread draws them.
struct owned_case {
    const char *name;
    void (*change)();
};

int other_blend[2] = {TQ_ONE, TQ_ONE};

const owned_case owned_cases[] = {
    {"tq_light", [] {
         const float direction[4] = {0.3f, -0.4f, -1.0f, 0.0f};
         tq_light(TQ_LIGHT0, TQ_POSITION, direction);
     }},
    {"tq_materialv", [] {
         const float diffuse[4] = {0.9f, 0.1f, 0.2f, 0.5f};
         tq_materialv(TQ_DIFFUSE, diffuse);
     }},
    {"tq_material", [] { tq_material(TQ_SHININESS, 9.0f); }},
    {"tq_light_modelv", [] {
         const float ambient[4] = {0.2f, 0.3f, 0.1f, 1.0f};
         tq_light_modelv(TQ_LIGHT_MODEL_AMBIENT, ambient);
     }},
    {"tq_light_model", [] { tq_light_model(TQ_LIGHT_MODEL_LOCAL_VIEWER, 1); }},
    {"tq_disable(TQ_LIGHT0)", [] { tq_disable(TQ_LIGHT0); }},
    {"tq_disable(TQ_LIGHTING)", [] { tq_disable(TQ_LIGHTING); }},
    {"tq_enable(TQ_SUBPIXEL_PRECISION)", [] { tq_enable(TQ_SUBPIXEL_PRECISION); }},
    {"tq_blend_func", [] { tq_blend_func(TQ_ONE, TQ_ONE); }},
    {"tq_bind_texture", [] { tq_bind_texture(0, 2); }},
    {"tq_tex_image of a texture no queued polygon samples", [] {
         tq_bind_texture(0, 2);
         tq_tex_image(0, 0, 4, 2, 2, 0, 0, 0, image_a);
     }},
    {"tq_tex_sub_image of a texture no queued polygon samples", [] {
         const unsigned char texel[4] = {1, 2, 3, 4};
         tq_bind_texture(0, 2);
         tq_tex_sub_image(0, 1, 1, 1, TQ_RGBA, texel);
     }},
    {"tq_tex_parameter", [] {
         tq_tex_parameter(TQ_TEXTURE_MAG_FILTER, TQ_LINEAR);
         tq_tex_parameter(TQ_TEXTURE_WRAP_S, TQ_CLAMP);
     }},
    {"tq_tex_border_color", [] {
         tq_tex_parameter(TQ_TEXTURE_WRAP_T, TQ_CLAMP);
         tq_tex_border_color(0.2f, 0.9f, 0.4f, 1);
     }},
    {"tq_tex_env", [] { tq_tex_env(TQ_DECAL); }},
    {"tq_pixel_store", [] { tq_pixel_store(TQ_UNPACK_ALIGNMENT, 4); }},
    {"tq_delete_textures of a texture no queued polygon samples", [] {
         const int id = 2;
         tq_delete_textures(1, &id);
     }},
    {"tq_rstate_blend_ptr", [] { tq_rstate_blend_ptr(&other_blend[0], &other_blend[1]); }},
};

// Per-pixel lighting with a visible specular term, textured and blended,
// lit polygons before and after the change; `drained` is how many items
// the change took out of the queue.
drawn_words run_owned_case(const owned_case &c, int threads, int &drained) {
    start_case(threads);
    drawn_words d;
    before_flush();
    const float specular[4] = {0.6f, 0.5f, 0.4f, 1.0f};
    tq_materialv(TQ_SPECULAR, specular);
    tq_enable(TQ_LIGHTING);
    tq_enable(TQ_LIGHT0);
    tq_enable(TQ_PHONG);
    draw_list({lit(4, 4), lit(44, 10), lit(24, 40)});
    const int queued = tq::raster::queued_items();
    c.change();
    drained = queued - tq::raster::queued_items();
    draw_list({lit(30, 5), lit(60, 30), lit(12, 44)});
    tq_disable(TQ_PHONG);
    after_flush();
    tq_finish();
    capture(d);
    return d;
}

TEST_F(Threads, StateChangesLeaveTheQueueAndWhatOneThreadLeaves) {
    tq::raster::rs.band_limit = {1, 1};
    for (const owned_case &c : owned_cases) {
        int drained = 0;
        const drawn_words one = run_owned_case(c, 1, drained);
        for (int threads : {2, 7}) {
            expect_same(run_owned_case(c, threads, drained), one, c.name, threads);
            EXPECT_EQ(drained, 0) << c.name << ", " << threads << " threads: the queue was drawn";
        }
    }
}

// ---- Every public call decided ---------------------------------------------

// The calls that never draw the queue. With the flush table above, this
// list decides every function of the public headers: a new one must join
// one of the two.
const char *const never_flushes[] = {
    "tq_version",
    "fixed_mul",
    "fixed_sin",
    "fixed_cos",
    "tq_enable",
    "tq_disable",
    "tq_shade_model",
    "tq_depth_mask",
    "tq_blend_func",
    "tq_light_model",
    "tq_light_modelv",
    "tq_material",
    "tq_materialv",
    "tq_matrix_mode",
    "tq_load_identity",
    "tq_load_matrix",
    "tq_mult_matrix",
    "tq_push_matrix",
    "tq_pop_matrix",
    "tq_translate",
    "tq_rotate",
    "tq_rotate_euler",
    "tq_scale",
    "tq_perspective",
    "tq_clear_color",
    "tq_clear_depth",
    "tq_gen_textures",
    "tq_is_texture",
    "tq_bind_texture",
    "tq_pixel_store",
    "tq_tex_parameter",
    "tq_tex_border_color",
    "tq_tex_env",
    "tq_begin",
    "tq_end",
    "tq_front_face",
    "tq_cull_face",
    "tq_clip_plane",
    "tq_line_width",
    "tq_point_size",
    "tq_line_stipple",
    "tq_polygon_offset",
    "tq_color3",
    "tq_color4",
    "tq_normal",
    "tq_tex_coord",
    "tq_light",
    "tq_phong_shade",
    "tq_get_thread_count",
    "tq_parallel_rows",
    "tq_rstate_sptr",
    "tq_rstate_tptr",
    "tq_rstate_blend_ptr",
    "tq_draw_line",
    // The pixel tests and fog: read when a polygon is set up.
    "tq_depth_func",
    "tq_alpha_func",
    "tq_scissor",
    "tq_color_mask",
    "tq_fog_mode",
    "tq_fog_range",
    "tq_fog_density",
    "tq_fog_color",
};

// The functions the public headers declare, one declaration a line
// starting with TQ_API.
std::vector<std::string> public_functions() {
    std::string dir = __FILE__;
    dir.erase(dir.rfind("tests/raster/"));
    std::vector<std::string> names;
    for (const char *header : {"src/tarq/include/tarq/tarq.h", "src/tarq/include/tarq/fixed_point.h"}) {
        std::ifstream in(dir + header);
        EXPECT_TRUE(in.good()) << dir + header;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("TQ_API ", 0) != 0) continue;
            const std::size_t paren = line.find('(');
            if (paren == std::string::npos) continue;  // a variable
            std::size_t begin = paren;
            while (begin > 0 && (std::isalnum(static_cast<unsigned char>(line[begin - 1])) || line[begin - 1] == '_'))
                --begin;
            names.push_back(line.substr(begin, paren - begin));
        }
    }
    return names;
}

TEST(FlushDecisions, EveryPublicFunctionFlushesByTheTableOrNever) {
    std::set<std::string> flushing, never(std::begin(never_flushes), std::end(never_flushes));
    for (const flush_case &c : flush_cases) flushing.insert(c.function);
    const std::vector<std::string> names = public_functions();
    EXPECT_GT(names.size(), 50u) << "the headers were not read";
    for (const std::string &f : names) {
        const bool in_table = flushing.count(f) > 0, declared = never.count(f) > 0;
        EXPECT_TRUE(in_table || declared) << f << ": neither in the flush table nor declared never to flush";
        EXPECT_FALSE(in_table && declared) << f << ": both in the flush table and declared never to flush";
    }
    const std::set<std::string> all(names.begin(), names.end());
    for (const std::string &f : flushing) EXPECT_TRUE(all.count(f)) << f << " is not a public function";
    for (const std::string &f : never) EXPECT_TRUE(all.count(f)) << f << " is not a public function";
}

}  // namespace
