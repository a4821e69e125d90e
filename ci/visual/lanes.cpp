#include "ci/visual/lanes.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>
#include <utility>

namespace velk::visual {

double drawn_end(const TimelineCheck& check) {
  return std::max(check.start_seconds, check.end_seconds);
}

LaneAssignment assign_lanes(std::span<const TimelineCheck> checks) {
  LaneAssignment lanes;
  lanes.lane_of.assign(checks.size(), kNoLane);

  std::vector<std::size_t> order;
  order.reserve(checks.size());
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (ran(checks[i].outcome)) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return checks[a].start_seconds < checks[b].start_seconds;
  });

  using Busy = std::pair<double, int>;  // (end, lane), the earliest end on top
  std::priority_queue<Busy, std::vector<Busy>, std::greater<>> busy;
  std::priority_queue<int, std::vector<int>, std::greater<>> free_lanes;
  for (const std::size_t i : order) {
    const double start = checks[i].start_seconds;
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
    busy.emplace(drawn_end(checks[i]), lane);
  }
  return lanes;
}

}  // namespace velk::visual
