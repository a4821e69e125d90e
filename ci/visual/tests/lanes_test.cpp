#include "ci/visual/lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ci/visual/tests/sample_runs.h"

namespace velk::visual {
namespace {

struct Span {
  double start, end;
  CheckOutcome outcome = CheckOutcome::Passed;
};

RunRecords run_of_spans(const std::vector<Span>& spans) {
  std::vector<CheckRecord> checks;
  for (const Span& span : spans) checks.push_back(check_at("", span.outcome, span.start, span.end));
  return run_of(std::move(checks));
}

TEST(Lanes, SmallCases) {
  struct Case {
    const char* what;
    std::vector<Span> spans;
    std::vector<int> lanes;
    int count;
  };
  const Case cases[] = {
      {"empty run", {}, {}, 0},
      {"only ignored",
       {{0, 0, CheckOutcome::Ignored}, {0, 0, CheckOutcome::Ignored}},
       {kNoLane, kNoLane},
       0},
      {"one after another, touching", {{0, 1}, {1, 2}, {2, 3}}, {0, 0, 0}, 1},
      {"a lane is taken again once free", {{0, 3}, {1, 2}, {2, 4}, {3, 5}}, {0, 1, 1, 0}, 2},
      {"lowest free lane first", {{0, 5}, {0, 2}, {0, 3}, {4, 6}, {4.5, 6}}, {0, 1, 2, 1, 2}, 3},
      {"the run's order breaks ties", {{0, 1}, {0, 2}, {0, 1}}, {0, 1, 2}, 3},
      {"started in another order than listed", {{2, 3}, {0, 5}, {1, 2}}, {1, 0, 1}, 2},
      {"ignored in the middle",
       {{0, 2}, {1, 1, CheckOutcome::Ignored}, {1, 3}},
       {0, kNoLane, 1},
       2},
      {"not run", {{0, 2, CheckOutcome::NotRun}, {1, 3}}, {kNoLane, 0}, 1},
      {"no time, while another runs", {{0, 2}, {1, 1}}, {0, 1}, 2},
      {"no time, twice at one moment", {{1, 1}, {1, 1}}, {0, 0}, 1},
      {"end before start counts as no time", {{0, 2}, {1, 0.5}, {1, 3}}, {0, 1, 1}, 2},
  };
  for (const Case& c : cases) {
    const LaneAssignment lanes = assign_lanes(run_of_spans(c.spans));
    EXPECT_EQ(lanes.lane_of, c.lanes) << c.what;
    EXPECT_EQ(lanes.lane_count, c.count) << c.what;
  }
}

// The most checks with positive durations running at one moment, counted directly: at each start,
// the checks that started no later and end after it.
int greatest_overlap(const std::vector<Span>& spans) {
  int most = 0;
  for (const Span& at : spans) {
    const auto running = std::count_if(spans.begin(), spans.end(), [&](const Span& s) {
      return s.start <= at.start && at.start < s.end;
    });
    most = std::max(most, static_cast<int>(running));
  }
  return most;
}

TEST(Lanes, NoOverlapInALaneAndNoMoreLanesThanRunningAtOnce) {
  std::mt19937 random(12);
  for (int round = 0; round < 20; ++round) {
    // Whole-number times make equal starts and ends, and so touching bars, common.
    std::uniform_int_distribution<int> start(0, 200), length(1, 1 + round * 3);
    std::vector<Span> spans;
    for (int i = 0; i < 400; ++i) {
      const int s = start(random);
      spans.push_back({static_cast<double>(s), static_cast<double>(s + length(random))});
    }
    const LaneAssignment lanes = assign_lanes(run_of_spans(spans));
    ASSERT_EQ(lanes.lane_count, greatest_overlap(spans)) << "round " << round;
    for (std::size_t a = 0; a < spans.size(); ++a) {
      ASSERT_GE(lanes.lane_of[a], 0);
      ASSERT_LT(lanes.lane_of[a], lanes.lane_count);
      for (std::size_t b = a + 1; b < spans.size(); ++b) {
        if (lanes.lane_of[a] != lanes.lane_of[b]) continue;
        const bool apart = spans[a].end <= spans[b].start || spans[b].end <= spans[a].start;
        ASSERT_TRUE(apart) << "checks " << a << " and " << b << " share lane " << lanes.lane_of[a];
      }
    }
  }
}

}  // namespace
}  // namespace velk::visual
