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
std::string test_case_start(std::string_view class_prefix, std::string_view class_name,
                            std::string_view test_name, std::string_view time) {
  std::string full_class(class_prefix);
  full_class += class_name;
  return "<testcase classname=\"" + xml_attribute_escape(full_class) + "\" name=\"" +
         xml_attribute_escape(test_name) + "\" time=\"" + std::string(time) + "\"";
}

}  // namespace

void JunitReportWriter::run_started(std::size_t count, std::optional<std::uint64_t>) {
  out_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out_.flush();
  cases_.reserve(count);
}

void JunitReportWriter::check_finished(const CheckResult& result, const RunCounters&) {
  using Kind = TestOutcome::Kind;
  const TestOutcome& outcome = result.outcome;
  // An ignored check has no test case; the suite's skipped count covers it.
  if (outcome.kind == Kind::Ignored) return;
  CaseDetail detail;
  detail.id = result.id;
  detail.name_size = result.descriptor.name.size();
  detail.nanoseconds = result.exec_time.value_or(std::chrono::nanoseconds(0)).count();
  bool needs_detail = false;
  switch (outcome.kind) {
    case Kind::Ok:
      if (show_output_) detail.output_size = result.output.size();
      break;
    case Kind::Failure:
      detail.output_size = result.output.size();
      break;
    case Kind::FailureWithMessage:
      detail.output_size = result.output.size();
      detail.extra = outcome.message;
      needs_detail = true;
      break;
    case Kind::Bench:
      detail.extra = shortest_decimal(outcome.bench.sum);
      needs_detail = true;
      break;
    case Kind::Ignored:
    case Kind::TimeLimitExceeded:
      break;
  }
  needs_detail = needs_detail || detail.output_size != 0 || detail.nanoseconds < 0 ||
                 detail.nanoseconds > std::int64_t{UINT32_MAX} || detail.name_size > UINT16_MAX;
  KeptCase kept;
  kept.name_data = result.descriptor.name.data();
  kept.outcome = outcome.kind;
  kept.check_kind = result.descriptor.kind;
  if (needs_detail) {
    kept.detailed = true;
    kept.value = static_cast<std::uint32_t>(details_.size());
    details_.push_back(std::move(detail));
  } else {
    kept.name_size = static_cast<std::uint16_t>(detail.name_size);
    kept.value = static_cast<std::uint32_t>(detail.nanoseconds);
  }
  cases_.push_back(kept);
}

std::string_view JunitReportWriter::kept_output(const CaseDetail& detail,
                                                const std::vector<CapturedOutput>& list,
                                                std::size_t next) {
  // The runner counts every result it reports, in the same order, so the entry is the one at
  // `next`; the checks only keep a mismatch from showing another check's output.
  if (next >= list.size() || list[next].id != detail.id) return {};
  const std::string& output = list[next].output;
  if (output.size() < detail.output_size) return {};
  return std::string_view(output).substr(0, detail.output_size);
}

void JunitReportWriter::write_captured_output(std::string_view output) {
  out_.write("<system-out>");
  out_.write(cdata_text(output));
  out_.write("</system-out>");
}

void JunitReportWriter::write_test_case(const KeptCase& kept, std::string_view output) {
  using Kind = TestOutcome::Kind;
  const CaseDetail* detail = kept.detailed ? &details_[kept.value] : nullptr;
  TestDescriptor check;
  check.name = std::string_view(kept.name_data, detail ? detail->name_size : kept.name_size);
  check.kind = kept.check_kind;
  const JunitCaseName name = junit_case_name(check);
  const std::string_view class_name = name.class_name;
  const std::string_view test_name = name.test_name;
  const std::string seconds = shortest_seconds(
      std::chrono::nanoseconds(detail ? detail->nanoseconds : std::int64_t{kept.value}));
  switch (kept.outcome) {
    case Kind::Ignored:
      return;
    case Kind::Bench:
      out_.write(test_case_start("benchmark::", class_name, test_name, detail->extra) + " />");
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
      if (kept.outcome == Kind::Failure) {
        out_.write("<failure type=\"assert\"/>");
      } else {
        out_.write("<failure message=\"" + xml_attribute_escape(detail->extra) +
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
  std::size_t next_success = 0;
  std::size_t next_failure = 0;
  for (const KeptCase& kept : cases_) {
    const CaseDetail* detail = kept.detailed ? &details_[kept.value] : nullptr;
    std::string_view output;
    // Every case of these outcomes has its entry in the list; only a case with a detail has
    // output to show from it.
    if (kept.outcome == TestOutcome::Kind::Ok && show_output_) {
      if (detail) output = kept_output(*detail, counters.successes, next_success);
      ++next_success;
    } else if (kept.outcome == TestOutcome::Kind::Failure ||
               kept.outcome == TestOutcome::Kind::FailureWithMessage) {
      if (detail) output = kept_output(*detail, counters.failures, next_failure);
      ++next_failure;
    }
    write_test_case(kept, output);
  }
  cases_.clear();
  details_.clear();
  out_.write("<system-out/>");
  write_late_faults(counters.late_faults);
  out_.write("</testsuite>");
  out_.write("</testsuites>");
  out_.write("\n");
  out_.flush();
  return counters.run_passed();
}

}  // namespace velk
