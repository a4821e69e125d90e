#include "ci/visual/slowest_chart.h"

#include <algorithm>

#include "ci/visual/html_escape.h"
#include "ci/visual/lanes.h"
#include "ci/visual/number_text.h"
#include "ci/visual/report_style.h"
#include "ci/visual/timeline_svg.h"

namespace velk::visual {
namespace {

double duration(const TimelineCheck& check) { return drawn_end(check) - check.start_seconds; }

}  // namespace

std::vector<std::size_t> slowest_checks(std::span<const TimelineCheck> checks, std::size_t count) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (ran(checks[i].outcome)) order.push_back(i);
  }
  const auto longer = [&](std::size_t a, std::size_t b) {
    const double da = duration(checks[a]), db = duration(checks[b]);
    return da != db ? da > db : a < b;
  };
  const std::size_t kept = std::min(count, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                    longer);
  order.resize(kept);
  return order;
}

void append_slowest_chart(std::string& out, std::span<const TimelineCheck> checks,
                          std::size_t count) {
  const std::vector<std::size_t> slowest = slowest_checks(checks, count);
  if (slowest.empty()) return;
  const double longest = duration(checks[slowest.front()]);
  out += "<div class=\"slow\">\n";
  for (const std::size_t i : slowest) {
    const TimelineCheck& check = checks[i];
    const double share = longest > 0 ? duration(check) / longest * 100 : 0;
    out += "<span class=\"nm\" title=\"";
    append_html_escaped(out, check.name);
    out += "\">";
    if (is_failure(check.outcome)) {
      out += "<a href=\"#";
      out += failure_anchor(i);
      out += "\">";
      append_html_escaped(out, check.name);
      out += "</a>";
    } else {
      append_html_escaped(out, check.name);
    }
    out += "</span><span class=\"bar ";
    out += outcome_class(check.outcome);
    out += "\" style=\"width:";
    append_rounded(out, share, 1);
    out += "%\"></span><span class=\"tm\">";
    out += duration_text(duration(check));
    out += "</span>\n";
  }
  out += "</div>\n";
}

}  // namespace velk::visual
