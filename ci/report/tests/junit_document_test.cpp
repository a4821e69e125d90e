/*
 * Checks the JUnit XML that junit_document makes of a run's records, and how supervised_case_name
 * splits a check's name into a class and a case name. The records come from the fixture's record
 * and run, which fix the suite name, the source line (10 plus the index) and a run time of 1.5 s,
 * so the expected text can be written out in full or in part. The checks with a table hand its
 * rows one by one to a lambda, and the stopped runs of their table are built by stopped_run and
 * faulted_run.
 */
#include "ci/report/junit_document.h"

#include <velk/velk.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ci/report/tests/record_fixture.h"

namespace velk::ci {
namespace {

using testing::record;
using testing::run;

VELK_CHECK(
    "ci::report::junit_document::one_case_per_check_in_listing_order_with_its_outcome_element") {
  CheckRecord crash =
      record(2, "a::crash", CheckOutcome::Crashed, "crashed with signal SIGSEGV (x)", "before");
  // The report is expected in system-err and the output "before" in system-out. The newline at its
  // end becomes &#xA; between two CDATA sections, which leaves an empty section last.
  crash.crash_report = "thread 'a::crash'\n";
  // Arrival order differs from listing order: the document follows the listing.
  const RunRecords records = run({
      record(1, "a::fail", CheckOutcome::Failed, "left \"4\" <> 5", "out\n", 12),
      record(0, "plain", CheckOutcome::Passed, "", "", 1),
      crash,
      record(3, "a::b::hang", CheckOutcome::TimedOut, "timed out after 1s", "", 1000),
      record(4, "a::skip", CheckOutcome::Ignored, "slow"),
      record(5, "a::lost", CheckOutcome::NotRun,
             "the runner ended (exit status 101) before running it"),
  });
  // The whole text is compared, so attribute order and line breaks count too. Of the six cases one
  // is a failure, three are errors (crash, timeout, not run) and one is skipped; only the inner
  // testsuite element carries the skipped count. The suite's time is the run's 1.5 s, not the sum
  // of the cases, which is 1.013 s.
  expect_eq(
      junit_document(records),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<testsuites name=\"velk-fixture-faults\" tests=\"6\" failures=\"1\" errors=\"3\" "
      "time=\"1.500\">\n"
      "<testsuite name=\"velk-fixture-faults\" tests=\"6\" failures=\"1\" errors=\"3\" "
      "skipped=\"1\" time=\"1.500\" timestamp=\"1970-01-01T00:00:00\">\n"
      "<testcase classname=\"velk-fixture-faults\" name=\"plain\" time=\"0.001\"></testcase>\n"
      "<testcase classname=\"a\" name=\"fail\" time=\"0.012\"><failure message=\"left "
      "&quot;4&quot; &lt;&gt; 5\" type=\"failure\">src/checks.cpp:11</failure>"
      "<system-out><![CDATA[out]]>&#xA;<![CDATA[]]></system-out></testcase>\n"
      "<testcase classname=\"a\" name=\"crash\" time=\"0.000\"><error message=\"crashed with "
      "signal SIGSEGV (x)\" type=\"crash\">src/checks.cpp:12</error><system-out><![CDATA[before]]>"
      "</system-out><system-err><![CDATA[thread 'a::crash']]>&#xA;<![CDATA[]]></system-err>"
      "</testcase>\n"
      "<testcase classname=\"a::b\" name=\"hang\" time=\"1.000\"><error message=\"timed out after "
      "1s\" type=\"timeout\">src/checks.cpp:13</error></testcase>\n"
      "<testcase classname=\"a\" name=\"skip\" time=\"0.000\"><skipped>src/checks.cpp:14: slow"
      "</skipped></testcase>\n"
      "<testcase classname=\"a\" name=\"lost\" time=\"0.000\"><error message=\"the runner ended "
      "(exit status 101) before running it\" type=\"not run\">src/checks.cpp:15</error>"
      "</testcase>\n"
      "</testsuite>\n</testsuites>\n");
}

// Three records with the same index and name become one case, so tests is 1 although two of the
// three runs failed.
VELK_CHECK(
    "ci::report::junit_document::repeated_runs_show_the_first_failed_run_and_how_many_failed") {
  std::vector<CheckRecord> checks;
  for (unsigned repetition = 0; repetition < 3; ++repetition) {
    // Each failing run has a message of its own, so "run 1" in the expected text shows that the
    // first failure was taken and not the last, "run 2".
    CheckRecord r =
        record(0, "a::flaky", repetition == 0 ? CheckOutcome::Passed : CheckOutcome::Failed,
               repetition == 0 ? "" : "run " + std::to_string(repetition));
    // The fixture's record does not set the repetition, which is all that tells the two failing
    // records apart besides their messages.
    r.repetition = repetition;
    checks.push_back(r);
  }
  const std::string document = junit_document(run(checks, 3));
  expect_contains(document, "tests=\"1\" failures=\"1\"");
  expect_contains(document, "<failure message=\"failed in 2 of 3 runs: run 1\"");
}

struct ReportsCase {
  const char* name;
  // True puts the reports in the record's output, false in its error_output; the expected element
  // is the same for both.
  bool captured;
};

// With capture the reports are in the check's output; with --no-capture the reports of the
// check's thread are its error output.
const ReportsCase kReportsCases[] = {{"captured", true}, {"uncaptured", false}};

VELK_CHECK_CASES(
    "ci::report::junit_document::failed_expectations_show_the_first_one_and_the_rest_in_the_text",
    kReportsCases, [](const ReportsCase& c) {
      // Stops before the line number, so that the three reports can share it and differ in
      // position: 11:5, 12:5 and 13:5.
      const std::string head = "\nthread 'a::expects' (7) panicked at src/checks.cpp:";
      const std::string output = head + "11:5:\nexpectation `left == right` failed\n  left: 2\n" +
                                 head + "12:5:\nexpectation failed: second\n" + head +
                                 "13:5:\nexpectation failed: third\n";
      // The first report gives the message, its inner newline kept as &#xA;, and its position
      // opens the text. The count follows, then each further report as position and message on one
      // line. The line of the check's declaration, 10, does not appear once a report gives a
      // better place.
      const std::string element =
          "<failure message=\"expectation `left == right` failed&#xA;  left: 2\" "
          "type=\"failure\">src/checks.cpp:11:5&#xA;3 expectations failed&#xA;src/checks.cpp:12:5: "
          "expectation failed: second&#xA;src/checks.cpp:13:5: expectation failed: third</failure>";
      CheckRecord r = record(0, "a::expects", CheckOutcome::Failed, "3 expectations failed");
      (c.captured ? r.output : r.error_output) = output;
      // Only the failure element is looked for, as the rest of the case depends on which stream
      // held the reports.
      expect_contains(junit_document(run({r})), element);
    });

// Without the reports, the count is the message and the declaration the text.
VELK_CHECK("ci::report::junit_document::failed_expectations_without_their_reports") {
  expect_contains(
      junit_document(run({record(0, "a::expects", CheckOutcome::Failed, "3 expectations failed")})),
      "<failure message=\"3 expectations failed\" type=\"failure\">src/checks.cpp:10</failure>");
}

VELK_CHECK("ci::report::junit_document::a_measured_benchmark_is_a_passing_case") {
  // Both records have the same name and the same 3 ms, so a difference between the documents could
  // come only from the outcome.
  expect_eq(junit_document(run({record(0, "a::bench", CheckOutcome::Measured, "", "", 3)})),
            junit_document(run({record(0, "a::bench", CheckOutcome::Passed, "", "", 3)})));
}

RunRecords stopped_run(std::vector<CheckRecord> checks, std::string stopped, int signal = 0) {
  RunRecords records = run(std::move(checks));
  records.stopped = std::move(stopped);
  // Zero stands for a stop without a signal and leaves interrupted_by unset, which is how the
  // deadline row comes to expect the type "stopped" instead of "interrupted".
  if (signal != 0) records.interrupted_by = signal;
  return records;
}

// A stopped run whose only check passed but which also has a runner fault. The fault is the second
// case and the one error, so the stop needs no case of its own.
RunRecords faulted_run() {
  RunRecords records = stopped_run({record(0, "a::ok", CheckOutcome::Passed)},
                                   "velk-ci was interrupted by SIGTERM", 15);
  records.runner_faults.push_back({0, {}, "ended by signal SIGKILL", ""});
  return records;
}

struct StoppedCase {
  const char* name;
  RunRecords records;
  // The attributes that follow the suite's name. A case added for the run itself is counted: one
  // passed check and the stop give two tests and one error.
  std::string counts;
  std::string run_case_type;  // empty: no case of its own
};

// A stopped run with no failing case is an error case of its own.
const StoppedCase kStoppedCases[] = {
    {"interrupted_while_listing",
     stopped_run({}, "velk-ci was interrupted by SIGTERM while listing the checks", 15),
     "tests=\"1\" failures=\"0\" errors=\"1\"", "interrupted"},
    {"interrupted_between_runners",
     stopped_run({record(0, "a::ok", CheckOutcome::Passed)}, "velk-ci was interrupted by SIGINT",
                 2),
     "tests=\"2\" failures=\"0\" errors=\"1\"", "interrupted"},
    {"stopped_at_the_deadline",
     stopped_run({record(0, "a::ok", CheckOutcome::Passed)},
                 "the test's time limit (TEST_TIMEOUT=3s) was near"),
     "tests=\"2\" failures=\"0\" errors=\"1\"", "stopped"},
    {"a_failure_carries_it",
     stopped_run({record(0, "a::bad", CheckOutcome::Failed, "no"),
                  record(1, "a::next", CheckOutcome::NotRun, "not run")},
                 "fail-fast: a::bad did not pass"),
     "tests=\"2\" failures=\"1\" errors=\"1\"", ""},
    {"a_runner_fault_carries_it", faulted_run(), "tests=\"2\" failures=\"0\" errors=\"1\"", ""},
};

VELK_CHECK_CASES("ci::report::junit_document::a_stopped_run_with_no_failing_case_is_an_error_case",
                 kStoppedCases, [](const StoppedCase& c) {
                   const std::string document = junit_document(c.records);
                   expect_contains(document, "<testsuite name=\"velk-fixture-faults\" " + c.counts);
                   // This is tested for each row, so the rows with an empty type prove that the
                   // extra case is absent.
                   expect_eq(document.find("name=\"velk-ci run\"") != std::string::npos,
                             !c.run_case_type.empty(), document);
                   if (!c.run_case_type.empty()) {
                     // The stop text goes in as it stands, so a row's text must not hold a
                     // character that the document escapes; the apostrophe in the deadline row is
                     // expected to stay. The time is that of the whole run.
                     expect_contains(
                         document,
                         "<testcase classname=\"velk-fixture-faults\" name=\"velk-ci run\" "
                         "time=\"1.500\"><error message=\"" +
                             c.records.stopped + "\" type=\"" + c.run_case_type +
                             "\"></error></testcase>\n");
                   }
                 });

struct CaseNameCase {
  const char* name;
  const char* check;
  // Class first, then case name. Where no separator splits the name, the whole of it is the case
  // name and the class is "s", the suite passed in the call below. In "a::b<c::d>::e" the
  // separator inside the brackets is passed over; in "a::cmp<b::c" the bracket never closes, so
  // the separator after it counts.
  std::pair<std::string, std::string> split;
};

// A check's name splits at the last path separator outside brackets.
const CaseNameCase kCaseNameCases[] = {
    {"nested", "a::b::c", {"a::b", "c"}},
    {"plain", "plain", {"s", "plain"}},
    {"leading_separator", "::lead", {"s", "::lead"}},
    {"three_colons", "a:::b", {"a:", "b"}},
    {"separators_in_the_template_argument",
     "types::push<std::deque<int>>",
     {"types", "push<std::deque<int>>"}},
    {"separators_only_in_brackets",
     "list<std::__cxx11::list<long>>",
     {"s", "list<std::__cxx11::list<long>>"}},
    {"brackets_before_the_last_separator", "a::b<c::d>::e", {"a::b<c::d>", "e"}},
    {"an_unclosed_bracket_is_no_bracket", "a::cmp<b::c", {"a::cmp<b", "c"}},
};

VELK_CHECK_CASES("ci::report::junit_case_name::split", kCaseNameCases, [](const CaseNameCase& c) {
  expect_eq(supervised_case_name(c.check, "s"), c.split);
});

}  // namespace
}  // namespace velk::ci
