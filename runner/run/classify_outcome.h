#pragma once

#include <chrono>
#include <optional>

#include "runner/options/run_options.h"
#include "runner/registry/test_descriptor.h"
#include "runner/run/outcome.h"
#include "runner/support/abort.h"

namespace velk {

// The outcome of a finished check from how its body ended (no abort message: success) measured
// against the descriptor's abort expectation, then the time check for successes.
TestOutcome classify_outcome(const TestDescriptor& check, const std::optional<AbortMessage>& abort,
                             const std::optional<TimeLimits>& limits,
                             std::optional<std::chrono::nanoseconds> exec_time);

}  // namespace velk
