#include "runner/run/exit_guard.h"

#include <gtest/gtest.h>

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
