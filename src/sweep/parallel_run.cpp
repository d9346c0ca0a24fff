#include "sweep/parallel_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "radiation/stop_check.h"

namespace sweep {
namespace {

using Clock = std::chrono::steady_clock;

// Points per thread in a block: enough that the wait at the block's end, at
// most one point per thread, is small beside the block.
constexpr std::size_t POINTS_PER_THREAD = 256;

struct Block {
  std::size_t first = 0, size = 0, parameters = 0;
  std::vector<double> values;             // size x parameters
  std::vector<std::vector<Row>> rows;     // size
  std::vector<char> finished;             // size
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> finishedCount{0};
};

// The first error of a point, from any thread: it ends the run, and the
// calling thread throws it once every thread has stopped (an exception left
// on a helper thread would end the program).
class FirstError {
 public:
  void keep(std::exception_ptr error) {
    const std::lock_guard lock(mutex_);
    if (!error_) error_ = std::move(error);
  }
  void rethrow() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr error_;
};

}  // namespace

void startHelpers(std::vector<std::jthread>& threads, unsigned count, const std::function<void()>& work) {
  for (unsigned j = 0; j < count; ++j) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      return;  // the system gives no more threads (memory, a process limit): fewer do the work
    }
  }
}

unsigned jobsFor(unsigned requested) {
  if (requested > 0) return requested;
  return std::max(1u, std::thread::hardware_concurrency());
}

RunOutcome runPoints(std::size_t count, std::size_t parameters,
                     const std::function<void(std::size_t, std::span<double>)>& pointAt,
                     const Evaluator& evaluator, const RunControl& control,
                     const std::function<void(std::size_t, std::span<const double>, const std::vector<Row>&)>& consume) {
  const unsigned jobs = std::max(1u, control.jobs);
  const std::size_t blockSize = POINTS_PER_THREAD * jobs;
  const auto started = Clock::now();
  auto lastReport = started;
  std::atomic<bool> stop{false};
  const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };

  Block block;
  block.parameters = parameters;
  FirstError firstError;
  RunOutcome outcome;
  while (outcome.done < count && !stop.load()) {
    block.first = outcome.done;
    block.size = std::min(blockSize, count - outcome.done);
    block.values.assign(block.size * parameters, 0.0);
    block.rows.assign(block.size, {});
    block.finished.assign(block.size, 0);
    block.next = 0;
    block.finishedCount = 0;
    for (std::size_t i = 0; i < block.size; ++i) {
      pointAt(block.first + i, std::span<double>(block.values).subspan(i * parameters, parameters));
    }
    const auto work = [&](bool reporter) {
      for (;;) {
        if (control.stopRequested && control.stopRequested()) stop = true;
        if (stop.load()) return;
        const std::size_t i = block.next.fetch_add(1);
        if (i >= block.size) return;
        try {
          block.rows[i] = evaluator.evaluate(
              std::span<const double>(block.values).subspan(i * parameters, parameters));
        } catch (const radiation::Stopped&) {
          stop = true;  // the point's own stop check saw the request: it is not finished
          return;
        } catch (...) {
          firstError.keep(std::current_exception());
          stop = true;
          return;
        }
        block.finished[i] = 1;
        block.finishedCount.fetch_add(1);
        if (reporter && control.progress &&
            Clock::now() - lastReport > std::chrono::duration<double>(control.progressSeconds)) {
          lastReport = Clock::now();
          control.progress(outcome.done + block.finishedCount.load(), count, seconds());
        }
      }
    };
    {
      std::vector<std::jthread> helpers;
      startHelpers(helpers, jobs - 1, [&] { work(false); });
      work(true);
    }
    firstError.rethrow();
    // Only the unbroken run of finished points from the block's start is handed on.
    std::size_t i = 0;
    for (; i < block.size && block.finished[i]; ++i) {
      consume(block.first + i, std::span<const double>(block.values).subspan(i * parameters, parameters),
              block.rows[i]);
    }
    outcome.done += i;
  }
  outcome.stopped = outcome.done < count;
  if (control.progress) control.progress(outcome.done, count, seconds());
  return outcome;
}

}  // namespace sweep
