#include "runner/run/check_execution.h"

#include "runner/run/classify_outcome.h"
#include "runner/support/abort.h"

namespace velk {
namespace {

std::string declared_location(const TestDescriptor& check) {
  return std::string(check.source_path) + ":" + std::to_string(check.start_line) + ":" +
         std::to_string(check.start_col);
}

// Runs `body`, turning every way it can end into an optional abort message. A failure text is
// handled exactly like an abort with that message, fault report included, so the captured output
// says why the check failed.
template <class Body>
std::optional<AbortMessage> run_guarded(const TestDescriptor& check, Body&& body) {
  try {
    BodyResult result = body();
    if (!result) return std::nullopt;
    write_fault_report(*result, declared_location(check));
    return AbortMessage{std::move(*result), {}, true};
  } catch (...) {
    return current_exception_message(declared_location(check));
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
std::optional<AbortMessage> first_abort(std::optional<AbortMessage> own, CheckContext& context) {
  if (own) return own;
  return context.take_thread_abort();
}

}  // namespace

CheckRun execute_check(const CheckJob& job, const CheckSettings& settings, CheckContext& context) {
  const TestDescriptor& check = job.descriptor();
  using Clock = std::chrono::steady_clock;
  std::optional<std::chrono::nanoseconds> exec_time;
  std::optional<AbortMessage> abort;
  {
    ContextScope scope(context);
    const Clock::time_point start = Clock::now();
    abort = run_guarded(check, [&] {
      if (job.entry->body.is_benchmark()) {
        Bencher once(false);
        return job.entry->body.benchmark(once);
      }
      return job.entry->body.check();
    });
    if (settings.time_limits) exec_time = Clock::now() - start;
  }
  abort = first_abort(std::move(abort), context);
  return CheckRun{classify_outcome(check, abort, settings.time_limits, exec_time), exec_time};
}

CheckRun execute_benchmark(const CheckJob& job, CheckContext& context) {
  Bencher bencher(true);
  std::optional<AbortMessage> abort;
  {
    ContextScope scope(context);
    abort = run_guarded(job.descriptor(), [&] { return job.entry->body.benchmark(bencher); });
  }
  abort = first_abort(std::move(abort), context);
  return CheckRun{abort ? TestOutcome::failure() : TestOutcome::measured(bencher.summary()),
                  std::nullopt};
}

CheckResult make_result(std::size_t id, const TestDescriptor& check, CheckRun run,
                        CheckContext* context) {
  CaptureBuffer* capture = context != nullptr ? context->capture() : nullptr;
  return CheckResult{id, check, std::move(run.outcome), run.exec_time,
                     capture != nullptr ? capture->take() : std::string()};
}

}  // namespace velk
