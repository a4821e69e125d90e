/*
 * Checks the exact bytes that the pretty and terse report writers send to a colour terminal. A
 * `MemoryColorConsole` plays the terminal, a writer is built on its output, and the gathered text
 * is compared with the expected one. `colored` wraps a word in its sequences, so an expected text
 * shows which words carry colour and which stay plain. The table checks send a result or the end
 * of a run without a start, which keeps the run header out of the text.
 */
#include <velk/velk.h>

#include <chrono>
#include <string>

#include "runner/report/pretty_report_writer.h"
#include "runner/report/terse_report_writer.h"
#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

using namespace std::chrono_literals;

struct WordCase {
  const char* name;
  TestDescriptor check;
  TestOutcome outcome;
  std::string line;
};

// A failure message does not reach the result line, while the reason for ignoring does and is
// coloured together with its word. For a measured check only `bench` is coloured: the colon and
// the padded figures after it stay plain, so 2 is written as `2.00` behind its padding.
const WordCase kWordCases[] = {
    {"ok", check("c"), TestOutcome::ok(), "test c ... " + colored("ok", TermColor::Green) + "\n"},
    {"failure", check("c"), TestOutcome::failure(),
     "test c ... " + colored("FAILED", TermColor::Red) + "\n"},
    {"failure_with_message", check("c"), TestOutcome::failure_with_message("m"),
     "test c ... " + colored("FAILED", TermColor::Red) + "\n"},
    {"ignored_with_message", check("c").ignored("slow"), TestOutcome::ignored(),
     "test c ... " + colored("ignored, slow", TermColor::Yellow) + "\n"},
    {"ignored", check("c").ignored(), TestOutcome::ignored(),
     "test c ... " + colored("ignored", TermColor::Yellow) + "\n"},
    {"time_limit_exceeded", check("c"), TestOutcome::time_limit_exceeded(),
     "test c ... " + colored("FAILED (time limit exceeded)", TermColor::Red) + "\n"},
    {"bench", check("c"), TestOutcome::measured({2, 0, 0, 0}),
     "test c ... " + colored("bench", TermColor::Cyan) + ":           2.00 ns/iter (+/- 0.00)\n"},
};

VELK_CHECK_CASES("report::console_colors::pretty_result_words", kWordCases, [](const WordCase& c) {
  MemoryColorConsole console;
  PrettyReportWriter pretty(console.out, {.use_color = true});
  RunScript(pretty).run(result(c.check, c.outcome));
  expect_eq(console.text(), c.line);
});

struct AnnotationCase {
  const char* name;
  CheckKind kind;
  nanoseconds time;
  // Holds the leading space too, which lies inside the colour sequences when the annotation is
  // coloured.
  std::string annotation;
};

// Limits are inclusive: with a unit warning at 50ms and error at 100ms, exactly 50ms is already
// yellow and exactly 100ms is red. The same 100ms stays plain for an integration check, whose
// warning starts at 500ms.
const AnnotationCase kAnnotationCases[] = {
    {"unit_below_warning", CheckKind::Unit, 10ms, " <0.010s>"},
    {"unit_at_warning", CheckKind::Unit, 50ms, colored(" <0.050s>", TermColor::Yellow)},
    {"unit_at_error", CheckKind::Unit, 100ms, colored(" <0.100s>", TermColor::Red)},
    {"integration_below_warning", CheckKind::Integration, 100ms, " <0.100s>"},
    {"integration_past_warning", CheckKind::Integration, 600ms,
     colored(" <0.600s>", TermColor::Yellow)},
    {"other_below_default_warning", CheckKind::Other, 59s, " <59.000s>"},
    {"other_at_default_warning", CheckKind::Other, 60s, colored(" <60.000s>", TermColor::Yellow)},
    {"other_at_default_error", CheckKind::Other, 120s, colored(" <120.000s>", TermColor::Red)},
};

VELK_CHECK_CASES("report::console_colors::pretty_time_annotation_by_level_and_kind",
                 kAnnotationCases, [](const AnnotationCase& c) {
                   // Only two kinds get their own limits here. The `Other` rows rely on the
                   // defaults that `TimeLimits` starts with, a warning at 60s and an error at
                   // 120s.
                   TimeLimits limits;
                   limits.unit = {50ms, 100ms};
                   limits.integration = {500ms, 1000ms};
                   MemoryColorConsole console;
                   PrettyReportWriter pretty(console.out,
                                             {.use_color = true, .time_limits = limits});
                   RunScript(pretty).run(
                       result(check("c").kind(c.kind), TestOutcome::ok(), "", c.time));
                   expect_eq(console.text(),
                             "test c ... " + colored("ok", TermColor::Green) + c.annotation + "\n");
                 });

VELK_CHECK("report::console_colors::pretty_colour_off_writes_no_sequences_on_a_terminal") {
  MemoryColorConsole console;
  // Colour is left at its default, off, although the console could show it. Time limits are given
  // so that the annotation is written as well as the failure word.
  PrettyReportWriter pretty(console.out, {.time_limits = TimeLimits{}});
  RunScript(pretty).start(1).run(result(check("c"), TestOutcome::failure(), "", 1s)).finish();
  // Every colour sequence begins with the escape byte, so its absence from the whole text covers
  // header, result and summary at once.
  expect_eq(console.text().find('\x1b'), std::string::npos, console.text());
}

struct VerdictCase {
  const char* name;
  bool passed;
};

const VerdictCase kVerdictCases[] = {{"passed", true}, {"failed", false}};

VELK_CHECK_CASES("report::console_colors::pretty_summary_verdict", kVerdictCases,
                 [](const VerdictCase& c) {
                   MemoryColorConsole console;
                   PrettyReportWriter pretty(console.out, {.use_color = true});
                   RunCounters counters;
                   counters.failed = c.passed ? 0 : 1;
                   // The verdict comes from the counters passed in, so no check has to be run
                   // first. No elapsed time is set, hence no `finished in` at the end of the line.
                   pretty.run_finished(counters);
                   const std::string verdict = c.passed ? colored("ok", TermColor::Green)
                                                        : colored("FAILED", TermColor::Red);
                   expect_eq(console.text(),
                             "\ntest result: " + verdict + ". 0 passed; " + (c.passed ? "0" : "1") +
                                 " failed; 0 ignored; 0 measured; 0 filtered out\n\n");
                 });

VELK_CHECK("report::console_colors::terse_characters_and_failure_line") {
  MemoryColorConsole console;
  TerseReportWriter terse(console.out, {.use_color = true});
  RunScript(terse)
      .start(3)
      .run(result(check("a"), TestOutcome::ok()))
      .run(result(check("b").ignored("slow"), TestOutcome::ignored()))
      .run(result(check("c"), TestOutcome::failure()))
      .run(result(check("d").right_filled(), TestOutcome::measured({2, 0, 0, 0})));
  // After `.` and `i` the failure closes the open line with ` 2/3`: two characters were written,
  // and 3 is the number given to `start`. The failing check is not in that count. A measured check
  // gets a whole line instead of a character, and its head shows no fill although its name is
  // right-filled.
  expect_eq(console.text(), "\nrunning 3 tests\n" + colored(".", TermColor::Green) +
                                colored("i", TermColor::Yellow) + " 2/3\nc --- " +
                                colored("FAILED", TermColor::Red) + "\ntest d ... " +
                                colored("bench", TermColor::Cyan) +
                                ":           2.00 ns/iter (+/- 0.00)\n");
}

}  // namespace
}  // namespace velk::testing
