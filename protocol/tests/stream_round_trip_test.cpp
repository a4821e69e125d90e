// The runner's JSON writer and velk-ci's reader are two ends of one format: every line the
// writer produces, for every kind of result and for names and output that JSON must escape, is
// read back here the way velk-ci reads a runner's standard output, to the values written.
#include <velk/velk.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ci/model/check_outcome.h"
#include "protocol/event_lines.h"
#include "protocol/listing.h"
#include "protocol/runner_event.h"
#include "runner/report/json_report_writer.h"
#include "text/output_stream.h"

namespace velk::ci {

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Names that JSON must escape or that could be taken for the stream's own structure.
const std::string kNames[] = {
    "plain::name",
    "quote\"and\\backslash",
    "control\x01\x1f\x7f\ttab\nline feed",
    "größe::日本語::🦀",
    "{ \"type\": \"suite\", \"event\": \"ok\" }",
};

// Output with everything a check may print: escapes, a NUL, line ends, non-ASCII, and text that
// looks like an event line.
const std::string kOutput =
    "line\r\n\t\"quoted\" back\\slash \x01\x1f\x7f nul\0 é 🦀\n"
    "{ \"type\": \"suite\", \"event\": \"ok\" }\n"s;

// What velk-ci makes of a runner's standard output: event lines split from whatever else, each
// parsed. Anything that is not an event fails the check, since the writer wrote only events.
std::vector<RunnerEvent> read_events(const std::string& stream) {
  struct Collector final : EventLineSplitter::Sink {
    void output(std::string_view bytes) override { stray += bytes; }
    void event_line(std::string_view line, bool ended) override {
      VELK_CONTEXT("line", line);
      expect_true(ended, "the line is not ended");
      const std::optional<RunnerEvent> event = parse_runner_event(line);
      if (expect_true(event.has_value(), "not an event")) events.push_back(*event);
    }
    std::vector<RunnerEvent> events;
    std::string stray;
  } collector;
  EventLineSplitter splitter;
  splitter.feed(stream, collector);
  splitter.finish(collector);
  expect_eq(collector.stray, "", "read as output");
  return collector.events;
}

TestDescriptor named(const std::string& name) {
  TestDescriptor check;
  check.name = name;
  check.source_path = "src/checks.cpp";
  check.start_line = 12;
  return check;
}

struct ResultCase {
  const char* name;
  TestOutcome outcome;
  std::optional<std::string_view> ignore_message;
  std::string output;
  bool show_output;
  // What velk-ci reads back besides the name.
  CheckOutcome read_as;
  std::string output_read;
  std::string message_read;
};

// Every kind of result, each written for every name, reads back as written.
const ResultCase kResultCases[] = {
    {"passed_output_hidden", TestOutcome::ok(), {}, kOutput, false, CheckOutcome::Passed, "", ""},
    {"passed_output_shown",
     TestOutcome::ok(),
     {},
     kOutput,
     true,
     CheckOutcome::Passed,
     kOutput,
     ""},
    {"failed", TestOutcome::failure(), {}, kOutput, false, CheckOutcome::Failed, kOutput, ""},
    {"failed_with_a_message",
     TestOutcome::failure_with_message("assertion `left == right` failed\n  left: \"a\\b\"\n"),
     {},
     "",
     false,
     CheckOutcome::Failed,
     "",
     "assertion `left == right` failed\n  left: \"a\\b\"\n"},
    {"out_of_time",
     TestOutcome::time_limit_exceeded(),
     {},
     "slow\n",
     false,
     CheckOutcome::Failed,
     "slow\n",
     "time limit exceeded"},
    {"ignored_with_a_message", TestOutcome::ignored(), "needs \"network\"\t✗", "", false,
     CheckOutcome::Ignored, "", "needs \"network\"\t✗"},
    {"ignored", TestOutcome::ignored(), {}, "", false, CheckOutcome::Ignored, "", ""},
    // Output that is not UTF-8 is carried as text, the bad byte replaced.
    {"failed_output_not_utf8",
     TestOutcome::failure(),
     {},
     "bad \xff byte\n",
     false,
     CheckOutcome::Failed,
     "bad \xef\xbf\xbd byte\n",
     ""},
    {"benchmark",
     TestOutcome::measured({1234.5, 12, 24690, 300}),
     {},
     "",
     false,
     CheckOutcome::Measured,
     "",
     ""},
};

VELK_CHECK_CASES("ci::protocol::stream_round_trip::every_result_reads_back_as_written",
                 kResultCases, [](const ResultCase& c) {
                   for (const std::string& name : kNames) {
                     VELK_CONTEXT("name", name);
                     TestDescriptor check = named(name);
                     check.ignore_message = c.ignore_message;
                     CheckResult result;
                     result.descriptor = check;
                     result.outcome = c.outcome;
                     result.output = c.output;
                     result.exec_time = 1500us;
                     StringOutputStream out;
                     JsonReportWriter writer(out, c.show_output);
                     writer.check_started(check);
                     writer.check_finished(result, RunCounters{});
                     writer.flush_before_wait();
                     expect_eq(read_events(out.text()),
                               std::vector<RunnerEvent>{
                                   CheckStarted{name},
                                   CheckFinished{name, c.read_as, c.output_read, c.message_read}});
                   }
                 });

VELK_CHECK("ci::protocol::stream_round_trip::the_suite_lines_and_late_failures_read_back") {
  StringOutputStream out;
  JsonReportWriter writer(out, false);
  writer.run_started(3, std::nullopt);
  writer.run_started(18446744073709551615u, 42);
  // The long-running warning is no result.
  writer.check_still_running(named(kNames[1]));
  RunCounters passed;
  passed.passed = 3;
  passed.elapsed = 2s;
  writer.run_finished(passed);
  RunCounters failed;
  failed.failed = 1;
  writer.run_finished(failed);
  RunCounters late;
  std::vector<RunnerEvent> late_read;
  for (const std::string& name : kNames) {
    late.late_faults.push_back({name, "thread failed: \"" + name + "\"", kOutput});
    late.late_faults.push_back({name, "without output", ""});
    late_read.push_back(LateFailure{name, "thread failed: \"" + name + "\"", kOutput});
    late_read.push_back(LateFailure{name, "without output", ""});
  }
  writer.run_finished(late);

  std::vector<RunnerEvent> expected{SuiteStarted{3}, SuiteStarted{18446744073709551615u},
                                    OtherEvent{}, SuiteFinished{true}, SuiteFinished{false}};
  expected.insert(expected.end(), late_read.begin(), late_read.end());
  expected.push_back(SuiteFinished{false});
  expect_eq(read_events(out.text()), expected);
}

VELK_CHECK("ci::protocol::stream_round_trip::every_listed_check_reads_back") {
  StringOutputStream out;
  JsonReportWriter writer(out, false);
  writer.listing_started();
  std::vector<ListedCheck> listed;
  for (const std::string& name : kNames) {
    for (const std::string_view kind_word : {"test", "benchmark"}) {
      // The name stands in for the path too: a path is text the listing escapes the same way.
      TestDescriptor check = named(name);
      check.source_path = name;
      check.start_line = 4294967296;
      writer.check_listed(check, kind_word);
      listed.push_back({name, false, "", name, 4294967296});
      check.ignore = true;
      check.start_line = 7;
      writer.check_listed(check, kind_word);
      listed.push_back({name, true, "", name, 7});
      check.ignore_message = name;
      writer.check_listed(check, kind_word);
      listed.push_back({name, true, name, name, 7});
    }
  }
  writer.listing_finished({std::size(kNames) * 6, std::size(kNames) * 6, std::size(kNames) * 8});

  const Listing listing = read_listing(out.text());
  expect_true(listing.completed);
  std::vector<ListingEntry> entries;
  for (const ListedCheck& check : listed) entries.push_back({check.name, check.file, check.line});
  expect_eq(listing.checks, entries);
  // Line by line too: the opening line is no check, the closing one counts them all.
  std::vector<RunnerEvent> expected{OtherEvent{}};
  expected.insert(expected.end(), listed.begin(), listed.end());
  expected.push_back(ListingCompleted{std::size(kNames) * 12});
  expect_eq(read_events(out.text()), expected);
}

}  // namespace
}  // namespace velk::ci
