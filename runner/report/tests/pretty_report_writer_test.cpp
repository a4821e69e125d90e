#include "runner/report/pretty_report_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

using namespace std::chrono_literals;

const std::string kGrid = "tests::patch_grid_uses_valid_convolution_extent";
const std::string kAssertion =
    "thread 'tests::patch_grid_uses_valid_convolution_extent' panicked at src/lib:9:5:\n"
    "patches per side differ\n";

struct PrettyTest : ::testing::Test {
  MemoryConsole console;

  PrettyReportWriter writer(ConsoleSettings settings = {}) {
    return PrettyReportWriter(console.out, settings);
  }
};

TEST_F(PrettyTest, PassingRun) {
  auto pretty = writer();
  const bool verdict =
      RunScript(pretty).start(1).run(result(check(kGrid), TestOutcome::ok())).finish(1ms);
  EXPECT_TRUE(verdict);
  EXPECT_EQ(console.text(),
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

TEST_F(PrettyTest, FailingRun) {
  auto pretty = writer();
  const bool verdict = RunScript(pretty)
                           .start(1)
                           .run(result(check(kGrid), TestOutcome::failure(), kAssertion))
                           .finish(1ms);
  EXPECT_FALSE(verdict);
  EXPECT_EQ(console.text(),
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

TEST_F(PrettyTest, EveryOutcomeLine) {
  struct Case {
    TestDescriptor check;
    TestOutcome outcome;
    std::string line;
  };
  const Case cases[] = {
      {check("c"), TestOutcome::ok(), "test c ... ok\n"},
      {check("c"), TestOutcome::failure(), "test c ... FAILED\n"},
      {check("c").should_panic(), TestOutcome::failure_with_message("no"),
       "test c - should panic ... FAILED\n"},
      {check("c").ignored(), TestOutcome::ignored(), "test c ... ignored\n"},
      {check("c").ignored("slow"), TestOutcome::ignored(), "test c ... ignored, slow\n"},
      {check("c").should_panic().ignored(), TestOutcome::ignored(), "test c ... ignored\n"},
      {check("c"), TestOutcome::time_limit_exceeded(), "test c ... FAILED (time limit exceeded)\n"},
      {check("c").right_filled(), TestOutcome::measured({1234567.5, 0.25, 0, 0}),
       "test c     ... bench:   1,234,567.50 ns/iter (+/- 0.25)\n"},
  };
  for (const Case& c : cases) {
    MemoryConsole fresh;
    PrettyReportWriter pretty(fresh.out, {.name_width = 5});
    RunScript(pretty).run(result(c.check, c.outcome));
    EXPECT_EQ(fresh.text(), c.line);
  }
}

TEST_F(PrettyTest, OneThreadWritesHeadBeforeTheCheckRuns) {
  auto pretty = writer();
  pretty.check_started(check("a"));
  EXPECT_EQ(console.text(), "test a ... ");
  pretty.check_finished(result(check("a"), TestOutcome::ok()), {});
  EXPECT_EQ(console.text(), "test a ... ok\n");
}

TEST_F(PrettyTest, SeveralThreadsWriteHeadWithResult) {
  auto pretty = writer({.multithreaded = true});
  RunScript(pretty).started(check("a")).started(check("b").should_panic()).started(check("c"));
  EXPECT_EQ(console.text(), "");
  pretty.check_still_running(check("c"));
  RunScript(pretty)
      .finished(result(check("b").should_panic(), TestOutcome::ok()))
      .finished(result(check("a"), TestOutcome::failure()));
  EXPECT_EQ(console.text(),
            "test c has been running for over 60 seconds\n"
            "test b - should panic ... ok\n"
            "test a ... FAILED\n");
}

// One write(2) per piece that must be seen on its own: the head of a check run alone as it
// starts, then the rest of its line; a whole line when several checks run at once.
TEST(PrettyWrites, EachResultLineGoesOutInOneWrite) {
  struct Case {
    ConsoleSettings settings;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {{}, {"test a ... ", "<flush>", "ok\n", "<flush>"}},
      {{.multithreaded = true}, {"test a ... ok\n", "<flush>"}},
      {{.time_limits = TimeLimits{}}, {"test a ... ", "<flush>", "ok <0.003s>\n", "<flush>"}},
  };
  for (const Case& c : cases) {
    RecordingStream stream;
    ConsoleOutput out(stream);
    PrettyReportWriter pretty(out, c.settings);
    RunScript(pretty).run(result(check("a"), TestOutcome::ok(), "", 2700us));
    EXPECT_EQ(stream.events, c.events);
  }
}

TEST_F(PrettyTest, StillRunningUsesTheConfiguredTime) {
  auto pretty = writer({.multithreaded = true, .still_running_after = 90s});
  pretty.check_still_running(check("a").right_filled());
  EXPECT_EQ(console.text(), "test a has been running for over 90 seconds\n");
}

TEST_F(PrettyTest, NoTimeAnnotationWithoutLimits) {
  auto pretty = writer();
  RunScript(pretty).run(result(check("a"), TestOutcome::ok(), "", 2700us));
  EXPECT_EQ(console.text(), "test a ... ok\n");
}

TEST_F(PrettyTest, TimeAnnotationWithLimits) {
  auto pretty = writer({.time_limits = TimeLimits{}});
  RunScript(pretty)
      .run(result(check("a"), TestOutcome::ok(), "", 2700us))
      .run(result(check("b"), TestOutcome::time_limit_exceeded(), "", 150ms))
      .run(result(check("c").ignored(), TestOutcome::ignored()));
  EXPECT_EQ(console.text(),
            "test a ... ok <0.003s>\n"
            "test b ... FAILED (time limit exceeded) <0.150s>\n"
            "test c ... ignored\n");
}

TEST_F(PrettyTest, ShowOutputAddsSuccessesSection) {
  for (const bool show_output : {false, true}) {
    MemoryConsole fresh;
    PrettyReportWriter pretty(fresh.out, {.show_output = show_output});
    RunScript(pretty)
        .start(2)
        .run(result(check("b"), TestOutcome::ok(), "printed\n"))
        .run(result(check("a"), TestOutcome::ok()))
        .finish();
    const std::string successes = show_output ? "\nsuccesses:\n"
                                                "\n"
                                                "---- b stdout ----\nprinted\n\n"
                                                "\nsuccesses:\n"
                                                "    a\n"
                                                "    b\n"
                                              : "";
    EXPECT_EQ(fresh.text(),
              "\nrunning 2 tests\n"
              "test b ... ok\n"
              "test a ... ok\n" +
                  successes +
                  "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                  "finished in 0.00s\n\n");
  }
}

TEST_F(PrettyTest, FailuresInArrivalOrderNamesSorted) {
  auto pretty = writer({.multithreaded = true});
  RunScript(pretty)
      .start(3)
      .started(check("a"))
      .started(check("b"))
      .started(check("B"))
      .finished(result(check("b"), TestOutcome::failure(), "from b\n"))
      .finished(result(check("a"), TestOutcome::failure(), "from a\n"))
      .finished(result(check("B"), TestOutcome::failure_with_message("expected")))
      .finish();
  EXPECT_EQ(console.text(),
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

TEST_F(PrettyTest, FailureWithEmptyOutput) {
  auto pretty = writer();
  RunScript(pretty).start(1).run(result(check("a"), TestOutcome::failure())).finish();
  EXPECT_EQ(console.text(),
            "\nrunning 1 test\n"
            "test a ... FAILED\n"
            "\nfailures:\n"
            "\nfailures:\n"
            "    a\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}

TEST_F(PrettyTest, OnlyTimeLimitFailures) {
  auto pretty = writer({.time_limits = TimeLimits{.error_on_excess = true}});
  const bool verdict =
      RunScript(pretty)
          .start(2)
          .run(result(check("slow"), TestOutcome::time_limit_exceeded(), "tick\n", 150ms))
          .run(result(check("fast"), TestOutcome::ok(), "", 1ms))
          .filtered_out(4)
          .finish(2500ms);
  EXPECT_FALSE(verdict);
  EXPECT_EQ(console.text(),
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

TEST_F(PrettyTest, BothFailureSectionsInOrder) {
  auto pretty = writer();
  RunScript(pretty)
      .run(result(check("t"), TestOutcome::time_limit_exceeded()))
      .run(result(check("f"), TestOutcome::failure()))
      .finish();
  const std::string& text = console.text();
  const auto failures = text.find("\nfailures:\n");
  const auto time_failures = text.find("\nfailures (time limit exceeded):\n");
  ASSERT_NE(failures, std::string::npos);
  ASSERT_NE(time_failures, std::string::npos);
  EXPECT_LT(failures, time_failures);
}

TEST_F(PrettyTest, RunHeaderWithSeedAndNoChecks) {
  auto pretty = writer();
  pretty.run_started(0, std::nullopt);
  pretty.run_started(1, 42);
  EXPECT_EQ(console.text(), "\nrunning 0 tests\n\nrunning 1 test (shuffle seed: 42)\n");
}

TEST_F(PrettyTest, SummaryWithoutElapsed) {
  auto pretty = writer();
  EXPECT_TRUE(pretty.run_finished(RunCounters{}));
  EXPECT_EQ(console.text(),
            "\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out\n\n");
}

TEST_F(PrettyTest, Listing) {
  auto pretty = writer();
  pretty.listing_started();
  pretty.check_listed(check(kGrid), "test");
  pretty.check_listed(check("b"), "benchmark");
  pretty.listing_finished({1, 1, 0});
  EXPECT_EQ(console.text(), kGrid + ": test\nb: benchmark\n\n1 test, 1 benchmark\n");
}

TEST_F(PrettyTest, EmptyListing) {
  auto pretty = writer();
  pretty.listing_started();
  pretty.listing_finished({});
  EXPECT_EQ(console.text(), "0 tests, 0 benchmarks\n");
}

}  // namespace
}  // namespace velk::testing
