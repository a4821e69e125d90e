/*
 * Checks the JSON lines for runs, results and listings byte for byte, member order and spacing
 * included. Local helpers build a fixed descriptor and result; a `StringOutputStream` collects the
 * text, or a `RecordingStream` keeps each write apart where the division into writes matters. A
 * line normally leaves in one write, but a writer told to hold results joins a result to the next
 * line, and an output of megabytes leaves in blocks. For long outputs the expected text comes from
 * `utf8_lossy` and `json_escape` applied to the whole, so that working in pieces is compared with
 * working in one step.
 */
#include "runner/report/json_report_writer.h"

#include <velk/velk.h>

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

// Expected lines below spell this name out, so a change here has to be made there too.
constexpr const char* kName = "tests::patch_grid_uses_valid_convolution_extent";

TestDescriptor check(std::string name = kName) {
  TestDescriptor d;
  // `name` is a by-value parameter that ends with this call, so its text is put into kept storage
  // before the descriptor refers to it.
  d.name = detail::keep_text(name);
  d.source_path = "crates/velk-models/src/lib.cpp";
  d.start_line = 292;
  d.start_col = 8;
  d.end_line = 292;
  d.end_col = 48;
  return d;
}

// Without a `time` the result has no execution time, and the line then has no `exec_time` member
// at all.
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
  // The writer is a temporary that is destroyed at the end of this statement, so nothing can still
  // be held by it when the text is read.
  JsonReportWriter(out, show_output).check_finished(r, RunCounters{});
  return out.text();
}

VELK_CHECK("report::json_report_writer::suite_started_with_and_without_seed") {
  StringOutputStream out;
  JsonReportWriter writer(out, false);
  writer.run_started(1, std::nullopt);
  writer.run_started(1, 42);
  // A suite of zero checks still gets its line. The seed is the largest 64-bit unsigned value,
  // whose digits would change if it passed through a `double` on the way.
  writer.run_started(0, 18446744073709551615u);
  expect_eq(out.text(),
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 1 }\n"
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 1, \"shuffle_seed\": "
            "42 }\n"
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 0, \"shuffle_seed\": "
            "18446744073709551615 }\n");
}

VELK_CHECK("report::json_report_writer::started_and_timeout_put_event_before_name") {
  StringOutputStream out;
  JsonReportWriter writer(out, false);
  writer.check_started(check());
  // The `timeout` event is only a notice that the check is still running. A check that breaks its
  // time limit is reported as `failed` with a `reason` instead.
  writer.check_still_running(check());
  expect_eq(out.text(),
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": "
            "\"tests::patch_grid_uses_valid_convolution_extent\" }\n"
            "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": "
            "\"tests::patch_grid_uses_valid_convolution_extent\" }\n");
}

struct ResultCase {
  const char* name;
  CheckResult result;
  // Matters only for checks that passed: a failed check shows its output even when this is false.
  bool show_output;
  const char* members;  // everything after the name member
};

// The rows fix the member order: `event`, `exec_time`, `stdout`, then `message` or `reason`. Times
// are in seconds without trailing zeros, so 123456ns gives `0.000123456` and 2s gives `2`. An
// empty output adds no `stdout`, even when output is to be shown.
std::vector<ResultCase> result_cases() {
  CheckResult ignored_with_message = result(TestOutcome::ignored());
  // The reason for ignoring belongs to the descriptor, not to the outcome, so it is set on a copy
  // before the table is built.
  ignored_with_message.descriptor.ignore_message = "needs \"gpu\"";
  return {
      {"ok", result(TestOutcome::ok()), false, "\"event\": \"ok\""},
      {"ok_output_hidden", result(TestOutcome::ok(), "hi\n"), false, "\"event\": \"ok\""},
      {"ok_output_shown", result(TestOutcome::ok(), "hi\n"), true,
       "\"event\": \"ok\", \"stdout\": \"hi\\n\""},
      {"ok_empty_output_shown", result(TestOutcome::ok()), true, "\"event\": \"ok\""},
      {"ok_timed", result(TestOutcome::ok(), "", 123456ns), false,
       "\"event\": \"ok\", \"exec_time\": 0.000123456"},
      {"failure_without_output", result(TestOutcome::failure()), false, "\"event\": \"failed\""},
      {"failure_with_output_and_time", result(TestOutcome::failure(), "boom\n", 2s), false,
       "\"event\": \"failed\", \"exec_time\": 2, \"stdout\": \"boom\\n\""},
      {"failure_invalid_utf8",
       result(TestOutcome::failure(),
              "a\xFF"
              "b"),
       false,
       "\"event\": \"failed\", \"stdout\": \"a\xEF\xBF\xBD"
       "b\""},
      {"failure_with_message",
       result(TestOutcome::failure_with_message("test did not panic as expected"), "out", 1ms),
       false,
       "\"event\": \"failed\", \"exec_time\": 0.001, \"stdout\": \"out\", \"message\": \"test "
       "did not panic as expected\""},
      {"message_escaped", result(TestOutcome::failure_with_message("a \"b\"\n c")), false,
       "\"event\": \"failed\", \"message\": \"a \\\"b\\\"\\n c\""},
      {"time_limit", result(TestOutcome::time_limit_exceeded(), "slow", 150ms), false,
       "\"event\": \"failed\", \"exec_time\": 0.15, \"stdout\": \"slow\", \"reason\": \"time "
       "limit exceeded\""},
      {"ignored", result(TestOutcome::ignored()), false, "\"event\": \"ignored\""},
      {"ignored_with_message", ignored_with_message, false,
       "\"event\": \"ignored\", \"message\": \"needs \\\"gpu\\\"\""},
  };
}

const std::vector<ResultCase> kResultCases = result_cases();

VELK_CHECK_CASES("report::json_report_writer::test_result_lines", kResultCases,
                 [](const ResultCase& c) {
                   // The name is the same in all cases, so the table holds only what comes between
                   // it and the closing brace.
                   expect_eq(finished_line(c.result, c.show_output),
                             std::string("{ \"type\": \"test\", \"name\": "
                                         "\"tests::patch_grid_uses_valid_convolution_extent\", ") +
                                 c.members + " }\n");
                 });

VELK_CHECK("report::json_report_writer::names_are_escaped_but_utf8_and_slash_kept") {
  CheckResult r = result(TestOutcome::ok());
  r.descriptor.name = "a\"b\\c\td\x1b/\xC3\xA9";
  expect_eq(finished_line(r),
            "{ \"type\": \"test\", \"name\": \"a\\\"b\\\\c\\td\\u001b/\xC3\xA9\", \"event\": "
            "\"ok\" }\n");
}

VELK_CHECK("report::json_report_writer::bench_lines") {
  // The output and the time of one second are given on purpose: a bench line carries neither. Of
  // the figures, only the median and the deviation are written.
  CheckResult r = result(TestOutcome::measured({1234.5, 20, 9999, 0}), "ignored output", 1s);
  expect_eq(finished_line(r),
            "{ \"type\": \"bench\", \"name\": \"tests::patch_grid_uses_valid_convolution_extent\", "
            "\"median\": 1234.5, \"deviation\": 20 }\n");
  // The throughput member appears only once this value is set; without it the line ends after
  // `deviation`.
  r.outcome.bench.mb_per_second = 512;
  expect_eq(finished_line(r),
            "{ \"type\": \"bench\", \"name\": \"tests::patch_grid_uses_valid_convolution_extent\", "
            "\"median\": 1234.5, \"deviation\": 20, \"mib_per_second\": 512 }\n");
}

VELK_CHECK("report::json_report_writer::suite_finished_lines_and_verdict") {
  RunCounters counters;
  counters.passed = 1;
  // 412 microseconds are written in seconds as `0.000412`.
  counters.elapsed = 412us;
  {
    StringOutputStream out;
    // The return value is the verdict of the run, true when it passed.
    expect_true(JsonReportWriter(out, false).run_finished(counters));
    expect_eq(out.text(),
              "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 1, \"failed\": 0, "
              "\"ignored\": 0, \"measured\": 0, \"filtered_out\": 0, \"exec_time\": 0.000412 }\n");
  }
  // Starting afresh also clears `elapsed`, which is why the next line has no `exec_time`.
  counters = RunCounters{};
  counters.passed = 5;
  counters.failed = 1;
  counters.ignored = 2;
  counters.measured = 3;
  counters.filtered_out = 4;
  {
    StringOutputStream out;
    expect_true(!JsonReportWriter(out, false).run_finished(counters));
    expect_eq(out.text(),
              "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 5, \"failed\": 1, "
              "\"ignored\": 2, \"measured\": 3, \"filtered_out\": 4 }\n");
  }
}

// A late fault fails the run by itself: `failed` stays 0 in the suite line, yet its event is
// `failed` and the call returns false. The second fault has no captured report, so its line has no
// `stdout`.
VELK_CHECK("report::json_report_writer::late_faults_have_a_line_each_before_the_failed_suite") {
  RunCounters counters;
  counters.passed = 2;
  counters.late_faults.push_back({"a::b", "boom", "\nreport\n"});
  counters.late_faults.push_back({"c", "no capture", ""});
  StringOutputStream out;
  expect_true(!JsonReportWriter(out, false).run_finished(counters));
  expect_eq(out.text(),
            "{ \"type\": \"test\", \"name\": \"a::b\", \"event\": \"late_failure\", \"stdout\": "
            "\"\\nreport\\n\", \"message\": \"boom\" }\n"
            "{ \"type\": \"test\", \"name\": \"c\", \"event\": \"late_failure\", \"message\": "
            "\"no capture\" }\n"
            "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 2, \"failed\": 0, "
            "\"ignored\": 0, \"measured\": 0, \"filtered_out\": 0 }\n");
}

VELK_CHECK("report::json_report_writer::listing_lines") {
  StringOutputStream out;
  JsonReportWriter writer(out, false);
  writer.listing_started();
  // The word passed here becomes the `type` member. A check that is not ignored still gets both
  // ignore members, with `false` and an empty text, so the lines of a listing have the same
  // members throughout.
  writer.check_listed(check(), "test");
  TestDescriptor ignored = check("benches::speed");
  ignored.ignore = true;
  ignored.ignore_message = "slow \"one\"";
  // The backslash must be doubled in the line, as in any JSON string.
  ignored.source_path = "benches\\x.cpp";
  writer.check_listed(ignored, "benchmark");
  // `total` is the sum of tests and benchmarks, here 1 + 1. The ignored check is already among
  // them and is not added again.
  writer.listing_finished(ListingCounts{1, 1, 1});
  expect_eq(out.text(),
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
VELK_CHECK("report::json_report_writer::long_output_is_escaped_lossy_text") {
  std::string output;
  while (output.size() < 3 * kLossyPieceBytes) output += "line \"q\"\t\\ \xC3\xA9\x01\n";
  // The first byte of this cut-off sequence is the last one before offset `kLossyPieceBytes`, and
  // the second lies just behind it.
  output.insert(kLossyPieceBytes - 1, "\xE2\x82");
  // `\xFF` and the first byte of a valid four-byte character end at offset `2 * kLossyPieceBytes`,
  // with the other three bytes beyond it. A sequence cut off after two bytes follows, so valid and
  // invalid input meet at the same boundary.
  output.insert(2 * kLossyPieceBytes - 2, "\xFF\xF0\x9F\x98\x80\xF0\x9F");
  const CheckResult r = result(TestOutcome::failure_with_message("m \"x\""), output);
  expect_eq(finished_line(r), "{ \"type\": \"test\", \"name\": \"" + std::string(kName) +
                                  "\", \"event\": \"failed\", \"stdout\": \"" +
                                  json_escape(utf8_lossy(output)) +
                                  "\", \"message\": \"m \\\"x\\\"\" }\n");
}

struct MemberCase {
  const char* name;
  std::string value;
};

// The last row is long so that a small error per character adds up: 70000 newlines take two
// characters each once escaped. It ends in a byte that can never occur in valid UTF-8.
const MemberCase kMemberCases[] = {
    {"empty", ""},
    {"plain", "plain"},
    {"escapes", "a\"b\\c\n\x1b\x7f"},
    {"invalid_utf8", "x\xFFy\xE2\x82"},
    {"long_and_invalid", std::string(70000, '\n') + "\xC0"},
};

// `reserve` is only as good as these sizes: a line that outgrows its reservation is copied.
VELK_CHECK_CASES("report::json_report_writer::json_line_member_sizes_are_what_members_add",
                 kMemberCases, [](const MemberCase& c) {
                   // Measures a complete line that has one fixed member in front. Subtracting the
                   // size of the line with nothing added leaves exactly what the new member
                   // contributes, its separator included.
                   const auto line_size = [](const auto& add) {
                     JsonLine line;
                     line.string("type", "test");
                     add(line);
                     return line.finish().size();
                   };
                   const std::size_t base = line_size([](JsonLine&) {});
                   expect_eq(line_size([&](JsonLine& l) { l.string("stdout", c.value); }) - base,
                             JsonLine::string_size("stdout", c.value));
                   // The quote in the key must be escaped as well, so the computed size has to
                   // count the key as it is written, not as it is passed.
                   expect_eq(line_size([&](JsonLine& l) { l.text("st\"out", c.value); }) - base,
                             JsonLine::text_size("st\"out", c.value));
                 });

class RecordingStream final : public OutputStream {
 public:
  // Each call adds one element, so the number and limits of the writes can be examined, not just
  // the joined text.
  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
  void flush() override {}
  std::vector<std::string> writes;
};

// Output that checks print straight to standard output may land between lines, never inside
// one: every call hands over its whole line in a single write, at once.
VELK_CHECK("report::json_report_writer::each_line_is_one_write") {
  RecordingStream out;
  JsonReportWriter writer(out, true);
  writer.run_started(1, 7);
  writer.check_started(check());
  writer.check_still_running(check());
  // Message and output both contain newlines. Written unescaped, they would break the line in two.
  writer.check_finished(result(TestOutcome::failure_with_message("m\nn"), "x\ny\n", 1s),
                        RunCounters{});
  // Checked right after four calls, so a line that was kept back until later would be noticed
  // here.
  expect_eq(out.writes.size(), 4u);
  writer.run_finished(RunCounters{});
  writer.listing_started();
  writer.check_listed(check(), "test");
  writer.listing_finished(ListingCounts{});
  assert_eq(out.writes.size(), 8u);
  for (const std::string& line : out.writes) {
    // Finding the first newline at the last position proves that each write holds exactly one line
    // and that the line is complete.
    expect_eq(line.find('\n'), line.size() - 1, line);
    expect_starts_with(line, "{ ");
    expect_ends_with(line, " }\n");
  }
}

// Holding results back, a writer still hands over whole lines in every write; a result line
// goes out in the same write as the line after it.
VELK_CHECK("report::json_report_writer::holding_results_each_write_is_whole_lines") {
  RecordingStream out;
  JsonReportWriter writer(out, true, /*hold_results=*/true);
  writer.run_started(1, 7);
  writer.check_started(check());
  writer.check_still_running(check());
  writer.check_finished(result(TestOutcome::failure_with_message("m\nn"), "x\ny\n", 1s),
                        RunCounters{});
  writer.run_finished(RunCounters{});
  // Five calls make four writes, because the held result waits for the suite line and leaves
  // together with it.
  assert_eq(out.writes.size(), 4u);
  for (const std::string& lines : out.writes) {
    expect_starts_with(lines, "{ ");
    expect_ends_with(lines, " }\n");
  }
  // The last write starts with the result and ends with the suite. The suite says `ok` although
  // the result failed, since the verdict is taken from the empty counters passed in, not from the
  // results the writer has seen.
  const std::string& shared = out.writes[3];
  expect_starts_with(shared, "{ \"type\": \"test\", \"name\"");
  expect_contains(shared, " }\n{ \"type\": \"suite\", \"event\": \"ok\"");
}

// A result is held only until something else is written or the runner is about to wait; a
// writer ended by an error writes what it held.
VELK_CHECK(
    "report::json_report_writer::a_held_result_goes_out_when_the_runner_catches_up_or_the_writer_"
    "ends") {
  RecordingStream out;
  {
    JsonReportWriter writer(out, false, /*hold_results=*/true);
    writer.check_finished(result(TestOutcome::ok(), "", 1s), RunCounters{});
    // The result is complete but held, so nothing has reached the stream yet.
    expect_eq(out.writes, std::vector<std::string>{});
    writer.flush_before_wait();
    assert_eq(out.writes.size(), 1u);
    // With nothing held, a second call must not write an empty piece or repeat the line.
    writer.flush_before_wait();
    expect_eq(out.writes.size(), 1u);
    // This result is still held when the scope ends, so the writer's destructor has to write it.
    // `out` is declared outside the scope to be there for that write.
    writer.check_finished(result(TestOutcome::failure(), "", 1s), RunCounters{});
  }
  assert_eq(out.writes.size(), 2u);
  expect_contains(out.writes[1], "\"event\": \"failed\"");
}

// A line carrying megabytes of captured output goes out in blocks while it is built, so that it
// is never held whole; the blocks join into exactly the line a short output would make, escapes
// and replaced sequences across block boundaries included.
VELK_CHECK(
    "report::json_report_writer::an_output_of_megabytes_goes_out_in_blocks_that_join_into_its_"
    "line") {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  // Each repeated line of 15 bytes takes 25 once its quotes, tab, backslash, control byte and
  // newline are escaped, so the written line is far longer than the output it carries.
  std::string output;
  while (output.size() < 3 * kMebibyte) output += "line \"q\"\t\\ \xC3\xA9\x01\n";
  // This insertion and the next put cut-off and valid sequences across the offsets of one and two
  // mebibytes, the places where a division into blocks of that size would split them.
  output.insert(kMebibyte - 1, "\xE2\x82");
  output.insert(2 * kMebibyte - 2, "\xFF\xF0\x9F\x98\x80\xF0\x9F");
  RecordingStream out;
  JsonReportWriter(out, false)
      .check_finished(result(TestOutcome::failure_with_message("m"), output), RunCounters{});
  // Over three mebibytes of output must take more than three writes, which shows that the line was
  // not built whole and then written.
  assert_gt(out.writes.size(), 3u);
  std::string joined;
  for (const std::string& block : out.writes) {
    // Leaves room for a block to grow past one mebibyte, since escaping and replacement lengthen
    // the text, but still bounds what is held at a time.
    expect_le(block.size(), 2 * kMebibyte);
    joined += block;
  }
  expect_eq(joined, "{ \"type\": \"test\", \"name\": \"" + std::string(kName) +
                        "\", \"event\": \"failed\", \"stdout\": \"" +
                        json_escape(utf8_lossy(output)) + "\", \"message\": \"m\" }\n");
}

}  // namespace
}  // namespace velk
