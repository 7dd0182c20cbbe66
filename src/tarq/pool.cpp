// The worker pool. Workers are created by tq_set_thread_count and sleep on
// a condition variable until a job is opened; a job is a row range cut into
// bands that the caller and the woken workers claim one at a time through an
// atomic counter. The caller starts on the bands at once, so a worker that
// wakes late finds nothing left and costs nothing, and it closes the job
// before it waits, so a worker that wakes after that does not enter it.
#include "pool.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <tarq/tarq.h>

namespace tq {
namespace {

// Largest count tq_set_thread_count accepts; larger ones are taken as this.
constexpr int max_threads = 256;

// True on the workers and on a caller while it runs bands: a run_rows from
// inside a task runs inline, and no task can resize the pool.
thread_local bool in_task = false;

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
        {
            std::lock_guard<std::mutex> lk(m_);
            task_ = task;
            ctx_ = ctx;
            first_ = first;
            rows_ = static_cast<int64_t>(last) - first;
            bands_ = bands;
            next_.store(0, std::memory_order_relaxed);
            open_ = true;
            ++generation_;
        }
        // One worker per band the caller will not take first; all of them
        // when there are more bands than workers.
        if (bands - 1 >= static_cast<int>(workers_.size())) {
            wake_.notify_all();
        } else {
            for (int i = 0; i < bands - 1; ++i) wake_.notify_one();
        }
        in_task = true;
        take_bands();
        in_task = false;
        std::unique_lock<std::mutex> lk(m_);
        open_ = false;
        idle_.wait(lk, [this] { return active_ == 0; });
    }

private:
    void work() {
        in_task = true;
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lk(m_);
        seen = generation_;
        for (;;) {
            wake_.wait(lk, [&] { return stop_ || (open_ && generation_ != seen); });
            if (stop_) return;
            seen = generation_;
            ++active_;
            lk.unlock();
            take_bands();
            lk.lock();
            if (--active_ == 0) idle_.notify_one();
        }
    }

    // Runs bands until none is left. The job's fields were written under
    // the mutex before it opened and do not change until it has closed and
    // every worker in it has left.
    void take_bands() {
        for (;;) {
            const int i = next_.fetch_add(1, std::memory_order_relaxed);
            if (i >= bands_) return;
            const int lo = static_cast<int>(first_ + rows_ * i / bands_);
            const int hi = static_cast<int>(first_ + rows_ * (i + 1) / bands_);
            if (lo < hi) task_(ctx_, lo, hi);
        }
    }

    std::mutex m_;
    std::condition_variable wake_;  // a job opened, or stop
    std::condition_variable idle_;  // the last worker left a job
    std::vector<std::thread> workers_;
    bool stop_ = false;
    bool open_ = false;
    uint64_t generation_ = 0;  // one per job, so a worker enters each once
    int active_ = 0;           // workers inside the current job
    row_task task_ = nullptr;
    void *ctx_ = nullptr;
    int64_t first_ = 0, rows_ = 0;
    int bands_ = 0;
    std::atomic<int> next_{0};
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
        task(ctx, first, last);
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
    tq::workers.resize(count);
}

int tq_get_thread_count(void) { return tq::thread_count(); }

void tq_parallel_rows(int first, int last, void (*fn)(void *ctx, int first, int last), void *ctx) {
    // Enough bands for the threads to even out, not so many that claiming
    // them costs more than rows of a copy.
    const int bands = tq::thread_count() * 4;
    tq::run_rows(first, last, bands, fn, ctx);
}
