/*
 * Runs small registries through run_checks and list_checks and compares what a RecordingWriter
 * logged with the expected events, counters and kept output. One thread is used where the whole
 * order of events is fixed, two where checks must overlap; short sleeps then decide which finishes
 * first. Check bodies leave what they saw in static or captured variables, which the test reads
 * after the run. Output routing and the thread start hook are switched on before a run that needs
 * them, and the hook is switched off again afterwards, since it would otherwise stay on for the
 * tests that follow.
 */
#include "runner/run/run_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "runner/faults/capture.h"
#include "runner/faults/check_context.h"
#include "runner/platform/thread_name.h"
#include "runner/run/tests/recording_writer.h"
#include "velk/assertions.h"
#include "velk/skip.h"

namespace velk {
namespace {

using namespace std::chrono_literals;
using testing::RecordingWriter;

// The other settings keep their defaults: real threads from pthread_create, and a warning about
// long-running checks only after 60 seconds, which these short checks do not reach unless a test
// lowers it.
RunContext threads(std::size_t n) {
  RunContext context;
  context.thread_count = n;
  return context;
}

TEST(RunChecks, OneThreadReportsEachCheckBeforeTheNextStarts) {
  const std::vector<CheckEntry> entries = {
      check("a", [] {}),
      check("b", [] { assert_eq(1, 2); }),
      check("c", [] {}).ignored(),
  };
  RecordingWriter writer;
  const RunVerdict verdict = run_checks({}, entries, writer, threads(1));
  EXPECT_FALSE(verdict.passed);
  // The number in brackets is the count of passes before the result was added: "b" sees the pass
  // of "a", and "c" still sees 1 because "b" failed. An ignored check gets its started and
  // finished events too, although its body does not run.
  EXPECT_EQ(writer.events, (std::vector<std::string>{
                               "run_started 3",
                               "started a",
                               "finished a ok (passed before: 0)",
                               "started b",
                               "finished b failed (passed before: 1)",
                               "started c",
                               "finished c ignored (passed before: 1)",
                               "run_finished",
                           }));
  const RunCounters& counters = writer.final_counters;
  EXPECT_EQ(counters.total, 3u);
  // Each finished check falls into exactly one of these four counts, so here they add up to the
  // total.
  EXPECT_EQ(counters.passed + counters.failed + counters.ignored + counters.measured, 3u);
  EXPECT_EQ(counters.failures.size(), 1u);
  EXPECT_EQ(counters.ignores.size(), 1u);
  EXPECT_TRUE(counters.elapsed.has_value());
}

// Whether a thread of this process has `name` as its kernel name.
bool thread_named(const std::string& name) {
  // Linux lists each thread of the process as a directory here, with the thread's name in `comm`.
  // A thread may end while the list is read; its file then cannot be read and it is passed over.
  // The kernel cuts names to 15 bytes, so `name` must not be longer.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) return true;
  }
  return false;
}

// The next check's thread is made while a check runs, but runs its body only once the writer has
// been told that it started, after the result before it.
TEST(RunChecks, OneThreadMakesTheNextThreadEarlyButHoldsItsBodyUntilItsTurn) {
  // The first body writes the flag, the second the copy of the events; the test reads both once
  // the run has returned.
  static RecordingWriter* writer_seen = nullptr;
  static bool next_thread_seen = false;
  static std::vector<std::string> events_seen_by_second;
  const std::vector<CheckEntry> entries = {
      check("m::first",
            [] {
              // Keeps the first check running until the second one's thread shows up under its
              // name. The wait is bounded at 10,000 rounds of 1ms, about ten seconds, so if that
              // thread is not made early the expectation below fails instead of the test hanging.
              for (int i = 0; i < 10000 && !next_thread_seen; ++i) {
                next_thread_seen = thread_named("m::second");
                if (!next_thread_seen) std::this_thread::sleep_for(1ms);
              }
            }),
      check("m::second", [] { events_seen_by_second = writer_seen->events; }),
  };
  RecordingWriter writer;
  writer_seen = &writer;
  EXPECT_TRUE(run_checks({}, entries, writer, threads(1)).passed);
  EXPECT_TRUE(next_thread_seen);
  // The copy ends with the second check's own start and already holds the first one's result. Had
  // the body run as soon as its thread existed, both lines would be absent.
  EXPECT_EQ(
      events_seen_by_second,
      (std::vector<std::string>{"run_started 2", "started m::first",
                                "finished m::first ok (passed before: 0)", "started m::second"}));
}

TEST(RunChecks, RunsEachCheckOnAThreadNamedAfterIt) {
  static std::string name_inside;
  static std::string kernel_name_inside;
  static std::thread::id thread_inside;
  const std::vector<CheckEntry> entries = {
      check("tests::patch_grid_uses_valid_convolution_extent", [] {
        name_inside = current_thread_name();
        // The kernel's limit is 15 bytes and a terminating zero; pthread_getname_np reports an
        // error for a buffer too small for the name.
        char kernel_name[16] = {};
        pthread_getname_np(pthread_self(), kernel_name, sizeof kernel_name);
        kernel_name_inside = kernel_name;
        thread_inside = std::this_thread::get_id();
      })};
  RecordingWriter writer;
  EXPECT_TRUE(run_checks({}, entries, writer, threads(1)).passed);
  // The runner's own record of the name is whole, while the kernel's is cut. Reports need the
  // whole one, as many checks may share their first 15 bytes.
  EXPECT_EQ(name_inside, "tests::patch_grid_uses_valid_convolution_extent");
  EXPECT_EQ(kernel_name_inside, "tests::patch_gr");  // the kernel keeps 15 bytes
  EXPECT_NE(thread_inside, std::this_thread::get_id());
}

TEST(RunChecks, CountsFilteredOutAndPassesTheSeed) {
  const std::vector<CheckEntry> entries = {check("keep", [] {}), check("drop", [] {})};
  RunOptions options;
  options.filters = {"keep"};
  options.shuffle_seed = 42;
  RecordingWriter writer;
  EXPECT_TRUE(run_checks(options, entries, writer, threads(1)).passed);
  // The count is of the selected checks, 1 of 2; the one left out appears in `filtered_out` and
  // gets no events.
  EXPECT_EQ(writer.events.front(), "run_started 1 seed 42");
  EXPECT_EQ(writer.final_counters.filtered_out, 1u);
}

// What a large registry's run selects keeps the registry's order and is numbered from 0, and what
// it leaves out is counted once; a listing selects the same.
TEST(RunChecks, SelectionAcrossALargeRegistry) {
  std::vector<CheckEntry> entries;
  // Adding 10000 and dropping the first digit pads the number to four digits: 5 becomes "10005"
  // and then "c0005". The names are thus in the same order as the registry.
  for (int i = 0; i < 3000; ++i) {
    CheckEntry entry = check("c" + std::to_string(10000 + i).substr(1), [] {});
    // Some run without their ignore flag, which the run clears in its own copy of the entry.
    entries.push_back(i % 7 == 0 ? std::move(entry).ignored() : std::move(entry));
  }
  RunOptions options;
  // The filters are given out of order on purpose of the check below: the result must follow the
  // registry, c05 first, not the filters. Each matches 100 names, for example c2000 to c2099, so
  // 300 are chosen and 2700 left out.
  options.filters = {"c20", "c05", "c10"};
  options.ignored_mode = IgnoredMode::Include;
  std::vector<std::string> chosen;
  for (const CheckEntry& entry : entries) {
    // The selection looks for a filter anywhere in a name, but "c" occurs only at the start of
    // these, so comparing prefixes chooses the same entries.
    const std::string_view name = entry.descriptor.name;
    if (name.starts_with("c05") || name.starts_with("c10") || name.starts_with("c20")) {
      chosen.emplace_back(name);
    }
  }

  RecordingWriter run;
  EXPECT_TRUE(run_checks(options, entries, run, threads(2)).passed);
  EXPECT_EQ(run.final_counters.filtered_out, 2700u);
  ASSERT_EQ(run.results.size(), chosen.size());
  // Two threads finish the checks in no fixed order. Putting each name at its result's id restores
  // the order of selection, and the range check before it keeps a wrong id from writing outside
  // the vector.
  std::vector<std::string> by_id(chosen.size());
  for (const CheckResult& result : run.results) {
    ASSERT_LT(result.id, by_id.size());
    EXPECT_EQ(result.outcome.kind, TestOutcome::Kind::Ok) << result.descriptor.name;
    EXPECT_FALSE(result.descriptor.ignore) << result.descriptor.name;
    by_id[result.id] = result.descriptor.name;
  }
  EXPECT_EQ(by_id, chosen);

  RecordingWriter listing;
  list_checks(options, entries, listing);
  std::vector<std::string> listed;
  for (const std::string& name : chosen) listed.push_back("listed " + name + " test");
  // The two extra events are the listing's start and finish, which the next comparison leaves off
  // at either end.
  ASSERT_EQ(listing.events.size(), listed.size() + 2);
  EXPECT_EQ(std::vector<std::string>(listing.events.begin() + 1, listing.events.end() - 1), listed);
  // The third number is 0 although some chosen entries, such as c0504, were declared ignored: the
  // Include mode clears the flag before the listing counts.
  EXPECT_EQ(listing.events.back(), "listing_finished 300 0 0");
}

// A pass is shown at the end only with the show-output option; without it, nothing of a pass is
// kept but its count, while failures always keep their output.
TEST(RunChecks, KeepsPassingChecksOnlyWhenTheReportShowsThem) {
  // The test relies on this to have what a body prints to std::cout arrive in its result's output.
  install_output_routing();
  const std::vector<CheckEntry> entries = {
      check("prints", [] { std::cout << "shown\n"; }),
      check("quiet", [] {}),
      check("fails", [] { abort("boom"); }),
  };
  for (const bool show_output : {false, true}) {
    RunOptions options;
    options.show_output = show_output;
    RecordingWriter writer;
    run_checks(options, entries, writer, threads(2));
    const RunCounters& counters = writer.final_counters;
    EXPECT_EQ(counters.passed, 2u);
    std::vector<std::pair<std::string, std::string>> kept;
    for (const CapturedOutput& entry : counters.successes) {
      kept.emplace_back(entry.descriptor.name, entry.output);
    }
    // With two threads either passing check may be recorded first, so the pairs are sorted before
    // they are compared.
    std::sort(kept.begin(), kept.end());
    using Kept = std::vector<std::pair<std::string, std::string>>;
    // "quiet" is expected with an empty output: with the option set, a pass is kept whether or not
    // it printed.
    const Kept expected = show_output ? Kept{{"prints", "shown\n"}, {"quiet", ""}} : Kept{};
    EXPECT_EQ(kept, expected) << show_output;
    ASSERT_EQ(counters.failures.size(), 1u);
    EXPECT_NE(counters.failures[0].output.find("boom"), std::string::npos);
  }
}

// The ignored mode changes what the reports see of an entry, never the registry's entry itself.
TEST(RunChecks, IncludedIgnoredChecksRunWithoutTheirFlag) {
  static int runs = 0;
  const std::vector<CheckEntry> entries = {check("slow", [] { ++runs; }).ignored("slow")};
  RunOptions options;
  options.ignored_mode = IgnoredMode::Include;
  RecordingWriter writer;
  EXPECT_TRUE(run_checks(options, entries, writer, threads(1)).passed);
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(writer.results.size(), 1u);
  // The result carries a descriptor with the flag cleared, while the entry in the registry keeps
  // its own. The second run depends on that: it uses the same entries in the default mode and must
  // find the check ignored again.
  EXPECT_FALSE(writer.results[0].descriptor.ignore);
  EXPECT_TRUE(entries[0].descriptor.ignore);
  RecordingWriter plain;
  run_checks({}, entries, plain, threads(1));
  EXPECT_EQ(plain.events[2], "finished slow ignored (passed before: 0)");
  // Still 1 after the second run, so the ignored check's body was not entered.
  EXPECT_EQ(runs, 1);
}

TEST(RunChecks, CapturesOutputOfTheCheckAndOfThreadsItStarts) {
  install_output_routing();
  // Needed for the line from the child thread: the hook ties a thread that a check starts to that
  // check, so that its output lands in the same result.
  enable_thread_start_hook(true);
  const std::vector<CheckEntry> entries = {
      check("prints",
            [] {
              // Three routes lead to one output: a C++ stream, C stdio and another thread's
              // std::cerr. The join makes the child's line come last, so the text can be compared
              // whole.
              std::cout << "via cout\n";
              std::printf("via printf\n");
              std::thread([] { std::cerr << "from child\n"; }).join();
            }),
      check("aborts", [] { abort("boom"); }),
  };
  RecordingWriter writer;
  run_checks({}, entries, writer, threads(2));
  enable_thread_start_hook(false);
  ASSERT_EQ(writer.results.size(), 2u);
  for (const CheckResult& result : writer.results) {
    // The results come in finishing order, which two threads leave open, so they are told apart by
    // name.
    if (result.descriptor.name == "prints") {
      EXPECT_EQ(result.output, "via cout\nvia printf\nfrom child\n");
    } else {
      EXPECT_NE(result.output.find("\nthread 'aborts' ("), std::string::npos) << result.output;
      EXPECT_NE(result.output.find(") panicked at "), std::string::npos);
      EXPECT_NE(result.output.find(":\nboom\n"), std::string::npos);
    }
  }
}

// A thread that a check starts and that aborts ends alone; the check that started it fails with
// that abort (or meets its abort expectation with it), with capture on and off alike.
TEST(RunChecks, AnAbortOnAThreadTheCheckStartedIsTheChecksAbort) {
  // The line printed after the join shows that the child's abort did not stop the body that
  // started it.
  const auto child_aborts = [] {
    std::thread([] { assert_eq(1, 2); }).join();
    std::cout << "after join\n";
  };
  const std::vector<CheckEntry> entries = {
      check("plain", child_aborts),
      check("expected", child_aborts).should_abort("left == right"),
      check("mismatch", child_aborts).should_abort("something else"),
      check("after", [] {}),
  };
  // The same events are expected in both rounds: whether output is captured must not decide
  // whether the check learns of its thread's abort.
  for (const bool capture : {true, false}) {
    install_output_routing();
    enable_thread_start_hook(true);
    RunOptions options;
    options.no_capture = !capture;
    RecordingWriter writer;
    run_checks(options, entries, writer, threads(1));
    enable_thread_start_hook(false);
    // One body gives three outcomes, by expectation alone: no expectation fails, "left == right"
    // is contained in the abort's message and passes, "something else" is not and fails with a
    // note. The passes before each result go 0, 0, 1, 1, since only "expected" has passed by the
    // time "after" finishes.
    EXPECT_EQ(writer.events, (std::vector<std::string>{
                                 "run_started 4",
                                 "started plain",
                                 "finished plain failed (passed before: 0)",
                                 "started expected",
                                 "finished expected ok (passed before: 0)",
                                 "started mismatch",
                                 "finished mismatch failed: panic did not contain expected "
                                 "string\n"
                                 "      panic message: \"assertion `left == right` "
                                 "failed\\n  left: 1\\n right: 2\"\n"
                                 " expected substring: \"something else\" (passed before: 1)",
                                 "started after",
                                 "finished after ok (passed before: 1)",
                                 "run_finished",
                             }))
        << "capture " << capture;
    if (capture) {
      const std::string& output = writer.results.front().output;
      EXPECT_NE(output.find(":\nassertion `left == right` failed"), std::string::npos) << output;
      // The abort's report comes first and the body's own line last, so the check ran on to its
      // end before it was judged a failure.
      EXPECT_TRUE(output.ends_with("after join\n")) << output;
    }
  }
}

TEST(RunChecks, AnAbortOnAThreadThatOutlivesItsCheckEndsOnlyThatThread) {
  // Static, as the detached thread is not joined and may still be running when the check, and even
  // the test, is over.
  static std::atomic<bool> aborted{false};
  install_output_routing();
  enable_thread_start_hook(true);
  const std::vector<CheckEntry> entries = {check("leaves_a_thread", [] {
    std::thread([] {
      std::this_thread::sleep_for(50ms);
      aborted = true;
      abort("after the check");
    }).detach();
  })};
  RecordingWriter writer;
  // The thread sleeps before it aborts, so the check has normally been reported as passed by then,
  // and the late abort has no result left to change.
  EXPECT_TRUE(run_checks({}, entries, writer, threads(1)).passed);
  enable_thread_start_hook(false);
  while (!aborted) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(50ms);  // the process is still here after the thread's abort
  SUCCEED();
}

// A missing abort leaves nothing in the output, so the reason has to travel apart from it, in the
// note. The note points at the place recorded in the entry's descriptor.
TEST(RunChecks, ExpectationMismatchKeepsItsNoteBesideTheOutput) {
  const std::vector<CheckEntry> entries = {check("m::c", [] {}).should_abort()};
  RecordingWriter writer;
  run_checks({}, entries, writer, threads(1));
  ASSERT_EQ(writer.final_counters.failures.size(), 1u);
  const CapturedOutput& failure = writer.final_counters.failures[0];
  EXPECT_EQ(failure.output, "");
  EXPECT_EQ(failure.note, "test did not panic as expected at " +
                              std::string(entries[0].descriptor.source_path) + ":" +
                              std::to_string(entries[0].descriptor.start_line) + ":" +
                              std::to_string(entries[0].descriptor.start_col));
}

TEST(RunChecks, WarnsOnceAboutALongRunningCheckOnlyWhenParallel) {
  // 300ms is well past the limit of 50ms set below. It is six times that limit, so a warning
  // repeated at each interval would be counted more than once.
  const auto slow = [] { std::this_thread::sleep_for(300ms); };
  const auto fast = [] {};
  // The slow check first, and behind checks that were reported before it ran long.
  const std::vector<std::vector<CheckEntry>> runs = {
      {check("slow", slow), check("fast", fast)},
      {check("a", fast), check("b", fast), check("slow", slow), check("c", fast)},
  };
  // With one thread no warning is expected even though the slow check runs just as long. With two,
  // exactly one is expected, whether the slow check is first or comes after others that were
  // already reported.
  for (const std::vector<CheckEntry>& entries : runs) {
    for (const std::size_t n : {std::size_t{1}, std::size_t{2}}) {
      RunContext context = threads(n);
      context.long_running_after = 50ms;
      RecordingWriter writer;
      run_checks({}, entries, writer, context);
      const auto warnings =
          std::count(writer.events.begin(), writer.events.end(), "still running slow");
      EXPECT_EQ(warnings, n == 1 ? 0 : 1) << n << " threads, " << entries.size() << " checks";
    }
  }
}

TEST(RunChecks, ParallelResultsComeInFinishingOrder) {
  const std::vector<CheckEntry> entries = {
      check("slow", [] { std::this_thread::sleep_for(200ms); }), check("fast", [] {})};
  RecordingWriter writer;
  run_checks({}, entries, writer, threads(2));
  // Both checks are started, in registry order, before either result is reported. The fast one
  // then finishes about 200ms ahead, so it sees no passes before it and the slow one sees 1.
  EXPECT_EQ(writer.events,
            (std::vector<std::string>{"run_started 2", "started slow", "started fast",
                                      "finished fast ok (passed before: 0)",
                                      "finished slow ok (passed before: 1)", "run_finished"}));
}

// A writer may hold a result back for the next line; it is flushed each time the runner is
// about to wait for a check, so that nothing known waits on a check that may hang.
TEST(RunChecks, CatchesTheWriterUpBeforeEachWaitForACheck) {
  const std::vector<CheckEntry> entries = {
      check("slow", [] { std::this_thread::sleep_for(200ms); }), check("fast", [] {})};
  for (const std::size_t n : {1, 2}) {
    RecordingWriter writer;
    // With one thread the events before the waits are the run's start and the first check's start,
    // 2, then a result and the second start, 4. With two threads they are the run's start and both
    // checks' starts, 3, then the fast result, 4.
    run_checks({}, entries, writer, threads(n));
    // One thread: before each join, after the check's start. Two: after both started, and
    // after the fast one's result, while the slow one still runs.
    EXPECT_EQ(writer.caught_up_after,
              (n == 1 ? std::vector<std::size_t>{2, 4} : std::vector<std::size_t>{3, 4}))
        << n << " threads";
  }
}

// With one thread the second check's thread may already have been made when the first fails, so
// the test looks at whether its body ran. The run still reports its end, and just the one failure
// is counted.
TEST(RunChecks, FailFastStopsStartingChecks) {
  std::atomic<bool> second_ran{false};
  const std::vector<CheckEntry> entries = {
      check("first", [] { assert_eq(1, 2); }),
      check("second", [&] { second_ran = true; }),
  };
  RunOptions options;
  options.fail_fast = true;
  RecordingWriter writer;
  EXPECT_FALSE(run_checks(options, entries, writer, threads(1)).passed);
  EXPECT_FALSE(second_ran);
  EXPECT_EQ(writer.events.back(), "run_finished");
  EXPECT_EQ(writer.final_counters.failed, 1u);
}

TEST(RunChecks, FailFastAbandonsRunningChecks) {
  // Static because the abandoned thread goes on reading it after run_checks has returned, and
  // possibly after the test has.
  static std::atomic<bool> release{false};
  // Never destroyed: the abandoned check goes on using its entry, and this process ends normally
  // (an executable's entry ends with _Exit instead, before static destructors could run).
  static const std::vector<CheckEntry>* const entries = new std::vector<CheckEntry>{
      check("hangs",
            [] {
              while (!release) std::this_thread::sleep_for(1ms);
            }),
      check("fails", [] { assert_eq(1, 2); }),
  };
  RunOptions options;
  options.fail_fast = true;
  RecordingWriter writer;
  // Two threads are needed: "hangs" occupies one while "fails" ends the run from the other. With a
  // single thread the run would wait for the first check, which ends only after `release` is set
  // below.
  const RunVerdict verdict = run_checks(options, *entries, writer, threads(2));
  EXPECT_EQ(verdict.abandoned, 1u);
  // An abandoned check gets no result: it is counted in the verdict and has no finished event.
  EXPECT_EQ(std::count(writer.events.begin(), writer.events.end(),
                       "finished hangs ok (passed before: 0)"),
            0);
  // Lets the abandoned thread leave its loop and end instead of polling for the rest of the
  // process.
  release = true;
}

// The error is a template argument because CreateThreadFn takes a plain function, which has no
// place for a captured value. As with pthread_create, the error is the return value and errno is
// not used.
template <int kError>
int refuse_thread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) {
  return kError;
}

// Out of threads (EAGAIN) or of memory for one (ENOMEM, which pthread_create gives when it cannot
// allocate the thread's TLS vector), the check runs where it would otherwise wait for its thread.
TEST(RunChecks, RunsOnTheControllingThreadWhenTheSystemRefusesAThread) {
  static std::string name_inside;
  static std::thread::id thread_inside;
  const std::vector<CheckEntry> entries = {check("m::refused", [] {
    name_inside = current_thread_name();
    thread_inside = std::this_thread::get_id();
  })};
  for (const CreateThreadFn refuse : {refuse_thread<EAGAIN>, refuse_thread<ENOMEM>}) {
    // Cleared for each round, so that the values checked below come from this round's run and not
    // from the one before.
    name_inside.clear();
    thread_inside = {};
    RunContext context = threads(1);
    context.create_thread = refuse;
    RecordingWriter writer;
    // Gives the controlling thread a known name. While it runs the check itself it goes by the
    // check's name, and the last expectation makes sure that it gets its own back afterwards.
    set_current_thread_name("main");
    EXPECT_TRUE(run_checks({}, entries, writer, context).passed);
    EXPECT_EQ(thread_inside, std::this_thread::get_id());
    EXPECT_EQ(name_inside, "m::refused");
    EXPECT_EQ(current_thread_name(), "main");
  }
}

TEST(RunChecks, BenchmarksWithoutTestsIgnoreTheChecks) {
  const std::vector<CheckEntry> entries = {
      check("a_check", [] {}),
      benchmark("a_bench", [](Bencher& b) { b.iter([] {}); }),
  };
  RunOptions options;
  options.run_benchmarks = true;
  options.run_tests = false;
  RecordingWriter writer;
  EXPECT_TRUE(run_checks(options, entries, writer, threads(1)).passed);
  // The check is not filtered out but reported as ignored, so there are two results. The run
  // passes although `passed` stays 0, because nothing failed.
  EXPECT_EQ(writer.final_counters.ignored, 1u);
  EXPECT_EQ(writer.final_counters.measured, 1u);
  ASSERT_EQ(writer.results.size(), 2u);
  // Benchmarks carry this fill; checks have NoFill by default.
  EXPECT_EQ(writer.results[1].descriptor.name_fill, NameFill::RightFill);
  EXPECT_EQ(writer.final_counters.metrics.count("a_bench"), 1u);
}

// A check that skips itself is reported as one declared ignored with the skip's reason, whatever
// it expected and whether it runs as a check or a benchmark; a skip anywhere but on the check's
// own thread, or after a thread of the check failed, fails the check.
TEST(RunChecks, ASkipEndsTheCheckAsIgnoredWithItsReason) {
  struct Case {
    CheckEntry entry;
    bool as_benchmarks;
    const char* outcome;                 // as the recording writer says it
    std::optional<std::string> message;  // the result's ignore message
  };
  // An empty reason must stay apart from no reason: "empty_reason" expects a message that is
  // present and empty, the two failing cases expect none. The benchmark body is tried both in an
  // ordinary run and in a benchmark run, as a skip has to end it in either.
  const Case cases[] = {
      {check("plain", [] { skip("no device"); }), false, "ignored", "no device"},
      {check("empty_reason", [] { skip(""); }), false, "ignored", ""},
      {check("expects_abort", [] { skip("not here"); }).should_abort(), false, "ignored",
       "not here"},
      {benchmark("bench_once", [](Bencher&) { skip("no data"); }), false, "ignored", "no data"},
      {benchmark("bench_measured", [](Bencher&) { skip("no data"); }), true, "ignored", "no data"},
      {check("on_started_thread", [] { std::thread([] { skip("elsewhere"); }).join(); }), false,
       "failed", std::nullopt},
      {check("after_thread_failed",
             [] {
               std::thread([] { abort("boom"); }).join();
               skip("too late");
             }),
       false, "failed", std::nullopt},
  };
  for (const Case& c : cases) {
    install_output_routing();
    enable_thread_start_hook(true);
    RunOptions options;
    options.run_benchmarks = c.as_benchmarks;
    RecordingWriter writer;
    const std::vector<CheckEntry> entries = {c.entry};
    const bool passed = run_checks(options, entries, writer, threads(1)).passed;
    enable_thread_start_hook(false);
    const std::string name(c.entry.descriptor.name);
    // The third event, after the run's start and the check's start, is the result. Comparing the
    // whole line also rules out a failure message after "failed".
    EXPECT_EQ(writer.events[2], "finished " + name + " " + c.outcome + " (passed before: 0)");
    ASSERT_EQ(writer.results.size(), 1u);
    const CheckResult& result = writer.results[0];
    EXPECT_EQ(result.descriptor.ignore_message, c.message) << name;
    EXPECT_EQ(result.descriptor.ignore, c.message.has_value()) << name;
    // A skipped check does not fail the run, though it counts as ignored and not as passed.
    EXPECT_EQ(passed, c.message.has_value()) << name;
    EXPECT_EQ(writer.final_counters.passed, 0u) << name;
    EXPECT_EQ(writer.final_counters.ignored, c.message ? 1u : 0u) << name;
    if (c.message) {
      EXPECT_EQ(result.output, "") << name;  // a skip is no fault: no report
    }
  }
}

// The failure must explain itself: its report reads like one for an abort, with the thread, the
// place of the skip call and the reason given. The thread is "<unnamed>" because a std::thread
// started by a check does not take the check's name.
TEST(RunChecks, ASkipOnAThreadTheCheckStartedSaysWhereAndWhy) {
  install_output_routing();
  enable_thread_start_hook(true);
  const std::vector<CheckEntry> entries = {
      check("m::c", [] { std::thread([] { skip("elsewhere"); }).join(); })};
  RecordingWriter writer;
  run_checks({}, entries, writer, threads(1));
  enable_thread_start_hook(false);
  ASSERT_EQ(writer.results.size(), 1u);
  const std::string& output = writer.results[0].output;
  EXPECT_NE(output.find("\nthread '<unnamed>' ("), std::string::npos) << output;
  // The report is placed where skip was called.
  EXPECT_NE(output.find(") panicked at " + std::string(__FILE__) + ":"), std::string::npos)
      << output;
  EXPECT_NE(output.find(":\nvelk::skip was called outside the check's own thread, which alone "
                        "can skip the check: elsewhere\n"),
            std::string::npos)
      << output;
}

TEST(ListChecks, CountsKindsAndIgnoredAfterTheIgnoredMode) {
  const std::vector<CheckEntry> entries = {
      check("a", [] {}).ignored(),
      benchmark("b", [](Bencher&) {}),
  };
  RecordingWriter writer;
  list_checks({}, entries, writer);
  // The ignored count overlaps the other two: "a" is both a test and ignored, so two entries give
  // 1 1 1.
  EXPECT_EQ(writer.events,
            (std::vector<std::string>{"listing_started", "listed a test", "listed b benchmark",
                                      "listing_finished 1 1 1"}));
  RecordingWriter including;
  list_checks({.ignored_mode = IgnoredMode::Include}, entries, including);
  // Including ignored checks clears the flag of "a", which is still counted as a test, so only the
  // last number drops to 0.
  EXPECT_EQ(including.events.back(), "listing_finished 1 1 0");
}

}  // namespace
}  // namespace velk
