/*
 * Checks the lane assignment in two ways. Small hand-made cases state the exact lane of each
 * check, and random runs are held against rules: checks sharing a lane do not overlap, and the
 * lanes used equal the greatest overlap, which is counted by a separate and simpler method.
 */
#include "ci/visual/lanes.h"

#include <velk/velk.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "ci/visual/tests/sample_runs.h"

namespace velk::visual {
namespace {

struct Span {
  double start, end;
  CheckOutcome outcome = CheckOutcome::Passed;
};

// The names are left empty because only times and outcomes matter here.
RunRecords run_of_spans(const std::vector<Span>& spans) {
  std::vector<CheckRecord> checks;
  for (const Span& span : spans) checks.push_back(check_at("", span.outcome, span.start, span.end));
  return run_of(std::move(checks));
}

struct LanesCase {
  const char* name;
  std::vector<Span> spans;
  std::vector<int> lanes;
  int count;
};

// In `a_lane_is_taken_again_once_free` the second check leaves lane 1 at 2, just as the third
// starts, and the first leaves lane 0 at 3 for the fourth: 0, 1, 1, 0.
const LanesCase kCases[] = {
    {"empty_run", {}, {}, 0},
    {"only_ignored",
     {{0, 0, CheckOutcome::Ignored}, {0, 0, CheckOutcome::Ignored}},
     {kNoLane, kNoLane},
     0},
    {"one_after_another_touching", {{0, 1}, {1, 2}, {2, 3}}, {0, 0, 0}, 1},
    {"a_lane_is_taken_again_once_free", {{0, 3}, {1, 2}, {2, 4}, {3, 5}}, {0, 1, 1, 0}, 2},
    {"lowest_free_lane_first", {{0, 5}, {0, 2}, {0, 3}, {4, 6}, {4.5, 6}}, {0, 1, 2, 1, 2}, 3},
    {"the_runs_order_breaks_ties", {{0, 1}, {0, 2}, {0, 1}}, {0, 1, 2}, 3},
    {"started_in_another_order_than_listed", {{2, 3}, {0, 5}, {1, 2}}, {1, 0, 1}, 2},
    {"ignored_in_the_middle", {{0, 2}, {1, 1, CheckOutcome::Ignored}, {1, 3}}, {0, kNoLane, 1}, 2},
    {"not_run", {{0, 2, CheckOutcome::NotRun}, {1, 3}}, {kNoLane, 0}, 1},
    {"no_time_while_another_runs", {{0, 2}, {1, 1}}, {0, 1}, 2},
    {"no_time_twice_at_one_moment", {{1, 1}, {1, 1}}, {0, 0}, 1},
    {"end_before_start_counts_as_no_time", {{0, 2}, {1, 0.5}, {1, 3}}, {0, 1, 1}, 2},
};

VELK_CHECK_CASES("ci::visual::lanes::small_cases", kCases, [](const LanesCase& c) {
  const LaneAssignment lanes = assign_lanes(run_of_spans(c.spans));
  expect_eq(lanes.lane_of, c.lanes);
  expect_eq(lanes.lane_count, c.count);
});

// The most checks with positive durations running at one moment, counted directly: at each start,
// the checks that started no later and end after it.
int greatest_overlap(const std::vector<Span>& spans) {
  // The number running rises only when a check starts, so looking at the starts alone finds the
  // maximum. The strict comparison with the end keeps touching checks from counting as
  // simultaneous.
  int most = 0;
  for (const Span& at : spans) {
    const auto running = std::count_if(spans.begin(), spans.end(), [&](const Span& s) {
      return s.start <= at.start && at.start < s.end;
    });
    most = std::max(most, static_cast<int>(running));
  }
  return most;
}

VELK_CHECK("ci::visual::lanes::no_overlap_in_a_lane_and_no_more_lanes_than_running_at_once") {
  // A fixed seed makes a failure repeatable with the same standard library; the distributions may
  // give other numbers in another one.
  std::mt19937 random(12);
  for (int round = 0; round < 20; ++round) {
    VELK_CONTEXT("round", round);
    // Whole-number times make equal starts and ends, and so touching bars, common.
    std::uniform_int_distribution<int> start(0, 200), length(1, 1 + round * 3);
    // Lengths go from exactly 1 in round 0 up to 58 in round 19, so the overlap grows from round
    // to round. They are at least 1 because `greatest_overlap` does not count checks without
    // duration.
    std::vector<Span> spans;
    for (int i = 0; i < 400; ++i) {
      const int s = start(random);
      spans.push_back({static_cast<double>(s), static_cast<double>(s + length(random))});
    }
    const LaneAssignment lanes = assign_lanes(run_of_spans(spans));
    // Equality covers both directions: fewer lanes would force an overlap, more would mean one was
    // opened while another was free.
    assert_eq(lanes.lane_count, greatest_overlap(spans));
    for (std::size_t a = 0; a < spans.size(); ++a) {
      assert_ge(lanes.lane_of[a], 0);
      assert_lt(lanes.lane_of[a], lanes.lane_count);
      for (std::size_t b = a + 1; b < spans.size(); ++b) {
        if (lanes.lane_of[a] != lanes.lane_of[b]) continue;
        // Ends are exclusive, so one check may end exactly where the other starts.
        const bool apart = spans[a].end <= spans[b].start || spans[b].end <= spans[a].start;
        VELK_CONTEXT("checks", a, b, "share lane", lanes.lane_of[a]);
        assert_true(apart);
      }
    }
  }
}

}  // namespace
}  // namespace velk::visual
