#include "runner/report/junit_report_writer.h"

#include <chrono>
#include <string>

#include "runner/report/float_text.h"
#include "runner/report/junit_names.h"
#include "runner/report/xml_escape.h"

namespace velk {
namespace {

// `<testcase classname=".." name=".." time=".."`, open for whatever ends the tag.
std::string test_case_start(std::string_view class_prefix, const JunitCaseName& name,
                            std::string_view time) {
  return "<testcase classname=\"" +
         xml_attribute_escape(std::string(class_prefix) + name.class_name) + "\" name=\"" +
         xml_attribute_escape(name.test_name) + "\" time=\"" + std::string(time) + "\"";
}

}  // namespace

void JunitReportWriter::run_started(std::size_t, std::optional<std::uint64_t>) {
  out_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out_.flush();
}

void JunitReportWriter::check_finished(const CheckResult& result, const RunCounters&) {
  results_.push_back(result);
}

void JunitReportWriter::write_captured_output(const std::string& output) {
  out_.write("<system-out>");
  out_.write(cdata_text(output));
  out_.write("</system-out>");
}

void JunitReportWriter::write_test_case(const CheckResult& result) {
  using Kind = TestOutcome::Kind;
  const TestOutcome& outcome = result.outcome;
  const JunitCaseName name = junit_case_name(result.descriptor);
  const std::string seconds =
      shortest_seconds(result.exec_time.value_or(std::chrono::nanoseconds(0)));
  switch (outcome.kind) {
    case Kind::Ignored:
      return;
    case Kind::Bench:
      out_.write(test_case_start("benchmark::", name, shortest_decimal(outcome.bench.sum)) + " />");
      return;
    case Kind::Ok:
      out_.write(test_case_start("", name, seconds));
      if (show_output_ && !result.output.empty()) {
        out_.write("><system-out>");
        out_.write(cdata_text(result.output));
        out_.write("</system-out>");
        out_.write("</testcase>");
      } else {
        out_.write("/>");
      }
      return;
    case Kind::TimeLimitExceeded:
      // Captured output is left out here on purpose: only assertion failures carry it.
      out_.write(test_case_start("", name, seconds) + ">");
      out_.write("<failure type=\"timeout\"/>");
      out_.write("</testcase>");
      return;
    case Kind::Failure:
    case Kind::FailureWithMessage:
      out_.write(test_case_start("", name, seconds) + ">");
      if (outcome.kind == Kind::Failure) {
        out_.write("<failure type=\"assert\"/>");
      } else {
        out_.write("<failure message=\"" + xml_attribute_escape(outcome.message) +
                   "\" type=\"assert\"/>");
      }
      if (!result.output.empty()) write_captured_output(result.output);
      out_.write("</testcase>");
      return;
  }
}

bool JunitReportWriter::run_finished(const RunCounters& counters) {
  out_.write("<testsuites>");
  out_.write("<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
             std::to_string(counters.failed) + "\" tests=\"" + std::to_string(counters.total) +
             "\" skipped=\"" + std::to_string(counters.ignored) + "\" >");
  for (const CheckResult& result : results_) write_test_case(result);
  results_.clear();
  out_.write("<system-out/>");
  out_.write("<system-err/>");
  out_.write("</testsuite>");
  out_.write("</testsuites>");
  out_.write("\n");
  out_.flush();
  return counters.failed == 0;
}

}  // namespace velk
