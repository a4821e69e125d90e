/*
 * Turns each call of the runner into one line of text appended to `events`, in the order of the
 * calls. Full results and the final counters are kept beside the lines, for tests that look at
 * more than the order.
 */
#include "runner/run/tests/recording_writer.h"

namespace velk::testing {
namespace {

// The words end up in event lines that tests compare in full, so changing one breaks those tests.
// A failure's message is appended, which sets it apart from a bare "failed".
std::string outcome_word(const TestOutcome& outcome) {
  switch (outcome.kind) {
    case TestOutcome::Kind::Ok:
      return "ok";
    case TestOutcome::Kind::Failure:
      return "failed";
    case TestOutcome::Kind::FailureWithMessage:
      return "failed: " + outcome.message;
    case TestOutcome::Kind::Ignored:
      return "ignored";
    case TestOutcome::Kind::Bench:
      return "bench";
    case TestOutcome::Kind::TimeLimitExceeded:
      return "time limit exceeded";
  }
  return "?";
}

}  // namespace

void RecordingWriter::listing_started() { events.push_back("listing_started"); }

void RecordingWriter::check_listed(const TestDescriptor& check, std::string_view kind_word) {
  events.push_back("listed " + std::string(check.name) + " " + std::string(kind_word));
}

void RecordingWriter::listing_finished(const ListingCounts& counts) {
  events.push_back("listing_finished " + std::to_string(counts.tests) + " " +
                   std::to_string(counts.benchmarks) + " " + std::to_string(counts.ignored));
}

// The seed is added only when there is one, so an unshuffled run of three gives just "run_started
// 3".
void RecordingWriter::run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  events.push_back("run_started " + std::to_string(count) +
                   (shuffle_seed ? " seed " + std::to_string(*shuffle_seed) : ""));
}

void RecordingWriter::check_started(const TestDescriptor& check) {
  events.push_back("started " + std::string(check.name));
}

void RecordingWriter::check_still_running(const TestDescriptor& check) {
  events.push_back("still running " + std::string(check.name));
}

// The counters arrive before this result is added to them: the first check to pass logs "passed
// before: 0", and the next one to finish logs 1.
void RecordingWriter::check_finished(const CheckResult& result, const RunCounters& counters) {
  events.push_back("finished " + std::string(result.descriptor.name) + " " +
                   outcome_word(result.outcome) +
                   " (passed before: " + std::to_string(counters.passed) + ")");
  results.push_back(result);
}

bool RecordingWriter::run_finished(const RunCounters& counters) {
  events.push_back("run_finished");
  // Copied, so that tests can read the totals after the run has returned.
  final_counters = counters;
  return counters.failed == 0;
}

}  // namespace velk::testing
