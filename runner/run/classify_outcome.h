#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "runner/faults/abort.h"
#include "runner/options/run_options.h"
#include "runner/run/outcome.h"
#include "velk/detail/test_descriptor.h"

namespace velk {

// How a check's body ended: normally (neither member), by an abort, or by velk::skip with its
// reason.
struct BodyEnd {
  std::optional<AbortMessage> abort;
  std::optional<std::string> skip_reason;
};

// The outcome of a finished check from how its body ended (no abort message: success) measured
// against the descriptor's abort expectation, then the time check for successes.
TestOutcome classify_outcome(const TestDescriptor& check, const std::optional<AbortMessage>& abort,
                             const std::optional<TimeLimits>& limits,
                             std::optional<std::chrono::nanoseconds> exec_time);

// The same for a body that may have skipped: an abort (the body's or a thread's) fails the check
// as above, else a skip makes it ignored with its reason, whatever the check expected or how long
// it took: a skipped check has not run to be judged.
TestOutcome classify_outcome(const TestDescriptor& check, const BodyEnd& end,
                             const std::optional<TimeLimits>& limits,
                             std::optional<std::chrono::nanoseconds> exec_time);

// The outcome of a check after `failed_expectations` of its expectations failed: a check that
// would pass, be measured, be ignored or fail only for its time fails with their count instead
// ("{n} expectations failed"); one that failed otherwise keeps that failure, whose message says
// more (the expectations' reports are in its output either way). So a check that is expected to
// abort still fails when it aborts as expected but an expectation failed on the way.
TestOutcome with_failed_expectations(TestOutcome outcome, std::uint32_t failed_expectations);

}  // namespace velk
