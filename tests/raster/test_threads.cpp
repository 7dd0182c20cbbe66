// Drawing on worker threads: the thread count's settings, idle workers
// asleep, row ranges shared out exactly once, and polygons cut into bands
// leaving the edge tables, colours and depths exactly as one thread does.
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "draw_fixture.h"
#include "raster/bands.h"
#include "raster/tarq_rasterizer.h"

namespace {

int cores() {
    const int n = static_cast<int>(std::thread::hardware_concurrency());
    return n > 0 ? n : 1;
}

class Threads : public DrawContext {
protected:
    void TearDown() override {
        tq::raster::band_limit = {};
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

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Workers that spun after the last job would burn a core each while the
// caller sleeps; sleeping ones burn nothing.
TEST_F(Threads, IdleWorkersUseNoProcessorTime) {
    tq_set_thread_count(8);
    draw({screen_vertex(0, 0), screen_vertex(64, 0), screen_vertex(64, 48), screen_vertex(0, 48)});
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

frame_words draw_sequence(int threads, int width, int height) {
    tq_set_thread_count(threads);
    tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
    tq_shade_model(TQ_SMOOTH);
    tq_enable(TQ_DEPTH_TEST);
    tq_enable(TQ_BLEND);
    tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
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
        f.left.insert(f.left.end(), tq::raster::left_edge, tq::raster::left_edge + rows);
        f.right.insert(f.right.end(), tq::raster::right_edge, tq::raster::right_edge + rows);
    }
    f.colour.assign(state.fb.pixels, state.fb.pixels + words);
    f.depth.assign(state.fb.zbuffer, state.fb.zbuffer + words);
    return f;
}

bool same_entries(const std::vector<edge_entry> &a, const std::vector<edge_entry> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(edge_entry)) == 0;
}

TEST_F(Threads, BandsLeaveTablesColoursAndDepthsAsOneThread) {
    const frame_words one = draw_sequence(1, width, height);
    tq::raster::band_limit = {1, 1};  // cut every polygon of two rows or more
    for (int threads : {2, 3, 7}) {
        tq_rasterizer_setup(&state.fb);  // zeroed tables, as for the first run
        const frame_words many = draw_sequence(threads, width, height);
        EXPECT_TRUE(same_entries(many.left, one.left)) << threads << " threads: left edge table";
        EXPECT_TRUE(same_entries(many.right, one.right)) << threads << " threads: right edge table";
        EXPECT_EQ(many.colour, one.colour) << threads << " threads";
        EXPECT_EQ(many.depth, one.depth) << threads << " threads";
    }
}

}  // namespace
