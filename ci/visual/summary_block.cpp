/*
 * Writes the top of the report in a fixed order: incidents, outcome tiles, then a table of facts.
 * The counts come from `count_outcomes`, the facts from the run's records, and the lane count from
 * an assignment the caller has already made.
 */
#include "ci/visual/summary_block.h"

#include "ci/visual/html_escape.h"
#include "ci/visual/number_text.h"
#include "ci/visual/report_style.h"
#include "ci/visual/run_facts.h"

namespace velk::visual {
namespace {

// Label and value go in unescaped, so they must hold no markup; the callers here pass numbers and
// fixed words.
void append_fact(std::string& out, std::string_view label, std::string_view value) {
  out += "<tr><td>";
  out += label;
  out += "</td><td>";
  out += value;
  out += "</td></tr>\n";
}

}  // namespace

OutcomeCounts count_outcomes(const RunRecords& run) {
  OutcomeCounts counts;
  for (const CheckRecord& check : run.checks) {
    // Counted under the outcome a check is shown as, not the recorded one. The tiles below have no
    // entry for `Interrupted`, so a count kept there would not appear.
    ++counts.by_outcome[static_cast<std::size_t>(shown_outcome(check.outcome))];
  }
  return counts;
}

void append_summary_block(std::string& out, const RunRecords& run, const LaneAssignment& lanes) {
  for (const std::string& incident : incidents(run)) {
    out += "<div class=\"incident\">";
    append_html_escaped(out, incident);
    out += "</div>\n";
  }

  const OutcomeCounts counts = count_outcomes(run);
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
    out += shown_word(outcome);
    out += "</span>";
  }
  out += "</div>\n<table class=\"facts\">\n";
  append_fact(out, "checks", std::to_string(run.checks.size()));
  append_fact(out, "wall time", duration_text(wall_seconds(run)));
  const std::uint64_t threads = threads_seen(run);
  // Zero means that no check ran, so no slot was seen.
  append_fact(out, "threads", threads ? std::to_string(threads) : "unknown");
  append_fact(out, "most running at once", std::to_string(lanes.lane_count));
  // An unsharded run gets no row. Index 1 of 3 reads "2 of 3 (index 1)", giving both the count for
  // people and the index from 0.
  if (run.shard.total > 1) {
    append_fact(out, "shard",
                std::to_string(run.shard.index + 1) + " of " + std::to_string(run.shard.total) +
                    " (index " + std::to_string(run.shard.index) + ")");
  }
  // Tests whether a seed is there, not its value, so a seed of 0 is shown too.
  if (run.shuffle_seed) append_fact(out, "shuffle seed", std::to_string(*run.shuffle_seed));
  out += "</table>\n";
}

}  // namespace velk::visual
