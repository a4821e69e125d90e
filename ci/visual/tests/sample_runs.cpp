/*
 * Builds synthetic runs for the tests and the sample program without running any check. Single
 * records come from check_at, and run_of numbers them and wraps them into a run that starts at the
 * clock's epoch. The two larger builders simulate a scheduler: they hold the time at which each
 * slot becomes free, give the next check to the earliest one, and take the latest of those times
 * as the run's wall time. Nothing is random or read from a real clock, so the same arguments give
 * the same run.
 */
#include "ci/visual/tests/sample_runs.h"

#include "ci/model/text_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace velk::visual {
namespace {

// A check before it is scheduled: it has a duration but no start, end or slot, which the loop in
// fixture_like_run works out.
struct Planned {
  const char* name;
  CheckOutcome outcome;
  double milliseconds;
  const char* message;
  const char* output;
};

}  // namespace

// Rounds to the nearest clock tick. A cast would truncate, and a decimal fraction held as a double
// slightly below a whole tick would come out one tick early.
ci::Clock::time_point at_seconds(double seconds) {
  return ci::Clock::time_point{} +
         std::chrono::round<ci::Clock::duration>(std::chrono::duration<double>(seconds));
}

// The record views `name` instead of owning it, so the text behind it must outlive the record;
// string literals do, a local buffer does not. The index is left for run_of to set.
CheckRecord check_at(std::string_view name, CheckOutcome outcome, double start, double end,
                     std::string message, std::string output, unsigned slot) {
  CheckRecord check;
  check.name = name;
  check.outcome = outcome;
  check.started = at_seconds(start);
  check.finished = at_seconds(end);
  check.message = std::move(message);
  check.output = std::move(output);
  check.slot = slot;
  return check;
}

RunRecords run_of(std::vector<CheckRecord> checks, double wall) {
  RunRecords run;
  run.suite = "velk-fixture-suite";
  run.start = at_seconds(0);
  run.end = at_seconds(wall);
  // Overwrites whatever index a record had with its position in the vector, so records can be
  // built in isolation and numbered once their order is final.
  for (std::size_t i = 0; i < checks.size(); ++i) checks[i].index = i;
  run.checks = std::move(checks);
  return run;
}

RunRecords fixture_like_run() {
  using enum CheckOutcome;
  // The names are string literals, so the records can go on viewing them after the return. The
  // literal with \xFF is split in two because a hex escape takes in every hex digit that follows,
  // and the "b" after it is one.
  static const Planned planned[] = {
      {"fixture::passes", Passed, 0.2, "", ""},
      {"fixture::prints_then_passes", Passed, 0.4, "", "via cout\nvia cerr\nvia printf\n"},
      {"fixture::fails_equality", Failed, 0.6,
       "assertion `left == right` failed\n  left: 4\n right: 5", ""},
      {"fixture::fails_with_message", Failed, 0.5,
       "assertion `left == right` failed: sums differ\n  left: 4\n right: 5", ""},
      {"fixture::divides_by_zero", Failed, 0.3, "attempt to divide by zero", ""},
      {"fixture::power_overflows", Failed, 0.3, "attempt to multiply with overflow", ""},
      {"fixture::returns_status_one", Failed, 0.2,
       "the test returned a termination value with a non-zero status code (1)", ""},
      {"fixture::ignored", Ignored, 0, "", ""},
      {"fixture::ignored_slow", Ignored, 0, "", ""},
      {"fixture::should_abort", Passed, 0.4, "", ""},
      {"fixture::should_abort_overflow", Passed, 0.4, "", ""},
      {"fixture::should_abort_wrong_message", Failed, 0.4, "panic did not contain expected string",
       ""},
      {"fixture::should_abort_but_passes", Failed, 0.2, "test did not panic as expected", ""},
      {"fixture::child_thread_prints", Passed, 0.7, "", "from child thread\n"},
      {"fixture::invalid_utf8_then_fails", Failed, 0.5, "after invalid bytes",
       "a\xFF"
       "b\n"},
      {"fixture::sleeps_150ms", Passed, 150.3, "", ""},
      {"fixture::integration_passes", Passed, 0.2, "", ""},
      {"fixture::escape \"q\" \\\t\x1b \xC3\xA9/", Passed, 0.2, "", ""},
      {"src/lib.cpp - SiglipVisionConfig (line 12)", Passed, 0.1, "", ""},
      {"fixture::bench_sum", Measured, 12.5, "", ""},
      {"fixture::crashes_the_runner", Crashed, 3.0, "the runner was killed by signal SIGSEGV",
       "about to dereference <null> & crash\n\xC3("},
      {"fixture::hangs_forever", TimedOut, 60.0, "no result within 60 s", "waiting on <lock>\n"},
      {"fixture::a_check_with_a_name_long_enough_to_need_ellipsis_in_every_column_it_appears_in_"
       "because_people_write_names_like_this",
       Passed, 5.0, "", ""},
      {"fixture::never_reported", NotRun, 0, "the runner finished without reporting it", ""},
  };

  // Four slots, each taking the next check when its last one ends, 0.05 ms later: the order of
  // events a runner with four threads produces.
  double slot_free[4] = {0.001, 0.001, 0.001, 0.001};
  std::vector<CheckRecord> checks;
  for (const Planned& p : planned) {
    // Among equal times min_element picks the first, so the first four checks take slots 0 to 3.
    // The fifth goes back to slot 0, which ends its 0.2 ms check first and is free again at
    // 0.00125 s.
    double* slot = std::min_element(std::begin(slot_free), std::end(slot_free));
    const double start = *slot;
    const double end = start + p.milliseconds / 1000;
    checks.push_back(check_at(p.name, p.outcome, start, end, p.message, p.output,
                              static_cast<unsigned>(slot - std::begin(slot_free))));
    // A check that did not run gets a slot and a zero-length time in its record but leaves the
    // slot free, so the next check starts at the same moment.
    if (ci::ran(p.outcome)) *slot = end + 0.00005;
  }
  // The wall time includes the 0.05 ms pause after the last check to end.
  RunRecords run =
      run_of(std::move(checks), *std::max_element(std::begin(slot_free), std::end(slot_free)));
  run.shuffle_seed = 18446744073709551615u;
  // The index counts from 0, so 1 of 3 is the second shard.
  run.shard = {1, 3};
  using ci::ProcessEnd;
  // The first process was asked for all 24 planned checks, the second for the 3 that follow the
  // crashing one in the plan.
  run.processes = {
      {0, 24, {}, {}, ProcessEnd::Ended, "killed by signal SIGSEGV"},
      {1, 3, {}, {}, ProcessEnd::Ended, "killed by signal SIGKILL"},
      {2, 1, {}, {}, ProcessEnd::Finished, ""},
  };
  return run;
}

RunRecords many_checks_run(std::size_t count, int slots) {
  // At least one slot is kept even for zero or a negative `slots`, because min_element and
  // max_element below are dereferenced and need a non-empty range.
  std::vector<double> slot_free(static_cast<std::size_t>(std::max(slots, 1)), 0.0);
  std::vector<CheckRecord> checks;
  checks.reserve(count);
  // The records view their names there, as a run's records view the listing's; the texts outlive
  // every run this makes.
  static ci::TextStore names;
  for (std::size_t i = 0; i < count; ++i) {
    // The prefix takes 12 characters, a 64-bit number up to 20 and the terminator one, 33 in all.
    // The buffer is reused on the next pass, so the record must view the copy in `names`, not this
    // array.
    char name[40];  // room for any std::size_t
    std::snprintf(name, sizeof name, "many::check_%05zu", i);
    auto slot = std::min_element(slot_free.begin(), slot_free.end());
    const double start = *slot;
    // Durations from 20 to 119 microseconds, scattered so that the slowest are spread out.
    const double end = start + static_cast<double>(20 + (i * 7919) % 100) * 1e-6;
    *slot = end + 5e-6;
    CheckRecord check = check_at(names.keep(name), CheckOutcome::Passed, start, end, "", "",
                                 static_cast<unsigned>(slot - slot_free.begin()));
    // The first failure is check 999, so a run of fewer than 1000 checks has none.
    if (i % 1000 == 999) {
      check.outcome = CheckOutcome::Failed;
      check.message = "assertion `left == right` failed\n  left: 1\n right: 2";
      check.output = "state <" + std::to_string(i) + "> & more\n";
    }
    checks.push_back(std::move(check));
  }
  return run_of(std::move(checks), *std::max_element(slot_free.begin(), slot_free.end()));
}

}  // namespace velk::visual
