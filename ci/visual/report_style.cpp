/*
 * Maps outcomes to one-letter classes and holds the style sheet that gives those classes their
 * colours. The two halves depend on each other: a letter returned by `outcome_class` has its look
 * only through the selector of the same letter in `report_css`, so they must change together.
 */
#include "ci/visual/report_style.h"

namespace velk::visual {

std::string_view outcome_class(CheckOutcome outcome) {
  switch (outcome) {
    case CheckOutcome::Passed:
      return "p";
    case CheckOutcome::Failed:
      return "f";
    case CheckOutcome::Ignored:
      return "i";
    case CheckOutcome::Crashed:
      return "c";
    case CheckOutcome::TimedOut:
    case CheckOutcome::Interrupted:  // shown as timed out
      return "t";
    case CheckOutcome::Measured:
      return "m";
    case CheckOutcome::NotRun:
      return "n";
  }
  // Reached only by a value that is none of the enumerators. As the switch has no default label,
  // compilers that check enum switches can warn when a new outcome is left out.
  return "p";
}

// The view points at a string literal, so it stays valid for the whole program. Outcome classes
// set both `fill`, which SVG bars use, and `background`, which HTML tiles, tags and chart bars
// use. The three columns of `.slow` take the spans of a chart row in order: name, bar, time.
// `.fail:target` outlines the failure whose link was just followed.
std::string_view report_css() {
  // Colours tell failures from passes at a glance and stay apart for the common forms of colour
  // blindness: passes a blue-green, failures red, crashes purple, timeouts orange.
  return R"css(
body{font:14px/1.4 system-ui,sans-serif;margin:16px 24px;color:#1d1d1f;background:#fff}
h1{font-size:22px;margin:0 0 8px}h2{font-size:17px;margin:28px 0 8px;border-bottom:1px solid #ddd}
.incident{background:#fdecea;border-left:4px solid #c62828;padding:6px 10px;margin:6px 0;font-weight:600}
.counts{display:flex;flex-wrap:wrap;gap:8px;margin:8px 0}
.count{border-radius:4px;padding:4px 10px;color:#fff;font-weight:600}
.facts td{padding:1px 14px 1px 0}.facts td:first-child{color:#666}
.p{fill:#1b9e77;background:#1b9e77}.f{fill:#d62728;background:#d62728}
.c{fill:#7b3294;background:#7b3294}.t{fill:#f28e2b;background:#f28e2b}
.m{fill:#4e79a7;background:#4e79a7}.i{fill:#999;background:#999}.n{fill:#666;background:#666}
.tl{overflow-x:auto;border:1px solid #ddd;background:#fafafa}
.tl svg{display:block}.ax{stroke:#ccc;stroke-width:1}.lb{font-size:11px;fill:#555}
a rect{stroke:#000;stroke-width:.5}
.slow{display:grid;grid-template-columns:minmax(120px,40%) 1fr auto;gap:3px 10px;align-items:center}
.slow .nm{overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.slow .bar{height:12px;border-radius:2px;min-width:1px}.slow .tm{text-align:right;font-variant-numeric:tabular-nums}
.fail{border:1px solid #ddd;border-radius:4px;margin:10px 0;padding:4px 12px}
.fail:target{outline:3px solid #f28e2b}
.tag{color:#fff;border-radius:3px;padding:0 6px;font-size:12px;margin-right:6px}
.fail h3{font-size:15px;margin:6px 0;word-break:break-all}.when{color:#666;font-size:12px}
pre{background:#f4f4f4;padding:8px;overflow-x:auto;white-space:pre-wrap;word-break:break-all;margin:6px 0}
pre.msg{background:#fdecea}
)css";
}

}  // namespace velk::visual
