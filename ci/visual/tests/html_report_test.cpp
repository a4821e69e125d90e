/*
 * Checks the finished HTML page as text: runs are built from sample records, written with
 * `write_html_report`, and searched for exact fragments or counted occurrences. Most of the
 * fragments include tags and attributes, so a change of markup in the report needs a matching
 * change here. `slowest_checks` is also tested directly, because its order is easier to state as
 * indices than as rows of the chart.
 */
#include "ci/visual/html_report.h"

#include <velk/velk.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ci/visual/slowest_chart.h"
#include "ci/visual/tests/sample_runs.h"
#include "text/utf8.h"

namespace velk::visual {
namespace {

// The search goes on one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The values of every `attribute="..."` in the text, after `prefix` inside the quotes.
std::set<std::string> attribute_values(std::string_view text, std::string_view attribute) {
  // A set, so a value used several times appears once. The key is matched as plain text and would
  // also be found at the end of a longer attribute name.
  std::set<std::string> values;
  const std::string key = std::string(attribute) + "=\"";
  for (auto at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
    const auto begin = at + key.size();
    values.emplace(text.substr(begin, text.find('"', begin) - begin));
  }
  return values;
}

VELK_CHECK("ci::visual::html_report::escapes_names_messages_and_output") {
  RunRecords run = run_of({
      check_at("a<b>&\"c\"", CheckOutcome::Failed, 0, 1, "left < right & \"so\"",
               "</pre><script>alert(1)</script>\n\xFF\x1b[0m\n"),
      check_at("ok<1>", CheckOutcome::Passed, 0, 0.5),
  });
  // Reaches the page as an incident, so the summary's escaping is covered along with that of
  // names, messages and output.
  run.stopped = "RUNNER <crashed> & stopped";
  const std::string html = write_html_report(run);
  // Holds only if the byte FF in the output was replaced, as it is not valid anywhere in UTF-8.
  expect_true(is_valid_utf8(html));
  for (const char* escaped : {
           "a&lt;b&gt;&amp;&quot;c&quot;",
           "left &lt; right &amp; &quot;so&quot;",
           "&lt;/pre&gt;&lt;script&gt;alert(1)&lt;/script&gt;\n\xEF\xBF\xBD\xE2\x90\x9B[0m\n",
           "ok&lt;1&gt;",
           "RUNNER &lt;crashed&gt; &amp; stopped",
       }) {
    expect_contains(html, escaped);
  }
  // The escaped forms being present does not rule out a raw copy elsewhere, for instance in a
  // title or a link, so the raw forms must be missing from the whole page.
  for (const char* raw : {"a<b>", "<script>", "ok<1>", "<crashed>", "\x1b"}) {
    expect_eq(html.find(raw), std::string::npos, raw);
  }
  // The line feed after <pre> is the one a parser drops, so the output's own lines all stay.
  expect_contains(html, "<pre>\n&lt;/pre&gt;");
}

VELK_CHECK("ci::visual::html_report::every_failure_has_details_its_bar_links_to") {
  const RunRecords run = fixture_like_run();
  const std::string html = write_html_report(run);

  std::set<std::string> expected_anchors;
  for (std::size_t i = 0; i < run.checks.size(); ++i) {
    if (ci::failed_while_running(run.checks[i].outcome)) {
      // Spells out the form of an anchor, "c" and the index in the run, so a change in how anchors
      // are made shows up here.
      expected_anchors.insert("c" + std::to_string(i));
    }
  }
  // The sample run has 8 failed, 1 crashed and 1 timed out check. Fixing the number keeps the
  // comparisons below from passing on empty sets.
  assert_eq(expected_anchors.size(), 10u);
  // The sets must be equal, so no other element of the page may carry an id.
  expect_eq(attribute_values(html, "id"), expected_anchors);
  std::set<std::string> links;
  // Drops the leading "#" so that links can be compared with ids. Equality means that no link
  // leads nowhere and no failure is without a link.
  for (const std::string& href : attribute_values(html, "href")) links.insert(href.substr(1));
  expect_eq(links, expected_anchors);
  expect_eq(occurrences(html, "<section class=\"fail\""), 10u);
  // Matches a bar that directly follows a tag ending in a quoted attribute, which is its link.
  expect_eq(occurrences(html, "\"><rect "), 10u, "each failure's bar inside its link");
}

VELK_CHECK("ci::visual::html_report::one_bar_per_check_that_ran_and_ignored_only_listed") {
  const RunRecords run = fixture_like_run();
  const std::string html = write_html_report(run);
  // Of the 24 checks, two were ignored and one was not run, which leaves 21 bars. The count also
  // means that nothing else in the page may be drawn as a `<rect>`.
  expect_eq(occurrences(html, "<rect "), run.checks.size() - 3);
  expect_eq(occurrences(html, "<title>fixture::ignored"), 0u);
  expect_eq(occurrences(html, "<title>fixture::never_reported"), 0u);
  for (const char* item : {
           "<li><span class=\"tag i\">ignored</span>fixture::ignored</li>",
           "<li><span class=\"tag i\">ignored</span>fixture::ignored_slow</li>",
           "<li><span class=\"tag n\">not run</span>fixture::never_reported: the runner finished "
           "without reporting it</li>",
       }) {
    expect_eq(occurrences(html, item), 1u, item);
  }
  expect_contains(html, "<summary>3 checks ignored or not run</summary>");
  // Cut off after "from" because only the name, outcome and duration matter here. The closing
  // bracket is missed on purpose; the next expectation covers a whole title with its start time.
  expect_eq(occurrences(html, "<title>fixture::sleeps_150ms (passed, 150.3 ms from "), 1u);
  expect_eq(occurrences(html, "<title>fixture::passes (passed, 200 \u00b5s from 0.001 s)</title>"),
            1u);
  expect_eq(occurrences(html, "<title>fixture::crashes_the_runner (crashed, 3 ms from "), 1u);
}

// The tiles add up to the 24 checks: 10 + 8 + 1 + 1 + 2 + 1 + 1. The seed is the largest 64-bit
// unsigned value, which a signed type or a double could not carry through unchanged.
VELK_CHECK("ci::visual::html_report::summary_counts_and_facts") {
  const std::string html = write_html_report(fixture_like_run());
  for (const char* part : {
           "<span class=\"count p\">10 passed</span>",
           "<span class=\"count f\">8 failed</span>",
           "<span class=\"count c\">1 crashed</span>",
           "<span class=\"count t\">1 timed out</span>",
           "<span class=\"count i\">2 ignored</span>",
           "<span class=\"count m\">1 measured</span>",
           "<span class=\"count n\">1 not run</span>",
           "<tr><td>checks</td><td>24</td></tr>",
           "<tr><td>threads</td><td>4</td></tr>",
           "<tr><td>most running at once</td><td>4</td></tr>",
           "<tr><td>shard</td><td>2 of 3 (index 1)</td></tr>",
           "<tr><td>shuffle seed</td><td>18446744073709551615</td></tr>",
           "<div class=\"incident\">runner process 2 of 3 (3 checks asked) killed by signal "
           "SIGKILL</div>",
       }) {
    expect_contains(html, part);
  }
}

VELK_CHECK("ci::visual::html_report::bars_span_their_times") {
  const std::string html =
      write_html_report(run_of({check_at("first", CheckOutcome::Passed, 0, 0.25),
                                check_at("second", CheckOutcome::Passed, 0.5, 1)},
                               1));
  // 56 pixels of labels, then 1100 pixels for the second the run took; one lane.
  expect_contains(html, "<rect x=\"56\" y=\"22\" width=\"275\" ");
  // Starts at 56 + 0.5 * 1100 = 606 and is 0.5 * 1100 = 550 wide. It has the same y as the first
  // bar, since the first ended at 0.25 and left the lane free.
  expect_contains(html, "<rect x=\"606\" y=\"22\" width=\"550\" ");
}

VELK_CHECK("ci::visual::html_report::empty_run") {
  const std::string html = write_html_report(RunRecords{});
  expect_starts_with(html, "<!DOCTYPE html>\n");
  expect_ends_with(html, "</body></html>\n");
  expect_eq(occurrences(html, "<p>No check ran.</p>"), 2u);
  expect_eq(occurrences(html, "<svg"), 0u);
  // The passed tile is written even at zero, while ignored, measured and not run checks get a tile
  // only when there are some.
  expect_contains(html, "<span class=\"count p\">0 passed</span>");
  expect_contains(html, "<h2>Failures</h2>\n<p>None.</p>");
  expect_eq(html.find("Did not run"), std::string::npos);
}

VELK_CHECK("ci::visual::html_report::self_contained") {
  const std::string html = write_html_report(fixture_like_run());
  for (const char* fetch : {"<script", "<link", "src=", "url(", "@import", "http://", "https://"}) {
    const std::size_t at = html.find(fetch);
    // The SVG namespace is a name, not an address anything is fetched from.
    if (at != std::string::npos) {
      // `xmlns="` is 7 characters long, so the comparison starts 7 before the match and covers 33
      // characters, attribute name and namespace together. Of the listed fragments only the plain
      // "http" one can match in that place; any other that is found fails here.
      expect_eq(html.compare(at - 7, 33, "xmlns=\"http://www.w3.org/2000/svg"), 0, fetch);
      // One occurrence is the namespace itself, so a second would be a real address.
      expect_eq(occurrences(html, fetch), 1u, fetch);
    }
  }
}

VELK_CHECK("ci::visual::html_report::ten_thousand_checks_stay_under_three_megabytes") {
  const std::string html = write_html_report(many_checks_run(10000, 2));
  // Allows 300 bytes per check on average, the fixed parts of the page included.
  expect_lt(html.size(), 3'000'000u);
  expect_eq(occurrences(html, "<rect "), 10000u);
  expect_eq(occurrences(html, "<section class=\"fail\""), 10u);
  // The last check by index, which shows that the timeline is not cut short.
  expect_contains(html, "<title>many::check_09999 (");
}

VELK_CHECK("ci::visual::slowest_checks::longest_first_ties_in_input_order_ignored_left_out") {
  const RunRecords run = run_of({
      check_at("a", CheckOutcome::Passed, 0, 1),
      check_at("b", CheckOutcome::Ignored, 0, 9),
      check_at("c", CheckOutcome::Failed, 1, 4),
      check_at("d", CheckOutcome::Passed, 2, 3),
      check_at("e", CheckOutcome::TimedOut, 0, 3),
      check_at("f", CheckOutcome::Passed, 5, 4),
  });
  // The durations are a 1, c 3, d 1, e 3, and f 0 because its end lies before its start. So c and
  // e lead in the run's order, a and d follow, and f comes last but is not left out; b is ignored
  // and missing despite its 9 seconds.
  expect_eq(slowest_checks(run, 20), std::vector<std::size_t>{2, 4, 0, 3, 5});
  expect_eq(slowest_checks(run, 2), std::vector<std::size_t>{2, 4});
  // Asking for none, or for more than there are, is valid: the count is capped at the number of
  // checks that ran.
  expect_true(slowest_checks(run, 0).empty());
  expect_true(slowest_checks(RunRecords{}, 20).empty());
}

VELK_CHECK("ci::visual::slowest_checks::chart_shows_twenty_with_the_longest_full") {
  const std::string html = write_html_report(many_checks_run(1000, 3));
  const std::size_t chart = html.find("<div class=\"slow\">");
  // The position is used as an offset into the page next, so it must have been found.
  assert_ne(chart, std::string::npos);
  // The rows hold spans and links but no `<div>`, so the first closing tag after the chart's start
  // is its own. The view points into `html`, which has to outlive it.
  const std::string_view rows(html.data() + chart, html.find("</div>", chart) - chart);
  expect_eq(occurrences(rows, "<span class=\"nm\""), kSlowestShown);
  expect_eq(occurrences(rows, "style=\"width:100%\""), 10u, "ten checks share the longest time");
}

}  // namespace
}  // namespace velk::visual
