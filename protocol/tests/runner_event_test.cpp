/*
 * Pins how single lines of a runner's JSON stream turn into events, and how a stream of such lines
 * turns into a Listing. The first check hands literal lines to parse_runner_event and takes out
 * the alternative it expects with std::get, so a line read as another kind of event throws instead
 * of being compared. The second reads one listing whole through read_listing and in pieces through
 * ListingReader, and expects the same entries from both.
 */
#include "protocol/runner_event.h"

#include <velk/velk.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "protocol/listing.h"

namespace velk::ci {
namespace {

VELK_CHECK("ci::protocol::runner_event::reads_each_line_of_the_stream") {
  expect_eq(
      std::get<SuiteStarted>(
          *parse_runner_event(
              R"({ "type": "suite", "event": "started", "test_count": 3, "shuffle_seed": 4 })"))
          .test_count,
      3u);
  expect_eq(std::get<CheckStarted>(
                *parse_runner_event(R"({ "type": "test", "event": "started", "name": "a::b" })"))
                .name,
            "a::b");
  // The output comes back with its escapes decoded: the backslash and n in the raw string are one
  // line feed in `output`.
  const auto failed = std::get<CheckFinished>(*parse_runner_event(
      R"({ "type": "test", "name": "a::b", "event": "failed", "exec_time": 0.5, )"
      R"("stdout": "out\n", "message": "why" })"));
  expect_eq(failed.name, "a::b");
  expect_eq(failed.outcome, CheckOutcome::Failed);
  expect_eq(failed.output, "out\n");
  expect_eq(failed.message, "why");
  // With no message in the line, its reason is given as the message, so a check that ran out of
  // time still says why it failed.
  const auto slow = std::get<CheckFinished>(*parse_runner_event(
      R"({ "type": "test", "name": "s", "event": "failed", "reason": "time limit exceeded" })"));
  expect_eq(slow.message, "time limit exceeded");
  // A benchmark line has no event member: it is read as Measured without one.
  const auto bench = std::get<CheckFinished>(
      *parse_runner_event(R"({ "type": "bench", "name": "b", "median": 1.5, "deviation": 0 })"));
  expect_eq(bench.outcome, CheckOutcome::Measured);
  for (const auto& [event, outcome] :
       {std::pair{"ok", CheckOutcome::Passed}, std::pair{"ignored", CheckOutcome::Ignored}}) {
    const std::string line =
        std::string(R"({ "type": "test", "name": "c", "event": ")") + event + "\" }";
    expect_eq(std::get<CheckFinished>(*parse_runner_event(line)).outcome, outcome, event);
  }
  expect_true(
      std::get<SuiteFinished>(
          *parse_runner_event(
              R"({ "type": "suite", "event": "ok", "passed": 1, "failed": 0, "ignored": 0, )"
              R"("measured": 0, "filtered_out": 0, "exec_time": 0.1 })"))
          .ok);
  // Only `passed` is given here: the line is still read without the other counts.
  expect_true(!std::get<SuiteFinished>(
                   *parse_runner_event(R"({ "type": "suite", "event": "failed", "passed": 0 })"))
                   .ok);
  const auto late = std::get<LateFailure>(*parse_runner_event(
      R"({ "type": "test", "name": "a::b", "event": "late_failure", "stdout": "out", )"
      R"("message": "why" })"));
  expect_eq(late.name, "a::b");
  expect_eq(late.message, "why");
  expect_eq(late.output, "out");
  // The runner's long-running warning is no result.
  expect_true(std::holds_alternative<OtherEvent>(
      *parse_runner_event(R"({ "type": "test", "event": "timeout", "name": "a::b" })")));
  // Text that is not JSON gives no event at all, while the warning above is an event, only one
  // without a result.
  expect_eq(parse_runner_event("about to exit"), std::nullopt);
}

VELK_CHECK("ci::protocol::listing::reads_the_checks_and_needs_the_closing_line") {
  const std::string lines =
      "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
      "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"a::x\", \"ignore\": true, "
      "\"ignore_message\": \"slow\", \"source_path\": \"src/a.cpp\", \"start_line\": 7, "
      "\"start_col\": 3, \"end_line\": 7, \"end_col\": 9 }\n"
      "{ \"type\": \"benchmark\", \"event\": \"discovered\", \"name\": \"a::b\", \"ignore\": "
      "false, \"ignore_message\": \"\", \"source_path\": \"src/b.cpp\", \"start_line\": 12, "
      "\"start_col\": 1, \"end_line\": 12, \"end_col\": 2 }\n";
  // Both checks are in `lines`, but without the closing line the listing counts as cut off, so a
  // runner that stopped midway can be told from one that listed all it had.
  const Listing cut = read_listing(lines);
  expect_true(!cut.completed);
  const Listing whole = read_listing(
      lines +
      "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 1, \"benchmarks\": 1, "
      "\"total\": 2, \"ignored\": 1 }\n");
  expect_true(whole.completed);
  const std::vector<ListingEntry> expected{{"a::x", "src/a.cpp", 7}, {"a::b", "src/b.cpp", 12}};
  expect_eq(whole.checks, expected);
  // The listing is read as it arrives, cut anywhere.
  const std::string stream =
      lines + "{ \"type\": \"suite\", \"event\": \"completed\", \"total\": 2 }";
  // Pieces of one byte split every token; 7 and 64 cut wherever they fall, and substr shortens the
  // last piece to what is left.
  for (const std::size_t size : {1u, 7u, 64u}) {
    VELK_CONTEXT("chunk size", size);
    ListingReader reader;
    for (std::size_t at = 0; at < stream.size(); at += size) {
      reader.feed(std::string_view(stream).substr(at, size));
    }
    // The stream has no line feed after its closing line, so only finish() can tell the reader
    // that this line is whole.
    const Listing read = reader.finish();
    expect_true(read.completed);
    expect_eq(read.checks, expected);
  }
}

}  // namespace
}  // namespace velk::ci
