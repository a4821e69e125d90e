#include "runner/run/run_checks.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "runner/faults/abort.h"
#include "runner/faults/check_context.h"
#include "runner/faults/forced_unwind.h"
#include "runner/faults/late_faults.h"
#include "runner/platform/completion_queue.h"
#include "runner/platform/thread_name.h"
#include "runner/platform/wake_word.h"
#include "runner/run/check_execution.h"
#include "runner/run/exit_guard.h"
#include "runner/run/hang_report.h"
#include "runner/run/run_counters_update.h"
#include "runner/run/selection.h"
#include "runner/run/shuffle.h"
#include "text/output_stream.h"

// The life of a check through the scheduler, and who owns what on the way. The controlling thread
// (the one that called run_checks) owns everything here unless said otherwise.
//
//   RunOptions    what the user asked for; read-only for the whole run.
//   RunContext    how checks are run beyond the options (thread count, stack size, when to warn,
//                 how threads are created); decided by the entry once per run.
//   CheckSettings the part of the options that check threads read (capture, time limits). Held
//                 in RunJobs, so that a check abandoned by fail-fast can still read it.
//   CheckJob      every selected check, 12 bytes each, from selection to the end of the run, in
//                 RunJobs; parked for good when checks are abandoned.
//   ActiveCheck   a job's entry put together (descriptor and body) when its turn comes or when
//                 it is started ahead; lives in the check's slot.
//   RunningCheck  the slot of a started check, in `running_` from its start until its result is
//                 reported; abandoned slots are parked for good. The check's thread writes only
//                 its `run` and then announces the check's id.
//   CheckContext  shared with the check's thread and every thread the check starts (shared_ptr):
//                 the capture buffer and their aborts. Made before the check's thread starts;
//                 ends with the last thread that holds it, which may be long after the run.
//   CheckRun      how the body ended, written by the check's thread into its slot, read once the
//                 thread is joined or the check's id comes out of the completion queue.
//   CheckResult   made from the CheckRun with the captured output taken out of the context, shown
//                 to the writer (check_finished), then moved into the counters (count_result).
//   CapturedOutput what RunCounters keeps of a result that an end-of-run section shows; lives
//                 until run_finished has been written.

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

// Shuffles the jobs where they are: a large run holds no second list of them, nor of their names.
void shuffle_jobs(std::vector<CheckJob>& jobs, const RegistryView& registry, std::uint64_t seed) {
  NameDigest digest;
  for (const CheckJob& job : jobs) digest.add(registry.name(job.index));
  shuffle_by_seed(seed, digest.value(), jobs.size(),
                  [&](std::size_t i, std::size_t j) { std::swap(jobs[i], jobs[j]); });
}

// A check on its way through the scheduler. Owned by the controlling thread, which creates the
// check's context before the check's thread starts; the check's thread only writes `run` and then
// announces its id (when several checks run at once). A check abandoned by fail-fast or by an error
// that ends the run keeps its slot (and the queue) alive forever.
struct RunningCheck {
  explicit RunningCheck(bool may_run_now = true) : may_run(may_run_now) {}

  ActiveCheck check;
  const CheckSettings* settings = nullptr;
  std::shared_ptr<CheckContext> context;
  // Where the check announces its end; none when the controlling thread joins the check's
  // thread instead, since one check runs at a time.
  std::shared_ptr<CompletionQueue> completions;
  // A check started ahead (see Scheduler::start_ahead) waits on its thread until the writer has
  // been told that it started.
  Gate may_run{true};
  CheckRun run;
  std::optional<CheckThread> thread;
};

// The checks of one run and the settings that their threads refer to.
struct RunJobs {
  CheckSettings settings;
  std::vector<CheckJob> checks;
  std::vector<CheckJob> benchmarks;
};

// Checks abandoned by fail-fast, or by an error that ended the run, go on running after their run
// has returned. Their slots and jobs are parked here for the rest of the process: always
// reachable, never freed. Only controlling threads touch it.
struct AbandonedChecks {
  std::vector<std::unique_ptr<RunningCheck>> slots;
  std::vector<std::unique_ptr<RunJobs>> jobs;
};

AbandonedChecks& abandoned_checks() {
  static AbandonedChecks* const parked = new AbandonedChecks;
  return *parked;
}

void* run_on_check_thread(void* raw) {
  RunningCheck& slot = *static_cast<RunningCheck*>(raw);
  const std::string_view name = slot.check.descriptor.name;
  set_current_thread_name(name);
  set_os_thread_name(name);
  slot.may_run.wait_until_open();
  try {
    const HangWatch watch(name, *slot.context);
    slot.run = execute_check(slot.check, *slot.settings, *slot.context);
  } catch (const std::bad_alloc&) {
    // Memory ran out where the check could not take it as its own failure, or while its outcome
    // was being put together; the check did not pass, and its result will say why.
    slot.run = out_of_memory_run();
  } catch (...) {
    // Nothing else leaves execute_check but the unwinding that ends the thread: the body called
    // pthread_exit or was cancelled. The thread goes, but the check still has its result, and the
    // run waits for it as for any other.
    if (handling_forced_unwind()) {
      slot.run = ended_thread_run(slot.check, *slot.settings);
      if (slot.completions) slot.completions->push(slot.check.id);
    }
    throw;
  }
  if (slot.completions) slot.completions->push(slot.check.id);
  return nullptr;
}

// Runs the checks of one run and feeds every event to the writer. Lives on the controlling
// thread; the check threads only ever touch their own slot and the completion queue.
class Scheduler {
  // The checks started and not yet reported, by id.
  using Running = std::map<std::size_t, std::unique_ptr<RunningCheck>>;

 public:
  Scheduler(const RunOptions& options, const RegistryView& registry, const CheckSettings& settings,
            ReportWriter& writer, const RunContext& context, RunCounters& counters)
      : options_(options),
        registry_(registry),
        settings_(settings),
        writer_(writer),
        context_(context),
        counters_(counters) {}

  // Runs the checks; returns false when fail-fast stopped the run.
  bool run(std::vector<CheckJob>& jobs) {
    if (context_.thread_count <= 1) return run_one_at_a_time(jobs);
    return run_in_parallel(jobs);
  }

  void run_benchmarks(std::vector<CheckJob>& benchmarks) {
    for (const CheckJob& job : benchmarks) {
      const ActiveCheck check = activate(job, registry_);
      writer_.check_started(check.descriptor);
      const std::shared_ptr<CheckContext> context = new_context(check.descriptor);
      exit_guard_check_started(check.descriptor.name);
      writer_.flush_before_wait();  // the benchmark runs on this thread, for as long as it takes
      CheckRun run;
      try {
        run = execute_benchmark(check, *context);
      } catch (const std::bad_alloc&) {
        run = out_of_memory_run();
      }
      exit_guard_check_finished(check.descriptor.name);
      finish(finished(check, std::move(run), context.get()));
    }
  }

  std::size_t abandoned() const { return abandoned_; }

  // Leaves the checks still running to their threads, which keep their slots for the rest of the
  // process. Used when fail-fast stops the run and when an error unwinds it.
  void abandon_running() {
    for (auto& [id, slot] : running_) {
      if (slot->thread) slot->thread->detach();
      abandoned_checks().slots.push_back(std::move(slot));
    }
    abandoned_ += running_.size();
    running_.clear();
  }

 private:
  // One thread at a time: joining the check's thread is the only wait, and the check's thread
  // announces nothing. While the check runs, the next one's thread is created and gets ready to
  // run (start_ahead): thread creation, the most expensive part of a check that does little, is
  // off the path from one check's end to the next one's start, which then holds only the join,
  // the result and the release.
  bool run_one_at_a_time(std::vector<CheckJob>& jobs) {
    for (std::size_t next = 0; next < jobs.size(); ++next) {
      const CheckJob& job = jobs[next];
      take_turn(job, nullptr);
      start_ahead(jobs, next + 1, nullptr);
      writer_.flush_before_wait();  // the join in `report` waits for the check
      if (!report(running_.extract(job.id))) return false;
    }
    return true;
  }

  struct Warning {
    std::size_t id;
    Clock::time_point deadline;
  };

  bool run_in_parallel(std::vector<CheckJob>& jobs) {
    const auto completions = std::make_shared<CompletionQueue>(jobs.size());
    std::deque<Warning> warnings;
    std::size_t next = 0;
    while (true) {
      while (next < jobs.size() &&
             (running_.size() < context_.thread_count || running_.contains(jobs[next].id))) {
        const CheckJob& job = jobs[next++];
        take_turn(job, completions);
        warnings.push_back({job.id, Clock::now() + context_.long_running_after});
      }
      if (running_.empty()) return true;
      writer_.flush_before_wait();
      std::optional<std::size_t> id;
      while (!id) {
        id = warnings.empty() ? completions->pop()
                              : completions->pop_until(warnings.front().deadline);
        const Clock::time_point now = Clock::now();
        while (!warnings.empty() && warnings.front().deadline <= now) {
          if (const auto it = running_.find(warnings.front().id); it != running_.end()) {
            writer_.check_still_running(it->second->check.descriptor);
          }
          warnings.pop_front();
        }
      }
      start_ahead(jobs, next, completions);
      if (!report(running_.extract(*id))) {
        abandon_running();
        return false;
      }
      // A reported check needs no warning. Dropping those at the front keeps the list to the
      // checks started since the oldest one still running, not to every check of the last minute.
      while (!warnings.empty() && !running_.contains(warnings.front().id)) warnings.pop_front();
    }
  }

  // A check's turn, the same in both loops: the check started ahead is taken, or its entry is
  // activated now; the writer is told that it started; then it runs (a check started ahead is let
  // through its gate, any other gets its thread). An ignored check gets a slot without a thread,
  // finished at once; with a queue it is announced there like the others, so that results keep
  // their order. Afterwards the check is in `running_`.
  void take_turn(const CheckJob& job, const std::shared_ptr<CompletionQueue>& completions) {
    const auto ahead = running_.find(job.id);
    ActiveCheck check = ahead != running_.end() ? ahead->second->check : activate(job, registry_);
    writer_.check_started(check.descriptor);
    if (check.ignored) {
      auto slot = std::make_unique<RunningCheck>();
      slot->check = std::move(check);
      if (completions) completions->push(job.id);
      running_.emplace(job.id, std::move(slot));
    } else if (!release_started_ahead(job)) {
      running_.emplace(job.id, start(std::move(check), completions));
    }
  }

  // The next check's thread is created before it is its turn (while the check before it runs, or
  // while a finished one's thread ends and its result is written), so that the creation of one
  // thread overlaps the work of others. The new thread waits before the check's body until the
  // writer has been told that the check started (release_started_ahead): a check that crashes
  // the process can never take the result before it with it, and every report reads as if the
  // thread had been created then. Not when a failure may stop the run (fail-fast), which must
  // then start nothing.
  void start_ahead(const std::vector<CheckJob>& jobs, std::size_t next,
                   const std::shared_ptr<CompletionQueue>& completions) {
    if (next >= jobs.size() || options_.fail_fast) return;
    const CheckJob& job = jobs[next];
    if (job.ignored() || running_.contains(job.id)) return;
    if (auto slot = start(activate(job, registry_), completions, /*may_run=*/false)) {
      running_.emplace(job.id, std::move(slot));
    }
  }

  // Lets a check started ahead run its body, now that its start has been reported. False when
  // `job` was not started ahead.
  bool release_started_ahead(const CheckJob& job) {
    const auto it = running_.find(job.id);
    if (it == running_.end()) return false;
    exit_guard_check_started(it->second->check.descriptor.name);
    it->second->may_run.open();
    return true;
  }

  // Ends a finished check: joins its thread and reports its result. False when the run stops
  // here (fail-fast).
  bool report(Running::node_type node) {
    RunningCheck& slot = *node.mapped();
    if (slot.thread) slot.thread->join();
    const ActiveCheck& check = slot.check;
    if (!check.ignored) exit_guard_check_finished(check.descriptor.name);
    CheckRun run =
        check.ignored ? CheckRun{TestOutcome::ignored(), std::nullopt} : std::move(slot.run);
    return finish(finished(check, std::move(run), slot.context.get()));
  }

  std::shared_ptr<CheckContext> new_context(const TestDescriptor& check) const {
    return std::make_shared<CheckContext>(settings_.capture, check.name);
  }

  // Starts `check` on a thread of its own. When the system is out of threads or of memory for
  // one (pthread_create allocates the thread's TLS vector even on a stack of ours), runs it right
  // here instead, under its own name, and it is finished when this returns. A check started ahead
  // (`may_run` false) is never run here: when its thread cannot be created, nothing is returned,
  // and it starts in its turn.
  std::unique_ptr<RunningCheck> start(ActiveCheck check,
                                      std::shared_ptr<CompletionQueue> completions,
                                      bool may_run = true) {
    auto slot = std::make_unique<RunningCheck>(may_run);
    slot->check = std::move(check);
    slot->settings = &settings_;
    slot->context = new_context(slot->check.descriptor);
    slot->completions = std::move(completions);
    if (may_run) exit_guard_check_started(slot->check.descriptor.name);
    CheckThread thread;
    const int rc =
        thread.start(context_.stack_size, run_on_check_thread, slot.get(), context_.create_thread);
    if (rc == 0) {
      slot->thread = thread;
    } else if (!may_run) {
      return nullptr;
    } else if (rc == EAGAIN || rc == ENOMEM) {
      set_current_thread_name(slot->check.descriptor.name);
      try {
        slot->run = execute_check(slot->check, settings_, *slot->context);
      } catch (const std::bad_alloc&) {
        slot->run = out_of_memory_run();  // as on a check's thread; the run goes on
      }
      set_current_thread_name("main");
      if (slot->completions) slot->completions->push(slot->check.id);
    } else {
      abort("failed to spawn thread to run test: " + OutputError::from_errno(rc).debug_form());
    }
    return slot;
  }

  // The result of a check whose thread has ended.
  CheckResult finished(const ActiveCheck& check, CheckRun run, CheckContext* context) const {
    return make_result(check.id, check.descriptor, std::move(run), context, settings_);
  }

  // Counts a finished check's result; false when fail-fast must stop the run.
  bool finish(CheckResult result) {
    const bool failed = result.outcome.is_failure();
    writer_.check_finished(result, counters_);
    count_result(counters_, std::move(result), options_.show_output);
    return !(failed && options_.fail_fast);
  }

  const RunOptions& options_;
  const RegistryView& registry_;
  const CheckSettings& settings_;
  ReportWriter& writer_;
  const RunContext& context_;
  RunCounters& counters_;
  Running running_;
  std::size_t abandoned_ = 0;
};

}  // namespace

RunVerdict run_checks(const RunOptions& options, const RegistryView& registry, ReportWriter& writer,
                      const RunContext& context) {
  const Clock::time_point started = Clock::now();

  // Check threads refer to their job; when fail-fast abandons running checks, the jobs must outlive
  // the run, so they are owned separately and then parked with the abandoned checks.
  auto owned_jobs = std::make_unique<RunJobs>();
  RunJobs& jobs = *owned_jobs;
  jobs.settings = CheckSettings{!options.no_capture, options.time_limits};
  std::size_t selected_count = 0;
  {
    const std::vector<SelectedEntry> selected = select_checks(options, registry);
    selected_count = selected.size();
    jobs.checks.reserve(selected.size());
    for (std::size_t id = 0; id < selected.size(); ++id) {
      const std::uint32_t index = selected[id].index;
      const bool as_benchmark = options.run_benchmarks && registry.is_benchmark(index);
      (as_benchmark ? jobs.benchmarks : jobs.checks)
          .push_back(
              {static_cast<std::uint32_t>(id), index, selected[id].ignore, as_benchmark, false});
    }
  }
  std::vector<CheckJob>& checks = jobs.checks;

  RunCounters counters;
  counters.filtered_out = registry.size() - selected_count;
  const std::optional<std::uint64_t> seed = decide_seed(options);
  counters.total = selected_count;
  writer.run_started(counters.total, seed);

  if (seed) shuffle_jobs(checks, registry, *seed);
  if (!options.run_tests) {
    for (CheckJob& job : checks) job.ignored_by_force = true;
  }

  Scheduler scheduler(options, registry, jobs.settings, writer, context, counters);
  // The guard covers the checks' own run; whoever ends the process afterwards (the entry ends it
  // at once when checks are left running) decides its status.
  start_hang_reporter();
  arm_exit_guard();
  try {
    if (scheduler.run(checks) && options.run_benchmarks) scheduler.run_benchmarks(jobs.benchmarks);
  } catch (...) {
    // An output error or memory exhaustion ends the run while other checks may still be running
    // on their threads: they must not find their slots and jobs freed under them.
    disarm_exit_guard();
    scheduler.abandon_running();
    if (scheduler.abandoned() != 0) abandoned_checks().jobs.push_back(std::move(owned_jobs));
    throw;
  }
  disarm_exit_guard();

  if (scheduler.abandoned() != 0) abandoned_checks().jobs.push_back(std::move(owned_jobs));
  counters.elapsed = Clock::now() - started;
  // Threads that checks left running and that have failed since their check's result.
  counters.late_faults = take_late_faults();
  return RunVerdict{writer.run_finished(counters), scheduler.abandoned()};
}

bool checks_left_running() { return !abandoned_checks().slots.empty(); }

void list_checks(const RunOptions& options, const RegistryView& registry, ReportWriter& writer) {
  writer.listing_started();
  ListingCounts counts;
  // Entry by entry: a listing of a large registry holds no selection, and each line goes out as its
  // entry is read.
  const Selector selector(options);
  TestDescriptor listed;
  for (std::size_t i = 0; i < registry.size(); ++i) {
    const std::optional<SelectedEntry> chosen = selector.select(registry, i);
    if (!chosen) continue;
    const SelectedEntry& selected = *chosen;
    const bool benchmark = registry.is_benchmark(selected.index);
    ++(benchmark ? counts.benchmarks : counts.tests);
    if (selected.ignore) ++counts.ignored;
    const std::string_view kind_word = benchmark ? "benchmark" : "test";
    registry.describe(selected.index, listed);
    listed.ignore = selected.ignore;
    writer.check_listed(listed, kind_word);
  }
  writer.listing_finished(counts);
}

}  // namespace velk
