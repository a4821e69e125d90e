#include "ci/report/junit_document.h"

#include <cstdio>
#include <ctime>

#include "ci/report/check_tally.h"
#include "ci/report/runner_faults.h"
#include "protocol/abort_message.h"
#include "text/check_scopes.h"
#include "text/xml_escape.h"

namespace velk::ci {
namespace {

std::string seconds_text(Clock::duration duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", std::chrono::duration<double>(duration).count());
  return text;
}

std::string timestamp(std::chrono::system_clock::time_point at) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  return text;
}

std::string location(const CheckRecord& record) {
  if (record.file.empty()) return "";
  return std::string(record.file) + ":" + std::to_string(record.line);
}

// With repetitions, a failure's message says in how many runs the check failed.
std::string message_of(const CheckTally& tally, unsigned repetitions, std::string message) {
  if (repetitions > 1) {
    std::string runs = "failed in " + std::to_string(tally.failed_runs) + " of " +
                       std::to_string(tally.runs) + " runs";
    message = message.empty() ? runs : runs + ": " + message;
  }
  return message;
}

void append_problem(std::string& out, std::string_view element, std::string_view type,
                    const std::string& message, const std::string& text) {
  out += "<";
  out += element;
  if (!message.empty()) out += " message=\"" + xml_attribute_escape(message) + "\"";
  out += " type=\"";
  out += type;
  out += "\">" + xml_attribute_escape(text) + "</";
  out += element;
  out += ">";
}

// A check that failed by its expectations went on after each: the runner's message only counts
// them ("2 expectations failed"). The first one's message and position are what a CI tool should
// show, as for an abort; the count and the others, each after its position, follow in the text.
// Without their reports (output not kept), the failure is told as any other.
void append_failure(std::string& out, const CheckTally& tally, unsigned repetitions) {
  const CheckRecord& record = *tally.shown;
  std::vector<ReportedExpectation> reported;
  if (failed_expectation_count(record.message)) {
    reported = failed_expectations_in_output(record.output);
    // With --no-capture, the reports of the check's own thread.
    for (ReportedExpectation& more : failed_expectations_in_output(record.error_output)) {
      reported.push_back(std::move(more));
    }
  }
  if (reported.empty()) {
    append_problem(out, "failure", "failure", message_of(tally, repetitions, record.message.str()),
                   location(record));
    return;
  }
  std::string text = reported.front().position + "\n" + record.message.str();
  for (std::size_t i = 1; i < reported.size(); ++i) {
    text += "\n" + reported[i].position + ": " + reported[i].message;
  }
  append_problem(out, "failure", "failure",
                 message_of(tally, repetitions, std::move(reported.front().message)), text);
}

}  // namespace

std::pair<std::string, std::string> supervised_case_name(const std::string& name,
                                                         const std::string& suite) {
  const std::size_t colons = colons_outside_brackets(name).rfind("::");
  if (colons == std::string::npos || colons == 0) return {suite, name};
  return {name.substr(0, colons), name.substr(colons + 2)};
}

std::string junit_document(const RunRecords& records) {
  const std::vector<CheckTally> tallies = tally_checks(records);
  std::size_t failures = 0;
  std::size_t errors = 0;
  std::size_t skipped = 0;
  std::string cases;
  for (const CheckTally& tally : tallies) {
    const CheckRecord& record = *tally.shown;
    const auto [class_name, test_name] =
        supervised_case_name(std::string(record.name), records.suite);
    cases += "<testcase classname=\"" + xml_attribute_escape(class_name) + "\" name=\"" +
             xml_attribute_escape(test_name) + "\" time=\"" + seconds_text(record.duration()) +
             "\">";
    const std::string message = message_of(tally, records.repetitions, record.message.str());
    switch (record.outcome) {
      case CheckOutcome::Passed:
      case CheckOutcome::Measured:
        break;
      case CheckOutcome::Ignored:
        ++skipped;
        // The Jenkins schema allows no attribute here: the reason is the text.
        cases += "<skipped>" + xml_attribute_escape(location(record)) +
                 (message.empty() ? "" : xml_attribute_escape(": " + message)) + "</skipped>";
        break;
      case CheckOutcome::Failed:
        ++failures;
        append_failure(cases, tally, records.repetitions);
        break;
      case CheckOutcome::Crashed:
        ++errors;
        append_problem(cases, "error", "crash", message, location(record));
        break;
      case CheckOutcome::TimedOut:
        ++errors;
        append_problem(cases, "error", "timeout", message, location(record));
        break;
      case CheckOutcome::NotRun:
        ++errors;
        append_problem(cases, "error", "not run", message, location(record));
        break;
      case CheckOutcome::Interrupted:
        ++errors;
        append_problem(cases, "error", "interrupted", message, location(record));
        break;
    }
    if (!record.output.empty())
      cases += "<system-out>" + cdata_text(record.output) + "</system-out>";
    if (!record.crash_report.empty() || !record.error_output.empty()) {
      cases += "<system-err>" + cdata_text(record.crash_report.str() + record.error_output.str()) +
               "</system-err>";
    }
    cases += "</testcase>\n";
  }
  std::size_t tests = tallies.size() + append_runner_fault_cases(cases, records);
  errors += records.runner_faults.size();
  // A run stopped with no case failed by it (interrupted while listing, or between runner
  // processes, with the checks left out) would read as green to every JUnit reader: the run
  // itself is then a case, with why it stopped.
  if (!records.stopped.empty() && failures == 0 && errors == 0) {
    cases += "<testcase classname=\"" + xml_attribute_escape(records.suite) + "\" name=\"" +
             std::string(kStoppedRunCase) + "\" time=\"" +
             seconds_text(records.end - records.start) + "\"><error message=\"" +
             xml_attribute_escape(records.stopped) + "\" type=\"" +
             (records.interrupted_by != 0 ? "interrupted" : "stopped") + "\"></error></testcase>\n";
    ++tests;
    ++errors;
  }
  const std::string counts = "tests=\"" + std::to_string(tests) + "\" failures=\"" +
                             std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
                             "\"";
  const std::string time = seconds_text(records.end - records.start);
  const std::string run_error =
      records.runner_stderr.empty()
          ? std::string()
          : "<system-err>" + cdata_text(records.runner_stderr) + "</system-err>\n";
  const std::string suite = xml_attribute_escape(records.suite);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" + suite + "\" " +
         counts + " time=\"" + time + "\">\n<testsuite name=\"" + suite + "\" " + counts +
         " skipped=\"" + std::to_string(skipped) + "\" time=\"" + time + "\" timestamp=\"" +
         timestamp(records.wall_start) + "\">\n" + cases + run_error +
         "</testsuite>\n</testsuites>\n";
}

}  // namespace velk::ci
