#include "runner/run/exit_guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/faults/check_context.h"

namespace velk {
namespace {

TEST(ExitGuard, TheErrorLineNamesEveryRunningCheck) {
  EXPECT_EQ(exit_during_run_line("exit()", {"a::one"}),
            "error: the process was ended by exit() while tests were running: a::one\n");
  EXPECT_EQ(exit_during_run_line("quick_exit()", {"a::one", "b::two"}),
            "error: the process was ended by quick_exit() while tests were running: a::one, "
            "b::two\n");
  EXPECT_EQ(exit_during_run_line("exit()", {}),
            "error: the process was ended by exit() while tests were running\n");
}

TEST(ExitGuard, TheCallerLineNamesTheCheck) {
  EXPECT_EQ(exit_caller_line("exit()", "a::done"),
            "error: exit() was called on a thread of test a::done\n");
}

// The exiting thread works for a check when it runs in that check's context: the check's own
// thread, or one it started, also after the check's end. Its line follows the running checks'
// unless that check is the only one running.
TEST(ExitGuardDeathTest, AnExitOnACheckThreadNamesItsCheckUnlessItIsTheOnlyOneRunning) {
  struct Case {
    std::vector<const char*> running;
    std::optional<const char*> caller;  // the check the exiting thread works for
    const char* stderr_pattern;
  };
  const Case cases[] = {
      {{"m::innocent"},
       "m::done",
       "^error: the process was ended by exit\\(\\) while tests were running: m::innocent\n"
       "error: exit\\(\\) was called on a thread of test m::done\n$"},
      {{"m::one", "m::two"},
       "m::two",
       "running: m::one, m::two\nerror: exit\\(\\) was called on a thread of test m::two\n$"},
      {{}, "m::done", "running\nerror: exit\\(\\) was called on a thread of test m::done\n$"},
      {{"m::exits"}, "m::exits", "running: m::exits\n$"},
      {{"m::one", "m::two"}, std::nullopt, "running: m::one, m::two\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stderr_pattern);
    EXPECT_EXIT(
        {
          arm_exit_guard();
          for (const char* name : c.running) exit_guard_check_started(name);
          const auto context = std::make_shared<CheckContext>(false, c.caller.value_or(""));
          if (c.caller) set_thread_check_context(context.get());
          std::exit(0);
        },
        testing::ExitedWithCode(101), c.stderr_pattern);
  }
}

// The guard is process-wide: a death test's child arms it and exits as a check would.
TEST(ExitGuardDeathTest, AnExitWhileArmedEndsWithStatus101) {
  for (const bool quick : {false, true}) {
    EXPECT_EXIT(
        {
          arm_exit_guard();
          exit_guard_check_started("m::exits");
          if (quick) std::quick_exit(0);
          std::exit(0);
        },
        testing::ExitedWithCode(101),
        "ended by (quick_)?exit\\(\\) while tests were running: m::exits");
  }
}

TEST(ExitGuardDeathTest, AnExitAfterDisarmingIsLeftAlone) {
  EXPECT_EXIT(
      {
        arm_exit_guard();
        exit_guard_check_started("m::exits");
        exit_guard_check_finished("m::exits");
        disarm_exit_guard();
        std::exit(3);
      },
      testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace velk
