#include "runner/run/check_execution.h"

#include "runner/run/classify_outcome.h"
#include "runner/support/abort.h"

namespace velk {
namespace {

std::string declared_location(const TestDescriptor& check) {
  return check.source_path + ":" + std::to_string(check.start_line) + ":" +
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

// Installs a capture buffer on the calling thread for the lifetime of the scope.
class CaptureScope {
 public:
  explicit CaptureScope(CaptureBuffer* buffer) { set_thread_capture(buffer); }
  ~CaptureScope() { set_thread_capture(nullptr); }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;
};

}  // namespace

CheckRun execute_check(const CheckJob& job, CaptureBuffer* capture) {
  const TestDescriptor& check = job.entry.descriptor;
  using Clock = std::chrono::steady_clock;
  std::optional<std::chrono::nanoseconds> exec_time;
  std::optional<AbortMessage> abort;
  {
    CaptureScope scope(capture);
    const Clock::time_point start = Clock::now();
    abort = run_guarded(check, [&] {
      if (job.entry.body.is_benchmark()) {
        Bencher once(false);
        return job.entry.body.benchmark(once);
      }
      return job.entry.body.check();
    });
    if (job.time_limits) exec_time = Clock::now() - start;
  }
  return CheckRun{classify_outcome(check, abort, job.time_limits, exec_time), exec_time};
}

CheckRun execute_benchmark(const CheckJob& job, CaptureBuffer* capture) {
  Bencher bencher(true);
  std::optional<AbortMessage> abort;
  {
    CaptureScope scope(capture);
    abort = run_guarded(job.entry.descriptor, [&] { return job.entry.body.benchmark(bencher); });
  }
  return CheckRun{abort ? TestOutcome::failure() : TestOutcome::measured(bencher.summary()),
                  std::nullopt};
}

CheckResult make_result(std::size_t id, TestDescriptor check, CheckRun run,
                        const CaptureBuffer* capture) {
  return CheckResult{id, std::move(check), std::move(run.outcome), run.exec_time,
                     capture != nullptr ? capture->contents() : std::string()};
}

}  // namespace velk
