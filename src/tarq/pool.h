// The worker pool: row ranges split into bands that the calling thread and
// the workers take in turn. It knows nothing of what the bands draw.
#ifndef TARQ_POOL_H
#define TARQ_POOL_H

namespace tq {

using row_task = void (*)(void *ctx, int first, int last);

// Threads that draw, the caller included: 1 until resize_workers.
int thread_count();

// The number of processors the process may run on (its affinity mask where
// the system has one, else the online cores), at least 1.
int default_thread_count();

// Calls task(ctx, lo, hi) once for each of `bands` consecutive, disjoint
// ranges that together cover [first, last), and returns when every call has
// returned. At most `threads` threads take bands, the caller included: the
// caller wakes no more than threads - 1 workers (one already awake from the
// job before may join too). With one thread allowed, one band, one thread in
// the pool, or when called from inside a task, or while another thread's
// call is running, the whole range runs here as one call. The ranges are
// the same for every thread count; which thread runs which is not, so a
// task must write only what its own rows own.
void run_rows(int first, int last, int bands, int threads, row_task task, void *ctx);

// Opens a job as run_rows does, for at most `workers` workers and none of
// the calling thread's time, and returns at once: true when it is open,
// false when nothing was opened (no worker, another job open, called from
// a task or with a started job not yet joined), and the caller then runs
// the range itself if it must. Until join_rows the caller may do other
// work that touches nothing the bands write; its run_rows calls meanwhile
// run in place.
bool start_rows(int first, int last, int bands, int workers, row_task task, void *ctx);

// The calling thread's started job, if any: takes its bands still
// unclaimed, then returns when every band has finished.
void join_rows();

// Makes the count `count` threads, the caller included (clamped to 1..256):
// joins a started job, then every worker and starts count - 1 new ones, fewer if a thread
// cannot be created. Does nothing from inside a task.
void resize_workers(int count);

// Joins every worker; the count is 1 afterwards.
void stop_workers();

// True while the calling thread runs a band of a task.
bool inside_task();

}  // namespace tq

#endif
