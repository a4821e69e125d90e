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
  KeptCase kept;
  kept.id = result.id;
  kept.kind = outcome.kind;
  kept.nanoseconds = result.exec_time.value_or(std::chrono::nanoseconds(0)).count();
  const JunitCaseName name = junit_case_name(result.descriptor);
  names_ += name.class_name;
  kept.class_end = names_.size();
  names_ += name.test_name;
  kept.name_end = names_.size();
  switch (outcome.kind) {
    case Kind::Ok:
      if (show_output_) kept.output_size = result.output.size();
      break;
    case Kind::Failure:
      kept.output_size = result.output.size();
      break;
    case Kind::FailureWithMessage:
      kept.output_size = result.output.size();
      kept.extra = static_cast<std::uint32_t>(extras_.size());
      extras_.push_back(outcome.message);
      break;
    case Kind::Bench:
      kept.extra = static_cast<std::uint32_t>(extras_.size());
      extras_.push_back(shortest_decimal(outcome.bench.sum));
      break;
    case Kind::Ignored:
    case Kind::TimeLimitExceeded:
      break;
  }
  cases_.push_back(kept);
}

std::string_view JunitReportWriter::kept_output(const KeptCase& kept,
                                                const std::vector<CapturedOutput>& list,
                                                std::size_t& next) {
  // The runner counts every result it reports, in the same order, so the entry is the next one
  // of its list; the checks only keep a mismatch from showing another check's output.
  if (next >= list.size() || list[next].id != kept.id) return {};
  const std::string& output = list[next++].output;
  if (output.size() < kept.output_size) return {};
  return std::string_view(output).substr(0, kept.output_size);
}

void JunitReportWriter::write_captured_output(std::string_view output) {
  out_.write("<system-out>");
  out_.write(cdata_text(output));
  out_.write("</system-out>");
}

void JunitReportWriter::write_test_case(const KeptCase& kept, std::size_t name_start,
                                        std::string_view output) {
  using Kind = TestOutcome::Kind;
  const std::string_view names(names_);
  const std::string_view class_name = names.substr(name_start, kept.class_end - name_start);
  const std::string_view test_name = names.substr(kept.class_end, kept.name_end - kept.class_end);
  const std::string seconds = shortest_seconds(std::chrono::nanoseconds(kept.nanoseconds));
  switch (kept.kind) {
    case Kind::Ignored:
      return;
    case Kind::Bench:
      out_.write(test_case_start("benchmark::", class_name, test_name, extras_[kept.extra]) +
                 " />");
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
      if (kept.kind == Kind::Failure) {
        out_.write("<failure type=\"assert\"/>");
      } else {
        out_.write("<failure message=\"" + xml_attribute_escape(extras_[kept.extra]) +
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
  std::size_t next_success = 0;
  std::size_t next_failure = 0;
  std::size_t name_start = 0;
  for (const KeptCase& kept : cases_) {
    std::string_view output;
    if (kept.kind == TestOutcome::Kind::Ok && show_output_) {
      output = kept_output(kept, counters.successes, next_success);
    } else if (kept.kind == TestOutcome::Kind::Failure ||
               kept.kind == TestOutcome::Kind::FailureWithMessage) {
      output = kept_output(kept, counters.failures, next_failure);
    }
    write_test_case(kept, name_start, output);
    name_start = kept.name_end;
  }
  cases_.clear();
  names_.clear();
  extras_.clear();
  out_.write("<system-out/>");
  out_.write("<system-err/>");
  out_.write("</testsuite>");
  out_.write("</testsuites>");
  out_.write("\n");
  out_.flush();
  return counters.failed == 0;
}

}  // namespace velk
