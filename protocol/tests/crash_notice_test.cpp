#include "protocol/crash_notice.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

TEST(CrashNotice, NamesTheCrashingThreadAndItsSignal) {
  const auto notices = find_crash_notices(
      "noise\n"
      "\nthread 'a::segfault' (4242) crashed with signal SIGSEGV (invalid memory reference)\n"
      "thread 'odd' (1) name' (77) crashed with signal SIGABRT (aborted)\n"
      "thread 'a::b' (x) crashed with signal SIGBUS (bus error)\n"
      "thread 'a::b' (12) panicked at src/a.cpp:1:2:\n");
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].check, "a::segfault");
  EXPECT_EQ(notices[0].signal, "SIGSEGV");
  EXPECT_EQ(notices[0].description, "invalid memory reference");
  // A name that holds "' (" itself is read from the right.
  EXPECT_EQ(notices[1].check, "odd' (1) name");
  EXPECT_EQ(notices[1].signal, "SIGABRT");
}

TEST(ExitNotice, ListsTheChecksThatWereRunning) {
  const auto one = find_exit_notice(
      "error: the process was ended by exit() while tests were running: a::exits\n");
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->call, "exit()");
  EXPECT_EQ(one->running, std::vector<std::string>{"a::exits"});
  const auto two = find_exit_notice(
      "x\nerror: the process was ended by quick_exit() while tests were running: a::one, b::two");
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->call, "quick_exit()");
  EXPECT_EQ(two->running, (std::vector<std::string>{"a::one", "b::two"}));
  const auto none =
      find_exit_notice("error: the process was ended by exit() while tests were running\n");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->running.empty());
  EXPECT_FALSE(find_exit_notice("error: Broken pipe (os error 32)\n").has_value());
}

TEST(ExitNotice, TheLineAfterItNamesTheCheckWhoseThreadCalledExit) {
  const std::string exited =
      "error: the process was ended by exit() while tests were running: a::innocent\n";
  struct Case {
    std::string stderr_text;
    std::optional<std::string> caller;
  };
  const Case cases[] = {
      {exited + "error: exit() was called on a thread of test a::done\n", "a::done"},
      // The name runs to the end of the line, whatever it holds.
      {exited + "error: exit() was called on a thread of test a::odd, name: x", "a::odd, name: x"},
      {"error: the process was ended by quick_exit() while tests were running\n"
       "error: quick_exit() was called on a thread of test a::done\n",
       "a::done"},
      {exited, std::nullopt},
      // Only the line right after the exit line, and only for the same call.
      {"error: exit() was called on a thread of test a::printed\n" + exited, std::nullopt},
      {exited + "noise\nerror: exit() was called on a thread of test a::late\n", std::nullopt},
      {exited + "error: quick_exit() was called on a thread of test a::other\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stderr_text);
    const std::optional<ExitNotice> notice = find_exit_notice(c.stderr_text);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->caller, c.caller);
  }
  EXPECT_FALSE(find_exit_notice("error: exit() was called on a thread of test a::done\n"));
}

}  // namespace
}  // namespace velk::ci
