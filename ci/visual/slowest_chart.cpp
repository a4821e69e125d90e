/*
 * Picks the checks that took longest and draws them as rows of a bar chart. `append_slowest_chart`
 * takes its rows from `slowest_checks`, and both measure a check with the same `duration`, so the
 * order of the rows agrees with the lengths of their bars.
 */
#include "ci/visual/slowest_chart.h"

#include <algorithm>

#include "ci/visual/html_escape.h"
#include "ci/visual/number_text.h"
#include "ci/visual/report_style.h"
#include "ci/visual/timeline_svg.h"

namespace velk::visual {
namespace {

// Measured to the drawn end, which is not before the start, so a check with an earlier end counts
// as 0 and not as negative.
double duration(const RunRecords& run, const CheckRecord& check) {
  return drawn_end(run, check) - start_seconds(run, check);
}

}  // namespace

std::vector<std::size_t> slowest_checks(const RunRecords& run, std::size_t count) {
  const std::vector<CheckRecord>& checks = run.checks;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (ci::ran(checks[i].outcome)) order.push_back(i);
  }
  // `std::partial_sort` is not stable, so the index has to break ties to keep the run's order.
  const auto longer = [&](std::size_t a, std::size_t b) {
    const double da = duration(run, checks[a]), db = duration(run, checks[b]);
    return da != db ? da > db : a < b;
  };
  const std::size_t kept = std::min(count, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                    longer);
  order.resize(kept);
  return order;
}

void append_slowest_chart(std::string& out, const RunRecords& run, std::size_t count) {
  const std::vector<std::size_t> slowest = slowest_checks(run, count);
  if (slowest.empty()) return;
  const double longest = duration(run, run.checks[slowest.front()]);
  out += "<div class=\"slow\">\n";
  for (const std::size_t i : slowest) {
    const CheckRecord& check = run.checks[i];
    const std::string name = shown_name(run, check);
    // When all rows took no time the division would be 0/0, so their share is 0. With a longest of
    // 4 s, a check of 3 s gets 75%.
    const double share = longest > 0 ? duration(run, check) / longest * 100 : 0;
    out += "<span class=\"nm\" title=\"";
    append_html_escaped(out, name);
    out += "\">";
    if (ci::failed_while_running(check.outcome)) {
      out += "<a href=\"#";
      // The anchor is made from the check's index in the run, not from its row in the chart.
      out += failure_anchor(i);
      out += "\">";
      append_html_escaped(out, name);
      out += "</a>";
    } else {
      append_html_escaped(out, name);
    }
    out += "</span><span class=\"bar ";
    out += outcome_class(check.outcome);
    out += "\" style=\"width:";
    append_rounded(out, share, 1);
    out += "%\"></span><span class=\"tm\">";
    out += duration_text(duration(run, check));
    out += "</span>\n";
  }
  out += "</div>\n";
}

}  // namespace velk::visual
