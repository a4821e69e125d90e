/*
 * Draws a run as an inline SVG, appended piece by piece to one string. The geometry is worked out
 * first from the run and its lane assignment, and the axis, the lane labels and the bars then read
 * their positions from it, which keeps them aligned. Times map linearly to x and lanes to y. Bars
 * are written after the axis, since SVG paints later elements over earlier ones.
 */
#include "ci/visual/timeline_svg.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ci/visual/html_escape.h"
#include "ci/visual/number_text.h"
#include "ci/visual/report_style.h"
#include "ci/visual/run_facts.h"

namespace velk::visual {
namespace {

constexpr double kLabelWidth = 56;  // room for the lane labels left of the plot
constexpr double kAxisHeight = 22;  // room for the tick labels above the lanes
constexpr double kMinPlotWidth = 1100;
constexpr double kMaxPlotWidth = 12000;
constexpr double kPixelsPerBar = 3;   // what a lane's average bar gets until the limit
constexpr double kLanesHeight = 440;  // lanes share this height, within the bounds below
constexpr double kMaxLaneHeight = 20;
constexpr double kMinLaneHeight = 3;
constexpr double kMinBarWidth = 1;

// Sizes are in pixels. With a span of 10 s and a plot 1100 wide, 5 s lies at x = 56 + 550 = 606.
// `span_seconds` must be above 0, because x() divides by it.
struct Geometry {
  double span_seconds;
  double plot_width;
  double lane_height;
  double bar_height;
  double height;

  double x(double seconds) const { return kLabelWidth + seconds / span_seconds * plot_width; }
  double y(int lane) const { return kAxisHeight + lane * lane_height; }
};

// Expects `lanes` to come from the same run, as `lane_of` is read with the positions of
// `run.checks`.
Geometry geometry_for(const RunRecords& run, const LaneAssignment& lanes) {
  double span = wall_seconds(run);
  std::vector<std::size_t> bars_in_lane(static_cast<std::size_t>(lanes.lane_count), 0);
  for (std::size_t i = 0; i < run.checks.size(); ++i) {
    if (lanes.lane_of[i] == kNoLane) continue;
    // A bar may end after the run's wall time, so the span stretches to the latest drawn end and
    // no bar runs out of the plot.
    span = std::max(span, drawn_end(run, run.checks[i]));
    ++bars_in_lane[static_cast<std::size_t>(lanes.lane_of[i])];
  }
  const std::size_t busiest =
      bars_in_lane.empty() ? 0 : *std::max_element(bars_in_lane.begin(), bars_in_lane.end());

  Geometry g;
  // An empty or zero-length run gets a span of 1 s, which keeps the division in x() and the
  // logarithm in tick_step defined.
  g.span_seconds = std::isfinite(span) && span > 0 ? span : 1;
  // 1000 bars in the busiest lane give 3000 pixels; up to 366 bars the minimum holds, and from
  // 4000 the maximum.
  g.plot_width =
      std::clamp(static_cast<double>(busiest) * kPixelsPerBar, kMinPlotWidth, kMaxPlotWidth);
  // Counting at least one lane avoids a division by zero below and leaves an empty run some height
  // under its axis.
  const int lane_count = std::max(lanes.lane_count, 1);
  // Up to 22 lanes are 20 pixels high and 30 lanes are 14. From 147 lanes the minimum of 3 holds,
  // and the picture grows past the shared height instead.
  g.lane_height = std::clamp(std::floor(kLanesHeight / lane_count), kMinLaneHeight, kMaxLaneHeight);
  // Two pixels separate neighbouring lanes, except in lanes thinner than 6, where the gap would
  // take too much of the bar.
  g.bar_height = g.lane_height >= 6 ? g.lane_height - 2 : g.lane_height;
  g.height = kAxisHeight + lane_count * g.lane_height + 4;
  return g;
}

// A step between ticks of 1, 2 or 5 times a power of ten that puts them about 100 pixels apart.
double tick_step(const Geometry& g) {
  // The number of seconds that 100 pixels cover. For 60 s on 1100 pixels it is about 5.45, the
  // power is 1, and as 1, 2 and 5 all fall short the step is 10 s. The step is not below this
  // target, so labels do not crowd.
  const double target = g.span_seconds * 100 / g.plot_width;
  const double power = std::pow(10.0, std::floor(std::log10(target)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= target) return factor * power;
  }
  return 10 * power;
}

void append_axis(std::string& out, const Geometry& g) {
  const double step = tick_step(g);
  // Just enough decimals to tell ticks apart: a step of 0.5 needs one, 0.05 needs two, and steps
  // of 1 or more need none.
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step))));
  for (int k = 0;; ++k) {
    // Multiplying keeps rounding errors from adding up over many ticks. The small tolerance below
    // saves the last tick when the product lands just above the span, as 3 * 0.1 does above 0.3 in
    // doubles.
    const double t = k * step;
    if (t > g.span_seconds * (1 + 1e-9)) break;
    const double x = g.x(t);
    out += "<line class=\"ax\" x1=\"";
    append_rounded(out, x, 1);
    out += "\" x2=\"";
    append_rounded(out, x, 1);
    out += "\" y1=\"16\" y2=\"";
    append_rounded(out, g.height, 1);
    out += "\"/><text class=\"lb\" x=\"";
    append_rounded(out, x + 2, 1);
    out += "\" y=\"12\">";
    append_rounded(out, t, decimals);
    out += " s</text>\n";
  }
}

void append_lane_labels(std::string& out, const Geometry& g, int lane_count) {
  // Thin lanes cannot each carry a label: every n-th one does, n keeping labels 12 pixels apart.
  const int every = std::max(1, static_cast<int>(std::ceil(12 / g.lane_height)));
  // At the minimum lane height of 3 this labels lanes 1, 5, 9 and so on.
  for (int lane = 0; lane < lane_count; lane += every) {
    out += "<text class=\"lb\" x=\"4\" y=\"";
    append_rounded(out, g.y(lane) + std::min(g.lane_height, 12.0) - 2, 1);
    out += "\">slot ";
    out += std::to_string(lane + 1);
    out += "</text>\n";
  }
}

void append_bar(std::string& out, const RunRecords& run, std::size_t index, int lane,
                const Geometry& g) {
  const CheckRecord& check = run.checks[index];
  const double start = start_seconds(run, check);
  const double end = drawn_end(run, check);
  const double x = g.x(start);
  // A check of 0.2 ms in a run of 60 s would be about 0.004 pixels wide, so the minimum keeps it
  // visible, though wider than its true duration.
  const double width = std::max(kMinBarWidth, g.x(end) - x);
  const bool linked = ci::failed_while_running(check.outcome);
  if (linked) {
    out += "<a href=\"#";
    // The anchor is built from the position in `run.checks`, so the details section must use the
    // same index for the link to work.
    out += failure_anchor(index);
    out += "\">";
  }
  out += "<rect x=\"";
  append_rounded(out, x, 1);
  out += "\" y=\"";
  append_rounded(out, g.y(lane), 1);
  out += "\" width=\"";
  append_rounded(out, width, 1);
  out += "\" height=\"";
  append_rounded(out, g.bar_height, 1);
  out += "\" class=\"";
  out += outcome_class(check.outcome);
  out += "\"><title>";
  // Names may hold "<", "&" and quotes, which would break the markup if written as they are.
  append_html_escaped(out, shown_name(run, check));
  out += " (";
  out += shown_word(check.outcome);
  out += ", ";
  out += duration_text(end - start);
  out += " from ";
  append_rounded(out, start, 3);
  out += " s)</title></rect>";
  if (linked) out += "</a>";
  out += '\n';
}

}  // namespace

std::string failure_anchor(std::size_t index) { return "c" + std::to_string(index); }

void append_timeline_svg(std::string& out, const RunRecords& run, const LaneAssignment& lanes) {
  const Geometry g = geometry_for(run, lanes);
  // The extra 8 pixels leave a margin to the right of the plot.
  const double width = kLabelWidth + g.plot_width + 8;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  append_rounded(out, width, 0);
  out += "\" height=\"";
  append_rounded(out, g.height, 0);
  out += "\" role=\"img\" aria-label=\"timeline of the checks, one lane per slot\">\n";
  append_axis(out, g);
  append_lane_labels(out, g, lanes.lane_count);
  // Two passes over the checks, failures in the second, each keeping the run's order.
  for (const bool failures : {false, true}) {
    for (std::size_t i = 0; i < run.checks.size(); ++i) {
      const bool failed = ci::failed_while_running(run.checks[i].outcome);
      if (lanes.lane_of[i] == kNoLane || failed != failures) continue;
      append_bar(out, run, i, lanes.lane_of[i], g);
    }
  }
  out += "</svg>\n";
}

}  // namespace velk::visual
