#include "ci/visual/tests/sample_runs.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace velk::visual {
namespace {

struct Planned {
  const char* name;
  CheckOutcome outcome;
  double milliseconds;
  const char* message;
  const char* output;
};

}  // namespace

TimelineInput fixture_like_run() {
  using enum CheckOutcome;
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

  TimelineInput input;
  input.summary.threads = 4;
  input.summary.seed = 18446744073709551615u;
  input.summary.shard = ShardPosition{1, 3};
  input.summary.incidents = {
      "RUNNER crashed with signal SIGSEGV while fixture::crashes_the_runner ran",
      "fixture::hangs_forever timed out after 60 s"};

  // Four slots, each taking the next check when its last one ends, 0.05 ms later: the order of
  // events a runner with four threads produces.
  double slot_free[4] = {0.001, 0.001, 0.001, 0.001};
  for (const Planned& p : planned) {
    TimelineCheck check{p.name, p.outcome, 0, 0, p.message, p.output};
    double* slot = std::min_element(std::begin(slot_free), std::end(slot_free));
    check.start_seconds = *slot;
    check.end_seconds = *slot + p.milliseconds / 1000;
    if (ran(p.outcome)) *slot = check.end_seconds + 0.00005;
    input.checks.push_back(std::move(check));
  }
  input.summary.wall_seconds = *std::max_element(std::begin(slot_free), std::end(slot_free));
  return input;
}

TimelineInput many_checks_run(std::size_t count, int slots) {
  TimelineInput input;
  input.summary.threads = static_cast<std::uint64_t>(slots);
  std::vector<double> slot_free(static_cast<std::size_t>(std::max(slots, 1)), 0.0);
  input.checks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char name[40];  // room for any std::size_t
    std::snprintf(name, sizeof name, "many::check_%05zu", i);
    TimelineCheck check;
    check.name = name;
    auto slot = std::min_element(slot_free.begin(), slot_free.end());
    check.start_seconds = *slot;
    // Durations from 20 to 119 microseconds, scattered so that the slowest are spread out.
    check.end_seconds = *slot + static_cast<double>(20 + (i * 7919) % 100) * 1e-6;
    *slot = check.end_seconds + 5e-6;
    if (i % 1000 == 999) {
      check.outcome = CheckOutcome::Failed;
      check.message = "assertion `left == right` failed\n  left: 1\n right: 2";
      check.output = "state <" + std::to_string(i) + "> & more\n";
    }
    input.checks.push_back(std::move(check));
  }
  input.summary.wall_seconds = *std::max_element(slot_free.begin(), slot_free.end());
  return input;
}

}  // namespace velk::visual
