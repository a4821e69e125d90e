/*
 * Spreads the checks that ran over lanes so that bars in one lane do not overlap. It goes through
 * them by start time with two heaps, busy lanes by earliest end and free lanes by lowest number,
 * and opens a lane only when none is free.
 */
#include "ci/visual/lanes.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>
#include <utility>

namespace velk::visual {

LaneAssignment assign_lanes(const RunRecords& run) {
  const std::vector<CheckRecord>& checks = run.checks;
  LaneAssignment lanes;
  lanes.lane_of.assign(checks.size(), kNoLane);

  std::vector<std::size_t> order;
  order.reserve(checks.size());
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (ci::ran(checks[i].outcome)) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return checks[a].started < checks[b].started;
  });

  using Busy = std::pair<double, int>;  // (end, lane), the earliest end on top
  std::priority_queue<Busy, std::vector<Busy>, std::greater<>> busy;
  std::priority_queue<int, std::vector<int>, std::greater<>> free_lanes;
  for (const std::size_t i : order) {
    const double start = start_seconds(run, checks[i]);
    // A lane is free again at the very moment its check ends: spans 0-2, 1-3 and 2-4 get lanes 0,
    // 1 and 0.
    while (!busy.empty() && busy.top().first <= start) {
      free_lanes.push(busy.top().second);
      busy.pop();
    }
    int lane;
    if (free_lanes.empty()) {
      lane = lanes.lane_count++;
    } else {
      lane = free_lanes.top();
      free_lanes.pop();
    }
    lanes.lane_of[i] = lane;
    busy.emplace(drawn_end(run, checks[i]), lane);
  }
  return lanes;
}

}  // namespace velk::visual
