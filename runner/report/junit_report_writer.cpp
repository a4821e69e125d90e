#include "runner/report/junit_report_writer.h"

#include <chrono>
#include <string>
#include <utility>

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
  KeptResult kept;
  kept.result.id = result.id;
  kept.result.descriptor = result.descriptor;
  kept.result.outcome = result.outcome;
  kept.result.exec_time = result.exec_time;
  kept.output_size = result.output.size();
  switch (result.outcome.kind) {
    case TestOutcome::Kind::Ok:
      kept.list_index = successes_seen_++;
      break;
    case TestOutcome::Kind::Failure:
    case TestOutcome::Kind::FailureWithMessage:
      kept.list_index = failures_seen_++;
      break;
    default:
      break;
  }
  results_.push_back(std::move(kept));
}

std::string_view JunitReportWriter::kept_output(const KeptResult& kept,
                                                const RunCounters& counters) const {
  using Kind = TestOutcome::Kind;
  const Kind kind = kept.result.outcome.kind;
  const std::vector<CapturedOutput>* list = nullptr;
  if (kind == Kind::Ok) list = &counters.successes;
  if (kind == Kind::Failure || kind == Kind::FailureWithMessage) list = &counters.failures;
  // The runner counts every result it reports, so the entry is there; the checks only keep a
  // mismatch from showing another check's output.
  if (list == nullptr || kept.list_index >= list->size()) return {};
  const CapturedOutput& entry = (*list)[kept.list_index];
  if (entry.descriptor.name != kept.result.descriptor.name) return {};
  if (entry.output.size() < kept.output_size) return {};
  return std::string_view(entry.output).substr(0, kept.output_size);
}

void JunitReportWriter::write_captured_output(std::string_view output) {
  out_.write("<system-out>");
  out_.write(cdata_text(output));
  out_.write("</system-out>");
}

void JunitReportWriter::write_test_case(const CheckResult& result, std::string_view output) {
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
      if (!output.empty()) write_captured_output(output);
      out_.write("</testcase>");
      return;
  }
}

bool JunitReportWriter::run_finished(const RunCounters& counters) {
  out_.write("<testsuites>");
  out_.write("<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
             std::to_string(counters.failed) + "\" tests=\"" + std::to_string(counters.total) +
             "\" skipped=\"" + std::to_string(counters.ignored) + "\" >");
  for (const KeptResult& kept : results_) {
    write_test_case(kept.result, kept_output(kept, counters));
  }
  results_.clear();
  successes_seen_ = 0;
  failures_seen_ = 0;
  out_.write("<system-out/>");
  out_.write("<system-err/>");
  out_.write("</testsuite>");
  out_.write("</testsuites>");
  out_.write("\n");
  out_.flush();
  return counters.failed == 0;
}

}  // namespace velk
