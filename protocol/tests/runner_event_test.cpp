#include "protocol/runner_event.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "protocol/listing.h"

namespace velk::ci {
namespace {

TEST(RunnerEvent, ReadsEachLineOfTheStream) {
  EXPECT_EQ(
      std::get<SuiteStarted>(
          *parse_runner_event(
              R"({ "type": "suite", "event": "started", "test_count": 3, "shuffle_seed": 4 })"))
          .test_count,
      3u);
  EXPECT_EQ(std::get<CheckStarted>(
                *parse_runner_event(R"({ "type": "test", "event": "started", "name": "a::b" })"))
                .name,
            "a::b");
  const auto failed = std::get<CheckFinished>(*parse_runner_event(
      R"({ "type": "test", "name": "a::b", "event": "failed", "exec_time": 0.5, )"
      R"("stdout": "out\n", "message": "why" })"));
  EXPECT_EQ(failed.name, "a::b");
  EXPECT_EQ(failed.outcome, CheckOutcome::Failed);
  EXPECT_EQ(failed.output, "out\n");
  EXPECT_EQ(failed.message, "why");
  const auto slow = std::get<CheckFinished>(*parse_runner_event(
      R"({ "type": "test", "name": "s", "event": "failed", "reason": "time limit exceeded" })"));
  EXPECT_EQ(slow.message, "time limit exceeded");
  const auto bench = std::get<CheckFinished>(
      *parse_runner_event(R"({ "type": "bench", "name": "b", "median": 1.5, "deviation": 0 })"));
  EXPECT_EQ(bench.outcome, CheckOutcome::Measured);
  for (const auto& [event, outcome] :
       {std::pair{"ok", CheckOutcome::Passed}, std::pair{"ignored", CheckOutcome::Ignored}}) {
    const std::string line =
        std::string(R"({ "type": "test", "name": "c", "event": ")") + event + "\" }";
    EXPECT_EQ(std::get<CheckFinished>(*parse_runner_event(line)).outcome, outcome) << event;
  }
  EXPECT_TRUE(
      std::get<SuiteFinished>(
          *parse_runner_event(
              R"({ "type": "suite", "event": "ok", "passed": 1, "failed": 0, "ignored": 0, )"
              R"("measured": 0, "filtered_out": 0, "exec_time": 0.1 })"))
          .ok);
  EXPECT_FALSE(std::get<SuiteFinished>(
                   *parse_runner_event(R"({ "type": "suite", "event": "failed", "passed": 0 })"))
                   .ok);
  const auto late = std::get<LateFailure>(*parse_runner_event(
      R"({ "type": "test", "name": "a::b", "event": "late_failure", "stdout": "out", )"
      R"("message": "why" })"));
  EXPECT_EQ(late.name, "a::b");
  EXPECT_EQ(late.message, "why");
  EXPECT_EQ(late.output, "out");
  // The runner's long-running warning is no result.
  EXPECT_TRUE(std::holds_alternative<OtherEvent>(
      *parse_runner_event(R"({ "type": "test", "event": "timeout", "name": "a::b" })")));
  EXPECT_FALSE(parse_runner_event("about to exit").has_value());
}

TEST(Listing, ReadsTheChecksAndNeedsTheClosingLine) {
  const std::string lines =
      "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
      "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"a::x\", \"ignore\": true, "
      "\"ignore_message\": \"slow\", \"source_path\": \"src/a.cpp\", \"start_line\": 7, "
      "\"start_col\": 3, \"end_line\": 7, \"end_col\": 9 }\n"
      "{ \"type\": \"benchmark\", \"event\": \"discovered\", \"name\": \"a::b\", \"ignore\": "
      "false, \"ignore_message\": \"\", \"source_path\": \"src/b.cpp\", \"start_line\": 12, "
      "\"start_col\": 1, \"end_line\": 12, \"end_col\": 2 }\n";
  const Listing cut = read_listing(lines);
  EXPECT_FALSE(cut.completed);
  const Listing whole = read_listing(
      lines +
      "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 1, \"benchmarks\": 1, "
      "\"total\": 2, \"ignored\": 1 }\n");
  EXPECT_TRUE(whole.completed);
  const std::vector<ListingEntry> expected{{"a::x", "src/a.cpp", 7}, {"a::b", "src/b.cpp", 12}};
  EXPECT_EQ(whole.checks, expected);
  // The listing is read as it arrives, cut anywhere.
  const std::string stream =
      lines + "{ \"type\": \"suite\", \"event\": \"completed\", \"total\": 2 }";
  for (const std::size_t size : {1u, 7u, 64u}) {
    ListingReader reader;
    for (std::size_t at = 0; at < stream.size(); at += size) {
      reader.feed(std::string_view(stream).substr(at, size));
    }
    const Listing read = reader.finish();
    EXPECT_TRUE(read.completed) << size;
    EXPECT_EQ(read.checks, expected) << size;
  }
}

}  // namespace
}  // namespace velk::ci
