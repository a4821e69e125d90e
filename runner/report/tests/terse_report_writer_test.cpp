/*
 * Compares the text a terse writer leaves in an in-memory console, mostly in full, so that one
 * changed space or line break fails a check. The writer is usually driven through a RunScript,
 * which sends the events of a run and keeps the counters passed along with them; warnings and
 * listings go to the writer directly. Passing and ignored checks show as single characters, and
 * the cases follow what interrupts them: the count after 87 characters, whole lines for failures
 * and benchmarks, and the sections that close a run.
 */
#include "runner/report/terse_report_writer.h"

#include <velk/velk.h>

#include <chrono>
#include <string>

#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

using namespace std::chrono_literals;

const std::string kGrid = "tests::patch_grid_uses_valid_convolution_extent";
const std::string kAssertion =
    "thread 'tests::patch_grid_uses_valid_convolution_extent' panicked at src/lib:9:5:\n"
    "patches per side differ\n";
// The leading newline ends the line of characters, so an expectation can append this straight
// after a ".". After text that already ends its line, the same newline becomes a blank line.
const std::string kOkSummary =
    "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
    "finished in 0.00s\n\n";

// The writer sends its text to the console passed in, so that console has to outlive it. A case
// names just the settings it depends on.
TerseReportWriter terse_writer(MemoryConsole& console, ConsoleSettings settings = {}) {
  return TerseReportWriter(console.out, settings);
}

// "." for each of `count` passing checks named c0, c1, ...
void run_passing(RunScript& script, int count) {
  for (int i = 0; i < count; ++i) {
    script.run(result(check("c" + std::to_string(i)), TestOutcome::ok()));
  }
}

// The summary follows the lone "." without a progress count, because a short last line is closed
// by the summary's own newline. The default elapsed time of zero gives the 0.00s.
VELK_CHECK_F("report::terse_report_writer::passing_run", MemoryConsole, console) {
  auto terse = terse_writer(console);
  expect_true(RunScript(terse).start(1).run(result(check(kGrid), TestOutcome::ok())).finish());
  expect_eq(console.text(), "\nrunning 1 test\n." + kOkSummary);
}

// The failing name appears as its own line, above the captured output and in the closing list. No
// character came before it, so no count is written, and the 3 ms run rounds to 0.00s.
VELK_CHECK_F("report::terse_report_writer::failing_run", MemoryConsole, console) {
  auto terse = terse_writer(console);
  const bool verdict = RunScript(terse)
                           .start(1)
                           .run(result(check(kGrid), TestOutcome::failure(), kAssertion))
                           .finish(3ms);
  expect_true(!verdict);
  expect_eq(console.text(),
            "\n"
            "running 1 test\n" +
                kGrid +
                " --- FAILED\n"
                "\n"
                "failures:\n"
                "\n"
                "---- " +
                kGrid + " stdout ----\n" + kAssertion +
                "\n"
                "\n"
                "failures:\n"
                "    " +
                kGrid +
                "\n"
                "\n"
                "test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
                "finished in 0.00s\n"
                "\n");
}

// Without a start call the total stays 0, hence "3/0". Ignored checks give "i" with or without a
// message, and the three kinds of failure share one line format that leaves out the message "no
// panic". Just the first failure has characters to close, so the other two add no count.
VELK_CHECK_F("report::terse_report_writer::result_characters_and_failure_lines", MemoryConsole,
             console) {
  auto terse = terse_writer(console);
  RunScript(terse)
      .run(result(check("a"), TestOutcome::ok()))
      .run(result(check("b").ignored(), TestOutcome::ignored()))
      .run(result(check("c").ignored("slow"), TestOutcome::ignored()))
      .run(result(check("d").should_panic(), TestOutcome::failure_with_message("no panic")))
      .run(result(check("e"), TestOutcome::time_limit_exceeded(), "", 2s))
      .run(result(check("f"), TestOutcome::failure()));
  expect_eq(console.text(),
            ".ii 3/0\n"
            "d --- FAILED\n"
            "e --- FAILED\n"
            "f --- FAILED\n");
}

// Of 88 results, 87 fill the line and bring the count; the last one opens a new line that has no
// count yet.
VELK_CHECK_F("report::terse_report_writer::progress_count_after_87_characters", MemoryConsole,
             console) {
  auto terse = terse_writer(console);
  RunScript script(terse);
  script.start(100);
  run_passing(script, 88);
  expect_eq(console.text(), "\nrunning 100 tests\n" + std::string(87, '.') + " 87/100\n" + ".");
}

// 174 is twice 87. The second count is the running total, 174, and not the 87 characters on its
// own line.
VELK_CHECK_F("report::terse_report_writer::second_full_line_counts_from_the_first_check",
             MemoryConsole, console) {
  auto terse = terse_writer(console);
  RunScript script(terse);
  script.start(200);
  run_passing(script, 174);
  const std::string line(87, '.');
  expect_eq(console.text(), "\nrunning 200 tests\n" + line + " 87/200\n" + line + " 174/200\n");
}

// The count that closes the partial line covers the 3 checks before the failure, not the failure
// itself. The next pass then starts on a fresh line.
VELK_CHECK_F("report::terse_report_writer::failure_closes_partial_line", MemoryConsole, console) {
  auto terse = terse_writer(console);
  RunScript script(terse);
  script.start(10);
  run_passing(script, 3);
  script.run(result(check("bad"), TestOutcome::failure()));
  run_passing(script, 1);
  expect_eq(console.text(),
            "\nrunning 10 tests\n"
            "... 3/10\n"
            "bad --- FAILED\n"
            ".");
}

// With nothing on the line yet, a failure needs neither a count nor an extra line break before its
// name.
VELK_CHECK_F("report::terse_report_writer::failure_as_first_result", MemoryConsole, console) {
  auto terse = terse_writer(console);
  RunScript script(terse);
  script.start(2).run(result(check("bad"), TestOutcome::failure()));
  run_passing(script, 1);
  expect_eq(console.text(), "\nrunning 2 tests\nbad --- FAILED\n.");
}

// The 87th character has already ended the line with its count. A failure that closed the line
// again would print " 87/90" twice.
VELK_CHECK_F("report::terse_report_writer::failure_line_after_full_line_has_no_extra_count",
             MemoryConsole, console) {
  auto terse = terse_writer(console);
  RunScript script(terse);
  script.start(90);
  run_passing(script, 87);
  script.run(result(check("bad"), TestOutcome::failure()));
  expect_eq(console.text(),
            "\nrunning 90 tests\n" + std::string(87, '.') + " 87/90\nbad --- FAILED\n");
}

// The warning takes up the rest of the visible line, yet the 50 characters before it still count
// towards the 87. So 37 more bring the count, and the last of the 38 opens the next line. The
// warning itself is no result and adds nothing to the total.
VELK_CHECK_F("report::terse_report_writer::warning_mid_line_keeps_the_column", MemoryConsole,
             console) {
  auto terse = terse_writer(console, {.multithreaded = true});
  RunScript script(terse);
  script.start(100);
  run_passing(script, 50);
  terse.check_still_running(check("slow"));
  run_passing(script, 38);
  expect_eq(console.text(), "\nrunning 100 tests\n" + std::string(50, '.') +
                                "test slow has been running for over 60 seconds\n" +
                                std::string(37, '.') + " 87/100\n.");
}

struct ThreadingCase {
  const char* name;
  bool multithreaded;
};

// Cases that take this table expect the same text in both modes.
const ThreadingCase kThreadingCases[] = {{"one_thread", false}, {"several_threads", true}};

// An ordinary check writes nothing when it starts, in either mode; its character comes with the
// result. Even should_panic, which might call for a note beside the name, adds no text here.
VELK_CHECK_CASES("report::terse_report_writer::registered_checks_get_no_line_head", kThreadingCases,
                 [](const ThreadingCase& c) {
                   MemoryConsole console;
                   TerseReportWriter terse(console.out, {.multithreaded = c.multithreaded});
                   terse.check_started(check("a").should_panic());
                   expect_eq(console.text(), "");
                 });

VELK_CHECK_F("report::terse_report_writer::benchmarks_write_whole_lines_and_leave_the_count_alone",
             MemoryConsole, console) {
  // Six is the length of "b::one", so "b::2" gets two spaces of padding and the result columns
  // line up.
  auto terse = terse_writer(console, {.name_width = 6});
  // The first two values are printed as ns/iter and +/-. A zero in the last one leaves out the
  // MB/s part, which a 7 brings in further down.
  const BenchSamples samples{1234567.5, 0.25, 0, 0};
  // The first benchmark closes the open line with " 1/3". After that each benchmark ends its own
  // line, so neither the second one nor the failure has anything left to close.
  RunScript(terse)
      .start(3)
      .run(result(check("x"), TestOutcome::ok()))
      .run(result(check("b::one").right_filled(), TestOutcome::measured(samples)))
      .run(result(check("b::2").right_filled(), TestOutcome::measured(samples)))
      .run(result(check("bad"), TestOutcome::failure()));
  expect_eq(console.text(),
            "\nrunning 3 tests\n"
            ". 1/3\n"
            "test b::one ... bench:   1,234,567.50 ns/iter (+/- 0.25)\n"
            "test b::2   ... bench:   1,234,567.50 ns/iter (+/- 0.25)\n"
            "bad --- FAILED\n");
}

// Single-threaded the head comes with check_started, multithreaded with the result.
VELK_CHECK_CASES(
    "report::terse_report_writer::benchmark_line_closes_the_characters_next_line_counts_afresh",
    kThreadingCases, [](const ThreadingCase& c) {
      MemoryConsole console;
      TerseReportWriter terse(console.out, {.name_width = 4, .multithreaded = c.multithreaded});
      RunScript script(terse);
      script.start(200);
      run_passing(script, 50);
      script.run(result(check("b::1").right_filled(), TestOutcome::measured({5, 1, 0, 0})));
      // The column restarts after the benchmark line, so 87 of these 88 fill a line and the last
      // opens another. The count reads 137, which is 50 + 87, without the benchmark.
      run_passing(script, 88);
      expect_eq(console.text(), "\nrunning 200 tests\n" + std::string(50, '.') + " 50/200\n" +
                                    "test b::1 ... bench:           5.00 ns/iter (+/- 1.00)\n" +
                                    std::string(87, '.') + " 137/200\n.");
    });

// The name must appear once although both calls carry it: with several threads, a head written at
// the start could be separated from its result by another check's text.
VELK_CHECK_F("report::terse_report_writer::benchmark_head_with_result_when_multithreaded",
             MemoryConsole, console) {
  auto terse = terse_writer(console, {.name_width = 6, .multithreaded = true});
  RunScript(terse)
      .started(check("b::2").right_filled())
      .finished(result(check("b::2").right_filled(), TestOutcome::measured({5, 1, 0, 7})));
  expect_eq(console.text(), "test b::2   ... bench:           5.00 ns/iter (+/- 1.00) = 7 MB/s\n");
}

// Limits are set and the check took 5 s, but the terse form has no place for a time: the output
// stays a bare ".".
VELK_CHECK_F("report::terse_report_writer::time_limits_are_ignored", MemoryConsole, console) {
  auto terse = terse_writer(console, {.time_limits = TimeLimits{}});
  RunScript(terse).run(result(check("a"), TestOutcome::ok(), "", 5s));
  expect_eq(console.text(), ".");
}

// A check that failed by its time limit counts as failed and turns the verdict false, but neither
// its name nor its output "tick" is listed. Both failures headings are still written, with nothing
// under them.
VELK_CHECK_F(
    "report::terse_report_writer::only_time_limit_failures_write_an_empty_failures_section",
    MemoryConsole, console) {
  auto terse = terse_writer(console, {.time_limits = TimeLimits{.error_on_excess = true}});
  const bool verdict =
      RunScript(terse)
          .start(1)
          .run(result(check("slow"), TestOutcome::time_limit_exceeded(), "tick\n", 150ms))
          .finish();
  expect_true(!verdict);
  expect_eq(console.text(),
            "\nrunning 1 test\n"
            "slow --- FAILED\n"
            "\nfailures:\n"
            "\nfailures:\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}

// The output of a passing check is shown because show_output is set. The name then comes again in
// a second list, in the same two-part layout as failures.
VELK_CHECK_F("report::terse_report_writer::show_output_adds_successes_section", MemoryConsole,
             console) {
  auto terse = terse_writer(console, {.show_output = true});
  RunScript(terse).start(1).run(result(check("a"), TestOutcome::ok(), "hello\n")).finish();
  expect_eq(console.text(),
            "\nrunning 1 test\n"
            "."
            "\nsuccesses:\n"
            "\n"
            "---- a stdout ----\nhello\n\n"
            "\nsuccesses:\n"
            "    a\n" +
                kOkSummary);
}

// The note comes after the summary and gives the reason that the single "i" cannot show.
VELK_CHECK_F("report::terse_report_writer::single_ignored_check_with_message", MemoryConsole,
             console) {
  auto terse = terse_writer(console);
  RunScript(terse)
      .start(1)
      .run(result(check("a").ignored("slow"), TestOutcome::ignored()))
      .finish();
  expect_eq(console.text(),
            "\nrunning 1 test\n"
            "i"
            "\ntest result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n"
            "test: a, ignore_message: slow\n\n");
}

struct IgnoredNoteCase {
  const char* name;
  std::size_t total;
  TestDescriptor ignored;
};

// Each case takes away one condition for the note: the first has two checks in the run, the second
// has no message.
const IgnoredNoteCase kIgnoredNoteCases[] = {
    {"two_checks", 2, check("a").ignored("slow")},
    {"without_message", 1, check("a").ignored()},
};

VELK_CHECK_CASES("report::terse_report_writer::no_ignored_note", kIgnoredNoteCases,
                 [](const IgnoredNoteCase& c) {
                   MemoryConsole console;
                   TerseReportWriter terse(console.out, {});
                   RunScript script(terse);
                   script.start(c.total).run(result(c.ignored, TestOutcome::ignored()));
                   // The second result makes the run match the announced total of two.
                   if (c.total == 2) script.run(result(check("b"), TestOutcome::ok()));
                   script.finish();
                   expect_eq(console.text().find("ignore_message"), std::string::npos,
                             console.text());
                 });

// The totals handed to listing_finished must not show up in the text; the output is one "name:
// kind" line per check.
VELK_CHECK_F("report::terse_report_writer::listing_has_no_count_line", MemoryConsole, console) {
  auto terse = terse_writer(console);
  terse.listing_started();
  terse.check_listed(check(kGrid), "test");
  terse.check_listed(check("b"), "benchmark");
  terse.listing_finished({1, 1, 0});
  expect_eq(console.text(), kGrid + ": test\nb: benchmark\n");
}

// Even with no checks listed, neither call may leave a heading or a blank line.
VELK_CHECK_F("report::terse_report_writer::empty_listing_writes_nothing", MemoryConsole, console) {
  auto terse = terse_writer(console);
  terse.listing_started();
  terse.listing_finished({});
  expect_eq(console.text(), "");
}

}  // namespace
}  // namespace velk::testing
