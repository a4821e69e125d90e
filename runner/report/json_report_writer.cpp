/*
 * Turns the calls of a listing or a run into JSON lines and decides when each one reaches the
 * output. Lines go through write_line, which puts any held text in front, so the stream keeps the
 * order of the calls. Results of checks other than benchmarks go through hold_line instead, which
 * may keep them in held_ until the next write, a flush before waiting, or the destructor. A result
 * with very large output is the exception: its line is streamed while it is being built, so held_
 * has to be emptied first.
 */
#include "runner/report/json_report_writer.h"

#include <optional>
#include <string_view>
#include <utility>

#include "protocol/json_event_names.h"
#include "protocol/json_line.h"

namespace velk {
namespace {

// Captured output above this size goes out in blocks of this size as its line is built.
constexpr std::size_t kStreamedOutput = std::size_t{1} << 20;

std::string bench_line(const CheckResult& result) {
  const BenchSamples& samples = result.outcome.bench;
  JsonLine line;
  line.string(json_key::kType, json_type::kBench)
      .string(json_key::kName, result.descriptor.name)
      .number(json_key::kMedian, samples.median)
      .number(json_key::kDeviation, samples.deviation);
  // A throughput of zero leaves the member out rather than reporting a rate of 0.
  if (samples.mb_per_second != 0) line.count(json_key::kMibPerSecond, samples.mb_per_second);
  return line.finish();
}

std::string_view result_event(TestOutcome::Kind kind) {
  switch (kind) {
    case TestOutcome::Kind::Ok:
      return json_event::kOk;
    case TestOutcome::Kind::Ignored:
      return json_event::kIgnored;
    // Plain failures, failures with a message and exceeded time limits share this event; the
    // message or reason member tells them apart. Benchmarks do not get here, since check_finished
    // writes them through bench_line.
    default:
      return json_event::kFailed;
  }
}

}  // namespace

JsonReportWriter::~JsonReportWriter() {
  try {
    // An exception that left a destructor would end the process, so an OutputError stops here.
    flush_before_wait();
  } catch (const OutputError&) {
    // The output failed already, and the run reports that error itself.
  }
}

// With nothing held, the line is written directly, without a copy. Otherwise it is appended to
// held_ and both go out together, earlier results first. If that write throws, held_ is already
// empty, so the destructor finds nothing to repeat.
void JsonReportWriter::write_line(const std::string& line) {
  if (held_.empty()) {
    out_.write(line);
  } else {
    held_ += line;
    // Cleared before the write, so that a line is never written twice, even when it fails.
    std::string lines = std::exchange(held_, std::string());
    out_.write(lines);
    lines.clear();
    held_ = std::move(lines);  // its room serves the next held line
  }
  out_.flush();
}

void JsonReportWriter::hold_line(const std::string& line) {
  if (!hold_results_) return write_line(line);
  // The limit applies to the held text as a whole, not just to one line. With 4000 bytes held, a
  // line of 200 would make 4200, over 4096, so the 4000 go out first and the 200 are then held. A
  // line of 5000 is written at once, after whatever was held.
  if (held_.size() + line.size() > kHeldBytes) {
    flush_before_wait();
    if (line.size() > kHeldBytes) return write_line(line);
  }
  held_ += line;
}

void JsonReportWriter::flush_before_wait() {
  if (held_.empty()) return;
  // An empty line adds nothing, so write_line sends just the held text and flushes. The check
  // above avoids an empty write and a needless flush.
  write_line(std::string());
}

void JsonReportWriter::listing_started() {
  write_line(JsonLine()
                 .string(json_key::kType, json_type::kSuite)
                 .string(json_key::kEvent, json_event::kDiscovery)
                 .finish());
}

// The ignore message is present even when the check has none, as an empty string, so each of these
// lines has the same members.
void JsonReportWriter::check_listed(const TestDescriptor& check, std::string_view kind_word) {
  write_line(JsonLine()
                 .string(json_key::kType, kind_word)
                 .string(json_key::kEvent, json_event::kDiscovered)
                 .string(json_key::kName, check.name)
                 .flag(json_key::kIgnore, check.ignore)
                 .string(json_key::kIgnoreMessage, check.ignore_message.value_or(""))
                 .string(json_key::kSourcePath, check.source_path)
                 .count(json_key::kStartLine, check.start_line)
                 .count(json_key::kStartCol, check.start_col)
                 .count(json_key::kEndLine, check.end_line)
                 .count(json_key::kEndCol, check.end_col)
                 .finish());
}

void JsonReportWriter::listing_finished(const ListingCounts& counts) {
  write_line(JsonLine()
                 .string(json_key::kType, json_type::kSuite)
                 .string(json_key::kEvent, json_event::kCompleted)
                 .count(json_key::kTests, counts.tests)
                 .count(json_key::kBenchmarks, counts.benchmarks)
                 .count(json_key::kTotal, counts.total())
                 .count(json_key::kIgnored, counts.ignored)
                 .finish());
}

void JsonReportWriter::run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  JsonLine line;
  line.string(json_key::kType, json_type::kSuite)
      .string(json_key::kEvent, json_event::kStarted)
      .count(json_key::kTestCount, count);
  // The seed appears only when one was passed in, so its absence tells a reader that none was
  // given.
  if (shuffle_seed) line.count(json_key::kShuffleSeed, *shuffle_seed);
  write_line(line.finish());
}

void JsonReportWriter::check_started(const TestDescriptor& check) {
  write_line(JsonLine()
                 .string(json_key::kType, json_type::kTest)
                 .string(json_key::kEvent, json_event::kStarted)
                 .string(json_key::kName, check.name)
                 .finish());
}

void JsonReportWriter::check_still_running(const TestDescriptor& check) {
  write_line(JsonLine()
                 .string(json_key::kType, json_type::kTest)
                 .string(json_key::kEvent, json_event::kTimeout)
                 .string(json_key::kName, check.name)
                 .finish());
}

// Builds the result line in a fixed order: type, name, event, execution time if measured, captured
// output if shown, then a message or reason. Benchmarks have a line format of their own and are
// written at once, never held.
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
      last_member.emplace(json_key::kMessage, outcome.message);
      break;
    case TestOutcome::Kind::TimeLimitExceeded:
      last_member.emplace(json_key::kReason, kTimeLimitReason);
      break;
    case TestOutcome::Kind::Ignored:
      // An ignored check without a message gets no last member at all, unlike in a listing, where
      // the message is then empty.
      if (result.descriptor.ignore_message) {
        last_member.emplace(json_key::kMessage, *result.descriptor.ignore_message);
      }
      break;
    default:
      break;
  }
  JsonLine line;
  line.string(json_key::kType, json_type::kTest)
      .string(json_key::kName, result.descriptor.name)
      .string(json_key::kEvent, result_event(outcome.kind));
  if (result.exec_time) line.seconds(json_key::kExecTime, *result.exec_time);
  // The setting matters only for passing checks; any other outcome reaching this point shows its
  // output regardless.
  const bool show = show_output_ || outcome.kind != TestOutcome::Kind::Ok;
  // The comparison is strict: output of exactly 1048576 bytes is still built whole, and one byte
  // more is streamed.
  const bool streamed = show && result.output.size() > kStreamedOutput;
  if (streamed) {
    flush_before_wait();  // the lines before this one go out before its first block
    line.stream_to(out_, kStreamedOutput).text(json_key::kStdout, result.output);
  } else if (show && !result.output.empty()) {
    // Adds up the room for the members still to come, so that large output does not make the line
    // grow step by step.
    std::size_t more = JsonLine::text_size(json_key::kStdout, result.output);
    if (last_member) more += JsonLine::string_size(last_member->first, last_member->second);
    line.reserve(more).text(json_key::kStdout, result.output);
  }
  if (last_member) line.string(last_member->first, last_member->second);
  if (streamed) {
    // This must not go through hold_line: the first blocks are already out, and holding the rest
    // would leave an unfinished object in the stream.
    write_line(line.finish());  // the rest of a line already begun
  } else {
    hold_line(line.finish());
  }
}

// Writes the late failures before the suite's line, so that the suite's result closes the stream.
// The verdict is taken once, so the event written and the value returned cannot differ.
bool JsonReportWriter::run_finished(const RunCounters& counters) {
  // A check's result line cannot be taken back: a thread of the check that failed after it has a
  // line of its own, which fails the suite.
  for (const LateFault& fault : counters.late_faults) {
    JsonLine late;
    late.string(json_key::kType, json_type::kTest)
        .string(json_key::kName, fault.check)
        .string(json_key::kEvent, json_event::kLateFailure);
    // Output is left out when there is none, while the message is written in either case.
    if (!fault.output.empty()) {
      late.reserve(JsonLine::text_size(json_key::kStdout, fault.output) +
                   JsonLine::string_size(json_key::kMessage, fault.message))
          .text(json_key::kStdout, fault.output);
    }
    write_line(late.string(json_key::kMessage, fault.message).finish());
  }
  const bool passed = counters.run_passed();
  JsonLine line;
  line.string(json_key::kType, json_type::kSuite)
      .string(json_key::kEvent, passed ? json_event::kOk : json_event::kFailed)
      .count(json_key::kPassed, counters.passed)
      .count(json_key::kFailed, counters.failed)
      .count(json_key::kIgnored, counters.ignored)
      .count(json_key::kMeasured, counters.measured)
      .count(json_key::kFilteredOut, counters.filtered_out);
  // The suite's time is written only when the counters hold one.
  if (counters.elapsed) line.seconds(json_key::kExecTime, *counters.elapsed);
  write_line(line.finish());
  return passed;
}

}  // namespace velk
