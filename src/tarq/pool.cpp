// The worker pool. Workers are created by resize_workers and sleep on
// a condition variable until a job is opened; a job is a row range cut into
// bands that the caller and the woken workers claim one at a time. The
// caller wakes one worker and starts on the bands at once; each worker that
// finds bands left wakes two more, so the wake-ups spread as a tree and the
// caller pays for one (a wake-up costs the waker microseconds, more in a
// virtual machine). A job carries a budget of wake-ups, the threads its
// caller judged worth waking for its work less one: no more are woken. A band is claimed together with the job's number, so a worker
// that wakes late, after its job has ended, claims nothing and the caller
// never waits for it: it waits only for the bands claimed.
//
// A job may also be started for the workers alone (start_rows): the
// caller returns at once, keeps `control_` and does other work, and at
// join_rows takes whatever bands are still unclaimed, then waits as above.
//
// One job runs at a time. A program that breaks the one-thread rule and
// calls in from a second thread while a job is open does not wait for the
// pool: it runs its whole range itself, in place, which gives the same
// calls' union and the same words. Resizing waits until the open job has
// finished. The pool is never destroyed: at exit its workers sleep on its
// condition variable, or finish a band, and end with the process, so exit
// never waits on a thread that may itself be waiting.
#include "pool.h"

#if !defined(_WIN32)
#include <pthread.h>
#include <signal.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "numeric.h"

#if defined(__linux__)
#include <sched.h>
#endif

#if TQ_HAVE_SSE2
#include <emmintrin.h>
#endif

namespace tq {
namespace {

// Largest count resize_workers accepts; larger ones are taken as this.
constexpr int max_threads = 256;

// True on the workers and on a caller while it runs bands: a run_rows from
// inside a task runs inline, and no task can resize the pool.
thread_local bool in_task = false;

// True on the thread whose started job (start_rows) is not yet joined:
// its run_rows calls run in place meanwhile, as the pool is taken.
thread_local bool holds_started = false;

// How long the caller polls for the last bands to finish before it sleeps:
// the bands of one polygon take microseconds, a sleep and a wake-up about
// as long again. It only ever polls while bands it handed out are running;
// idle workers never poll.
constexpr auto join_poll_time = std::chrono::microseconds(20);

void relax() {
#if TQ_HAVE_SSE2
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

class pool {
public:
    // Threads, the caller included; read without the lock by any thread.
    int size() const { return size_.load(std::memory_order_acquire); }

    void resize(int n) {
        // Waits for an open job: its caller holds `control_` until every
        // band has finished.
        std::lock_guard<std::mutex> own(control_);
        if (n == size()) return;
        {
            std::lock_guard<std::mutex> lk(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : workers_) t.join();
        workers_.clear();
        size_.store(1, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lk(m_);
            stop_ = false;
        }
        // A thread that cannot be created leaves the pool with those that
        // were: the library reports no errors. The workers start with every
        // signal blocked (a new thread inherits its creator's mask), so that
        // the program's signals go to its own threads, whose masks it
        // controls, and never to a worker.
#if !defined(_WIN32)
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
#endif
        try {
            workers_.reserve(static_cast<std::size_t>(n - 1));
            while (static_cast<int>(workers_.size()) + 1 < n) workers_.emplace_back([this] { work(); });
        } catch (const std::exception &) {
        }
#if !defined(_WIN32)
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
        // A thread's start-up may allocate (the sanitizers' runtimes read
        // its stack bounds through the C library, which allocates): wait
        // until every worker runs, so that this happens here and never in
        // a frame drawn later by a thread that was slow to start.
        std::unique_lock<std::mutex> lk(m_);
        started_cv_.wait(lk, [&] { return started_ == workers_.size(); });
        started_ = 0;
        size_.store(static_cast<int>(workers_.size()) + 1, std::memory_order_release);
    }

    // Runs the job on the pool and returns true, or returns false at once
    // when another thread's job is open or there are no workers; the caller
    // then runs the range itself.
    bool try_run(int first, int last, int bands, int threads, row_task task, void *ctx) {
        std::unique_lock<std::mutex> own(control_, std::try_to_lock);
        if (!own.owns_lock() || workers_.empty()) return false;
        in_task = true;
        finish(open(first, last, bands, std::min(threads, bands) - 1, task, ctx), bands);
        in_task = false;
        return true;
    }

    // Opens the job for the workers alone and returns at once, keeping
    // `control_` until join; false when another thread's job is open or
    // there are no workers.
    bool try_start(int first, int last, int bands, int workers, row_task task, void *ctx) {
        std::unique_lock<std::mutex> own(control_, std::try_to_lock);
        if (!own.owns_lock() || workers_.empty()) return false;
        started_job_ = open(first, last, bands, std::min(workers, bands), task, ctx);
        started_lock_ = std::move(own);
        return true;
    }

    // Takes the started job's bands still unclaimed, then waits for the
    // rest, and lets the pool go.
    void join() {
        if (!started_lock_.owns_lock()) return;
        in_task = true;
        finish(started_job_, bands_);
        in_task = false;
        started_lock_.unlock();
    }

private:
    // Takes one wake-up from the job's budget; false when none is left.
    bool take_wake() {
        int left = wakes_.load(std::memory_order_relaxed);
        while (left > 0 && !wakes_.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
        }
        return left > 0;
    }

    // Writes the job's fields and wakes the first of at most `wakes`
    // workers; returns the job's number.
    uint32_t open(int first, int last, int bands, int wakes, row_task task, void *ctx) {
        uint32_t job;
        {
            std::lock_guard<std::mutex> lk(m_);
            task_ = task;
            ctx_ = ctx;
            first_ = first;
            rows_ = static_cast<int64_t>(last) - first;
            bands_ = bands;
            done_.store(0, std::memory_order_relaxed);
            wakes_.store(std::max(wakes, 0), std::memory_order_relaxed);
            job = ++job_;
            next_.store(static_cast<uint64_t>(job) << 32 | static_cast<uint32_t>(bands), std::memory_order_release);
        }
        if (take_wake()) wake_.notify_one();
        return job;
    }

    // The caller's part of job `job`: the bands left, then the wait for
    // the others (in_task is set around it).
    void finish(uint32_t job, int bands) {
        const int ran = take_bands(job);
        if (ran > 0 && done_.fetch_add(ran, std::memory_order_acq_rel) + ran == bands) return;
        if (done_.load(std::memory_order_acquire) == bands) return;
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

    void work() {
        in_task = true;
        std::unique_lock<std::mutex> lk(m_);
        uint32_t seen = job_;
        ++started_;
        started_cv_.notify_one();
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
    // more after its first claim when more bands are left and the job's
    // budget allows.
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
                if (take_wake()) wake_.notify_one();
                if (left > 2 && take_wake()) wake_.notify_one();
            }
            const int64_t i = bands_ - static_cast<int64_t>(left);
            const int lo = static_cast<int>(first_ + rows_ * i / bands_);
            const int hi = static_cast<int>(first_ + rows_ * (i + 1) / bands_);
            if (lo < hi) task_(ctx_, lo, hi);
            ++ran;
        }
    }

    std::mutex control_;  // held by a job's caller until it ends, and by resize
    // A started job (try_start) holds `control_` here until join.
    std::unique_lock<std::mutex> started_lock_;
    uint32_t started_job_ = 0;
    std::atomic<int> size_{1};
    std::mutex m_;
    std::condition_variable wake_;        // a job opened, or stop
    std::condition_variable finished_;    // the last band of a job finished
    std::condition_variable started_cv_;  // a new worker runs
    std::size_t started_ = 0;             // new workers running, under m_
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
    std::atomic<int> done_{0};   // bands of the current job finished
    std::atomic<int> wakes_{0};  // wake-ups the current job may still make
};

// Made on first use and never destroyed (see the top of the file).
pool &workers() {
    static pool *const p = new pool;
    return *p;
}

}  // namespace

int thread_count() { return workers().size(); }

int default_thread_count() {
#if defined(__linux__)
    // The processors this process may run on (taskset, cgroup cpusets),
    // with a set large enough for the machine.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 4) {
        cpu_set_t *set = CPU_ALLOC(cpus);
        if (!set) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        const int got = sched_getaffinity(0, bytes, set);
        const int n = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got == 0 && n > 0) return n;
        if (got != 0 && errno != EINVAL) break;
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min<unsigned>(n, 1u << 16));
}

void run_rows(int first, int last, int bands, int threads, row_task task, void *ctx) {
    if (!task || first >= last) return;
    const int64_t rows = static_cast<int64_t>(last) - first;
    if (bands > rows) bands = static_cast<int>(rows);
    if (bands <= 1 || threads <= 1 || in_task || holds_started || workers().size() == 1 ||
        !workers().try_run(first, last, bands, threads, task, ctx)) {
        // A run_rows from inside the task runs in place here too.
        const bool outer = in_task;
        in_task = true;
        task(ctx, first, last);
        in_task = outer;
    }
}

bool start_rows(int first, int last, int bands, int workers_to_wake, row_task task, void *ctx) {
    if (!task || first >= last || bands < 1 || workers_to_wake < 1 || in_task || holds_started) return false;
    const int64_t rows = static_cast<int64_t>(last) - first;
    if (bands > rows) bands = static_cast<int>(rows);
    if (workers().size() == 1 || !workers().try_start(first, last, bands, workers_to_wake, task, ctx)) return false;
    holds_started = true;
    return true;
}

void join_rows() {
    if (!holds_started) return;
    workers().join();
    holds_started = false;
}

void resize_workers(int count) {
    if (in_task) return;
    join_rows();
    workers().resize(std::clamp(count, 1, max_threads));
}

void stop_workers() { resize_workers(1); }

bool inside_task() { return in_task; }

}  // namespace tq
