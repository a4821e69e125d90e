#include "runner/report/terse_report_writer.h"

#include <gtest/gtest.h>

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
const std::string kOkSummary =
    "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
    "finished in 0.00s\n\n";

struct TerseTest : ::testing::Test {
  MemoryConsole console;

  TerseReportWriter writer(ConsoleSettings settings = {}) {
    return TerseReportWriter(console.out, settings);
  }
};

// "." for each of `count` passing checks named c0, c1, ...
void run_passing(RunScript& script, int count) {
  for (int i = 0; i < count; ++i) {
    script.run(result(check("c" + std::to_string(i)), TestOutcome::ok()));
  }
}

TEST_F(TerseTest, PassingRun) {
  auto terse = writer();
  EXPECT_TRUE(RunScript(terse).start(1).run(result(check(kGrid), TestOutcome::ok())).finish());
  EXPECT_EQ(console.text(), "\nrunning 1 test\n." + kOkSummary);
}

TEST_F(TerseTest, FailingRun) {
  auto terse = writer();
  const bool verdict = RunScript(terse)
                           .start(1)
                           .run(result(check(kGrid), TestOutcome::failure(), kAssertion))
                           .finish(3ms);
  EXPECT_FALSE(verdict);
  EXPECT_EQ(console.text(),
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

TEST_F(TerseTest, ResultCharactersAndFailureLines) {
  auto terse = writer();
  RunScript(terse)
      .run(result(check("a"), TestOutcome::ok()))
      .run(result(check("b").ignored(), TestOutcome::ignored()))
      .run(result(check("c").ignored("slow"), TestOutcome::ignored()))
      .run(result(check("d").should_panic(), TestOutcome::failure_with_message("no panic")))
      .run(result(check("e"), TestOutcome::time_limit_exceeded(), "", 2s))
      .run(result(check("f"), TestOutcome::failure()));
  EXPECT_EQ(console.text(),
            ".ii 3/0\n"
            "d --- FAILED\n"
            "e --- FAILED\n"
            "f --- FAILED\n");
}

TEST_F(TerseTest, ProgressCountAfter87Characters) {
  auto terse = writer();
  RunScript script(terse);
  script.start(100);
  run_passing(script, 88);
  EXPECT_EQ(console.text(), "\nrunning 100 tests\n" + std::string(87, '.') + " 87/100\n" + ".");
}

TEST_F(TerseTest, SecondFullLineCountsFromTheFirstCheck) {
  auto terse = writer();
  RunScript script(terse);
  script.start(200);
  run_passing(script, 174);
  const std::string line(87, '.');
  EXPECT_EQ(console.text(), "\nrunning 200 tests\n" + line + " 87/200\n" + line + " 174/200\n");
}

TEST_F(TerseTest, FailureClosesPartialLine) {
  auto terse = writer();
  RunScript script(terse);
  script.start(10);
  run_passing(script, 3);
  script.run(result(check("bad"), TestOutcome::failure()));
  run_passing(script, 1);
  EXPECT_EQ(console.text(),
            "\nrunning 10 tests\n"
            "... 3/10\n"
            "bad --- FAILED\n"
            ".");
}

TEST_F(TerseTest, FailureAsFirstResult) {
  auto terse = writer();
  RunScript script(terse);
  script.start(2).run(result(check("bad"), TestOutcome::failure()));
  run_passing(script, 1);
  EXPECT_EQ(console.text(), "\nrunning 2 tests\nbad --- FAILED\n.");
}

TEST_F(TerseTest, FailureLineAfterFullLineHasNoExtraCount) {
  auto terse = writer();
  RunScript script(terse);
  script.start(90);
  run_passing(script, 87);
  script.run(result(check("bad"), TestOutcome::failure()));
  EXPECT_EQ(console.text(),
            "\nrunning 90 tests\n" + std::string(87, '.') + " 87/90\nbad --- FAILED\n");
}

TEST_F(TerseTest, WarningMidLineKeepsTheColumn) {
  auto terse = writer({.multithreaded = true});
  RunScript script(terse);
  script.start(100);
  run_passing(script, 50);
  terse.check_still_running(check("slow"));
  run_passing(script, 38);
  EXPECT_EQ(console.text(), "\nrunning 100 tests\n" + std::string(50, '.') +
                                "test slow has been running for over 60 seconds\n" +
                                std::string(37, '.') + " 87/100\n.");
}

TEST_F(TerseTest, RegisteredChecksGetNoLineHead) {
  for (const bool multithreaded : {false, true}) {
    MemoryConsole fresh;
    TerseReportWriter terse(fresh.out, {.multithreaded = multithreaded});
    terse.check_started(check("a").should_panic());
    EXPECT_EQ(fresh.text(), "");
  }
}

TEST_F(TerseTest, BenchmarksWriteWholeLinesAndLeaveTheCountAlone) {
  auto terse = writer({.name_width = 6});
  const BenchSamples samples{1234567.5, 0.25, 0, 0};
  RunScript(terse)
      .start(3)
      .run(result(check("x"), TestOutcome::ok()))
      .run(result(check("b::one").right_filled(), TestOutcome::measured(samples)))
      .run(result(check("b::2").right_filled(), TestOutcome::measured(samples)))
      .run(result(check("bad"), TestOutcome::failure()));
  EXPECT_EQ(console.text(),
            "\nrunning 3 tests\n"
            ". 1/3\n"
            "test b::one ... bench:   1,234,567.50 ns/iter (+/- 0.25)\n"
            "test b::2   ... bench:   1,234,567.50 ns/iter (+/- 0.25)\n"
            "bad --- FAILED\n");
}

TEST_F(TerseTest, BenchmarkLineClosesTheCharactersAndTheNextLineCountsAfresh) {
  // Single-threaded the head comes with check_started, multithreaded with the result.
  for (const bool multithreaded : {false, true}) {
    MemoryConsole fresh;
    TerseReportWriter terse(fresh.out, {.name_width = 4, .multithreaded = multithreaded});
    RunScript script(terse);
    script.start(200);
    run_passing(script, 50);
    script.run(result(check("b::1").right_filled(), TestOutcome::measured({5, 1, 0, 0})));
    run_passing(script, 88);
    EXPECT_EQ(fresh.text(), "\nrunning 200 tests\n" + std::string(50, '.') + " 50/200\n" +
                                "test b::1 ... bench:           5.00 ns/iter (+/- 1.00)\n" +
                                std::string(87, '.') + " 137/200\n.")
        << "multithreaded " << multithreaded;
  }
}

TEST_F(TerseTest, BenchmarkHeadWithResultWhenMultithreaded) {
  auto terse = writer({.name_width = 6, .multithreaded = true});
  RunScript(terse)
      .started(check("b::2").right_filled())
      .finished(result(check("b::2").right_filled(), TestOutcome::measured({5, 1, 0, 7})));
  EXPECT_EQ(console.text(), "test b::2   ... bench:           5.00 ns/iter (+/- 1.00) = 7 MB/s\n");
}

TEST_F(TerseTest, TimeLimitsAreIgnored) {
  auto terse = writer({.time_limits = TimeLimits{}});
  RunScript(terse).run(result(check("a"), TestOutcome::ok(), "", 5s));
  EXPECT_EQ(console.text(), ".");
}

TEST_F(TerseTest, OnlyTimeLimitFailuresWriteAnEmptyFailuresSection) {
  auto terse = writer({.time_limits = TimeLimits{.error_on_excess = true}});
  const bool verdict =
      RunScript(terse)
          .start(1)
          .run(result(check("slow"), TestOutcome::time_limit_exceeded(), "tick\n", 150ms))
          .finish();
  EXPECT_FALSE(verdict);
  EXPECT_EQ(console.text(),
            "\nrunning 1 test\n"
            "slow --- FAILED\n"
            "\nfailures:\n"
            "\nfailures:\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}

TEST_F(TerseTest, ShowOutputAddsSuccessesSection) {
  auto terse = writer({.show_output = true});
  RunScript(terse).start(1).run(result(check("a"), TestOutcome::ok(), "hello\n")).finish();
  EXPECT_EQ(console.text(),
            "\nrunning 1 test\n"
            "."
            "\nsuccesses:\n"
            "\n"
            "---- a stdout ----\nhello\n\n"
            "\nsuccesses:\n"
            "    a\n" +
                kOkSummary);
}

TEST_F(TerseTest, SingleIgnoredCheckWithMessage) {
  auto terse = writer();
  RunScript(terse)
      .start(1)
      .run(result(check("a").ignored("slow"), TestOutcome::ignored()))
      .finish();
  EXPECT_EQ(console.text(),
            "\nrunning 1 test\n"
            "i"
            "\ntest result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n"
            "test: a, ignore_message: slow\n\n");
}

TEST_F(TerseTest, NoIgnoredNoteForTwoChecksOrWithoutMessage) {
  struct Case {
    std::size_t total;
    TestDescriptor ignored;
  };
  const Case cases[] = {{2, check("a").ignored("slow")}, {1, check("a").ignored()}};
  for (const Case& c : cases) {
    MemoryConsole fresh;
    TerseReportWriter terse(fresh.out, {});
    RunScript script(terse);
    script.start(c.total).run(result(c.ignored, TestOutcome::ignored()));
    if (c.total == 2) script.run(result(check("b"), TestOutcome::ok()));
    script.finish();
    EXPECT_EQ(fresh.text().find("ignore_message"), std::string::npos) << fresh.text();
  }
}

TEST_F(TerseTest, ListingHasNoCountLine) {
  auto terse = writer();
  terse.listing_started();
  terse.check_listed(check(kGrid), "test");
  terse.check_listed(check("b"), "benchmark");
  terse.listing_finished({1, 1, 0});
  EXPECT_EQ(console.text(), kGrid + ": test\nb: benchmark\n");
}

TEST_F(TerseTest, EmptyListingWritesNothing) {
  auto terse = writer();
  terse.listing_started();
  terse.listing_finished({});
  EXPECT_EQ(console.text(), "");
}

}  // namespace
}  // namespace velk::testing
