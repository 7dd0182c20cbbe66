// The worker pool. Workers are created by tq_set_thread_count and sleep on
// a condition variable until a job is opened; a job is a row range cut into
// bands that the caller and the woken workers claim one at a time. The
// caller wakes one worker and starts on the bands at once; each worker that
// finds bands left wakes two more, so the wake-ups spread as a tree and the
// caller pays for one (a wake-up costs the waker microseconds, more in a
// virtual machine). A band is claimed together with the job's number, so a worker
// that wakes late, after its job has ended, claims nothing and the caller
// never waits for it: it waits only for the bands claimed.
#include "pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <tarq/tarq.h>

#include "raster/queue.h"

namespace tq {
namespace {

// Largest count tq_set_thread_count accepts; larger ones are taken as this.
constexpr int max_threads = 256;

// True on the workers and on a caller while it runs bands: a run_rows from
// inside a task runs inline, and no task can resize the pool.
thread_local bool in_task = false;

// How long the caller polls for the last bands to finish before it sleeps:
// the bands of one polygon take microseconds, a sleep and a wake-up about
// as long again. It only ever polls while bands it handed out are running;
// idle workers never poll.
constexpr auto join_poll_time = std::chrono::microseconds(20);

void relax() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

class pool {
public:
    ~pool() { resize(1); }

    int size() const { return static_cast<int>(workers_.size()) + 1; }

    void resize(int n) {
        if (n == size()) return;
        {
            std::lock_guard<std::mutex> lk(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : workers_) t.join();
        workers_.clear();
        stop_ = false;
        workers_.reserve(static_cast<std::size_t>(n - 1));
        // A thread that cannot be created leaves the pool with those that
        // were: the library reports no errors.
        try {
            while (size() < n) workers_.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
        }
    }

    void run(int first, int last, int bands, row_task task, void *ctx) {
        uint32_t job;
        {
            std::lock_guard<std::mutex> lk(m_);
            task_ = task;
            ctx_ = ctx;
            first_ = first;
            rows_ = static_cast<int64_t>(last) - first;
            bands_ = bands;
            done_.store(0, std::memory_order_relaxed);
            job = ++job_;
            next_.store(static_cast<uint64_t>(job) << 32 | static_cast<uint32_t>(bands), std::memory_order_release);
        }
        wake_.notify_one();
        in_task = true;
        int ran = take_bands(job);
        in_task = false;
        if (ran > 0 && done_.fetch_add(ran, std::memory_order_acq_rel) + ran == bands) return;
        const auto give_up = std::chrono::steady_clock::now() + join_poll_time;
        do {
            for (int i = 0; i < 16; ++i) {
                if (done_.load(std::memory_order_acquire) == bands) return;
                relax();
            }
        } while (std::chrono::steady_clock::now() < give_up);
        std::unique_lock<std::mutex> lk(m_);
        finished_.wait(lk, [&] { return done_.load(std::memory_order_acquire) == bands; });
    }

private:
    void work() {
        in_task = true;
        std::unique_lock<std::mutex> lk(m_);
        uint32_t seen = job_;
        for (;;) {
            wake_.wait(lk, [&] { return stop_ || job_ != seen; });
            if (stop_) return;
            seen = job_;
            const int bands = bands_;
            lk.unlock();
            const int ran = take_bands(seen, true);
            if (ran > 0 && done_.fetch_add(ran, std::memory_order_acq_rel) + ran == bands) {
                // The caller may be asleep: wake it under the lock, so that
                // it cannot miss the count between its test and its sleep.
                std::lock_guard<std::mutex> g(m_);
                finished_.notify_one();
            }
            lk.lock();
        }
    }

    // Runs bands of job `job` until none is left and returns how many it
    // ran; bands are handed out in order. A claim succeeds only while the
    // counter still carries the job's number, and while any band of a job
    // is unfinished its caller waits, so the job's fields stay as they were
    // written. A worker wakes two
    // more after its first claim when more bands are left.
    int take_bands(uint32_t job, bool pass_on = false) {
        int ran = 0;
        for (;;) {
            uint64_t claim = next_.load(std::memory_order_acquire);
            uint32_t left;
            do {
                left = static_cast<uint32_t>(claim);
                if (static_cast<uint32_t>(claim >> 32) != job || left == 0) return ran;
            } while (!next_.compare_exchange_weak(claim, claim - 1, std::memory_order_acq_rel,
                                                  std::memory_order_acquire));
            if (pass_on && ran == 0 && left > 1) {
                wake_.notify_one();
                if (left > 2) wake_.notify_one();
            }
            const int64_t i = bands_ - static_cast<int64_t>(left);
            const int lo = static_cast<int>(first_ + rows_ * i / bands_);
            const int hi = static_cast<int>(first_ + rows_ * (i + 1) / bands_);
            if (lo < hi) task_(ctx_, lo, hi);
            ++ran;
        }
    }

    std::mutex m_;
    std::condition_variable wake_;      // a job opened, or stop
    std::condition_variable finished_;  // the last band of a job finished
    std::vector<std::thread> workers_;
    bool stop_ = false;
    uint32_t job_ = 0;  // the number of the latest job, under m_
    row_task task_ = nullptr;
    void *ctx_ = nullptr;
    int64_t first_ = 0, rows_ = 0;
    int bands_ = 0;
    // job number << 32 | bands not yet claimed. The job's other fields are
    // read only after a claim succeeds, when they cannot change.
    std::atomic<uint64_t> next_{0};
    std::atomic<int> done_{0};  // bands of the current job finished
};

// Destroyed at process exit after main returns or exit is called, which
// joins the workers.
pool workers;

}  // namespace

int thread_count() { return workers.size(); }

void run_rows(int first, int last, int bands, row_task task, void *ctx) {
    if (!task || first >= last) return;
    const int64_t rows = static_cast<int64_t>(last) - first;
    if (bands > rows) bands = static_cast<int>(rows);
    if (bands <= 1 || workers.size() == 1 || in_task) {
        // A run_rows from inside the task runs in place here too.
        const bool outer = in_task;
        in_task = true;
        task(ctx, first, last);
        in_task = outer;
        return;
    }
    workers.run(first, last, bands, task, ctx);
}

void stop_workers() {
    if (!in_task) workers.resize(1);
}

}  // namespace tq

void tq_set_thread_count(int count) {
    if (tq::in_task) return;
    if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
    if (count <= 0) count = 1;
    if (count > tq::max_threads) count = tq::max_threads;
    tq::raster::flush();
    tq::workers.resize(count);
    // The queue is allocated once, here rather than while drawing; without
    // it polygons are drawn at once.
    if (tq::thread_count() > 1) tq::raster::reserve_queue();
}

int tq_get_thread_count(void) { return tq::thread_count(); }

void tq_parallel_rows(int first, int last, int grain, void (*fn)(void *ctx, int first, int last), void *ctx) {
    if (first >= last) return;
    // Enough bands for the threads to even out, none below the grain.
    const int64_t rows = static_cast<int64_t>(last) - first;
    const int64_t by_grain = rows / (grain > 1 ? grain : 1);
    const int64_t bands = std::min<int64_t>(int64_t{tq::thread_count()} * 4, by_grain);
    tq::run_rows(first, last, static_cast<int>(std::max<int64_t>(bands, 1)), fn, ctx);
}
