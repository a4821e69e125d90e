/*
 * Checks how standard error is split into the fault reports of threads and the text left over.
 * Each case gives the input, the expected reports in order of appearance and the expected rest, so
 * a byte that is lost or lands on the wrong side shows up in one of the two comparisons.
 */
#include "protocol/fault_reports.h"

#include <velk/velk.h>

#include <string>
#include <utility>
#include <vector>

namespace velk::ci {
namespace {

// The leading line feed is part of the report: it is expected in the report's text and not in the
// rest.
const std::string kHead = "\nthread 'mod::check' (41) panicked at src/a.cpp:3:5:\n";
const std::string kHint =
    "note: run with `VELK_BACKTRACE=1` environment variable to display a backtrace\n";

// `reports` holds pairs of thread name and full report text, the head and any closing note
// included.
struct Case {
  const char* name;
  std::string stderr_text;
  std::vector<std::pair<std::string, std::string>> reports;
  std::string rest;
};

// A backtrace ends with a note of its own, which still belongs to the report; "after" on the next
// line does not.
const std::string kBacktrace =
    "stack backtrace:\n   0: f\n             at src/a.cpp:3\n"
    "note: Some details are omitted, run with `VELK_BACKTRACE=full` for a verbose "
    "backtrace.\n";
const std::string kOther = "\nthread 'b' (42) panicked at src/b.cpp:1:1:\nsecond\n";

// Each report is taken with its thread; the rest of standard error is left.
const Case kCases[] = {
    {"nothing_but_printing", "via cerr\n", {}, "via cerr\n"},
    {"a_report_ended_by_its_note_text_around_it",
     "before\n" + kHead + "boom\n" + kHint + "after\n",
     {{"mod::check", kHead + "boom\n" + kHint}},
     "before\nafter\n"},
    {"a_message_of_several_lines_ended_by_a_backtrace",
     kHead + "left: 1\n right: 2\n" + kBacktrace + "after\n",
     {{"mod::check", kHead + "left: 1\n right: 2\n" + kBacktrace}},
     "after\n"},
    {"a_report_without_a_note_ends_at_the_next_report",
     kHead + "one\n" + kOther,
     {{"mod::check", kHead + "one\n"}, {"b", kOther}},
     ""},
    {"or_at_a_blank_line",
     kHead + "one\n\nlater\n",
     {{"mod::check", kHead + "one\n"}},
     "\nlater\n"},
    {"a_report_at_the_very_start_without_its_blank_line",
     "thread 'x' (7) panicked at f:1:1:\nm\n",
     {{"x", "\nthread 'x' (7) panicked at f:1:1:\nm\n"}},
     ""},
    {"a_name_holding_the_words_of_a_head",
     "\nthread 'a' (1) panicked' (9) panicked at f:1:1:\nm\n",
     {{"a' (1) panicked", "\nthread 'a' (1) panicked' (9) panicked at f:1:1:\nm\n"}},
     ""},
    {"no_id_is_no_head",
     "thread 'a' () panicked at f:1:1:\nm\n",
     {},
     "thread 'a' () panicked at f:1:1:\nm\n"},
};

// A report that opens the input without its blank line is given one, so its text is one byte
// longer than what was read.
VELK_CHECK_CASES("ci::protocol::fault_reports::split", kCases, [](const Case& c) {
  const SplitStandardError split = split_fault_reports(c.stderr_text);
  std::vector<std::pair<std::string, std::string>> reports;
  for (const FaultReport& report : split.reports) reports.emplace_back(report.thread, report.text);
  expect_eq(reports, c.reports);
  expect_eq(split.rest, c.rest);
});

}  // namespace
}  // namespace velk::ci
