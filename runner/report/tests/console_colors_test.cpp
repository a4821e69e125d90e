#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "runner/report/pretty_report_writer.h"
#include "runner/report/terse_report_writer.h"
#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

using namespace std::chrono_literals;

TEST(PrettyColors, ResultWords) {
  struct Case {
    TestDescriptor check;
    TestOutcome outcome;
    std::string line;
  };
  const Case cases[] = {
      {check("c"), TestOutcome::ok(), "test c ... " + colored("ok", TermColor::Green) + "\n"},
      {check("c"), TestOutcome::failure(),
       "test c ... " + colored("FAILED", TermColor::Red) + "\n"},
      {check("c"), TestOutcome::failure_with_message("m"),
       "test c ... " + colored("FAILED", TermColor::Red) + "\n"},
      {check("c").ignored("slow"), TestOutcome::ignored(),
       "test c ... " + colored("ignored, slow", TermColor::Yellow) + "\n"},
      {check("c").ignored(), TestOutcome::ignored(),
       "test c ... " + colored("ignored", TermColor::Yellow) + "\n"},
      {check("c"), TestOutcome::time_limit_exceeded(),
       "test c ... " + colored("FAILED (time limit exceeded)", TermColor::Red) + "\n"},
      {check("c"), TestOutcome::measured({2, 0, 0, 0}),
       "test c ... " + colored("bench", TermColor::Cyan) + ":           2.00 ns/iter (+/- 0.00)\n"},
  };
  for (const Case& c : cases) {
    MemoryColorConsole console;
    PrettyReportWriter pretty(console.out, {.use_color = true});
    RunScript(pretty).run(result(c.check, c.outcome));
    EXPECT_EQ(console.text(), c.line);
  }
}

TEST(PrettyColors, TimeAnnotationByLevelAndKind) {
  TimeLimits limits;
  limits.unit = {50ms, 100ms};
  limits.integration = {500ms, 1000ms};
  struct Case {
    CheckKind kind;
    nanoseconds time;
    std::string annotation;
  };
  const Case cases[] = {
      {CheckKind::Unit, 10ms, " <0.010s>"},
      {CheckKind::Unit, 50ms, colored(" <0.050s>", TermColor::Yellow)},
      {CheckKind::Unit, 100ms, colored(" <0.100s>", TermColor::Red)},
      {CheckKind::Integration, 100ms, " <0.100s>"},
      {CheckKind::Integration, 600ms, colored(" <0.600s>", TermColor::Yellow)},
      {CheckKind::Other, 59s, " <59.000s>"},
      {CheckKind::Other, 60s, colored(" <60.000s>", TermColor::Yellow)},
      {CheckKind::Other, 120s, colored(" <120.000s>", TermColor::Red)},
  };
  for (const Case& c : cases) {
    MemoryColorConsole console;
    PrettyReportWriter pretty(console.out, {.use_color = true, .time_limits = limits});
    RunScript(pretty).run(result(check("c").kind(c.kind), TestOutcome::ok(), "", c.time));
    EXPECT_EQ(console.text(),
              "test c ... " + colored("ok", TermColor::Green) + c.annotation + "\n");
  }
}

TEST(PrettyColors, ColourOffWritesNoSequencesOnATerminal) {
  MemoryColorConsole console;
  PrettyReportWriter pretty(console.out, {.time_limits = TimeLimits{}});
  RunScript(pretty).start(1).run(result(check("c"), TestOutcome::failure(), "", 1s)).finish();
  EXPECT_EQ(console.text().find('\x1b'), std::string::npos) << console.text();
}

TEST(PrettyColors, SummaryVerdict) {
  for (const bool passed : {true, false}) {
    MemoryColorConsole console;
    PrettyReportWriter pretty(console.out, {.use_color = true});
    RunCounters counters;
    counters.failed = passed ? 0 : 1;
    pretty.run_finished(counters);
    const std::string verdict =
        passed ? colored("ok", TermColor::Green) : colored("FAILED", TermColor::Red);
    EXPECT_EQ(console.text(), "\ntest result: " + verdict + ". 0 passed; " + (passed ? "0" : "1") +
                                  " failed; 0 ignored; 0 measured; 0 filtered out\n\n");
  }
}

TEST(TerseColors, CharactersAndFailureLine) {
  MemoryColorConsole console;
  TerseReportWriter terse(console.out, {.use_color = true});
  RunScript(terse)
      .start(3)
      .run(result(check("a"), TestOutcome::ok()))
      .run(result(check("b").ignored("slow"), TestOutcome::ignored()))
      .run(result(check("c"), TestOutcome::failure()))
      .run(result(check("d").right_filled(), TestOutcome::measured({2, 0, 0, 0})));
  EXPECT_EQ(console.text(), "\nrunning 3 tests\n" + colored(".", TermColor::Green) +
                                colored("i", TermColor::Yellow) + " 2/3\nc --- " +
                                colored("FAILED", TermColor::Red) + "\ntest d ... " +
                                colored("bench", TermColor::Cyan) +
                                ":           2.00 ns/iter (+/- 0.00)\n");
}

}  // namespace
}  // namespace velk::testing
