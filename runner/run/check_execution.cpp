#include "runner/run/check_execution.h"

#include <unistd.h>

#include <new>

#include "protocol/exit_status.h"
#include "runner/faults/abort.h"
#include "runner/faults/forced_unwind.h"
#include "runner/faults/forked_child.h"
#include "runner/faults/skip_request.h"
#include "runner/run/classify_outcome.h"
#include "velk/detail/kept_storage.h"

namespace velk {
namespace {

std::string declared_location(const TestDescriptor& check) {
  return std::string(check.source_path) + ":" + std::to_string(check.start_line) + ":" +
         std::to_string(check.start_col);
}

constexpr const char* kOutOfMemory =
    "memory allocation failed, and the runner could not finish the check";

constexpr const char* kThreadEnded =
    "the check's thread was ended (pthread_exit or cancellation) before the check returned";

// A child that the body forked comes back here too, as a copy of the check's thread: it is no
// runner, so it ends, with the status that says how its copy of the body ended.
void end_forked_child(const BodyEnd& end) {
  if (in_forked_child()) ::_exit(end.abort ? kFailureExitStatus : 0);
}

// Runs `body`, turning every way it can end into a BodyEnd. A failure text is handled exactly like
// an abort with that message, fault report included, so the captured output says why the check
// failed. A skip is no fault: it leaves no report. The unwinding that ends the thread
// (pthread_exit, cancellation) goes on once its fault report is written: the thread cannot be
// kept.
template <class Body>
BodyEnd run_guarded(const TestDescriptor& check, Body&& body) {
  try {
    BodyResult result = body();
    if (!result) return {};
    write_fault_report(*result, declared_location(check));
    return {AbortMessage{std::move(*result), {}, true}, std::nullopt};
  } catch (const SkipRequest& skip) {
    return {std::nullopt, skip.reason()};
  } catch (...) {
    if (handling_forced_unwind()) {
      if (!in_forked_child()) write_fault_report(kThreadEnded, declared_location(check));
      throw;
    }
    try {
      return {current_exception_message(declared_location(check)), std::nullopt};
    } catch (const std::bad_alloc&) {
      // Memory ran out while the check's failure was being put into words, most often because it
      // had run out in the body already. The fixed report needs none; the check's end is left to
      // whoever ran it (out_of_memory_run).
      write_out_of_memory_report();
      throw;
    }
  }
}

// Installs a check context on the calling thread for the lifetime of the scope.
class ContextScope {
 public:
  explicit ContextScope(CheckContext& context) { set_thread_check_context(&context); }
  ~ContextScope() { set_thread_check_context(nullptr); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;
};

// The body's own abort, else the first abort of a thread it started: a failed assertion anywhere
// in a check is never a pass. Threads the body joined have recorded theirs by now.
BodyEnd first_abort(BodyEnd own, CheckContext& context) {
  if (!own.abort) own.abort = context.take_thread_abort();
  return own;
}

}  // namespace

ActiveCheck activate(const CheckJob& job, const RegistryView& registry) {
  CheckEntry entry = registry.entry(job.index);
  entry.descriptor.ignore = job.ignore;
  entry.descriptor.name_fill = job.as_benchmark ? NameFill::RightFill : NameFill::NoFill;
  return ActiveCheck{job.id, entry.descriptor, entry.body, job.ignored()};
}

CheckRun execute_check(const ActiveCheck& active, const CheckSettings& settings,
                       CheckContext& context) {
  const TestDescriptor& check = active.descriptor;
  using Clock = std::chrono::steady_clock;
  std::optional<std::chrono::nanoseconds> exec_time;
  BodyEnd end;
  {
    ContextScope scope(context);
    const Clock::time_point start = Clock::now();
    end = run_guarded(check, [&] {
      if (active.body.is_benchmark()) {
        Bencher once(false);
        return active.body.benchmark(once);
      }
      return active.body.check();
    });
    end_forked_child(end);
    if (settings.time_limits) exec_time = Clock::now() - start;
  }
  end = first_abort(std::move(end), context);
  return CheckRun{classify_outcome(check, end, settings.time_limits, exec_time), exec_time,
                  end.abort.has_value(), end.skip_reason.has_value()};
}

CheckRun ended_thread_run(const ActiveCheck& active, const CheckSettings& settings) {
  const std::optional<AbortMessage> abort = AbortMessage{kThreadEnded, {}, true};
  return CheckRun{classify_outcome(active.descriptor, abort, settings.time_limits, std::nullopt),
                  std::nullopt, true};
}

CheckRun out_of_memory_run() {
  return CheckRun{TestOutcome::failure(), std::nullopt, true, false, true};
}

CheckRun execute_benchmark(const ActiveCheck& active, CheckContext& context) {
  Bencher bencher(true);
  BodyEnd end;
  {
    ContextScope scope(context);
    end = run_guarded(active.descriptor, [&] { return active.body.benchmark(bencher); });
    end_forked_child(end);
  }
  end = first_abort(std::move(end), context);
  if (end.abort) return CheckRun{TestOutcome::failure(), std::nullopt, true};
  if (end.skip_reason) {
    return CheckRun{TestOutcome::skipped(*end.skip_reason), std::nullopt, false, true};
  }
  return CheckRun{TestOutcome::measured(bencher.summary()), std::nullopt, false};
}

CheckResult make_result(std::size_t id, const TestDescriptor& check, CheckRun run,
                        CheckContext* context, const CheckSettings& settings) {
  // A failure without a message would leave the reader of a report with nothing to go on when the
  // fixed report could not reach the check's output either.
  if (run.out_of_memory) run.outcome = TestOutcome::failure_with_message(kOutOfMemory);
  if (context != nullptr) {
    // Threads the check left running may have aborted since its body returned.
    const std::optional<AbortMessage> abort = context->close_result();
    if (abort && !run.aborted) {
      run.outcome = run.outcome.kind == TestOutcome::Kind::Bench
                        ? TestOutcome::failure()
                        : classify_outcome(check, abort, settings.time_limits, run.exec_time);
    }
    // Counted here, not when the body returned, so that the count takes in every expectation
    // that failed before the result was closed; any later one is a late fault.
    run.outcome = with_failed_expectations(std::move(run.outcome), context->failed_expectations());
  }
  CaptureBuffer* capture = context != nullptr ? context->capture() : nullptr;
  CheckResult result{id, check, std::move(run.outcome), run.exec_time,
                     capture != nullptr ? capture->take() : std::string()};
  if (run.skipped && result.outcome.kind == TestOutcome::Kind::Ignored) {
    // Reports show a skipped check as one declared ignored with the skip's reason.
    result.descriptor.ignore = true;
    result.descriptor.ignore_message = detail::keep_text(result.outcome.message);
  }
  return result;
}

}  // namespace velk
