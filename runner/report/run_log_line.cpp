/*
 * Formats the log's lines, with the result or the kind word first and the name after it. The
 * wording differs from the console's: failures are in lower case and carry their message on the
 * spot.
 */
#include "runner/report/run_log_line.h"

#include "runner/report/bench_summary.h"
#include "runner/report/time_text.h"

namespace velk {
namespace {

std::string result_text(const CheckResult& result) {
  const TestOutcome& outcome = result.outcome;
  switch (outcome.kind) {
    case TestOutcome::Kind::Ok:
      return "ok";
    case TestOutcome::Kind::Failure:
      return "failed";
    case TestOutcome::Kind::FailureWithMessage:
      return "failed: " + outcome.message;
    case TestOutcome::Kind::Ignored:
      if (result.descriptor.ignore_message)
        return "ignored: " + std::string(*result.descriptor.ignore_message);
      return "ignored";
    case TestOutcome::Kind::TimeLimitExceeded:
      return "failed (time limit exceeded)";
    case TestOutcome::Kind::Bench:
      return format_bench_summary(outcome.bench);
  }
  // An unmatched kind gives an empty text, and its line then starts with the space that
  // run_log_line adds.
  return {};
}

}  // namespace

std::string run_log_line(const CheckResult& result) {
  std::string line = result_text(result) + " ";
  line += result.descriptor.name;
  // A check named "a" that passed in 1.5 seconds gives "ok a <1.500s>"; with no measured time the
  // line is just "ok a".
  if (result.exec_time) line += " <" + fixed_seconds(*result.exec_time, 3) + "s>";
  line += '\n';
  return line;
}

std::string listing_log_line(const TestDescriptor& check, std::string_view kind_word) {
  std::string line(kind_word);
  line += ' ';
  line += check.name;
  line += '\n';
  return line;
}

}  // namespace velk
