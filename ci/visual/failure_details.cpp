#include "ci/visual/failure_details.h"

#include "ci/visual/html_escape.h"
#include "ci/visual/number_text.h"
#include "ci/visual/report_style.h"
#include "ci/visual/timeline_svg.h"

namespace velk::visual {

void append_failure_details(std::string& out, const RunRecords& run) {
  for (std::size_t i = 0; i < run.checks.size(); ++i) {
    const CheckRecord& check = run.checks[i];
    if (!ci::failed_while_running(check.outcome)) continue;
    const double start = start_seconds(run, check);
    const double end = drawn_end(run, check);
    out += "<section class=\"fail\" id=\"";
    out += failure_anchor(i);
    out += "\"><h3><span class=\"tag ";
    out += outcome_class(check.outcome);
    out += "\">";
    out += shown_word(check.outcome);
    out += "</span>";
    append_html_escaped(out, shown_name(run, check));
    out += "</h3><div class=\"when\">";
    out += duration_text(end - start);
    out += ", from ";
    append_rounded(out, start, 3);
    out += " s to ";
    append_rounded(out, end, 3);
    out += " s</div>\n";
    if (!check.message.empty()) {
      // A line feed right after <pre> is dropped by every HTML parser: one is given to it, so
      // that a message starting with an empty line keeps it.
      out += "<pre class=\"msg\">\n";
      append_html_escaped(out, check.message);
      out += "</pre>\n";
    }
    if (const std::string output = shown_output(check); !output.empty()) {
      out += "<pre>\n";
      append_html_escaped(out, output);
      out += "</pre>\n";
    }
    out += "</section>\n";
  }
}

}  // namespace velk::visual
