#include "runner/report/junit_report_writer.h"

#include <chrono>
#include <string>
#include <unordered_map>
#include <utility>

#include "runner/report/junit_names.h"
#include "text/float_text.h"
#include "text/xml_escape.h"

namespace velk {
namespace {

// `<testcase classname=".." name=".." time=".."`, open for whatever ends the tag.
std::string test_case_start(std::string_view class_prefix, std::string_view class_name,
                            std::string_view test_name, std::string_view time) {
  std::string full_class(class_prefix);
  full_class += class_name;
  return "<testcase classname=\"" + xml_attribute_escape(full_class) + "\" name=\"" +
         xml_attribute_escape(test_name) + "\" time=\"" + std::string(time) + "\"";
}

// The captured output that the counters keep, by result id: every failure's (without the note
// that the console reports add), and every pass's when passes show theirs.
std::unordered_map<std::size_t, std::string_view> kept_outputs(const RunCounters& counters) {
  std::unordered_map<std::size_t, std::string_view> outputs;
  for (const auto* list : {&counters.failures, &counters.successes}) {
    for (const CapturedOutput& entry : *list) {
      if (!entry.output.empty()) outputs.emplace(entry.id, entry.output);
    }
  }
  return outputs;
}

}  // namespace

void JunitReportWriter::run_started(std::size_t count, std::optional<std::uint64_t>) {
  out_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out_.flush();
  cases_.reserve(count);
}

void JunitReportWriter::check_finished(const CheckResult& result, const RunCounters&) {
  cases_.add(result, show_output_);
}

void JunitReportWriter::write_captured_output(std::string_view output) {
  out_.write("<system-out>");
  out_.write(cdata_text(output));
  out_.write("</system-out>");
}

void JunitReportWriter::write_test_case(const JunitCase& shown, std::string_view output) {
  using Kind = TestOutcome::Kind;
  TestDescriptor check;
  check.name = shown.name;
  check.kind = shown.kind;
  const JunitCaseName name = junit_case_name(check);
  const std::string_view class_name = name.class_name;
  const std::string_view test_name = name.test_name;
  const std::string seconds = shortest_seconds(shown.time);
  switch (shown.outcome) {
    case Kind::Ignored:
      return;
    case Kind::Bench:
      out_.write(test_case_start("benchmark::", class_name, test_name, shown.extra) + " />");
      return;
    case Kind::Ok:
      out_.write(test_case_start("", class_name, test_name, seconds));
      if (show_output_ && !output.empty()) {
        out_.write("><system-out>");
        out_.write(cdata_text(output));
        out_.write("</system-out>");
        out_.write("</testcase>");
      } else {
        out_.write("/>");
      }
      return;
    case Kind::TimeLimitExceeded:
      // Captured output is left out here on purpose: only assertion failures carry it.
      out_.write(test_case_start("", class_name, test_name, seconds) + ">");
      out_.write("<failure type=\"timeout\"/>");
      out_.write("</testcase>");
      return;
    case Kind::Failure:
    case Kind::FailureWithMessage:
      out_.write(test_case_start("", class_name, test_name, seconds) + ">");
      if (shown.outcome == Kind::Failure) {
        out_.write("<failure type=\"assert\"/>");
      } else {
        out_.write("<failure message=\"" + xml_attribute_escape(shown.extra) +
                   "\" type=\"assert\"/>");
      }
      if (!output.empty()) write_captured_output(output);
      out_.write("</testcase>");
      return;
  }
}

void JunitReportWriter::write_late_faults(const std::vector<LateFault>& faults) {
  if (faults.empty()) {
    out_.write("<system-err/>");
    return;
  }
  // No test case can hold them: each is the failure of a check whose case reads as it was
  // reported. They count as the suite's errors, and its standard error shows what they printed
  // and the error line of each, as the runner's standard error did.
  std::string text;
  for (const LateFault& fault : faults) {
    text += fault.output;
    text += late_fault_line(fault.check, fault.message);
  }
  out_.write("<system-err>");
  out_.write(cdata_text(text));
  out_.write("</system-err>");
}

bool JunitReportWriter::run_finished(const RunCounters& counters) {
  out_.write("<testsuites>");
  out_.write("<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"" +
             std::to_string(counters.late_faults.size()) + "\" failures=\"" +
             std::to_string(counters.failed) + "\" tests=\"" + std::to_string(counters.total) +
             "\" skipped=\"" + std::to_string(counters.ignored) + "\" >");
  const std::unordered_map<std::size_t, std::string_view> outputs = kept_outputs(counters);
  for (std::size_t position = 0; position < cases_.size(); ++position) {
    const JunitCase shown = cases_[position];
    std::string_view output;
    if (shown.has_output) {
      if (const auto it = outputs.find(shown.id); it != outputs.end()) output = it->second;
    }
    write_test_case(shown, output);
  }
  cases_.clear();
  out_.write("<system-out/>");
  write_late_faults(counters.late_faults);
  out_.write("</testsuite>");
  out_.write("</testsuites>");
  out_.write("\n");
  out_.flush();
  return counters.run_passed();
}

}  // namespace velk
