// The public thread entry points over the worker pool.
#include <algorithm>
#include <cstdint>

#include <tarq/tarq.h>

#include "../pool.h"
#include "queue.h"

void tq_set_thread_count(int count) {
    if (tq::inside_task()) return;
    // 0 or less: one per processor the process may run on.
    if (count <= 0) count = tq::default_thread_count();
    tq::raster::resize_pool(count, true);
}

int tq_get_thread_count(void) { return tq::thread_count(); }

void tq_parallel_rows(int first, int last, int grain, void (*fn)(void *ctx, int first, int last), void *ctx) {
    if (first >= last) return;
    // Enough bands for the threads to even out, none below the grain; a
    // grain is worth about a wake-up, and the caller also waits for the
    // last band to end, so a worker is woken only for grains_worth_a_thread
    // grains or more of its own, and a range worth one thread runs on the
    // caller.
    constexpr int64_t grains_worth_a_thread = 2;
    const int64_t rows = static_cast<int64_t>(last) - first;
    const int64_t by_grain = rows / (grain > 1 ? grain : 1);
    const int64_t bands = std::max<int64_t>(std::min<int64_t>(int64_t{tq::thread_count()} * 4, by_grain), 1);
    const int64_t threads = std::clamp<int64_t>(by_grain / grains_worth_a_thread, 1, tq::thread_count());
    tq::run_rows(first, last, static_cast<int>(bands), static_cast<int>(threads), fn, ctx);
}
