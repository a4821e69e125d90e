#include "ci/visual/failure_details.h"

#include "ci/visual/html_escape.h"
#include "ci/visual/lanes.h"
#include "ci/visual/number_text.h"
#include "ci/visual/report_style.h"
#include "ci/visual/timeline_svg.h"

namespace velk::visual {

void append_failure_details(std::string& out, std::span<const TimelineCheck> checks) {
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const TimelineCheck& check = checks[i];
    if (!is_failure(check.outcome)) continue;
    out += "<section class=\"fail\" id=\"";
    out += failure_anchor(i);
    out += "\"><h3><span class=\"tag ";
    out += outcome_class(check.outcome);
    out += "\">";
    out += outcome_word(check.outcome);
    out += "</span>";
    append_html_escaped(out, check.name);
    out += "</h3><div class=\"when\">";
    out += duration_text(drawn_end(check) - check.start_seconds);
    out += ", from ";
    append_rounded(out, check.start_seconds, 3);
    out += " s to ";
    append_rounded(out, drawn_end(check), 3);
    out += " s</div>\n";
    if (!check.message.empty()) {
      // A line feed right after <pre> is dropped by every HTML parser: one is given to it, so
      // that a message starting with an empty line keeps it.
      out += "<pre class=\"msg\">\n";
      append_html_escaped(out, check.message);
      out += "</pre>\n";
    }
    if (!check.output.empty()) {
      out += "<pre>\n";
      append_html_escaped(out, check.output);
      out += "</pre>\n";
    }
    out += "</section>\n";
  }
}

}  // namespace velk::visual
