#include "runner/report/json_report_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/json_line.h"
#include "text/json_escape.h"
#include "text/output_stream.h"
#include "text/utf8.h"
#include "velk/detail/kept_storage.h"

namespace velk {
namespace {

using namespace std::chrono_literals;

constexpr const char* kName = "tests::patch_grid_uses_valid_convolution_extent";

TestDescriptor check(std::string name = kName) {
  TestDescriptor d;
  d.name = detail::keep_text(name);
  d.source_path = "crates/velk-models/src/lib.cpp";
  d.start_line = 292;
  d.start_col = 8;
  d.end_line = 292;
  d.end_col = 48;
  return d;
}

CheckResult result(TestOutcome outcome, std::string output = "",
                   std::optional<std::chrono::nanoseconds> time = std::nullopt) {
  CheckResult r;
  r.descriptor = check();
  r.outcome = std::move(outcome);
  r.output = std::move(output);
  r.exec_time = time;
  return r;
}

std::string finished_line(const CheckResult& r, bool show_output = false) {
  StringOutputStream out;
  JsonReportWriter(out, show_output).check_finished(r, RunCounters{});
  return out.text();
}

TEST(JsonReportWriter, SuiteStartedWithAndWithoutSeed) {
  StringOutputStream out;
  JsonReportWriter writer(out, false);
  writer.run_started(1, std::nullopt);
  writer.run_started(1, 42);
  writer.run_started(0, 18446744073709551615u);
  EXPECT_EQ(out.text(),
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 1 }\n"
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 1, \"shuffle_seed\": "
            "42 }\n"
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 0, \"shuffle_seed\": "
            "18446744073709551615 }\n");
}

TEST(JsonReportWriter, StartedAndTimeoutPutEventBeforeName) {
  StringOutputStream out;
  JsonReportWriter writer(out, false);
  writer.check_started(check());
  writer.check_still_running(check());
  EXPECT_EQ(out.text(),
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": "
            "\"tests::patch_grid_uses_valid_convolution_extent\" }\n"
            "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": "
            "\"tests::patch_grid_uses_valid_convolution_extent\" }\n");
}

struct ResultCase {
  const char* label;
  CheckResult result;
  bool show_output;
  const char* members;  // everything after the name member
};

std::vector<ResultCase> result_cases() {
  CheckResult ignored_with_message = result(TestOutcome::ignored());
  ignored_with_message.descriptor.ignore_message = "needs \"gpu\"";
  return {
      {"ok", result(TestOutcome::ok()), false, "\"event\": \"ok\""},
      {"ok output hidden", result(TestOutcome::ok(), "hi\n"), false, "\"event\": \"ok\""},
      {"ok output shown", result(TestOutcome::ok(), "hi\n"), true,
       "\"event\": \"ok\", \"stdout\": \"hi\\n\""},
      {"ok empty output shown", result(TestOutcome::ok()), true, "\"event\": \"ok\""},
      {"ok timed", result(TestOutcome::ok(), "", 123456ns), false,
       "\"event\": \"ok\", \"exec_time\": 0.000123456"},
      {"failure without output", result(TestOutcome::failure()), false, "\"event\": \"failed\""},
      {"failure with output and time", result(TestOutcome::failure(), "boom\n", 2s), false,
       "\"event\": \"failed\", \"exec_time\": 2, \"stdout\": \"boom\\n\""},
      {"failure invalid utf8",
       result(TestOutcome::failure(),
              "a\xFF"
              "b"),
       false,
       "\"event\": \"failed\", \"stdout\": \"a\xEF\xBF\xBD"
       "b\""},
      {"failure with message",
       result(TestOutcome::failure_with_message("test did not panic as expected"), "out", 1ms),
       false,
       "\"event\": \"failed\", \"exec_time\": 0.001, \"stdout\": \"out\", \"message\": \"test "
       "did not panic as expected\""},
      {"message escaped", result(TestOutcome::failure_with_message("a \"b\"\n c")), false,
       "\"event\": \"failed\", \"message\": \"a \\\"b\\\"\\n c\""},
      {"time limit", result(TestOutcome::time_limit_exceeded(), "slow", 150ms), false,
       "\"event\": \"failed\", \"exec_time\": 0.15, \"stdout\": \"slow\", \"reason\": \"time "
       "limit exceeded\""},
      {"ignored", result(TestOutcome::ignored()), false, "\"event\": \"ignored\""},
      {"ignored with message", ignored_with_message, false,
       "\"event\": \"ignored\", \"message\": \"needs \\\"gpu\\\"\""},
  };
}

TEST(JsonReportWriter, TestResultLines) {
  for (const ResultCase& c : result_cases()) {
    EXPECT_EQ(finished_line(c.result, c.show_output),
              std::string("{ \"type\": \"test\", \"name\": "
                          "\"tests::patch_grid_uses_valid_convolution_extent\", ") +
                  c.members + " }\n")
        << c.label;
  }
}

TEST(JsonReportWriter, NamesAreEscapedButUtf8AndSlashKept) {
  CheckResult r = result(TestOutcome::ok());
  r.descriptor.name = "a\"b\\c\td\x1b/\xC3\xA9";
  EXPECT_EQ(finished_line(r),
            "{ \"type\": \"test\", \"name\": \"a\\\"b\\\\c\\td\\u001b/\xC3\xA9\", \"event\": "
            "\"ok\" }\n");
}

TEST(JsonReportWriter, BenchLines) {
  CheckResult r = result(TestOutcome::measured({1234.5, 20, 9999, 0}), "ignored output", 1s);
  EXPECT_EQ(finished_line(r),
            "{ \"type\": \"bench\", \"name\": \"tests::patch_grid_uses_valid_convolution_extent\", "
            "\"median\": 1234.5, \"deviation\": 20 }\n");
  r.outcome.bench.mb_per_second = 512;
  EXPECT_EQ(finished_line(r),
            "{ \"type\": \"bench\", \"name\": \"tests::patch_grid_uses_valid_convolution_extent\", "
            "\"median\": 1234.5, \"deviation\": 20, \"mib_per_second\": 512 }\n");
}

TEST(JsonReportWriter, SuiteFinishedLinesAndVerdict) {
  RunCounters counters;
  counters.passed = 1;
  counters.elapsed = 412us;
  {
    StringOutputStream out;
    EXPECT_TRUE(JsonReportWriter(out, false).run_finished(counters));
    EXPECT_EQ(out.text(),
              "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 1, \"failed\": 0, "
              "\"ignored\": 0, \"measured\": 0, \"filtered_out\": 0, \"exec_time\": 0.000412 }\n");
  }
  counters = RunCounters{};
  counters.passed = 5;
  counters.failed = 1;
  counters.ignored = 2;
  counters.measured = 3;
  counters.filtered_out = 4;
  {
    StringOutputStream out;
    EXPECT_FALSE(JsonReportWriter(out, false).run_finished(counters));
    EXPECT_EQ(out.text(),
              "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 5, \"failed\": 1, "
              "\"ignored\": 2, \"measured\": 3, \"filtered_out\": 4 }\n");
  }
}

TEST(JsonReportWriter, LateFaultsHaveALineEachBeforeTheFailedSuite) {
  RunCounters counters;
  counters.passed = 2;
  counters.late_faults.push_back({"a::b", "boom", "\nreport\n"});
  counters.late_faults.push_back({"c", "no capture", ""});
  StringOutputStream out;
  EXPECT_FALSE(JsonReportWriter(out, false).run_finished(counters));
  EXPECT_EQ(out.text(),
            "{ \"type\": \"test\", \"name\": \"a::b\", \"event\": \"late_failure\", \"stdout\": "
            "\"\\nreport\\n\", \"message\": \"boom\" }\n"
            "{ \"type\": \"test\", \"name\": \"c\", \"event\": \"late_failure\", \"message\": "
            "\"no capture\" }\n"
            "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 2, \"failed\": 0, "
            "\"ignored\": 0, \"measured\": 0, \"filtered_out\": 0 }\n");
}

TEST(JsonReportWriter, ListingLines) {
  StringOutputStream out;
  JsonReportWriter writer(out, false);
  writer.listing_started();
  writer.check_listed(check(), "test");
  TestDescriptor ignored = check("benches::speed");
  ignored.ignore = true;
  ignored.ignore_message = "slow \"one\"";
  ignored.source_path = "benches\\x.cpp";
  writer.check_listed(ignored, "benchmark");
  writer.listing_finished(ListingCounts{1, 1, 1});
  EXPECT_EQ(out.text(),
            "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
            "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": "
            "\"tests::patch_grid_uses_valid_convolution_extent\", \"ignore\": false, "
            "\"ignore_message\": \"\", \"source_path\": \"crates/velk-models/src/lib.cpp\", "
            "\"start_line\": 292, \"start_col\": 8, \"end_line\": 292, \"end_col\": 48 }\n"
            "{ \"type\": \"benchmark\", \"event\": \"discovered\", \"name\": \"benches::speed\", "
            "\"ignore\": true, \"ignore_message\": \"slow \\\"one\\\"\", \"source_path\": "
            "\"benches\\\\x.cpp\", \"start_line\": 292, \"start_col\": 8, \"end_line\": 292, "
            "\"end_col\": 48 }\n"
            "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 1, \"benchmarks\": 1, "
            "\"total\": 2, \"ignored\": 1 }\n");
}

// A long output reaches the line converted and escaped exactly as a short one, invalid
// sequences across the converter's piece boundaries and escapes everywhere included.
TEST(JsonReportWriter, LongOutputIsEscapedLossyText) {
  std::string output;
  while (output.size() < 3 * kLossyPieceBytes) output += "line \"q\"\t\\ \xC3\xA9\x01\n";
  output.insert(kLossyPieceBytes - 1, "\xE2\x82");
  output.insert(2 * kLossyPieceBytes - 2, "\xFF\xF0\x9F\x98\x80\xF0\x9F");
  const CheckResult r = result(TestOutcome::failure_with_message("m \"x\""), output);
  EXPECT_EQ(finished_line(r), "{ \"type\": \"test\", \"name\": \"" + std::string(kName) +
                                  "\", \"event\": \"failed\", \"stdout\": \"" +
                                  json_escape(utf8_lossy(output)) +
                                  "\", \"message\": \"m \\\"x\\\"\" }\n");
}

// `reserve` is only as good as these sizes: a line that outgrows its reservation is copied.
TEST(JsonLine, MemberSizesAreWhatMembersAdd) {
  const std::string values[] = {
      "", "plain", "a\"b\\c\n\x1b\x7f", "x\xFFy\xE2\x82", std::string(70000, '\n') + "\xC0",
  };
  const auto line_size = [](const auto& add) {
    JsonLine line;
    line.string("type", "test");
    add(line);
    return line.finish().size();
  };
  const std::size_t base = line_size([](JsonLine&) {});
  for (const std::string& value : values) {
    EXPECT_EQ(line_size([&](JsonLine& l) { l.string("stdout", value); }) - base,
              JsonLine::string_size("stdout", value));
    EXPECT_EQ(line_size([&](JsonLine& l) { l.text("st\"out", value); }) - base,
              JsonLine::text_size("st\"out", value));
  }
}

class RecordingStream final : public OutputStream {
 public:
  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
  void flush() override {}
  std::vector<std::string> writes;
};

// Output that checks print straight to standard output may land between lines, never inside
// one: every call hands over its whole line in a single write, at once.
TEST(JsonReportWriter, EachLineIsOneWrite) {
  RecordingStream out;
  JsonReportWriter writer(out, true);
  writer.run_started(1, 7);
  writer.check_started(check());
  writer.check_still_running(check());
  writer.check_finished(result(TestOutcome::failure_with_message("m\nn"), "x\ny\n", 1s),
                        RunCounters{});
  EXPECT_EQ(out.writes.size(), 4u);
  writer.run_finished(RunCounters{});
  writer.listing_started();
  writer.check_listed(check(), "test");
  writer.listing_finished(ListingCounts{});
  ASSERT_EQ(out.writes.size(), 8u);
  for (const std::string& line : out.writes) {
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_TRUE(line.starts_with("{ ")) << line;
    EXPECT_TRUE(line.ends_with(" }\n")) << line;
  }
}

// Holding results back, a writer still hands over whole lines in every write; a result line
// goes out in the same write as the line after it.
TEST(JsonReportWriter, HoldingResultsEachWriteIsWholeLines) {
  RecordingStream out;
  JsonReportWriter writer(out, true, /*hold_results=*/true);
  writer.run_started(1, 7);
  writer.check_started(check());
  writer.check_still_running(check());
  writer.check_finished(result(TestOutcome::failure_with_message("m\nn"), "x\ny\n", 1s),
                        RunCounters{});
  writer.run_finished(RunCounters{});
  ASSERT_EQ(out.writes.size(), 4u);
  for (const std::string& lines : out.writes) {
    EXPECT_TRUE(lines.starts_with("{ ")) << lines;
    EXPECT_TRUE(lines.ends_with(" }\n")) << lines;
  }
  const std::string& shared = out.writes[3];
  EXPECT_TRUE(shared.starts_with("{ \"type\": \"test\", \"name\"")) << shared;
  EXPECT_NE(shared.find(" }\n{ \"type\": \"suite\", \"event\": \"ok\""), std::string::npos)
      << shared;
}

// A result is held only until something else is written or the runner is about to wait; a
// writer ended by an error writes what it held.
TEST(JsonReportWriter, AHeldResultGoesOutWhenTheRunnerCatchesUpOrTheWriterEnds) {
  RecordingStream out;
  {
    JsonReportWriter writer(out, false, /*hold_results=*/true);
    writer.check_finished(result(TestOutcome::ok(), "", 1s), RunCounters{});
    EXPECT_TRUE(out.writes.empty());
    writer.caught_up();
    ASSERT_EQ(out.writes.size(), 1u);
    writer.caught_up();
    EXPECT_EQ(out.writes.size(), 1u);
    writer.check_finished(result(TestOutcome::failure(), "", 1s), RunCounters{});
  }
  ASSERT_EQ(out.writes.size(), 2u);
  EXPECT_NE(out.writes[1].find("\"event\": \"failed\""), std::string::npos) << out.writes[1];
}

// A line carrying megabytes of captured output goes out in blocks while it is built, so that it
// is never held whole; the blocks join into exactly the line a short output would make, escapes
// and replaced sequences across block boundaries included.
TEST(JsonReportWriter, AnOutputOfMegabytesGoesOutInBlocksThatJoinIntoItsLine) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  std::string output;
  while (output.size() < 3 * kMebibyte) output += "line \"q\"\t\\ \xC3\xA9\x01\n";
  output.insert(kMebibyte - 1, "\xE2\x82");
  output.insert(2 * kMebibyte - 2, "\xFF\xF0\x9F\x98\x80\xF0\x9F");
  RecordingStream out;
  JsonReportWriter(out, false)
      .check_finished(result(TestOutcome::failure_with_message("m"), output), RunCounters{});
  ASSERT_GT(out.writes.size(), 3u);
  std::string joined;
  for (const std::string& block : out.writes) {
    EXPECT_LE(block.size(), 2 * kMebibyte);
    joined += block;
  }
  EXPECT_EQ(joined, "{ \"type\": \"test\", \"name\": \"" + std::string(kName) +
                        "\", \"event\": \"failed\", \"stdout\": \"" +
                        json_escape(utf8_lossy(output)) + "\", \"message\": \"m\" }\n");
}

}  // namespace
}  // namespace velk
