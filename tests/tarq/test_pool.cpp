// The worker pool under a program that breaks the one-thread rule: two
// threads in tq_parallel_rows at once, the count changed from a third,
// drawing beside another thread's row work, and exit while other threads
// are inside the library. And the default count: the processors the
// process may run on.
//
// A hang must fail the test, not stall it: every test that could hang
// runs under a watchdog that aborts with a message, and ctest's TIMEOUT
// is behind that. The exit cases run in a child process (a death test)
// that alarm() kills if exit does not return.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "fresh_context.h"
#include "pool.h"

namespace {

// Aborts the process if it is still alive after `seconds`, naming what hung.
class watchdog {
public:
    watchdog(const char *what, int seconds)
        : thread_([this, what, seconds] {
              std::unique_lock<std::mutex> lk(m_);
              if (!done_cv_.wait_for(lk, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: %s still running after %d s\n", what, seconds);
                  std::abort();
              }
          }) {}
    ~watchdog() {
        {
            std::lock_guard<std::mutex> lk(m_);
            done_ = true;
        }
        done_cv_.notify_one();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;  // last: started once the rest is built
};

// Counts how often each row of [0, rows) was handed out.
struct row_counts {
    explicit row_counts(int rows) : count(static_cast<std::size_t>(rows)) {}
    std::vector<std::atomic<int>> count;
};

void count_rows(void *ctx, int lo, int hi) {
    auto *c = static_cast<row_counts *>(ctx);
    for (int y = lo; y < hi; ++y) c->count[static_cast<std::size_t>(y)].fetch_add(1, std::memory_order_relaxed);
}

// Calls tq_parallel_rows over 1000 rows `calls` times and returns how many
// calls did not cover every row exactly once.
int wrong_calls(int calls) {
    row_counts c(1000);
    int wrong = 0;
    for (int i = 0; i < calls; ++i) {
        tq_parallel_rows(0, 1000, 1, &count_rows, &c);
        bool ok = true;
        for (std::atomic<int> &n : c.count) ok = n.exchange(0, std::memory_order_relaxed) == 1 && ok;
        wrong += ok ? 0 : 1;
    }
    return wrong;
}

class ThreadsMisuse : public FreshContext {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        FreshContext::SetUp();
    }
};

TEST_F(ThreadsMisuse, TwoCallersAtOnceEachGetEveryRowOnce) {
    watchdog dog("two threads in tq_parallel_rows", 60);
    tq_set_thread_count(8);
    std::atomic<int> wrong{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) callers.emplace_back([&] { wrong += wrong_calls(400); });
    // A fourth thread changes the count meanwhile: each change waits for
    // the job that is open, and no call loses rows to it.
    std::thread resizer([&] {
        for (int n = 0; !stop.load(); ++n) {
            tq_set_thread_count(2 + n % 7);
            EXPECT_GE(tq_get_thread_count(), 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (std::thread &t : callers) t.join();
    stop = true;
    resizer.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A call from inside fn runs its range in place, on the same thread, also
// when the outer call itself ran in one piece on the caller.
TEST_F(ThreadsMisuse, NestedCallRunsInPlace) {
    watchdog dog("nested tq_parallel_rows", 30);
    tq_set_thread_count(8);
    struct record {
        std::thread::id outer;
        std::vector<std::pair<int, int>> inner;
        bool other_thread = false;
    } r;
    const auto inner = [](void *ctx, int lo, int hi) {
        auto *rec = static_cast<record *>(ctx);
        if (std::this_thread::get_id() != rec->outer) rec->other_thread = true;
        rec->inner.emplace_back(lo, hi);  // one thread only, or the test fails below
    };
    static void (*inner_fn)(void *, int, int) = inner;
    const auto outer = [](void *ctx, int, int) {
        auto *rec = static_cast<record *>(ctx);
        rec->outer = std::this_thread::get_id();
        tq_parallel_rows(0, 1000, 1, inner_fn, rec);
    };
    for (int rows : {1, 2}) {  // one row: the outer call runs in one piece
        r = record{};
        tq_parallel_rows(0, rows, rows == 1 ? 1 : 2, outer, &r);
        ASSERT_EQ(r.inner.size(), 1u) << rows << " outer rows";
        EXPECT_EQ(r.inner[0], std::make_pair(0, 1000));
        EXPECT_FALSE(r.other_thread);
    }
}

// The one drawing thread draws with four threads while another thread
// keeps calling tq_parallel_rows: the picture is the one-thread picture.
std::vector<uint32_t> draw_scene(int threads, bool busy_neighbour) {
    reset_context();
    tq_viewport(0, 0, 160, 120);
    tq_set_thread_count(threads);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread neighbour;
    if (busy_neighbour)
        neighbour = std::thread([&] {
            while (!stop.load()) wrong += wrong_calls(1);
        });
    tq_clear_color(0.1f, 0.2f, 0.3f, 1);
    tq_enable(TQ_DEPTH_TEST);
    tq_matrix_mode(TQ_PROJECTION);
    tq_load_identity();
    tq_perspective(60, 160.0f / 120.0f, 0.5f, 50);
    tq_matrix_mode(TQ_MODELVIEW);
    std::vector<uint32_t> out;
    for (int frame = 0; frame < 20; ++frame) {
        tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);
        for (int q = 0; q < 12; ++q) {
            tq_load_identity();
            tq_translate(0.2f * static_cast<float>(q % 4) - 0.3f, 0.1f * static_cast<float>(q / 4), -3.0f - 0.1f * q);
            tq_rotate(static_cast<float>(frame * 7 + q * 11), 0.3f, 1, 0.2f);
            tq_begin(TQ_QUADS);
            tq_color3(1, 0.1f * q, 0.5f), tq_vertex(-1, -1, 0);
            tq_color3(0, 1, 0.05f * q), tq_vertex(-1, 1, 0);
            tq_color3(0.5f, 0, 1), tq_vertex(1, 1, 0);
            tq_color3(1, 1, 0), tq_vertex(1, -1, 0);
            tq_end();
        }
        const uint32_t *p = tq_get_pixel_data();
        out.insert(out.end(), p, p + 160 * 120);
    }
    stop = true;
    if (neighbour.joinable()) neighbour.join();
    EXPECT_EQ(wrong.load(), 0) << "the neighbour's calls";
    return out;
}

TEST_F(ThreadsMisuse, DrawingBesideAnotherThreadsRowWork) {
    watchdog dog("drawing beside tq_parallel_rows", 60);
    const std::vector<uint32_t> one = draw_scene(1, false);
    const std::vector<uint32_t> four = draw_scene(4, true);
    EXPECT_TRUE(one == four);
}

// exit while other threads are in tq_parallel_rows, or from inside fn on a
// worker: the process ends with exit's status. alarm() is the child's
// watchdog: a hang ends it by SIGALRM, which fails the expectation.
[[noreturn]] void exit_during_overlap(int round) {
    alarm(5);
    tq_set_thread_count(8);
    std::atomic<long> calls{0};
    for (int t = 0; t < 3; ++t)
        std::thread([&calls] {
            row_counts c(1000);
            for (;;) {
                tq_parallel_rows(0, 1000, 1, &count_rows, &c);
                ++calls;
            }
        }).detach();
    while (calls.load() < 20 + round * 15) std::this_thread::yield();
    std::exit(3);
}

void exit_in_worker(void *ctx, int lo, int hi) {
    if (lo <= 500 && 500 < hi) std::exit(*static_cast<int *>(ctx));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

[[noreturn]] void exit_from_a_task() {
    alarm(5);
    tq_set_thread_count(8);
    std::thread([] {
        row_counts c(1000);
        for (;;) tq_parallel_rows(0, 1000, 1, &count_rows, &c);
    }).detach();
    int code = 4;
    for (;;) tq_parallel_rows(0, 1000, 1, &exit_in_worker, &code);
}

TEST_F(ThreadsMisuse, ExitNeverWaitsForThreadsInTheLibrary) {
    for (int round = 0; round < 8; ++round)
        EXPECT_EXIT(exit_during_overlap(round), ::testing::ExitedWithCode(3), "") << "round " << round;
    EXPECT_EXIT(exit_from_a_task(), ::testing::ExitedWithCode(4), "");
}

int allowed_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return CPU_COUNT(&set);
}

// tq_set_thread_count(0) in a process limited to `n` of its processors.
[[noreturn]] void count_with_cpus(int n) {
    cpu_set_t set, mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof set, &set) != 0) std::_Exit(10);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
        if (CPU_ISSET(cpu, &set)) {
            CPU_SET(cpu, &mine);
            ++taken;
        }
    if (sched_setaffinity(0, sizeof mine, &mine) != 0) std::_Exit(11);
    tq_set_thread_count(0);
    const int got = tq_get_thread_count();
    std::fprintf(stderr, "%d threads\n", got);
    std::_Exit(got == n ? 0 : 12);
}

TEST_F(ThreadsMisuse, DefaultCountIsTheProcessorsTheProcessMayUse) {
    const int cpus = allowed_cpus();
    ASSERT_GT(cpus, 0);
    EXPECT_EQ(tq::default_thread_count(), cpus);
    tq_set_thread_count(0);
    EXPECT_EQ(tq_get_thread_count(), cpus > 256 ? 256 : cpus);
    tq_set_thread_count(-3);
    EXPECT_EQ(tq_get_thread_count(), cpus > 256 ? 256 : cpus);
    EXPECT_EXIT(count_with_cpus(1), ::testing::ExitedWithCode(0), "");
    if (cpus >= 2) {
        EXPECT_EXIT(count_with_cpus(2), ::testing::ExitedWithCode(0), "");
    }
}

class StartedJob : public FreshContext {};

// A job started for the workers alone: the calling thread runs none of its
// bands until it joins, its own tq_parallel_rows calls meanwhile run in
// place, and the join returns once every row has run exactly once. With
// one thread nothing is started.
struct started_job {
    std::thread::id caller;
    std::atomic<bool> go{false}, joining{false};
    std::atomic<int> early_on_caller{0}, on_workers{0};
    row_counts rows{200};
};

void started_band(void *ctx, int lo, int hi) {
    auto &j = *static_cast<started_job *>(ctx);
    if (std::this_thread::get_id() == j.caller) {
        if (!j.joining) ++j.early_on_caller;
    } else {
        ++j.on_workers;
        while (!j.go) std::this_thread::yield();  // held until the caller has gone on
    }
    count_rows(&j.rows, lo, hi);
}

TEST_F(StartedJob, WorkersAloneUntilTheJoin) {
    watchdog dog("a started job", 30);
    started_job one;
    one.caller = std::this_thread::get_id();
    EXPECT_FALSE(tq::start_rows(0, 200, 10, 3, &started_band, &one)) << "no workers";
    tq::join_rows();  // nothing started: returns at once
    tq_set_thread_count(4);
    for (int round = 0; round < 20; ++round) {
        started_job j;
        j.caller = std::this_thread::get_id();
        ASSERT_TRUE(tq::start_rows(0, 200, 10, 3, &started_band, &j)) << "round " << round;
        std::vector<int> mine(50, 0);
        tq_parallel_rows(
            0, 50, 1,
            [](void *ctx, int lo, int hi) {
                auto &m = *static_cast<std::vector<int> *>(ctx);
                for (int r = lo; r < hi; ++r) ++m[static_cast<std::size_t>(r)];
            },
            &mine);
        int once = 0;
        for (int n : mine) once += n == 1 ? 1 : 0;
        EXPECT_EQ(once, 50) << "round " << round << ": tq_parallel_rows while the job is out";
        while (j.on_workers == 0) std::this_thread::yield();  // a worker has taken a band
        j.go = true;
        j.joining = true;
        tq::join_rows();
        EXPECT_EQ(j.early_on_caller.load(), 0) << "round " << round;
        for (std::atomic<int> &n : j.rows.count) ASSERT_EQ(n.load(), 1) << "round " << round;
    }
}

}  // namespace
