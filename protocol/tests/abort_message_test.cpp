/*
 * Checks the three readers of abort reports in a check's printed text: the message of the abort
 * that failed a check, the list of failed expectations with their positions, and the count in the
 * runner's closing message. The first two are given whole outputs put together from shared heads
 * and notes, so ordinary printing, reports of other threads and cut-off heads stand around the
 * wanted text. Each table pairs an input with the exact expected result, and one more check feeds
 * a very long line.
 */
#include "protocol/abort_message.h"

#include <velk/velk.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velk::ci {
namespace {

// The quoted thread name is the same "mod::check" that the checks below pass as the name to look
// for. The leading line feed ends whatever was printed before, so the head starts a line of its
// own.
const std::string kHead = "\nthread 'mod::check' (41) panicked at src/a.cpp:3:5:\n";
// This line closes a report's message and must not appear in the expected text.
const std::string kNote =
    "note: run with `VELK_BACKTRACE=1` environment variable to display a backtrace\n";

// An empty `expected` means that no report was found, as for a head that is cut off before its
// message.
struct MessageCase {
  const char* name;
  std::string output;
  std::string expected;
};

// The message of the report that failed the check, out of everything the check printed.
const MessageCase kMessageCases[] = {
    {"no_report", "just printing\n", ""},
    {"one_line_before_the_note", "before\n" + kHead + "plain exception\n" + kNote,
     "plain exception"},
    {"several_lines", kHead + "assertion `left == right` failed\n  left: 1\n right: 2\n" + kNote,
     "assertion `left == right` failed\n  left: 1\n right: 2"},
    {"before_a_backtrace", kHead + "boom\nstack backtrace:\n   0: f\n", "boom"},
    {"a_later_report_has_no_note", kHead + "first\n" + kNote + kHead + "second\n", "second"},
    {"the_checks_own_thread_wins_over_a_thread_it_started",
     kHead + "own\n" + kNote + "\nthread '<unnamed>' (42) panicked at src/b.cpp:1:1:\nchild\n",
     "own"},
    {"else_a_started_threads_report",
     "\nthread '<unnamed>' (42) panicked at src/b.cpp:1:1:\nchild\n" + kNote, "child"},
    {"a_line_that_only_mentions_the_words", "it ) panicked at nothing\n", ""},
    {"a_head_cut_off_at_the_end", "\nthread 'mod::check' (41) panicked at src/a.cpp", ""},
    {"words_of_a_head_inside_a_heads_line",
     "thread 'mod::check' (41) panicked at a thread 'b' (1) panicked at c\nmine\n", "mine"},
};

// The name decides between reports: one from the thread called "mod::check" is preferred even when
// another thread's report comes later, and among its own the last one counts, so "first" followed
// by "second" gives "second".
VELK_CHECK_CASES("ci::protocol::abort_message::message_in_output", kMessageCases,
                 [](const MessageCase& c) {
                   expect_eq(abort_message_in_output(c.output, "mod::check"), c.expected);
                 });

// A check may print anything, all of it on one line: a 4 MiB line of report heads is read in one
// pass (searching the line again from each of its heads took minutes).
VELK_CHECK("ci::protocol::abort_message::long_line_of_report_heads_is_read_once") {
  // One head is 37 bytes, so the loop stops after 113360 copies, at 4194320 bytes, without a
  // single line feed among them.
  std::string output;
  while (output.size() < (std::size_t{4} << 20)) output += "thread 'mod::check' (41) panicked at ";
  // The first line feed ends the long line, so the message is just the line after it, although
  // that line holds thousands of heads.
  output += "\nthe message\n";
  expect_eq(abort_message_in_output(output, "mod::check"), "the message");
}

// Unlike kHead this has no line feed before it and no position after it, so each case can choose
// both, including a position cut off in the middle.
const std::string kExpectationHead = "thread 'mod::check' (41) panicked at ";

// `expected` pairs each position, without the colon that ends the head's line, with the message
// below it.
struct ExpectationsCase {
  const char* name;
  std::string output;
  std::vector<ReportedExpectation> expected;
};

// Each expectation's report with its position, in the order they were written.
const ExpectationsCase kExpectationsCases[] = {
    {"no_report", "just printing\n", {}},
    {"two_the_first_with_the_note_the_second_with_what_the_check_printed_next",
     "\n" + kExpectationHead +
         "src/a.cpp:18:18:\nexpectation `left == right` failed\n  left: 2\n right: 3\n" + kNote +
         "\n" + kExpectationHead + "src/a.cpp:19:20:\nexpectation failed: second\nwent on\n",
     {{"src/a.cpp:18:18", "expectation `left == right` failed\n  left: 2\n right: 3"},
      {"src/a.cpp:19:20", "expectation failed: second\nwent on"}}},
    {"an_aborts_report_is_no_expectation",
     "\n" + kExpectationHead + "src/a.cpp:3:5:\nexpectation `x` failed\n\n" + kExpectationHead +
         "src/a.cpp:4:5:\nassertion failed: stopped here\n",
     {{"src/a.cpp:3:5", "expectation `x` failed"}}},
    {"a_started_threads_before_a_backtrace",
     "\nthread '<unnamed>' (42) panicked at src/b.cpp:29:42:\nexpectation `left < right` "
     "failed: from the worker\nstack backtrace:\n   0: f\n",
     {{"src/b.cpp:29:42", "expectation `left < right` failed: from the worker"}}},
    {"a_report_right_after_a_reports_message",
     kExpectationHead + "a:1:1:\nexpectation failed: one\n" + kExpectationHead +
         "a:2:1:\nexpectation failed: two",
     {{"a:1:1", "expectation failed: one"}, {"a:2:1", "expectation failed: two"}}},
    {"a_head_cut_off_or_with_no_message",
     kExpectationHead + "a:1:1:\n" + kExpectationHead + "a:2",
     {}},
    {"a_line_that_only_mentions_the_words", "expectation ) panicked at x:\nexpectation\n", {}},
};

// No check name is passed here, so a report from an unnamed started thread counts as well. A
// message with no note after it runs on until a blank line, the next head or the end of the
// output, which is why "went on" belongs to the second expectation.
VELK_CHECK_CASES("ci::protocol::abort_message::failed_expectations_in_output", kExpectationsCases,
                 [](const ExpectationsCase& c) {
                   expect_eq(failed_expectations_in_output(c.output), c.expected);
                 });

// An empty `count` means that the message is not a count at all, which is different from a count
// of zero.
struct CountCase {
  const char* name;
  const char* message;
  std::optional<unsigned long long> count;
};

// Only the runner's own count message is a count.
const CountCase kCountCases[] = {
    {"one", "1 expectation failed", 1},
    {"two", "2 expectations failed", 2},
    {"seven", "7 expectations failed", 7},
    {"one_in_the_plural", "1 expectations failed", std::nullopt},
    {"two_in_the_singular", "2 expectation failed", std::nullopt},
    {"no_number", "expectations failed", std::nullopt},
    {"negative", "-2 expectations failed", std::nullopt},
    {"more_after_it", "2 expectations failed: more", std::nullopt},
    {"an_assertion", "assertion failed: stopped here", std::nullopt},
    {"empty", "", std::nullopt},
    {"too_large", "99999999999999999999999 expectations failed", std::nullopt},
};

// The whole message must match, with the noun agreeing with the number: "1 expectation failed" is
// 1, but "1 expectations failed" is nothing. A number too large for unsigned long long also gives
// nothing, not a wrapped or clamped value.
VELK_CHECK_CASES("ci::protocol::abort_message::failed_expectation_count", kCountCases,
                 [](const CountCase& c) {
                   expect_eq(failed_expectation_count(c.message), c.count);
                 });

}  // namespace
}  // namespace velk::ci
