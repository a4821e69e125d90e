#include "runner/report/json_report_writer.h"

#include <optional>
#include <string_view>
#include <utility>

#include "runner/report/json_line.h"

namespace velk {
namespace {

std::string bench_line(const CheckResult& result) {
  const BenchSamples& samples = result.outcome.bench;
  JsonLine line;
  line.string("type", "bench")
      .string("name", result.descriptor.name)
      .number("median", samples.median)
      .number("deviation", samples.deviation);
  if (samples.mb_per_second != 0) line.count("mib_per_second", samples.mb_per_second);
  return line.finish();
}

std::string_view result_event(TestOutcome::Kind kind) {
  switch (kind) {
    case TestOutcome::Kind::Ok:
      return "ok";
    case TestOutcome::Kind::Ignored:
      return "ignored";
    default:
      return "failed";
  }
}

}  // namespace

void JsonReportWriter::write_line(const std::string& line) {
  out_.write(line);
  out_.flush();
}

void JsonReportWriter::listing_started() {
  write_line(JsonLine().string("type", "suite").string("event", "discovery").finish());
}

void JsonReportWriter::check_listed(const TestDescriptor& check, std::string_view kind_word) {
  write_line(JsonLine()
                 .string("type", kind_word)
                 .string("event", "discovered")
                 .string("name", check.name)
                 .flag("ignore", check.ignore)
                 .string("ignore_message", check.ignore_message.value_or(""))
                 .string("source_path", check.source_path)
                 .count("start_line", check.start_line)
                 .count("start_col", check.start_col)
                 .count("end_line", check.end_line)
                 .count("end_col", check.end_col)
                 .finish());
}

void JsonReportWriter::listing_finished(const ListingCounts& counts) {
  write_line(JsonLine()
                 .string("type", "suite")
                 .string("event", "completed")
                 .count("tests", counts.tests)
                 .count("benchmarks", counts.benchmarks)
                 .count("total", counts.total())
                 .count("ignored", counts.ignored)
                 .finish());
}

void JsonReportWriter::run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  JsonLine line;
  line.string("type", "suite").string("event", "started").count("test_count", count);
  if (shuffle_seed) line.count("shuffle_seed", *shuffle_seed);
  write_line(line.finish());
}

void JsonReportWriter::check_started(const TestDescriptor& check) {
  write_line(JsonLine()
                 .string("type", "test")
                 .string("event", "started")
                 .string("name", check.name)
                 .finish());
}

void JsonReportWriter::check_still_running(const TestDescriptor& check) {
  write_line(JsonLine()
                 .string("type", "test")
                 .string("event", "timeout")
                 .string("name", check.name)
                 .finish());
}

void JsonReportWriter::check_finished(const CheckResult& result, const RunCounters&) {
  const TestOutcome& outcome = result.outcome;
  if (outcome.kind == TestOutcome::Kind::Bench) {
    write_line(bench_line(result));
    return;
  }
  // The member after the output, known first so that the line's size is known before the output
  // is escaped into it.
  std::optional<std::pair<std::string_view, std::string_view>> last_member;
  switch (outcome.kind) {
    case TestOutcome::Kind::FailureWithMessage:
      last_member.emplace("message", outcome.message);
      break;
    case TestOutcome::Kind::TimeLimitExceeded:
      last_member.emplace("reason", "time limit exceeded");
      break;
    case TestOutcome::Kind::Ignored:
      if (result.descriptor.ignore_message) {
        last_member.emplace("message", *result.descriptor.ignore_message);
      }
      break;
    default:
      break;
  }
  JsonLine line;
  line.string("type", "test")
      .string("name", result.descriptor.name)
      .string("event", result_event(outcome.kind));
  if (result.exec_time) line.seconds("exec_time", *result.exec_time);
  const bool show = show_output_ || outcome.kind != TestOutcome::Kind::Ok;
  if (show && !result.output.empty()) {
    std::size_t more = JsonLine::text_size("stdout", result.output);
    if (last_member) more += JsonLine::string_size(last_member->first, last_member->second);
    line.reserve(more).text("stdout", result.output);
  }
  if (last_member) line.string(last_member->first, last_member->second);
  write_line(line.finish());
}

bool JsonReportWriter::run_finished(const RunCounters& counters) {
  // A check's result line cannot be taken back: a thread of the check that failed after it has a
  // line of its own, which fails the suite.
  for (const LateFault& fault : counters.late_faults) {
    JsonLine late;
    late.string("type", "test").string("name", fault.check).string("event", "late_failure");
    if (!fault.output.empty()) {
      late.reserve(JsonLine::text_size("stdout", fault.output) +
                   JsonLine::string_size("message", fault.message))
          .text("stdout", fault.output);
    }
    write_line(late.string("message", fault.message).finish());
  }
  const bool passed = counters.run_passed();
  JsonLine line;
  line.string("type", "suite")
      .string("event", passed ? "ok" : "failed")
      .count("passed", counters.passed)
      .count("failed", counters.failed)
      .count("ignored", counters.ignored)
      .count("measured", counters.measured)
      .count("filtered_out", counters.filtered_out);
  if (counters.elapsed) line.seconds("exec_time", *counters.elapsed);
  write_line(line.finish());
  return passed;
}

}  // namespace velk
