/*
 * Builds the report as one string, appended from top to bottom. Lanes and outcome counts are
 * worked out first: the lanes feed the summary and the timeline, the counts decide what the
 * failure section holds and whether the list of checks that did not run appears.
 */
#include "ci/visual/html_report.h"

#include "ci/visual/failure_details.h"
#include "ci/visual/html_escape.h"
#include "ci/visual/lanes.h"
#include "ci/visual/report_style.h"
#include "ci/visual/slowest_chart.h"
#include "ci/visual/summary_block.h"
#include "ci/visual/timeline_svg.h"

namespace velk::visual {
namespace {

// Interrupted needs no entry because it is shown as TimedOut, and checks that did not run have no
// lane to explain.
void append_legend(std::string& out) {
  out += "<div class=\"counts\">";
  for (const CheckOutcome outcome :
       {CheckOutcome::Passed, CheckOutcome::Failed, CheckOutcome::Crashed, CheckOutcome::TimedOut,
        CheckOutcome::Measured}) {
    out += "<span class=\"count ";
    out += outcome_class(outcome);
    out += "\">";
    out += shown_word(outcome);
    out += "</span>";
  }
  out += "</div>\n";
}

// `count` serves the summary line only. The list is filtered again by ci::ran, so the two agree
// only while the caller counts exactly the outcomes that ci::ran rejects.
void append_not_run(std::string& out, const RunRecords& run, std::size_t count) {
  out += "<h2>Did not run</h2>\n<details><summary>";
  out += std::to_string(count);
  out += count == 1 ? " check" : " checks";
  out += " ignored or not run</summary>\n<ul>\n";
  for (const CheckRecord& check : run.checks) {
    if (ci::ran(check.outcome)) continue;
    out += "<li><span class=\"tag ";
    out += outcome_class(check.outcome);
    out += "\">";
    out += shown_word(check.outcome);
    out += "</span>";
    append_html_escaped(out, shown_name(run, check));
    if (!check.message.empty()) {
      out += ": ";
      append_html_escaped(out, check.message);
    }
    out += "</li>\n";
  }
  out += "</ul></details>\n";
}

}  // namespace

std::string write_html_report(const RunRecords& run) {
  const LaneAssignment lanes = assign_lanes(run);
  const OutcomeCounts counts = count_outcomes(run);
  std::string out;
  // A starting size to save regrowth, not a limit: 1000 checks reserve 132096 bytes.
  out.reserve(4096 + run.checks.size() * 128);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Test run report</title>\n<style>";
  out += report_css();
  out += "</style></head>\n<body>\n<h1>Test run report</h1>\n";
  append_summary_block(out, run, lanes);

  out += "<h2>Timeline</h2>\n";
  // Zero lanes means that no check ran, since assign_lanes opens a lane for the first one that
  // did.
  if (lanes.lane_count == 0) {
    out += "<p>No check ran.</p>\n";
  } else {
    out +=
        "<p>One lane per slot a check ran in; hover over a bar for the check, click a failure "
        "for its details.</p>\n";
    append_legend(out);
    out += "<div class=\"tl\">\n";
    append_timeline_svg(out, run, lanes);
    out += "</div>\n";
  }

  out += "<h2>Slowest checks</h2>\n";
  if (lanes.lane_count == 0) {
    out += "<p>No check ran.</p>\n";
  } else {
    append_slowest_chart(out, run, kSlowestShown);
  }

  const std::size_t failures = counts.of(CheckOutcome::Failed) + counts.of(CheckOutcome::Crashed) +
                               counts.of(CheckOutcome::TimedOut);
  out += "<h2>Failures</h2>\n";
  if (failures == 0) {
    out += "<p>None.</p>\n";
  } else {
    append_failure_details(out, run);
  }
  const std::size_t not_run = counts.of(CheckOutcome::Ignored) + counts.of(CheckOutcome::NotRun);
  if (not_run != 0) append_not_run(out, run, not_run);
  out += "</body></html>\n";
  return out;
}

}  // namespace velk::visual
