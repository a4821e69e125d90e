/*
 * Drives the pretty writer through scripted runs and compares the console text exactly, blank
 * lines included. RunScript feeds the writer the events of a run and hands back the verdict of its
 * end; single events are called directly where the moment of writing matters. Most checks read the
 * collected text from a MemoryConsole, while the one about write boundaries uses a stream that
 * records separate writes and flushes. The settings decide whether the head of a line goes out
 * early, whether times are shown and whether the output of passing checks is printed.
 */
#include "runner/report/pretty_report_writer.h"

#include <velk/velk.h>

#include <chrono>
#include <string>
#include <vector>

#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

using namespace std::chrono_literals;

const std::string kGrid = "tests::patch_grid_uses_valid_convolution_extent";
// Ends in a newline, so the block's own closing newline shows up as a blank line in the expected
// text.
const std::string kAssertion =
    "thread 'tests::patch_grid_uses_valid_convolution_extent' panicked at src/lib:9:5:\n"
    "patches per side differ\n";

// The writer prints to the console it is given, so the console has to outlive it.
PrettyReportWriter pretty_writer(MemoryConsole& console, ConsoleSettings settings = {}) {
  return PrettyReportWriter(console.out, settings);
}

VELK_CHECK_F("report::pretty_report_writer::passing_run", MemoryConsole, console) {
  auto pretty = pretty_writer(console);
  // The 1 ms run shows as 0.00s, since the summary has two decimals.
  const bool verdict =
      RunScript(pretty).start(1).run(result(check(kGrid), TestOutcome::ok())).finish(1ms);
  expect_true(verdict);
  expect_eq(console.text(),
            "\n"
            "running 1 test\n"
            "test " +
                kGrid +
                " ... ok\n"
                "\n"
                "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                "finished in 0.00s\n"
                "\n");
}

VELK_CHECK_F("report::pretty_report_writer::failing_run", MemoryConsole, console) {
  auto pretty = pretty_writer(console);
  // The captured text stays out of the result line and is printed after the last check, in the
  // failures section that precedes the summary.
  const bool verdict = RunScript(pretty)
                           .start(1)
                           .run(result(check(kGrid), TestOutcome::failure(), kAssertion))
                           .finish(1ms);
  expect_true(!verdict);
  expect_eq(console.text(),
            "\n"
            "running 1 test\n"
            "test " +
                kGrid +
                " ... FAILED\n"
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

struct OutcomeCase {
  const char* name;
  TestDescriptor check;
  TestOutcome outcome;
  std::string line;
};

// Extra words on the line depend on outcome and descriptor together. A failure message is left out
// here, an ignore message is added, and the should-panic tag is dropped for an ignored check. Only
// the benchmark is right-filled, so only its name is padded to the width of 5. Its figure of 12
// characters gets two more spaces in front to fill 14, after the one that follows the colon.
const OutcomeCase kOutcomeCases[] = {
    {"ok", check("c"), TestOutcome::ok(), "test c ... ok\n"},
    {"failure", check("c"), TestOutcome::failure(), "test c ... FAILED\n"},
    {"should_panic_failure", check("c").should_panic(), TestOutcome::failure_with_message("no"),
     "test c - should panic ... FAILED\n"},
    {"ignored", check("c").ignored(), TestOutcome::ignored(), "test c ... ignored\n"},
    {"ignored_with_message", check("c").ignored("slow"), TestOutcome::ignored(),
     "test c ... ignored, slow\n"},
    {"ignored_should_panic", check("c").should_panic().ignored(), TestOutcome::ignored(),
     "test c ... ignored\n"},
    {"time_limit_exceeded", check("c"), TestOutcome::time_limit_exceeded(),
     "test c ... FAILED (time limit exceeded)\n"},
    {"bench", check("c").right_filled(), TestOutcome::measured({1234567.5, 0.25, 0, 0}),
     "test c     ... bench:   1,234,567.50 ns/iter (+/- 0.25)\n"},
};

VELK_CHECK_CASES("report::pretty_report_writer::every_outcome_line", kOutcomeCases,
                 [](const OutcomeCase& c) {
                   MemoryConsole console;
                   PrettyReportWriter pretty(console.out, {.name_width = 5});
                   // Without the start and finish of a run, the console holds nothing but the
                   // result line.
                   RunScript(pretty).run(result(c.check, c.outcome));
                   expect_eq(console.text(), c.line);
                 });

// With one thread the head appears before the check runs, so a reader can see which check is
// taking long or has hung.
VELK_CHECK_F("report::pretty_report_writer::one_thread_writes_head_before_the_check_runs",
             MemoryConsole, console) {
  auto pretty = pretty_writer(console);
  pretty.check_started(check("a"));
  expect_eq(console.text(), "test a ... ");
  // Adds just the rest of the line; printing the head again here would double it.
  pretty.check_finished(result(check("a"), TestOutcome::ok()), {});
  expect_eq(console.text(), "test a ... ok\n");
}

// With several checks running at once, a head written early could be followed by another check's
// result. The head is therefore held back until the result is known.
VELK_CHECK_F("report::pretty_report_writer::several_threads_write_head_with_result", MemoryConsole,
             console) {
  auto pretty = pretty_writer(console, {.multithreaded = true});
  // Started in the order a, b, c but finished as b, a: the lines must follow the finishing order,
  // and each must carry the name and tag of its own check.
  RunScript(pretty).started(check("a")).started(check("b").should_panic()).started(check("c"));
  expect_eq(console.text(), "");
  // The notice is a complete line, so it can appear between results without splitting one.
  pretty.check_still_running(check("c"));
  RunScript(pretty)
      .finished(result(check("b").should_panic(), TestOutcome::ok()))
      .finished(result(check("a"), TestOutcome::failure()));
  expect_eq(console.text(),
            "test c has been running for over 60 seconds\n"
            "test b - should panic ... ok\n"
            "test a ... FAILED\n");
}

// One write(2) per piece that must be seen on its own: the head of a check run alone as it
// starts, then the rest of its line; a whole line when several checks run at once.
struct WritesCase {
  const char* name;
  ConsoleSettings settings;
  // The writes in order, with "<flush>" marking where the stream was flushed.
  std::vector<std::string> events;
};

// The flush after the head matters as much as the write, because a buffered head would not be
// visible while the check runs. A time annotation goes out in the same write as the result word.
const WritesCase kWritesCases[] = {
    {"one_thread", {}, {"test a ... ", "<flush>", "ok\n", "<flush>"}},
    {"several_threads", {.multithreaded = true}, {"test a ... ok\n", "<flush>"}},
    {"one_thread_with_time_limits",
     {.time_limits = TimeLimits{}},
     {"test a ... ", "<flush>", "ok <0.003s>\n", "<flush>"}},
};

VELK_CHECK_CASES("report::pretty_report_writer::each_result_line_goes_out_in_one_write",
                 kWritesCases, [](const WritesCase& c) {
                   // Records separate events, because joined text would look the same however it
                   // had been cut into writes.
                   RecordingStream stream;
                   ConsoleOutput out(stream);
                   PrettyReportWriter pretty(out, c.settings);
                   RunScript(pretty).run(result(check("a"), TestOutcome::ok(), "", 2700us));
                   expect_eq(stream.events, c.events);
                 });

// The limit named in the message comes from the settings; the check further up, which leaves it
// unset, gets 60 seconds.
VELK_CHECK_F("report::pretty_report_writer::still_running_uses_the_configured_time", MemoryConsole,
             console) {
  auto pretty = pretty_writer(console, {.multithreaded = true, .still_running_after = 90s});
  pretty.check_still_running(check("a").right_filled());
  expect_eq(console.text(), "test a has been running for over 90 seconds\n");
}

// The result carries a time of 2700 us, yet it is not printed: the setting decides, not the
// presence of a time.
VELK_CHECK_F("report::pretty_report_writer::no_time_annotation_without_limits", MemoryConsole,
             console) {
  auto pretty = pretty_writer(console);
  RunScript(pretty).run(result(check("a"), TestOutcome::ok(), "", 2700us));
  expect_eq(console.text(), "test a ... ok\n");
}

// Having limits in the settings is enough to turn the annotation on, even with their default
// values. The time is rounded to milliseconds, so 2700 us becomes 0.003s and not 0.002s. The
// ignored check has no time and gets no annotation.
VELK_CHECK_F("report::pretty_report_writer::time_annotation_with_limits", MemoryConsole, console) {
  auto pretty = pretty_writer(console, {.time_limits = TimeLimits{}});
  RunScript(pretty)
      .run(result(check("a"), TestOutcome::ok(), "", 2700us))
      .run(result(check("b"), TestOutcome::time_limit_exceeded(), "", 150ms))
      .run(result(check("c").ignored(), TestOutcome::ignored()));
  expect_eq(console.text(),
            "test a ... ok <0.003s>\n"
            "test b ... FAILED (time limit exceeded) <0.150s>\n"
            "test c ... ignored\n");
}

struct ShowOutputCase {
  const char* name;
  bool show_output;
};

const ShowOutputCase kShowOutputCases[] = {{"output_hidden", false}, {"output_shown", true}};

// When output is shown, passing checks are listed like failures: a has no output and so no block,
// but it is still named, and the names are sorted although b finished first.
VELK_CHECK_CASES("report::pretty_report_writer::show_output_adds_successes_section",
                 kShowOutputCases, [](const ShowOutputCase& c) {
                   MemoryConsole console;
                   PrettyReportWriter pretty(console.out, {.show_output = c.show_output});
                   RunScript(pretty)
                       .start(2)
                       .run(result(check("b"), TestOutcome::ok(), "printed\n"))
                       .run(result(check("a"), TestOutcome::ok()))
                       .finish();
                   // Empty when output is hidden, so the expected text then goes from the last
                   // result line straight to the summary.
                   const std::string successes = c.show_output ? "\nsuccesses:\n"
                                                                 "\n"
                                                                 "---- b stdout ----\nprinted\n\n"
                                                                 "\nsuccesses:\n"
                                                                 "    a\n"
                                                                 "    b\n"
                                                               : "";
                   expect_eq(console.text(),
                             "\nrunning 2 tests\n"
                             "test b ... ok\n"
                             "test a ... ok\n" +
                                 successes +
                                 "\ntest result: ok. 2 passed; 0 failed; 0 "
                                 "ignored; 0 measured; 0 filtered out; "
                                 "finished in 0.00s\n\n");
                 });

// Three orders are kept apart here: the checks start as a, b, B, their blocks follow the finishing
// order b, a, B, and the names sort by byte value as B, a, b.
VELK_CHECK_F("report::pretty_report_writer::failures_in_arrival_order_names_sorted", MemoryConsole,
             console) {
  auto pretty = pretty_writer(console, {.multithreaded = true});
  RunScript(pretty)
      .start(3)
      .started(check("a"))
      .started(check("b"))
      .started(check("B"))
      .finished(result(check("b"), TestOutcome::failure(), "from b\n"))
      .finished(result(check("a"), TestOutcome::failure(), "from a\n"))
      .finished(result(check("B"), TestOutcome::failure_with_message("expected")))
      .finish();
  // B printed nothing, but its failure message gives it a block with a note. The message appears
  // there and not on the result line.
  expect_eq(console.text(),
            "\nrunning 3 tests\n"
            "test b ... FAILED\n"
            "test a ... FAILED\n"
            "test B ... FAILED\n"
            "\nfailures:\n"
            "\n"
            "---- b stdout ----\nfrom b\n\n"
            "---- a stdout ----\nfrom a\n\n"
            "---- B stdout ----\nnote: expected\n"
            "\nfailures:\n"
            "    B\n"
            "    a\n"
            "    b\n"
            "\ntest result: FAILED. 0 passed; 3 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}

// With neither output nor message there is no block, and the two headings stand next to each
// other; the check is still named.
VELK_CHECK_F("report::pretty_report_writer::failure_with_empty_output", MemoryConsole, console) {
  auto pretty = pretty_writer(console);
  RunScript(pretty).start(1).run(result(check("a"), TestOutcome::failure())).finish();
  expect_eq(console.text(),
            "\nrunning 1 test\n"
            "test a ... FAILED\n"
            "\nfailures:\n"
            "\nfailures:\n"
            "    a\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}

// Checks that exceeded their limit get a section of their own, and the plain failures section is
// left out entirely when it would be empty. They still count as failed in the summary and turn the
// verdict to false.
VELK_CHECK_F("report::pretty_report_writer::only_time_limit_failures", MemoryConsole, console) {
  auto pretty = pretty_writer(console, {.time_limits = TimeLimits{.error_on_excess = true}});
  // The four filtered-out checks appear in the summary alone; the header counts the two that run.
  const bool verdict =
      RunScript(pretty)
          .start(2)
          .run(result(check("slow"), TestOutcome::time_limit_exceeded(), "tick\n", 150ms))
          .run(result(check("fast"), TestOutcome::ok(), "", 1ms))
          .filtered_out(4)
          .finish(2500ms);
  expect_true(!verdict);
  expect_eq(console.text(),
            "\nrunning 2 tests\n"
            "test slow ... FAILED (time limit exceeded) <0.150s>\n"
            "test fast ... ok <0.001s>\n"
            "\nfailures (time limit exceeded):\n"
            "\n"
            "---- slow stdout ----\ntick\n\n"
            "\nfailures (time limit exceeded):\n"
            "    slow\n"
            "\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 4 filtered out; "
            "finished in 2.50s\n\n");
}

// The check over its time limit finishes first, yet its section comes second: the order of the
// sections is fixed and does not follow arrival.
VELK_CHECK_F("report::pretty_report_writer::both_failure_sections_in_order", MemoryConsole,
             console) {
  auto pretty = pretty_writer(console);
  RunScript(pretty)
      .run(result(check("t"), TestOutcome::time_limit_exceeded()))
      .run(result(check("f"), TestOutcome::failure()))
      .finish();
  const std::string& text = console.text();
  // The colon right after the word keeps this search from matching the time limit heading.
  const auto failures = text.find("\nfailures:\n");
  const auto time_failures = text.find("\nfailures (time limit exceeded):\n");
  // Both must be found before they are compared. npos is the largest value, so a missing second
  // heading would otherwise satisfy the comparison below.
  assert_ne(failures, std::string::npos);
  assert_ne(time_failures, std::string::npos);
  expect_lt(failures, time_failures);
}

// Calls the writer directly to pass a seed. Without one the header has no note, and zero takes the
// plural noun.
VELK_CHECK_F("report::pretty_report_writer::run_header_with_seed_and_no_checks", MemoryConsole,
             console) {
  auto pretty = pretty_writer(console);
  pretty.run_started(0, std::nullopt);
  pretty.run_started(1, 42);
  expect_eq(console.text(), "\nrunning 0 tests\n\nrunning 1 test (shuffle seed: 42)\n");
}

// Default counters hold no elapsed time, which drops the "finished in" part altogether. That
// differs from an elapsed time of zero, which would print as 0.00s. A run without checks counts as
// passed.
VELK_CHECK_F("report::pretty_report_writer::summary_without_elapsed", MemoryConsole, console) {
  auto pretty = pretty_writer(console);
  expect_true(pretty.run_finished(RunCounters{}));
  expect_eq(console.text(),
            "\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out\n\n");
}

// A listing has no run header and no verdict: it is one line per check, a blank line and the
// totals.
VELK_CHECK_F("report::pretty_report_writer::listing", MemoryConsole, console) {
  auto pretty = pretty_writer(console);
  pretty.listing_started();
  pretty.check_listed(check(kGrid), "test");
  pretty.check_listed(check("b"), "benchmark");
  // The counts are handed over by the caller and match the two checks listed above.
  pretty.listing_finished({1, 1, 0});
  expect_eq(console.text(), kGrid + ": test\nb: benchmark\n\n1 test, 1 benchmark\n");
}

// With nothing listed, the blank line before the totals is left out, so the output does not start
// with an empty line.
VELK_CHECK_F("report::pretty_report_writer::empty_listing", MemoryConsole, console) {
  auto pretty = pretty_writer(console);
  pretty.listing_started();
  pretty.listing_finished({});
  expect_eq(console.text(), "0 tests, 0 benchmarks\n");
}

}  // namespace
}  // namespace velk::testing
