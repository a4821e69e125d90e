/*
 * Checks how notices are read from standard error when a process ends early, either by a crash
 * signal or by a call such as exit(). Crash notices come as a list with thread name, signal and
 * description. An exit notice is a single optional value holding the call, the checks that were
 * running and, if the following line tells it, the check whose thread made the call.
 */
#include "protocol/crash_notice.h"

#include <velk/velk.h>

#include <optional>
#include <string>
#include <vector>

namespace velk::ci {
namespace {

// Four lines here begin like a notice, but two count: the one with "(x)" has no numeric thread id,
// and the last reports a panic, not a signal.
VELK_CHECK("ci::protocol::crash_notice::names_the_crashing_thread_and_its_signal") {
  const auto notices = find_crash_notices(
      "noise\n"
      "\nthread 'a::segfault' (4242) crashed with signal SIGSEGV (invalid memory reference)\n"
      "thread 'odd' (1) name' (77) crashed with signal SIGABRT (aborted)\n"
      "thread 'a::b' (x) crashed with signal SIGBUS (bus error)\n"
      "thread 'a::b' (12) panicked at src/a.cpp:1:2:\n");
  // The count is asserted first because the lines below index both notices.
  assert_eq(notices.size(), 2u);
  expect_eq(notices[0].check, "a::segfault");
  expect_eq(notices[0].signal, "SIGSEGV");
  expect_eq(notices[0].description, "invalid memory reference");
  // A name that holds "' (" itself is read from the right.
  expect_eq(notices[1].check, "odd' (1) name");
  expect_eq(notices[1].signal, "SIGABRT");
}

VELK_CHECK("ci::protocol::exit_notice::lists_the_checks_that_were_running") {
  const auto one = find_exit_notice(
      "error: the process was ended by exit() while tests were running: a::exits\n");
  assert_true(one.has_value());
  expect_eq(one->call, "exit()");
  expect_eq(one->running, std::vector<std::string>{"a::exits"});
  // The notice is found after another line and without a line feed at its end; the names are split
  // at the comma and space.
  const auto two = find_exit_notice(
      "x\nerror: the process was ended by quick_exit() while tests were running: a::one, b::two");
  assert_true(two.has_value());
  expect_eq(two->call, "quick_exit()");
  expect_eq(two->running, std::vector<std::string>{"a::one", "b::two"});
  // With no names after it the line is still an exit notice, so the result is present and its list
  // is empty.
  const auto none =
      find_exit_notice("error: the process was ended by exit() while tests were running\n");
  assert_true(none.has_value());
  expect_true(none->running.empty());
  expect_eq(find_exit_notice("error: Broken pipe (os error 32)\n"), std::nullopt);
}

// This ends in a line feed, so whatever a case appends begins on the line right after the exit
// line.
const std::string kExited =
    "error: the process was ended by exit() while tests were running: a::innocent\n";

// An empty `caller` means that the notice was found but names no caller; it does not stand for a
// missing notice.
struct CallerCase {
  const char* name;
  std::string stderr_text;
  std::optional<std::string> caller;
};

// The line after the exit line names the check whose thread called exit().
const CallerCase kCallerCases[] = {
    {"named", kExited + "error: exit() was called on a thread of test a::done\n", "a::done"},
    // The name runs to the end of the line, whatever it holds.
    {"name_to_the_end_of_the_line",
     kExited + "error: exit() was called on a thread of test a::odd, name: x", "a::odd, name: x"},
    {"quick_exit",
     "error: the process was ended by quick_exit() while tests were running\n"
     "error: quick_exit() was called on a thread of test a::done\n",
     "a::done"},
    {"no_caller_line", kExited, std::nullopt},
    // Only the line right after the exit line, and only for the same call.
    {"caller_line_before", "error: exit() was called on a thread of test a::printed\n" + kExited,
     std::nullopt},
    {"caller_line_not_right_after",
     kExited + "noise\nerror: exit() was called on a thread of test a::late\n", std::nullopt},
    {"caller_line_of_another_call",
     kExited + "error: quick_exit() was called on a thread of test a::other\n", std::nullopt},
};

// Each text holds an exit line, so the notice must be there before its caller is compared.
VELK_CHECK_CASES("ci::protocol::exit_notice::caller", kCallerCases, [](const CallerCase& c) {
  const std::optional<ExitNotice> notice = find_exit_notice(c.stderr_text);
  assert_true(notice.has_value());
  expect_eq(notice->caller, c.caller);
});

// The caller line just adds to an exit line: without one before it, it yields no notice.
VELK_CHECK("ci::protocol::exit_notice::a_caller_line_alone_is_no_exit_notice") {
  expect_eq(find_exit_notice("error: exit() was called on a thread of test a::done\n"),
            std::nullopt);
}

}  // namespace
}  // namespace velk::ci
