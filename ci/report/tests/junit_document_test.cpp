#include "ci/report/junit_document.h"

#include <gtest/gtest.h>

#include "ci/report/tests/record_fixture.h"

namespace velk::ci {
namespace {

using testing::record;
using testing::run;

TEST(JunitDocument, OneCasePerCheckInListingOrderWithItsOutcomeElement) {
  CheckRecord crash =
      record(2, "a::crash", CheckOutcome::Crashed, "crashed with signal SIGSEGV (x)", "before");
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
  EXPECT_EQ(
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

TEST(JunitDocument, RepeatedRunsShowTheFirstFailedRunAndHowManyFailed) {
  std::vector<CheckRecord> checks;
  for (unsigned repetition = 0; repetition < 3; ++repetition) {
    CheckRecord r =
        record(0, "a::flaky", repetition == 0 ? CheckOutcome::Passed : CheckOutcome::Failed,
               repetition == 0 ? "" : "run " + std::to_string(repetition));
    r.repetition = repetition;
    checks.push_back(r);
  }
  const std::string document = junit_document(run(checks, 3));
  EXPECT_NE(document.find("tests=\"1\" failures=\"1\""), std::string::npos) << document;
  EXPECT_NE(document.find("<failure message=\"failed in 2 of 3 runs: run 1\""), std::string::npos)
      << document;
}

TEST(JunitDocument, FailedExpectationsShowTheFirstOneAndTheRestInTheText) {
  const std::string head = "\nthread 'a::expects' (7) panicked at src/checks.cpp:";
  const std::string output = head + "11:5:\nexpectation `left == right` failed\n  left: 2\n" +
                             head + "12:5:\nexpectation failed: second\n" + head +
                             "13:5:\nexpectation failed: third\n";
  const std::string element =
      "<failure message=\"expectation `left == right` failed&#xA;  left: 2\" type=\"failure\">"
      "src/checks.cpp:11:5&#xA;3 expectations failed&#xA;src/checks.cpp:12:5: expectation "
      "failed: second&#xA;src/checks.cpp:13:5: expectation failed: third</failure>";
  CheckRecord captured = record(0, "a::expects", CheckOutcome::Failed, "3 expectations failed");
  captured.output = output;
  // --no-capture: the reports of the check's thread are its error output.
  CheckRecord uncaptured = captured;
  uncaptured.output = "";
  uncaptured.error_output = output;
  for (const CheckRecord& r : {captured, uncaptured}) {
    const std::string document = junit_document(run({r}));
    EXPECT_NE(document.find(element), std::string::npos) << document;
  }
  // Without the reports, the count is the message and the declaration the text.
  EXPECT_NE(
      junit_document(run({record(0, "a::expects", CheckOutcome::Failed, "3 expectations failed")}))
          .find("<failure message=\"3 expectations failed\" type=\"failure\">"
                "src/checks.cpp:10</failure>"),
      std::string::npos);
}

TEST(JunitDocument, AMeasuredBenchmarkIsAPassingCase) {
  EXPECT_EQ(junit_document(run({record(0, "a::bench", CheckOutcome::Measured, "", "", 3)})),
            junit_document(run({record(0, "a::bench", CheckOutcome::Passed, "", "", 3)})));
}

TEST(JunitDocument, AStoppedRunWithNoFailingCaseIsAnErrorCaseOfItsOwn) {
  RunRecords listing = run({});
  listing.stopped = "velk-ci was interrupted by SIGTERM while listing the checks";
  listing.interrupted_by = 15;
  RunRecords between = run({record(0, "a::ok", CheckOutcome::Passed)});
  between.stopped = "velk-ci was interrupted by SIGINT";
  between.interrupted_by = 2;
  RunRecords deadline = run({record(0, "a::ok", CheckOutcome::Passed)});
  deadline.stopped = "the test's time limit (TEST_TIMEOUT=3s) was near";
  RunRecords fail_fast = run({record(0, "a::bad", CheckOutcome::Failed, "no"),
                              record(1, "a::next", CheckOutcome::NotRun, "not run")});
  fail_fast.stopped = "fail-fast: a::bad did not pass";
  RunRecords faulted = run({record(0, "a::ok", CheckOutcome::Passed)});
  faulted.stopped = "velk-ci was interrupted by SIGTERM";
  faulted.interrupted_by = 15;
  faulted.runner_faults.push_back({0, {}, "ended by signal SIGKILL", ""});
  const auto stopped_case = [](std::string_view message, std::string_view type) {
    return "<testcase classname=\"velk-fixture-faults\" name=\"velk-ci run\" time=\"1.500\">"
           "<error message=\"" +
           std::string(message) + "\" type=\"" + std::string(type) + "\"></error></testcase>\n";
  };
  const struct {
    const char* what;
    const RunRecords& records;
    std::string counts;
    std::string run_case;  // empty: none
  } cases[] = {
      {"interrupted while listing", listing, "tests=\"1\" failures=\"0\" errors=\"1\"",
       stopped_case(listing.stopped, "interrupted")},
      {"interrupted between runners", between, "tests=\"2\" failures=\"0\" errors=\"1\"",
       stopped_case(between.stopped, "interrupted")},
      {"stopped at the deadline", deadline, "tests=\"2\" failures=\"0\" errors=\"1\"",
       stopped_case(deadline.stopped, "stopped")},
      {"a failure carries it", fail_fast, "tests=\"2\" failures=\"1\" errors=\"1\"", ""},
      {"a runner fault carries it", faulted, "tests=\"2\" failures=\"0\" errors=\"1\"", ""},
  };
  for (const auto& c : cases) {
    const std::string document = junit_document(c.records);
    EXPECT_NE(document.find("<testsuite name=\"velk-fixture-faults\" " + c.counts),
              std::string::npos)
        << c.what << "\n"
        << document;
    EXPECT_EQ(document.find("name=\"velk-ci run\"") != std::string::npos, !c.run_case.empty())
        << c.what << "\n"
        << document;
    if (!c.run_case.empty()) {
      EXPECT_NE(document.find(c.run_case), std::string::npos) << document;
    }
  }
}

TEST(JunitCaseName, SplitsAtTheLastPathSeparatorOutsideBrackets) {
  using Split = std::pair<std::string, std::string>;
  const std::pair<const char*, Split> cases[] = {
      {"a::b::c", {"a::b", "c"}},
      {"plain", {"s", "plain"}},
      {"::lead", {"s", "::lead"}},
      {"a:::b", {"a:", "b"}},
      {"types::push<std::deque<int>>", {"types", "push<std::deque<int>>"}},
      {"list<std::__cxx11::list<long>>", {"s", "list<std::__cxx11::list<long>>"}},
      {"a::b<c::d>::e", {"a::b<c::d>", "e"}},
      {"a::cmp<b::c", {"a::cmp<b", "c"}},
  };
  for (const auto& [name, split] : cases) EXPECT_EQ(supervised_case_name(name, "s"), split) << name;
}

}  // namespace
}  // namespace velk::ci
