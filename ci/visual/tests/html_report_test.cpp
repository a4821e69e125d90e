#include "ci/visual/html_report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ci/visual/slowest_chart.h"
#include "ci/visual/tests/sample_runs.h"
#include "text/utf8.h"

namespace velk::visual {
namespace {

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The values of every `attribute="..."` in the text, after `prefix` inside the quotes.
std::set<std::string> attribute_values(std::string_view text, std::string_view attribute) {
  std::set<std::string> values;
  const std::string key = std::string(attribute) + "=\"";
  for (auto at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
    const auto begin = at + key.size();
    values.emplace(text.substr(begin, text.find('"', begin) - begin));
  }
  return values;
}

TEST(HtmlReport, EscapesNamesMessagesAndOutput) {
  RunRecords run = run_of({
      check_at("a<b>&\"c\"", CheckOutcome::Failed, 0, 1, "left < right & \"so\"",
               "</pre><script>alert(1)</script>\n\xFF\x1b[0m\n"),
      check_at("ok<1>", CheckOutcome::Passed, 0, 0.5),
  });
  run.stopped = "RUNNER <crashed> & stopped";
  const std::string html = write_html_report(run);
  EXPECT_TRUE(is_valid_utf8(html));
  for (const char* escaped : {
           "a&lt;b&gt;&amp;&quot;c&quot;",
           "left &lt; right &amp; &quot;so&quot;",
           "&lt;/pre&gt;&lt;script&gt;alert(1)&lt;/script&gt;\n\xEF\xBF\xBD\xE2\x90\x9B[0m\n",
           "ok&lt;1&gt;",
           "RUNNER &lt;crashed&gt; &amp; stopped",
       }) {
    EXPECT_NE(html.find(escaped), std::string::npos) << escaped;
  }
  for (const char* raw : {"a<b>", "<script>", "ok<1>", "<crashed>", "\x1b"}) {
    EXPECT_EQ(html.find(raw), std::string::npos) << raw;
  }
  // The line feed after <pre> is the one a parser drops, so the output's own lines all stay.
  EXPECT_NE(html.find("<pre>\n&lt;/pre&gt;"), std::string::npos);
}

TEST(HtmlReport, EveryFailureHasDetailsItsBarLinksTo) {
  const RunRecords run = fixture_like_run();
  const std::string html = write_html_report(run);

  std::set<std::string> expected_anchors;
  for (std::size_t i = 0; i < run.checks.size(); ++i) {
    if (ci::failed_while_running(run.checks[i].outcome)) {
      expected_anchors.insert("c" + std::to_string(i));
    }
  }
  ASSERT_EQ(expected_anchors.size(), 10u);
  EXPECT_EQ(attribute_values(html, "id"), expected_anchors);
  std::set<std::string> links;
  for (const std::string& href : attribute_values(html, "href")) links.insert(href.substr(1));
  EXPECT_EQ(links, expected_anchors);
  EXPECT_EQ(occurrences(html, "<section class=\"fail\""), 10u);
  EXPECT_EQ(occurrences(html, "\"><rect "), 10u) << "each failure's bar inside its link";
}

TEST(HtmlReport, OneBarPerCheckThatRanAndIgnoredOnlyListed) {
  const RunRecords run = fixture_like_run();
  const std::string html = write_html_report(run);
  EXPECT_EQ(occurrences(html, "<rect "), run.checks.size() - 3);
  EXPECT_EQ(occurrences(html, "<title>fixture::ignored"), 0u);
  EXPECT_EQ(occurrences(html, "<title>fixture::never_reported"), 0u);
  for (const char* item : {
           "<li><span class=\"tag i\">ignored</span>fixture::ignored</li>",
           "<li><span class=\"tag i\">ignored</span>fixture::ignored_slow</li>",
           "<li><span class=\"tag n\">not run</span>fixture::never_reported: the runner finished "
           "without reporting it</li>",
       }) {
    EXPECT_EQ(occurrences(html, item), 1u) << item;
  }
  EXPECT_NE(html.find("<summary>3 checks ignored or not run</summary>"), std::string::npos);
  EXPECT_EQ(occurrences(html, "<title>fixture::sleeps_150ms (passed, 150.3 ms from "), 1u);
  EXPECT_EQ(occurrences(html, "<title>fixture::passes (passed, 200 \u00b5s from 0.001 s)</title>"),
            1u);
  EXPECT_EQ(occurrences(html, "<title>fixture::crashes_the_runner (crashed, 3 ms from "), 1u);
}

TEST(HtmlReport, SummaryCountsAndFacts) {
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
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
}

TEST(HtmlReport, BarsSpanTheirTimes) {
  const std::string html =
      write_html_report(run_of({check_at("first", CheckOutcome::Passed, 0, 0.25),
                                check_at("second", CheckOutcome::Passed, 0.5, 1)},
                               1));
  // 56 pixels of labels, then 1100 pixels for the second the run took; one lane.
  EXPECT_NE(html.find("<rect x=\"56\" y=\"22\" width=\"275\" "), std::string::npos);
  EXPECT_NE(html.find("<rect x=\"606\" y=\"22\" width=\"550\" "), std::string::npos);
}

TEST(HtmlReport, EmptyRun) {
  const std::string html = write_html_report(RunRecords{});
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(html.ends_with("</body></html>\n"));
  EXPECT_EQ(occurrences(html, "<p>No check ran.</p>"), 2u);
  EXPECT_EQ(occurrences(html, "<svg"), 0u);
  EXPECT_NE(html.find("<span class=\"count p\">0 passed</span>"), std::string::npos);
  EXPECT_NE(html.find("<h2>Failures</h2>\n<p>None.</p>"), std::string::npos);
  EXPECT_EQ(html.find("Did not run"), std::string::npos);
}

TEST(HtmlReport, SelfContained) {
  const std::string html = write_html_report(fixture_like_run());
  for (const char* fetch : {"<script", "<link", "src=", "url(", "@import", "http://", "https://"}) {
    const std::size_t at = html.find(fetch);
    // The SVG namespace is a name, not an address anything is fetched from.
    if (at != std::string::npos) {
      EXPECT_EQ(html.compare(at - 7, 33, "xmlns=\"http://www.w3.org/2000/svg"), 0) << fetch;
      EXPECT_EQ(occurrences(html, fetch), 1u) << fetch;
    }
  }
}

TEST(HtmlReport, TenThousandChecksStayUnderThreeMegabytes) {
  const std::string html = write_html_report(many_checks_run(10000, 2));
  EXPECT_LT(html.size(), 3'000'000u);
  EXPECT_EQ(occurrences(html, "<rect "), 10000u);
  EXPECT_EQ(occurrences(html, "<section class=\"fail\""), 10u);
  EXPECT_NE(html.find("<title>many::check_09999 ("), std::string::npos);
}

TEST(SlowestChecks, LongestFirstTiesInInputOrderIgnoredLeftOut) {
  const RunRecords run = run_of({
      check_at("a", CheckOutcome::Passed, 0, 1),
      check_at("b", CheckOutcome::Ignored, 0, 9),
      check_at("c", CheckOutcome::Failed, 1, 4),
      check_at("d", CheckOutcome::Passed, 2, 3),
      check_at("e", CheckOutcome::TimedOut, 0, 3),
      check_at("f", CheckOutcome::Passed, 5, 4),
  });
  EXPECT_EQ(slowest_checks(run, 20), (std::vector<std::size_t>{2, 4, 0, 3, 5}));
  EXPECT_EQ(slowest_checks(run, 2), (std::vector<std::size_t>{2, 4}));
  EXPECT_TRUE(slowest_checks(run, 0).empty());
  EXPECT_TRUE(slowest_checks(RunRecords{}, 20).empty());
}

TEST(SlowestChecks, ChartShowsTwentyWithTheLongestFull) {
  const std::string html = write_html_report(many_checks_run(1000, 3));
  const std::size_t chart = html.find("<div class=\"slow\">");
  ASSERT_NE(chart, std::string::npos);
  const std::string_view rows(html.data() + chart, html.find("</div>", chart) - chart);
  EXPECT_EQ(occurrences(rows, "<span class=\"nm\""), kSlowestShown);
  EXPECT_EQ(occurrences(rows, "style=\"width:100%\""), 10u) << "ten checks share the longest time";
}

}  // namespace
}  // namespace velk::visual
