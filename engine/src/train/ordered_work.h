// Work on a stream of batches on several threads, with the results kept in input order.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/platform.h"

namespace parlune::detail {

// Reads batches with `read(Batch&)` (false at the end of the input), runs
// `work(Batch&, Result&)` on each on `threads` threads and hands every result to
// `write(const Result&)` in input order, so that the output is the same for any number of
// threads. Reading and writing happen on the calling thread; at most 4 batches per thread are
// held at once. An exception from `work` is rethrown after its batch's partial result and
// every earlier result are written; one from `read` after every earlier result is written.
template <typename Batch, typename Result, typename Read, typename Work, typename Write>
void run_in_order(unsigned threads, Read read, Work work, Write write) {
  struct Job {
    Batch batch;
    Result result;
    std::exception_ptr error;
    bool done = false;
  };
  auto run = [&work](Job& job) {
    try {
      work(job.batch, job.result);
    } catch (...) {
      job.error = std::current_exception();
    }
  };
  auto finish = [&write](Job& job) {
    write(job.result);
    if (job.error) std::rethrow_exception(job.error);
  };
  if (threads <= 1) {
    for (Job job; read(job.batch); job = Job()) {
      run(job);
      finish(job);
    }
    return;
  }

  std::mutex mutex;
  std::condition_variable ready, done;
  std::deque<Job*> pending;
  std::deque<std::unique_ptr<Job>> jobs;  // in input order; outlives the workers
  bool stop = false;
  std::vector<std::thread> workers;
  struct Joiner {  // stops and joins the workers however this function is left
    std::vector<std::thread>& workers;
    std::mutex& mutex;
    std::condition_variable& ready;
    bool& stop;
    ~Joiner() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      ready.notify_all();
      for (auto& t : workers) t.join();
    }
  } joiner{workers, mutex, ready, stop};
  // The workers take no stop signal: a handler runs on the calling thread, where it cuts a
  // blocking read short.
  platform::without_stop_signals([&] {
    for (unsigned i = 0; i < threads; ++i) {
      workers.emplace_back([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
          ready.wait(lock, [&] { return stop || !pending.empty(); });
          if (stop) return;
          Job* job = pending.front();
          pending.pop_front();
          lock.unlock();
          run(*job);
          lock.lock();
          job->done = true;
          done.notify_all();
        }
      });
    }
  });

  const size_t max_jobs = 4 * size_t{threads};
  std::exception_ptr read_error;
  bool more = true;
  for (;;) {
    while (more && jobs.size() < max_jobs) {
      auto job = std::make_unique<Job>();
      try {
        more = read(job->batch);
      } catch (...) {
        read_error = std::current_exception();
        more = false;
      }
      if (!more) break;
      {
        std::lock_guard<std::mutex> lock(mutex);
        pending.push_back(job.get());
      }
      ready.notify_one();
      jobs.push_back(std::move(job));
    }
    if (jobs.empty()) break;
    {
      std::unique_lock<std::mutex> lock(mutex);
      done.wait(lock, [&] { return jobs.front()->done; });
    }
    finish(*jobs.front());
    jobs.pop_front();
  }
  if (read_error) std::rethrow_exception(read_error);
}

}  // namespace parlune::detail
