/*
 * Checks the console texts by comparing them with literal strings, so that a change of wording,
 * spacing or order shows up here. The records come from the fixture's record() and run(), and
 * fields those do not take, such as the repetition or the crash report, are set on the record
 * afterwards. Footers are read through run_footer, which gathers what write_run_footer sends, so
 * both are exercised.
 */
#include "ci/report/console_text.h"

#include <velk/velk.h>

#include <string>
#include <utility>
#include <vector>

#include "ci/report/tests/record_fixture.h"

namespace velk::ci {
namespace {

using testing::record;
using testing::run;

// Shard {0, 1} with one repetition is the plain run and gets no parentheses. Index 2 of 4 shows
// both ways of counting, "2/4" and "3 of 4".
VELK_CHECK(
    "ci::report::console_text::header_names_the_shard_and_repetitions_only_when_there_are_some") {
  expect_eq(run_header(1, "suite", {0, 1}, 1), "\nrunning 1 check of suite\n");
  expect_eq(run_header(9, "suite", {2, 4}, 1),
            "\nrunning 9 checks of suite (shard 2/4, i.e. 3 of 4)\n");
  expect_eq(run_header(9, "suite", {2, 4}, 3),
            "\nrunning 9 checks of suite (shard 2/4, i.e. 3 of 4, 3 times)\n");
  expect_eq(run_header(0, "suite", {0, 1}, 2), "\nrunning 0 checks of suite (2 times)\n");
}

struct WordCase {
  const char* name;
  CheckOutcome outcome;
  const char* word;
};

// One line per check, with the word of its outcome.
const WordCase kWordCases[] = {
    {"passed", CheckOutcome::Passed, "ok"},
    {"measured", CheckOutcome::Measured, "ok"},
    {"failed", CheckOutcome::Failed, "FAILED"},
    {"ignored", CheckOutcome::Ignored, "ignored"},
    {"crashed", CheckOutcome::Crashed, "CRASHED"},
    {"timed_out", CheckOutcome::TimedOut, "TIMED OUT"},
    {"not_run", CheckOutcome::NotRun, "NOT RUN"},
    {"interrupted", CheckOutcome::Interrupted, "INTERRUPTED"},
};

// With a single repetition the line has no "[n/m]" label ahead of it.
VELK_CHECK_CASES("ci::report::console_text::check_line", kWordCases, [](const WordCase& c) {
  expect_eq(check_line(record(0, "a::b", c.outcome), 1),
            std::string("check a::b ... ") + c.word + "\n");
});

VELK_CHECK("ci::report::console_text::repetition_and_restart_lines") {
  CheckRecord second = record(0, "a::b", CheckOutcome::Passed);
  // Repetitions are counted from 0 in the record and from 1 in the text: 1 out of 3 prints as
  // "[2/3]".
  second.repetition = 1;
  expect_eq(check_line(second, 3), "[2/3] check a::b ... ok\n");
  expect_eq(restart_line("a::b crashed", 1),
            "runner ended early: a::b crashed; 1 check run again in a new one\n");
  expect_eq(restart_line("a::b crashed", 0), "runner ended early: a::b crashed\n");
}

// One run with five different outcomes, so that the sections, the list of names and the summary
// are checked against each other and in record order. The ignored check shows up only in the
// summary's count; its reason, "slow", is not printed.
VELK_CHECK("ci::report::console_text::footer_shows_failures_with_output_note_and_runner_report") {
  CheckRecord crash = record(2, "a::crash", CheckOutcome::Crashed,
                             "crashed with signal SIGSEGV (invalid memory reference)", "partial");
  crash.crash_report = "thread 'a::crash' (1) crashed\n";
  const RunRecords records =
      run({record(0, "a::ok", CheckOutcome::Passed, "", "said\n"),
           record(1, "a::fail", CheckOutcome::Failed, "why", "out\xff\n"), crash,
           record(3, "a::hang", CheckOutcome::TimedOut, "timed out after 1s"),
           record(4, "a::skip", CheckOutcome::Ignored, "slow")});
  // The invalid byte 0xff comes out as U+FFFD, whose UTF-8 bytes are ef bf bd. "partial" gains the
  // newline it lacked, and the hung check, having no output, starts with its note.
  const std::string failures =
      "\nfailures:\n\n"
      "---- a::fail ----\nout\xef\xbf\xbd\nnote: why\n\n"
      "---- a::crash ----\npartial\nnote: crashed with signal SIGSEGV (invalid memory reference)\n"
      "runner's standard error:\nthread 'a::crash' (1) crashed\n\n"
      "---- a::hang ----\nnote: timed out after 1s\n\n"
      "failures:\n    a::fail\n    a::crash\n    a::hang\n";
  // The two runner processes and the 1.50s come from run(), not from the checks, so they are the
  // same in each summary of this file.
  const std::string summary =
      "\nresult: FAILED. 1 passed; 1 failed; 1 crashed; 1 timed out; 0 not run; 1 ignored; "
      "2 runner processes; finished in 1.50s\n\n";
  expect_eq(run_footer(records, false), failures + summary);
  // Asking for the passing checks' output only puts a section in front; the failures and the
  // summary stay as they were.
  expect_eq(run_footer(records, true),
            "\nsuccesses:\n\n---- a::ok ----\nsaid\n\n" + failures + summary);
  expect_eq(run_footer(run({record(0, "a::ok", CheckOutcome::Passed)}), false),
            "\nresult: ok. 1 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; 0 ignored; "
            "2 runner processes; finished in 1.50s\n\n");
}

VELK_CHECK(
    "ci::report::console_text::summary_counts_measured_with_passed_and_interrupted_only_when_there_"
    "are_some") {
  // Output is asked for, but neither check printed anything, so no "successes:" heading appears.
  expect_eq(run_footer(run({record(0, "a::ok", CheckOutcome::Passed),
                            record(1, "a::bench", CheckOutcome::Measured)}),
                       true),
            "\nresult: ok. 2 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; 0 ignored; "
            "2 runner processes; finished in 1.50s\n\n");
  const std::string footer = run_footer(
      run({record(0, "a::stop", CheckOutcome::Interrupted, "interrupted by SIGINT")}), false);
  // Only the end is compared, since an interrupted check is a failure and its section comes first.
  expect_ends_with(footer,
                   "\nresult: FAILED. 0 passed; 0 failed; 0 crashed; 0 timed out; "
                   "1 interrupted; 0 not run; 0 ignored; 2 runner processes; "
                   "finished in 1.50s\n\n");
}

VELK_CHECK("ci::report::console_text::repeated_runs_count_failed_runs_per_check") {
  std::vector<CheckRecord> checks;
  for (unsigned repetition = 0; repetition < 3; ++repetition) {
    // Each repetition holds the same two checks under the same index and name, as a repeated run
    // would record them.
    for (const auto& [index, name] : {std::pair{0u, "a::steady"}, std::pair{1u, "a::flaky"}}) {
      // The flaky check fails in repetitions 0 and 2 and passes in 1, which makes 2 failed runs of
      // 3.
      CheckRecord r = record(
          index, name, index == 1 && repetition != 1 ? CheckOutcome::Failed : CheckOutcome::Passed);
      r.repetition = repetition;
      checks.push_back(r);
    }
  }
  const std::string footer = run_footer(run(checks, 3), false);
  // This matches the closing list of names, not the sections: the heading above the sections is
  // followed by a blank line.
  expect_contains(footer, "failures:\n    [1/3] a::flaky\n    [3/3] a::flaky\n");
  // The steady check has no failed run, so the flaky one comes directly under the heading although
  // it is second in the records.
  expect_contains(footer, "\nfailed runs per check:\n    a::flaky: 2 of 3 runs\n");
}

}  // namespace
}  // namespace velk::ci
