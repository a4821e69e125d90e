/*
 * Feeds hand-made check results to a JunitReportWriter and compares the XML it writes byte for
 * byte. Most checks go through run_document, which starts a run, reports and counts the results
 * and finishes, while document and kCaseStart build the expected text. Only the XML declaration
 * comes out when a run starts; the rest waits for run_finished, because the suite's opening tag
 * carries the final counts ahead of the cases. At that point the captured output is taken from the
 * counters and matched by result id, so results with output need distinct ids within a run.
 */
#include "runner/report/junit_report_writer.h"

#include <velk/velk.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/run/run_counters_update.h"
#include "text/output_stream.h"
#include "text/xml_escape.h"
#include "velk/detail/kept_storage.h"

namespace velk {
namespace {

using namespace std::chrono_literals;

// Split by the writer into the class "tests" and the part after "::". Both halves are spelled out
// again in kCaseStart and in some expected texts below, so they have to change together with this
// name.
constexpr const char* kName = "tests::patch_grid_uses_valid_convolution_extent";
// Written by run_started, not by run_finished: a check that skips run_started expects a document
// without it.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Sets neither an id nor a kind, so a check that reports several outputs has to number its results
// itself. Without a time the case is expected to read time="0".
CheckResult result(TestOutcome outcome, std::string output = "",
                   std::optional<std::chrono::nanoseconds> time = std::nullopt) {
  CheckResult r;
  r.descriptor.name = kName;
  r.outcome = std::move(outcome);
  r.output = std::move(output);
  r.exec_time = time;
  return r;
}

// Holds for runs without late faults only, since errors="0" is fixed here. The space before ">"
// and the line feed at the end belong to the expected bytes.
std::string document(std::size_t failed, std::size_t total, std::size_t ignored,
                     const std::string& cases) {
  return std::string(kDeclaration) +
         "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" "
         "failures=\"" +
         std::to_string(failed) + "\" tests=\"" + std::to_string(total) + "\" skipped=\"" +
         std::to_string(ignored) + "\" >" + cases +
         "<system-out/><system-err/></testsuite></testsuites>\n";
}

// The counts are unsigned, so failed and ignored together must not exceed total, or passed would
// wrap around.
RunCounters counters(std::size_t failed, std::size_t total, std::size_t ignored) {
  RunCounters c;
  c.failed = failed;
  c.total = total;
  c.ignored = ignored;
  c.passed = total - failed - ignored;
  return c;
}

// Reports each result and then counts it, as the runner does: the counts come from `final_counts`,
// the lists of captured output (which the writer reads back at the end) from counting.
std::string run_document(const std::vector<CheckResult>& results, const RunCounters& final_counts,
                         bool show_output = false) {
  StringOutputStream out;
  JunitReportWriter writer(out, show_output);
  writer.run_started(final_counts.total, std::nullopt);
  // Starts from zero and grows with each result, so the writer sees running counts in
  // check_finished and the caller's totals only in run_finished.
  RunCounters counted;
  for (const CheckResult& r : results) {
    writer.check_finished(r, counted);
    count_result(counted, r, show_output);
  }
  // Only the four lists are replaced. The numbers, and any late faults, stay as the caller gave
  // them, so a check can state the totals it expects without relying on count_result for them.
  RunCounters finals = final_counts;
  finals.successes = std::move(counted.successes);
  finals.failures = std::move(counted.failures);
  finals.time_failures = std::move(counted.time_failures);
  finals.ignores = std::move(counted.ignores);
  writer.run_finished(finals);
  return out.text();
}

// The expected text is written out in full here and in the next check, so these two also hold the
// fixed parts of the document without going through document().
VELK_CHECK("report::junit_report_writer::empty_run") {
  expect_eq(run_document({}, counters(0, 0, 0)),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites><testsuite name=\"test\" "
            "package=\"test\" id=\"0\" errors=\"0\" failures=\"0\" tests=\"0\" skipped=\"0\" "
            "><system-out/><system-err/></testsuite></testsuites>\n");
}

// Output is not shown by default, so "printed" must not turn up in the case of a check that
// passed.
VELK_CHECK("report::junit_report_writer::plain_passing_run") {
  expect_eq(run_document({result(TestOutcome::ok(), "printed\n")}, counters(0, 1, 0)),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites><testsuite name=\"test\" "
            "package=\"test\" id=\"0\" errors=\"0\" failures=\"0\" tests=\"1\" skipped=\"0\" "
            "><testcase classname=\"tests\" name=\"patch_grid_uses_valid_convolution_extent\" "
            "time=\"0\"/><system-out/><system-err/></testsuite></testsuites>\n");
}

// `counts` serves twice, as the totals given to the writer and as the numbers in the expected
// suite tag. `cases` holds just the markup between that tag and the closing system-out.
struct CaseExample {
  const char* name;
  CheckResult result;
  bool show_output;
  RunCounters counts;
  std::string cases;
};

// Stops before the time attribute so that each expectation can add its own. It must stay defined
// above kCaseExamples: both are initialized at run time in order of definition, and
// case_examples() reads this string.
const std::string kCaseStart =
    "<testcase classname=\"tests\" name=\"patch_grid_uses_valid_convolution_extent\"";

// Times are in seconds without trailing zeros: 412us gives 0.000412 and 150ms gives 0.15. A line
// feed in the output is moved out of the CDATA section as "&#xA;", so "hi\n" ends with an empty
// section after it. The time limit row leaves its output out even though showing is on. The bench
// row prints the measured 1234.5 instead of the one second it ran, and puts "benchmark::" before
// the class.
std::vector<CaseExample> case_examples() {
  // Built apart because the message has to be set on the descriptor. Its row expects no test case
  // at all, not even with output shown: an ignored check appears only in the skipped count.
  CheckResult ignored = result(TestOutcome::ignored());
  ignored.descriptor.ignore_message = "slow";
  return {
      {"ok_timed", result(TestOutcome::ok(), "", 412us), false, counters(0, 1, 0),
       kCaseStart + " time=\"0.000412\"/>"},
      {"ok_output_shown", result(TestOutcome::ok(), "hi\n", 2s), true, counters(0, 1, 0),
       kCaseStart +
           " time=\"2\"><system-out><![CDATA[hi]]>&#xA;<![CDATA[]]></system-out></testcase>"},
      {"ok_empty_output_shown", result(TestOutcome::ok()), true, counters(0, 1, 0),
       kCaseStart + " time=\"0\"/>"},
      // Times around the largest that a case keeps without a detail of its own.
      {"ok_timed_2_to_the_32_minus_1_ns", result(TestOutcome::ok(), "", 4294967295ns), false,
       counters(0, 1, 0), kCaseStart + " time=\"4.294967295\"/>"},
      {"ok_timed_2_to_the_32_ns", result(TestOutcome::ok(), "", 4294967296ns), false,
       counters(0, 1, 0), kCaseStart + " time=\"4.294967296\"/>"},
      {"failure_timed_an_hour", result(TestOutcome::failure(), "", 3600s), false, counters(1, 1, 0),
       kCaseStart + " time=\"3600\"><failure type=\"assert\"/></testcase>"},
      {"failure_with_output", result(TestOutcome::failure(), "left: 27\nright: 28"), false,
       counters(1, 1, 0),
       kCaseStart + " time=\"0\"><failure type=\"assert\"/><system-out><![CDATA[left: "
                    "27]]>&#xA;<![CDATA[right: 28]]></system-out></testcase>"},
      {"failure_without_output", result(TestOutcome::failure()), false, counters(1, 1, 0),
       kCaseStart + " time=\"0\"><failure type=\"assert\"/></testcase>"},
      {"failure_with_message",
       result(TestOutcome::failure_with_message("test did not panic as expected"), "x"), false,
       counters(1, 1, 0),
       kCaseStart + " time=\"0\"><failure message=\"test did not panic as expected\" "
                    "type=\"assert\"/><system-out><![CDATA[x]]></system-out></testcase>"},
      {"empty_message", result(TestOutcome::failure_with_message("")), false, counters(1, 1, 0),
       kCaseStart + " time=\"0\"><failure message=\"\" type=\"assert\"/></testcase>"},
      {"message_needing_escapes",
       result(TestOutcome::failure_with_message("panic did not contain expected string\n"
                                                "      panic message: \"a<b & c\"")),
       false, counters(1, 1, 0),
       kCaseStart +
           " time=\"0\"><failure message=\"panic did not contain expected string&#xA;      "
           "panic message: &quot;a&lt;b &amp; c&quot;\" type=\"assert\"/></testcase>"},
      {"time_limit_keeps_output_out", result(TestOutcome::time_limit_exceeded(), "out\n", 150ms),
       true, counters(1, 1, 0),
       kCaseStart + " time=\"0.15\"><failure type=\"timeout\"/></testcase>"},
      {"ignored", ignored, true, counters(0, 1, 1), ""},
      {"bench", result(TestOutcome::measured({100, 4, 1234.5, 0}), "", 1s), false,
       counters(0, 1, 0),
       "<testcase classname=\"benchmark::tests\" "
       "name=\"patch_grid_uses_valid_convolution_extent\" "
       "time=\"1234.5\" />"},
  };
}

const std::vector<CaseExample> kCaseExamples = case_examples();

VELK_CHECK_CASES("report::junit_report_writer::test_cases_by_outcome", kCaseExamples,
                 [](const CaseExample& c) {
                   // Each row is a run of its own with a single result, so no ids are needed to
                   // find its output.
                   expect_eq(run_document({c.result}, c.counts, c.show_output),
                             document(c.counts.failed, c.counts.total, c.counts.ignored, c.cases));
                 });

VELK_CHECK("report::junit_report_writer::names_are_escaped_and_kept_in_arrival_order") {
  CheckResult odd = result(TestOutcome::ok());
  // The brackets around T close before the "::", so the name still splits there. Each half is then
  // escaped, which makes the class "t&lt;T&gt;".
  odd.descriptor.name = "t<T>::\"quoted\" & more";
  CheckResult doc = result(TestOutcome::ok());
  doc.descriptor.name = "no separator here";
  doc.descriptor.kind = CheckKind::DocExample;
  CheckResult integration = result(TestOutcome::ok());
  integration.descriptor.name = "tests::b";
  integration.descriptor.kind = CheckKind::Integration;
  expect_eq(run_document({odd, doc, integration}, counters(0, 3, 0)),
            document(0, 3, 0,
                     "<testcase classname=\"t&lt;T&gt;\" name=\"&quot;quoted&quot; &amp; more\" "
                     "time=\"0\"/>"
                     "<testcase classname=\"unknown\" name=\"no separator here\" time=\"0\"/>"
                     "<testcase classname=\"integration\" name=\"tests::b\" time=\"0\"/>"));
}

// The runner moves each output into its counters once the writer has seen the result, with a
// failure's message beside it for the console sections; the document shows each output as it was
// captured, found by its result's id.
VELK_CHECK("report::junit_report_writer::outputs_as_captured_without_the_console_note") {
  // Ends with the sequence that closes a CDATA section, so the text cannot be wrapped as it
  // stands; the expectation below uses cdata_text to get the same splitting as the writer.
  const std::string big = std::string(200000, 'b') + "\n]]>";
  CheckResult other = result(TestOutcome::ok(), "passed\n");
  other.descriptor.name = "tests::other";
  std::vector<CheckResult> results = {
      result(TestOutcome::failure_with_message("note me"), "first"),
      other,
      result(TestOutcome::time_limit_exceeded(), "slow"),
      result(TestOutcome::failure(), big),
      result(TestOutcome::ok()),
  };
  // Each output is looked up by id when the run finishes, so results sharing one could be given
  // each other's text.
  for (std::size_t id = 0; id < results.size(); ++id) results[id].id = id;
  // The three failures are the one with a message, the time limit and the plain one. With output
  // shown, the pass named "other" prints its text, while "slow" stays out because its check ran
  // over its time limit.
  expect_eq(
      run_document(results, counters(3, 5, 0), true),
      document(3, 5, 0,
               kCaseStart +
                   " time=\"0\"><failure message=\"note me\" type=\"assert\"/>"
                   "<system-out><![CDATA[first]]></system-out></testcase>"
                   "<testcase classname=\"tests\" name=\"other\" time=\"0\">"
                   "<system-out><![CDATA[passed]]>&#xA;<![CDATA[]]></system-out>"
                   "</testcase>" +
                   kCaseStart + " time=\"0\"><failure type=\"timeout\"/></testcase>" + kCaseStart +
                   " time=\"0\"><failure type=\"assert\"/><system-out>" + cdata_text(big) +
                   "</system-out></testcase>" + kCaseStart + " time=\"0\"/>"));
}

// Each result has its own id, as in a run: passes that are not shown leave nothing in the
// counters, and each failure's output is still found by its id, past results that wrote none.
struct ShowOutputCase {
  const char* name;
  bool show_output;
};

const ShowOutputCase kShowOutputCases[] = {{"passes_not_kept", false}, {"passes_kept", true}};

VELK_CHECK_CASES("report::junit_report_writer::finds_each_output_by_id", kShowOutputCases,
                 [](const ShowOutputCase& c) {
                   // Failures stand at ids 1, 3 and 6 and the ignored result at 5, which gives the
                   // counts 3, 7 and 1 below. Passes with output come before and between the
                   // failures, so a lookup by place in the list instead of by id would go wrong
                   // once passes are left out of the counters.
                   std::vector<CheckResult> results = {
                       result(TestOutcome::ok(), "p0"),
                       result(TestOutcome::failure(), "f1"),
                       result(TestOutcome::ok()),
                       result(TestOutcome::failure()),
                       result(TestOutcome::ok(), "p4"),
                       result(TestOutcome::ignored()),
                       result(TestOutcome::failure(), "f6"),
                   };
                   for (std::size_t id = 0; id < results.size(); ++id) results[id].id = id;
                   const std::string failed =
                       " time=\"0\"><failure type=\"assert\"/><system-out><![CDATA[";
                   const std::string failed_end = "]]></system-out></testcase>";
                   // The pass at id 2 wrote nothing, so its case looks the same whether output is
                   // shown or not.
                   const std::string silent_pass = kCaseStart + " time=\"0\"/>";
                   const std::string silent_failure =
                       kCaseStart + " time=\"0\"><failure type=\"assert\"/></testcase>";
                   // Gives the expected case for a pass that did write output: with showing on the
                   // text is wrapped in system-out, otherwise the element closes at once, just
                   // like a silent pass.
                   const auto passed = [&](const char* output) {
                     return kCaseStart + (c.show_output
                                              ? std::string(" time=\"0\"><system-out><![CDATA[") +
                                                    output + "]]></system-out></testcase>"
                                              : std::string(" time=\"0\"/>"));
                   };
                   // Six cases are expected for seven results, since the ignored one between "p4"
                   // and "f6" writes none.
                   expect_eq(run_document(results, counters(3, 7, 1), c.show_output),
                             document(3, 7, 1,
                                      passed("p0") + kCaseStart + failed + "f1" + failed_end +
                                          silent_pass + silent_failure + passed("p4") + kCaseStart +
                                          failed + "f6" + failed_end));
                 });

// A case refers to its check's name rather than copying it, whatever its length.
VELK_CHECK("report::junit_report_writer::names_of_any_length") {
  const std::string long_test(70000, 'n');
  CheckResult passed = result(TestOutcome::ok());
  // The joined string is a temporary that is gone after this statement, while the writer still
  // needs the name when the run finishes, so the text goes through keep_text first.
  passed.descriptor.name = detail::keep_text("tests::" + long_test);
  CheckResult failed = result(TestOutcome::failure(), "out");
  failed.descriptor.name = detail::keep_text("a::" + long_test);
  failed.id = 1;
  expect_eq(run_document({passed, failed}, counters(1, 2, 0)),
            document(1, 2, 0,
                     "<testcase classname=\"tests\" name=\"" + long_test +
                         "\" time=\"0\"/><testcase classname=\"a\" name=\"" + long_test +
                         "\" time=\"0\"><failure type=\"assert\"/><system-out><![CDATA[out]]>"
                         "</system-out></testcase>"));
}

VELK_CHECK("report::junit_report_writer::output_of_another_result_is_never_shown") {
  StringOutputStream out;
  JunitReportWriter writer(out, false);
  writer.run_started(1, std::nullopt);
  // The writer is told of a failure with id 7, but the only output in the counters carries id 3.
  // Both have the same descriptor, so a match by name or by position would print "not mine"; a
  // match by id finds nothing, and the case has no system-out.
  CheckResult failed = result(TestOutcome::failure(), "mine");
  failed.id = 7;
  writer.check_finished(failed, RunCounters{});
  RunCounters counts = counters(1, 1, 0);
  counts.failures.push_back({failed.descriptor, "not mine", 3});
  writer.run_finished(counts);
  expect_eq(out.text(),
            document(1, 1, 0, kCaseStart + " time=\"0\"><failure type=\"assert\"/></testcase>"));
}

VELK_CHECK("report::junit_report_writer::verdict_follows_failed_count") {
  StringOutputStream out;
  JunitReportWriter writer(out, false);
  // An ignored check leaves the verdict true, and a single failed one turns it false. The verdict
  // comes from the counters passed in, as no result was reported to this writer.
  expect_true(writer.run_finished(counters(0, 2, 1)));
  expect_true(!writer.run_finished(counters(1, 2, 0)));
}

VELK_CHECK(
    "report::junit_report_writer::late_faults_are_the_suites_errors_with_their_text_in_its_"
    "standard_error") {
  // No check failed, yet the verdict below must be false, because late faults count against the
  // run. They show up as errors="2", with failures left at 0.
  RunCounters counts = counters(0, 2, 0);
  // The three texts are the check's name, the fault's message and the output that goes with it. In
  // system-err the output comes first and the "error:" line after it; the second fault has no
  // output, so only its line appears.
  counts.late_faults.push_back({"a::b", "boom", "report ]]> end\n"});
  counts.late_faults.push_back({"c", "plain", ""});
  StringOutputStream out;
  expect_true(!JunitReportWriter(out, false).run_finished(counts));
  // There is no XML declaration here because run_started was not called.
  expect_eq(out.text(),
            "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"2\" "
            "failures=\"0\" tests=\"2\" skipped=\"0\" ><system-out/><system-err>" +
                cdata_text("report ]]> end\nerror: a thread started by a::b failed after the "
                           "check's result was reported: boom\nerror: a thread started by c "
                           "failed after the check's result was reported: plain\n") +
                "</system-err></testsuite></testsuites>\n");
}

VELK_CHECK("report::junit_report_writer::only_the_declaration_before_the_run_ends") {
  StringOutputStream out;
  JunitReportWriter writer(out, true);
  writer.listing_started();
  writer.check_listed(result(TestOutcome::ok()).descriptor, "test");
  writer.listing_finished(ListingCounts{1, 0, 0});
  // Listing checks leaves the stream untouched, so a listing alone yields no XML.
  expect_eq(out.text(), "");
  writer.run_started(1, 42);
  writer.check_started(result(TestOutcome::ok()).descriptor);
  writer.check_still_running(result(TestOutcome::ok()).descriptor);
  // Even a failure with output is held back, since its case can be written only after the suite
  // tag with the final counts.
  writer.check_finished(result(TestOutcome::failure(), "x"), RunCounters{});
  expect_eq(out.text(), kDeclaration);
}

// Keeps the boundaries between writes, which StringOutputStream's joined text would hide. Each
// piece is copied, because the view need not outlive the call.
class RecordingStream final : public OutputStream {
 public:
  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
  void flush() override {}
  std::vector<std::string> writes;
};

VELK_CHECK("report::junit_report_writer::each_piece_is_one_write_and_the_line_feed_is_last") {
  RecordingStream out;
  JunitReportWriter writer(out, false);
  writer.run_started(1, std::nullopt);
  RunCounters counts;
  // Only the total is set by hand; the failures="1" expected below comes from count_result.
  counts.total = 1;
  const CheckResult failed = result(TestOutcome::failure(), "a\nb");
  writer.check_finished(failed, counts);
  // Has to come after check_finished and before run_finished: it puts the captured output into the
  // counters, from which the writer reads it back.
  count_result(counts, failed);
  writer.run_finished(counts);
  // The output counts as one piece even when a line feed splits it into two CDATA sections. The
  // last line feed is a write of its own after the closing tag.
  const std::vector<std::string> expected = {
      kDeclaration,
      "<testsuites>",
      "<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"1\" "
      "tests=\"1\" skipped=\"0\" >",
      kCaseStart + " time=\"0\">",
      "<failure type=\"assert\"/>",
      "<system-out>",
      "<![CDATA[a]]>&#xA;<![CDATA[b]]>",
      "</system-out>",
      "</testcase>",
      "<system-out/>",
      "<system-err/>",
      "</testsuite>",
      "</testsuites>",
      "\n",
  };
  expect_eq(out.writes, expected);
}

}  // namespace
}  // namespace velk
