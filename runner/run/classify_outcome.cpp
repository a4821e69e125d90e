/*
 * Judges a finished check in stages, keeping no state between calls. A skip is settled first, then
 * the abort is held against the descriptor's expectation, and a resulting Ok is held against the
 * time limit. Failed expectations are applied to a finished outcome by a separate function, which
 * can still overturn it.
 */
#include "runner/run/classify_outcome.h"

#include "runner/assertions/expectation_text.h"
#include "runner/run/time_limit_for.h"
#include "text/utf8.h"

namespace velk {
namespace {

TestOutcome expectation_outcome(const TestDescriptor& check,
                                const std::optional<AbortMessage>& abort) {
  using Kind = AbortExpectation::Kind;
  const AbortExpectation& expectation = check.should_abort;
  if (expectation.kind == Kind::NotExpected) {
    return abort ? TestOutcome::failure() : TestOutcome::ok();
  }
  if (!abort) {
    // With a source path the text ends in path, line and column, as in "test did not panic as
    // expected at a.cpp:12:5".
    std::string text = "test did not panic as expected";
    if (!check.source_path.empty()) {
      text += " at " + std::string(check.source_path) + ":" + std::to_string(check.start_line) +
              ":" + std::to_string(check.start_col);
    }
    return TestOutcome::failure_with_message(std::move(text));
  }
  // Accepts an abort of whatever type, so this must precede the text test below.
  if (expectation.kind == Kind::Expected) return TestOutcome::ok();
  if (!abort->is_text) {
    return TestOutcome::failure_with_message(
        "expected panic with string value,\n found non-string value: `" + abort->type_name +
        "`\n     expected substring: " + debug_quote(expectation.message));
  }
  // A case-sensitive substring search: "empty input" accepts "parser: empty input" but not "Empty
  // input".
  if (abort->text.find(expectation.message) != std::string::npos) return TestOutcome::ok();
  return TestOutcome::failure_with_message(
      "panic did not contain expected string\n      panic message: " + debug_quote(abort->text) +
      "\n expected substring: " + debug_quote(expectation.message));
}

}  // namespace

TestOutcome classify_outcome(const TestDescriptor& check, const std::optional<AbortMessage>& abort,
                             const std::optional<TimeLimits>& limits,
                             std::optional<std::chrono::nanoseconds> exec_time) {
  TestOutcome outcome = expectation_outcome(check, abort);
  // Only Ok is timed, so a failure keeps its own message. Reaching the limit counts as exceeding
  // it: with critical at 100 ms, a run of exactly 100 ms fails.
  if (outcome.kind == TestOutcome::Kind::Ok && limits && limits->error_on_excess && exec_time &&
      *exec_time >= time_limit_for(*limits, check.kind).critical) {
    return TestOutcome::time_limit_exceeded();
  }
  return outcome;
}

TestOutcome classify_outcome(const TestDescriptor& check, const BodyEnd& end,
                             const std::optional<TimeLimits>& limits,
                             std::optional<std::chrono::nanoseconds> exec_time) {
  // With both members set the abort wins, and may still end as Ok if the check expected it.
  if (!end.abort && end.skip_reason) return TestOutcome::skipped(*end.skip_reason);
  return classify_outcome(check, end.abort, limits, exec_time);
}

TestOutcome with_failed_expectations(TestOutcome outcome, std::uint32_t failed_expectations) {
  if (failed_expectations == 0) return outcome;
  if (outcome.kind == TestOutcome::Kind::Failure ||
      outcome.kind == TestOutcome::Kind::FailureWithMessage) {
    return outcome;
  }
  return TestOutcome::failure_with_message(failed_expectations_count_text(failed_expectations));
}

}  // namespace velk
