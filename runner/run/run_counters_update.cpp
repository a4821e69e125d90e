/*
 * Moves one finished check's result into the run's totals: the outcome's kind picks which counter
 * grows, and the descriptor and output are moved, not copied, into the list kept for that kind.
 */
#include "runner/run/run_counters_update.h"

namespace velk {

void count_result(RunCounters& counters, CheckResult result, bool keep_successes) {
  using Kind = TestOutcome::Kind;
  if (result.outcome.kind == Kind::Ok) {
    ++counters.passed;
    if (keep_successes) {
      counters.successes.push_back(
          {std::move(result.descriptor), std::move(result.output), result.id});
    }
    return;
  }
  CapturedOutput entry{std::move(result.descriptor), std::move(result.output), result.id,
                       std::nullopt};
  switch (result.outcome.kind) {
    case Kind::Ok:
      break;
    case Kind::Failure:
      ++counters.failed;
      counters.failures.push_back(std::move(entry));
      break;
    case Kind::FailureWithMessage:
      ++counters.failed;
      entry.note = std::move(result.outcome.message);
      counters.failures.push_back(std::move(entry));
      break;
    case Kind::Ignored:
      ++counters.ignored;
      counters.ignores.push_back(std::move(entry));
      break;
    case Kind::Bench:
      ++counters.measured;
      // The descriptor now lives in `entry`, so the name is read from there. Metrics are keyed by
      // name: a second benchmark of the same name replaces the first one's numbers, while
      // `measured` counts both.
      counters.metrics[std::string(entry.descriptor.name)] = {result.outcome.bench.median,
                                                              result.outcome.bench.deviation};
      break;
    case Kind::TimeLimitExceeded:
      ++counters.failed;
      counters.time_failures.push_back(std::move(entry));
      break;
  }
}

}  // namespace velk
