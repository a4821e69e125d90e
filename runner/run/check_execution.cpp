#include "runner/run/check_execution.h"

#include <chrono>
#include <memory>

#include "runner/run/classify_outcome.h"
#include "runner/support/abort.h"
#include "runner/support/capture.h"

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
  explicit CaptureScope(bool capture)
      : buffer_(capture ? std::make_shared<CaptureBuffer>() : nullptr) {
    set_thread_capture(buffer_);
  }
  ~CaptureScope() { set_thread_capture(nullptr); }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;

  // The bytes captured so far; the buffer stays shared with threads the check started.
  std::string contents() const { return buffer_ ? buffer_->contents() : std::string(); }

 private:
  std::shared_ptr<CaptureBuffer> buffer_;
};

}  // namespace

CheckResult execute_check(const CheckJob& job) {
  const TestDescriptor& check = job.entry.descriptor;
  using Clock = std::chrono::steady_clock;
  std::optional<std::chrono::nanoseconds> exec_time;
  std::optional<AbortMessage> abort;
  std::string output;
  {
    CaptureScope capture(job.capture);
    const Clock::time_point start = Clock::now();
    abort = run_guarded(check, [&] {
      if (job.entry.body.is_benchmark()) {
        Bencher once(false);
        return job.entry.body.benchmark(once);
      }
      return job.entry.body.check();
    });
    if (job.time_limits) exec_time = Clock::now() - start;
    output = capture.contents();
  }
  TestOutcome outcome = classify_outcome(check, abort, job.time_limits, exec_time);
  return CheckResult{job.id, check, std::move(outcome), exec_time, std::move(output)};
}

CheckResult execute_benchmark(const CheckJob& job) {
  const TestDescriptor& check = job.entry.descriptor;
  Bencher bencher(true);
  std::optional<AbortMessage> abort;
  std::string output;
  {
    CaptureScope capture(job.capture);
    abort = run_guarded(check, [&] { return job.entry.body.benchmark(bencher); });
    output = capture.contents();
  }
  TestOutcome outcome = abort ? TestOutcome::failure() : TestOutcome::measured(bencher.summary());
  return CheckResult{job.id, check, std::move(outcome), std::nullopt, std::move(output)};
}

CheckResult ignored_result(std::size_t id, const TestDescriptor& check) {
  return CheckResult{id, check, TestOutcome::ignored(), std::nullopt, {}};
}

}  // namespace velk
