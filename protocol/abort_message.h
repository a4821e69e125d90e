#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::ci {

// The message of the abort that failed a check, read back from the fault report in the check's
// captured output:
//   thread '{name}' ({id}) panicked at {file}:{line}:{column}:
//   {message, one or more lines}
//   note: run with `VELK_BACKTRACE=1` ...   or   stack backtrace: ...   or the end
// The runner's event for a failed check carries the output but no message of its own; CI tools
// show a failure's message before anything else. The last report of the check's own thread wins,
// else the last report of any thread it started; empty when the output holds no report.
std::string abort_message_in_output(std::string_view output, std::string_view check_name);

// A failed expectation as its fault report in a check's output gives it.
struct ReportedExpectation {
  std::string position;  // "{file}:{line}:{column}", as the report's head says
  std::string message;   // "expectation `left == right` failed\n  left: 2\n right: 3"
  friend bool operator==(const ReportedExpectation&, const ReportedExpectation&) = default;
};

// The fault reports of failed expectations in `output`, in the order they were written. A report
// ends at its note or backtrace, at the next report or at a blank line (as a report without a
// closing line ends in split_fault_reports); what the check printed right after one with no
// blank line between is read as part of it, for the output marks no other end. Expectations
// leave the check running, so its event's message only counts them ("2 expectations failed"):
// their reports are where what failed, and where, is told.
std::vector<ReportedExpectation> failed_expectations_in_output(std::string_view output);

// The count of a message "1 expectation failed" or "{n} expectations failed", as the runner fails
// a check whose expectations failed; nothing for any other message.
std::optional<unsigned long long> failed_expectation_count(std::string_view message);

}  // namespace velk::ci
