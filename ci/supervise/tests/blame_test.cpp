#include "ci/supervise/blame.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

SessionEnd died(std::vector<std::string> running, std::string stderr_text, ExitState exit) {
  SessionEnd end;
  end.kind = SessionEnd::Kind::Died;
  end.running = std::move(running);
  end.stderr_text = std::move(stderr_text);
  end.exit = exit;
  return end;
}

// No check had its result in the process.
bool none(std::string_view) { return false; }

constexpr ExitState kSegv{true, 11};
constexpr ExitState kStatus101{false, 101};

TEST(Blame, TheCrashLineNamesTheCulpritAmongRunningChecks) {
  const Blame blame = assign_blame(
      died({"a::one", "a::crash", "a::two"},
           "\nthread 'a::crash' (9) crashed with signal SIGSEGV (invalid memory reference)\n",
           kSegv),
      none);
  EXPECT_EQ(blame.culprit, "a::crash");
  EXPECT_EQ(blame.message, "crashed with signal SIGSEGV (invalid memory reference)");
  EXPECT_TRUE(blame.suspects.empty());
}

TEST(Blame, ACrashLineMayNameACheckThatHadFinishedInThatProcess) {
  // A thread the finished check started crashed while another check ran.
  SessionEnd end = died(
      {"a::running"},
      "\nthread 'a::done' (9) crashed with signal SIGSEGV (invalid memory reference)\n", kSegv);
  EXPECT_EQ(assign_blame(end, none).culprit, "a::running");
  const auto done = [](std::string_view name) { return name == "a::done"; };
  EXPECT_EQ(assign_blame(end, done).culprit, "a::done");
}

TEST(Blame, TheExitLineNarrowsTheSuspects) {
  const std::string one =
      "error: the process was ended by exit() while tests were running: a::exits\n";
  const Blame culprit = assign_blame(died({"a::exits", "a::other"}, one, kStatus101), none);
  EXPECT_EQ(culprit.culprit, "a::exits");
  EXPECT_EQ(culprit.message, "ended the runner by exit() during the run");

  const std::string two =
      "error: the process was ended by exit() while tests were running: a::exits, a::other\n";
  const Blame suspects =
      assign_blame(died({"a::exits", "a::other", "a::third"}, two, kStatus101), none);
  EXPECT_FALSE(suspects.culprit.has_value());
  EXPECT_EQ(suspects.suspects, (std::vector<std::string>{"a::exits", "a::other"}));
}

TEST(Blame, WithoutWordsEveryRunningCheckIsSuspectAndASingleOneIsTheCulprit) {
  const Blame many = assign_blame(died({"a::one", "a::two"}, "", kSegv), none);
  EXPECT_FALSE(many.culprit.has_value());
  EXPECT_EQ(many.suspects, (std::vector<std::string>{"a::one", "a::two"}));

  // A crash line naming a thread that is no running check (one the check started) says nothing.
  const Blame alone = assign_blame(
      died({"a::one"}, "thread '<unnamed>' (3) crashed with signal SIGSEGV (x)\n", kSegv), none);
  EXPECT_EQ(alone.culprit, "a::one");
  EXPECT_EQ(alone.message, "ended the runner (killed by signal SIGSEGV)");

  const Blame nobody = assign_blame(died({}, "", kStatus101), none);
  EXPECT_FALSE(nobody.culprit.has_value());
  EXPECT_TRUE(nobody.suspects.empty());
}

}  // namespace
}  // namespace velk::ci
