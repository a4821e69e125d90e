/*
 * Pins the text signal_name gives for standard signals, for real-time signals and for numbers that
 * are neither.
 */
#include "ci/supervise/signal_name.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

namespace velk::ci {
namespace {

TEST(SignalName, NamesEveryStandardSignal) {
  const std::pair<int, std::string> cases[] = {
      {SIGHUP, "SIGHUP"},   {SIGSEGV, "SIGSEGV"},     {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
      {SIGALRM, "SIGALRM"}, {SIGCHLD, "SIGCHLD"},     {SIGXFSZ, "SIGXFSZ"}, {SIGPWR, "SIGPWR"},
      {SIGSYS, "SIGSYS"},   {SIGSTKFLT, "SIGSTKFLT"},
  };
  for (const auto& [number, name] : cases) EXPECT_EQ(signal_name(number), name) << number;
  // The sweep over 1 to 31 asks only for the upper-case prefix, which the "signal 5" form lacks.
  for (int number = 1; number < 32; ++number) {
    EXPECT_TRUE(signal_name(number).starts_with("SIG")) << number;
  }
}

TEST(SignalName, CountsRealTimeSignalsFromTheFirstAProgramCanUse) {
  // In glibc SIGRTMIN is read at run time, because the library keeps the first real-time signals
  // for itself.
  EXPECT_EQ(signal_name(SIGRTMIN), "SIGRTMIN");
  EXPECT_EQ(signal_name(SIGRTMIN + 3), "SIGRTMIN+3");
}

TEST(SignalName, GivesTheNumberOfWhatIsNoSignal) {
  EXPECT_EQ(signal_name(0), "signal 0");
  EXPECT_EQ(signal_name(200), "signal 200");
}

}  // namespace
}  // namespace velk::ci
