#include "runner/run/run_checks.h"

#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "runner/run/check_execution.h"
#include "runner/run/result_channel.h"
#include "runner/run/run_counters_update.h"
#include "runner/run/selection.h"
#include "runner/run/shuffle.h"
#include "runner/support/abort.h"
#include "runner/support/output_stream.h"
#include "runner/support/thread_name.h"

namespace velk {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<std::uint64_t> decide_seed(const RunOptions& options) {
  if (options.shuffle_seed) return options.shuffle_seed;
  if (!options.shuffle) return std::nullopt;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) {
    abort(
        "Failed to get system time: SystemTimeError(" +
        std::to_string(-std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count()) +
        "ns before the epoch)");
  }
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
}

void shuffle_jobs(std::vector<CheckJob>& jobs, std::uint64_t seed) {
  std::vector<std::string> names;
  names.reserve(jobs.size());
  for (const CheckJob& job : jobs) names.push_back(job.entry.descriptor.name);
  std::vector<CheckJob> shuffled;
  shuffled.reserve(jobs.size());
  for (const std::size_t position : shuffled_positions(seed, names)) {
    shuffled.push_back(std::move(jobs[position]));
  }
  jobs = std::move(shuffled);
}

// Runs the checks of one run and feeds every event to the writer. Lives on the controlling
// thread; the check threads only ever touch the channel.
class Scheduler {
 public:
  Scheduler(const RunOptions& options, ReportWriter& writer, const RunContext& context,
            RunCounters& counters)
      : options_(options), writer_(writer), context_(context), counters_(counters) {}

  // Runs the checks; returns false when fail-fast stopped the run.
  bool run(std::vector<CheckJob>& jobs) {
    if (context_.thread_count <= 1) return run_one_at_a_time(jobs);
    return run_in_parallel(jobs);
  }

  void run_benchmarks(const std::vector<CheckJob>& benchmarks) {
    for (const CheckJob& job : benchmarks) {
      writer_.check_started(job.entry.descriptor);
      finish(execute_benchmark(job));
    }
  }

  std::size_t abandoned() const { return abandoned_; }

 private:
  bool run_one_at_a_time(std::vector<CheckJob>& jobs) {
    for (CheckJob& job : jobs) {
      start(std::move(job));
      if (!finish(channel_->receive())) return false;
    }
    return true;
  }

  struct Warning {
    std::size_t id;
    TestDescriptor check;
    Clock::time_point deadline;
  };

  bool run_in_parallel(std::vector<CheckJob>& jobs) {
    std::deque<Warning> warnings;
    std::size_t next = 0;
    while (true) {
      while (running_.size() < context_.thread_count && next < jobs.size()) {
        CheckJob& job = jobs[next++];
        TestDescriptor check = job.entry.descriptor;
        const std::size_t id = job.id;
        start(std::move(job));
        warnings.push_back({id, std::move(check), Clock::now() + context_.long_running_after});
      }
      if (running_.empty()) return true;
      std::optional<CheckResult> result;
      while (!result) {
        result = warnings.empty() ? channel_->receive()
                                  : channel_->receive_until(warnings.front().deadline);
        const Clock::time_point now = Clock::now();
        while (!warnings.empty() && warnings.front().deadline <= now) {
          if (running_.contains(warnings.front().id)) {
            writer_.check_still_running(warnings.front().check);
          }
          warnings.pop_front();
        }
      }
      if (!finish(std::move(*result))) {
        abandon_running();
        return false;
      }
    }
  }

  void start(CheckJob job) {
    const TestDescriptor& check = job.entry.descriptor;
    writer_.check_started(check);
    const std::size_t id = job.id;
    if (job.ignored()) {
      channel_->send(ignored_result(id, check));
      running_.emplace(id, std::nullopt);
      return;
    }
    CheckThread thread;
    const std::string name = check.name;
    const int rc = CheckThread::start(
        thread, name, context_.stack_size,
        [channel = channel_, job]() { channel->send(execute_check(job)); }, context_.create_thread);
    if (rc == EAGAIN) {
      // The system is out of threads: run the check here instead, under its own name.
      set_current_thread_name(name);
      channel_->send(execute_check(job));
      set_current_thread_name("main");
      running_.emplace(id, std::nullopt);
      return;
    }
    if (rc != 0) {
      abort("failed to spawn thread to run test: " + OutputError::from_errno(rc).debug_form());
    }
    running_.emplace(id, thread);
  }

  // Joins the check's thread and counts its result; false when fail-fast must stop the run.
  bool finish(CheckResult result) {
    if (const auto it = running_.find(result.id); it != running_.end()) {
      if (it->second) it->second->join();
      running_.erase(it);
    }
    const bool failed = result.outcome.is_failure();
    writer_.check_finished(result, counters_);
    count_result(counters_, std::move(result));
    return !(failed && options_.fail_fast);
  }

  void abandon_running() {
    for (auto& [id, thread] : running_) {
      if (thread) thread->detach();
    }
    abandoned_ = running_.size();
    running_.clear();
  }

  const RunOptions& options_;
  ReportWriter& writer_;
  const RunContext& context_;
  RunCounters& counters_;
  std::shared_ptr<ResultChannel> channel_ = std::make_shared<ResultChannel>();
  std::map<std::size_t, std::optional<CheckThread>> running_;
  std::size_t abandoned_ = 0;
};

}  // namespace

RunVerdict run_checks(const RunOptions& options, CheckRegistry entries, ReportWriter& writer,
                      const RunContext& context) {
  const Clock::time_point started = Clock::now();
  std::vector<CheckEntry> selected = select_checks(options, entries);

  std::vector<CheckJob> checks;
  std::vector<CheckJob> benchmarks;
  for (std::size_t id = 0; id < selected.size(); ++id) {
    CheckJob job{id, std::move(selected[id]), !options.no_capture, options.time_limits};
    const bool as_benchmark = options.run_benchmarks && job.entry.body.is_benchmark();
    job.entry.descriptor.name_fill = as_benchmark ? NameFill::RightFill : NameFill::NoFill;
    (as_benchmark ? benchmarks : checks).push_back(std::move(job));
  }

  RunCounters counters;
  counters.filtered_out = entries.size() - selected.size();
  const std::optional<std::uint64_t> seed = decide_seed(options);
  counters.total = selected.size();
  writer.run_started(counters.total, seed);

  if (seed) shuffle_jobs(checks, *seed);
  if (!options.run_tests) {
    for (CheckJob& job : checks) job.ignored_by_force = true;
  }

  Scheduler scheduler(options, writer, context, counters);
  if (scheduler.run(checks) && options.run_benchmarks) scheduler.run_benchmarks(benchmarks);

  counters.elapsed = Clock::now() - started;
  return RunVerdict{writer.run_finished(counters), scheduler.abandoned()};
}

void list_checks(const RunOptions& options, CheckRegistry entries, ReportWriter& writer) {
  writer.listing_started();
  ListingCounts counts;
  for (const CheckEntry& entry : select_checks(options, entries)) {
    const bool benchmark = entry.body.is_benchmark();
    ++(benchmark ? counts.benchmarks : counts.tests);
    if (entry.descriptor.ignore) ++counts.ignored;
    writer.check_listed(entry.descriptor, benchmark ? "benchmark" : "test");
  }
  writer.listing_finished(counts);
}

}  // namespace velk
