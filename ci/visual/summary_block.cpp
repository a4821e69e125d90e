#include "ci/visual/summary_block.h"

#include "ci/visual/html_escape.h"
#include "ci/visual/number_text.h"
#include "ci/visual/report_style.h"

namespace velk::visual {
namespace {

void append_fact(std::string& out, std::string_view label, std::string_view value) {
  out += "<tr><td>";
  out += label;
  out += "</td><td>";
  out += value;
  out += "</td></tr>\n";
}

}  // namespace

OutcomeCounts count_outcomes(const TimelineInput& input) {
  OutcomeCounts counts;
  for (const TimelineCheck& check : input.checks)
    ++counts.by_outcome[static_cast<int>(check.outcome)];
  return counts;
}

void append_summary_block(std::string& out, const TimelineInput& input,
                          const LaneAssignment& lanes) {
  const RunSummary& summary = input.summary;
  for (const std::string& incident : summary.incidents) {
    out += "<div class=\"incident\">";
    append_html_escaped(out, incident);
    out += "</div>\n";
  }

  const OutcomeCounts counts = count_outcomes(input);
  out += "<div class=\"counts\">";
  for (const CheckOutcome outcome :
       {CheckOutcome::Passed, CheckOutcome::Failed, CheckOutcome::Crashed, CheckOutcome::TimedOut,
        CheckOutcome::NotRun, CheckOutcome::Ignored, CheckOutcome::Measured}) {
    const bool optional = outcome == CheckOutcome::Ignored || outcome == CheckOutcome::Measured ||
                          outcome == CheckOutcome::NotRun;
    if (optional && counts.of(outcome) == 0) continue;
    out += "<span class=\"count ";
    out += outcome_class(outcome);
    out += "\">";
    out += std::to_string(counts.of(outcome));
    out += ' ';
    out += outcome_word(outcome);
    out += "</span>";
  }
  out += "</div>\n<table class=\"facts\">\n";
  append_fact(out, "checks", std::to_string(input.checks.size()));
  append_fact(out, "wall time", duration_text(summary.wall_seconds));
  append_fact(out, "threads", summary.threads ? std::to_string(summary.threads) : "unknown");
  append_fact(out, "most running at once", std::to_string(lanes.lane_count));
  if (summary.shard) {
    append_fact(out, "shard",
                std::to_string(summary.shard->index + 1) + " of " +
                    std::to_string(summary.shard->total) + " (index " +
                    std::to_string(summary.shard->index) + ")");
  }
  if (summary.seed) append_fact(out, "shuffle seed", std::to_string(*summary.seed));
  out += "</table>\n";
}

}  // namespace velk::visual
