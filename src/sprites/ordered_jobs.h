#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qzgfx::sprites {

// The page is built without threads: there every job runs on the caller's,
// and nothing of the threads is built in.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsBuiltIn = false;
#else
inline constexpr bool kThreadsBuiltIn = true;
#endif

// The cores of the machine, at least one; one where the program runs
// without threads.
int machineCores();

// Runs jobs on worker threads and hands their results back in the order the
// jobs were given, so that what is made of the results is the same however
// many threads there are. Each worker has a context of its own (such as a
// reader of the archive), made on the caller's thread. No more than four
// jobs a worker are given and not yet taken back, which bounds the memory
// they hold. With one worker there is no thread at all: each job runs on
// the caller's thread when it is given.
template <typename Context, typename Result>
class OrderedJobs {
 public:
  using Job = std::function<Result(Context&)>;

  OrderedJobs(int workers, std::function<void(Context&)> prepare)
      : workers_(kThreadsBuiltIn ? std::max(workers, 1) : 1), prepare_(std::move(prepare)) {
    if (workers_ == 1) addContext();
  }
  OrderedJobs(const OrderedJobs&) = delete;
  OrderedJobs& operator=(const OrderedJobs&) = delete;
  // Lets the jobs that run finish, and drops those not yet begun.
  ~OrderedJobs() {
    if constexpr (kThreadsBuiltIn) {
      {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
      }
      jobWaiting_.notify_all();
      for (std::thread& thread : threads_) thread.join();
    }
  }

  // Whether the oldest result must be taken before another job is given.
  bool full() const {
    return given_ - taken_ >= (workers_ == 1 ? 1 : kInFlightPerThread * static_cast<std::size_t>(workers_));
  }
  bool empty() const { return given_ == taken_; }

  void add(Job job) {
    ++given_;
    if constexpr (kThreadsBuiltIn) {
      // A thread is started for each job until there are as many as asked
      // for, so that a short run starts no more than it uses.
      if (workers_ > 1 && threads_.size() < static_cast<std::size_t>(workers_)) startThread();
      if (workers_ > 1) {
        {
          const std::lock_guard lock(mutex_);
          results_.emplace_back();
          waiting_.emplace_back(given_ - 1, std::move(job));
        }
        jobWaiting_.notify_one();
        return;
      }
    }
    results_.push_back(run(job, *contexts_.front()));
  }

  // The result of the oldest job not yet taken, once it is done; a job's
  // exception comes out here.
  Result takeOldest() {
    std::unique_lock lock(mutex_, std::defer_lock);
    if constexpr (kThreadsBuiltIn) {
      lock.lock();
      resultDone_.wait(lock, [this] { return results_.front().has_value(); });
    }
    // The workers place their results by the count of those taken.
    Outcome outcome = std::move(*results_.front());
    results_.pop_front();
    ++taken_;
    if constexpr (kThreadsBuiltIn) lock.unlock();
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    return std::move(*outcome.result);
  }

 private:
  struct Outcome {
    std::optional<Result> result;
    std::exception_ptr failure;
  };

  Context& addContext() {
    contexts_.push_back(std::make_unique<Context>());
    prepare_(*contexts_.back());
    return *contexts_.back();
  }

  // Where the system gives no more threads (none, in a build without
  // them), the jobs run on those it gave, or on the caller's.
  void startThread() {
    Context& context = addContext();
    try {
      threads_.emplace_back([this, &context] { work(context); });
    } catch (const std::system_error&) {
      // With no thread, the one context made is the caller's.
      workers_ = std::max<int>(static_cast<int>(threads_.size()), 1);
    }
  }

  static Outcome run(Job& job, Context& context) {
    try {
      return {job(context), nullptr};
    } catch (...) {
      return {std::nullopt, std::current_exception()};
    }
  }

  void work(Context& context) {
    std::unique_lock lock(mutex_);
    for (;;) {
      jobWaiting_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      auto [number, job] = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      Outcome outcome = run(job, context);
      lock.lock();
      // Jobs are numbered from the first given; those taken are gone from the front.
      results_[number - taken_] = std::move(outcome);
      resultDone_.notify_all();
    }
  }

  // Enough for every thread to find its next job waiting.
  static constexpr std::size_t kInFlightPerThread = 4;

  int workers_;
  std::function<void(Context&)> prepare_;
  std::vector<std::unique_ptr<Context>> contexts_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable jobWaiting_;
  std::condition_variable resultDone_;
  std::deque<std::pair<std::size_t, Job>> waiting_;
  // One slot for each job given and not taken, oldest first.
  std::deque<std::optional<Outcome>> results_;
  std::size_t given_ = 0;
  std::size_t taken_ = 0;
  bool stopping_ = false;
};

}  // namespace qzgfx::sprites
