/*
 * Checks how the end of a dead runner process is turned into blame: one culprit with a message, or
 * a list of suspects. The evidence is tried from the most exact to the least: a crash line or
 * exit-caller line naming a check, then the exit line's list of running checks, then the checks
 * known to be running. A name in the text counts only if that check was running or, by the
 * `had_result` callback, had its result in the same process. Each test builds a `SessionEnd` by
 * hand, so no process is started.
 */
#include "ci/supervise/blame.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

// Builds the end of a process that died by itself; `running` holds the checks that had started and
// not finished, and `stderr_text` is where the crash and exit lines are looked for.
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

// The flag says whether `code` is a signal number or an exit status: 11 is reported as SIGSEGV
// below, while 101 is a plain status.
constexpr ExitState kSegv{true, 11};
constexpr ExitState kStatus101{false, 101};

TEST(Blame, TheCrashLineNamesTheCulpritAmongRunningChecks) {
  const Blame blame = assign_blame(
      died({"a::one", "a::crash", "a::two"},
           "\nthread 'a::crash' (9) crashed with signal SIGSEGV (invalid memory reference)\n",
           kSegv),
      none);
  // All three checks were running, yet the named one is settled as culprit and the suspects stay
  // empty, so the other two carry no blame. The message is the crash line's text from "crashed"
  // on, without the thread's name and number.
  EXPECT_EQ(blame.culprit, "a::crash");
  EXPECT_EQ(blame.message, "crashed with signal SIGSEGV (invalid memory reference)");
  EXPECT_TRUE(blame.suspects.empty());
}

TEST(Blame, ACrashLineMayNameACheckThatHadFinishedInThatProcess) {
  // A thread the finished check started crashed while another check ran.
  SessionEnd end = died(
      {"a::running"},
      "\nthread 'a::done' (9) crashed with signal SIGSEGV (invalid memory reference)\n", kSegv);
  // With `none`, a::done is unknown to this process, so the crash line is passed over and the only
  // running check takes the blame. With `done`, the same text convicts a::done although it is not
  // in `running`.
  EXPECT_EQ(assign_blame(end, none).culprit, "a::running");
  const auto done = [](std::string_view name) { return name == "a::done"; };
  EXPECT_EQ(assign_blame(end, done).culprit, "a::done");
}

TEST(Blame, TheExitLineNarrowsTheSuspects) {
  const std::string one =
      "error: the process was ended by exit() while tests were running: a::exits\n";
  // Two checks were running, but the exit line lists only a::exits; a list of one is enough for a
  // culprit.
  const Blame culprit = assign_blame(died({"a::exits", "a::other"}, one, kStatus101), none);
  EXPECT_EQ(culprit.culprit, "a::exits");
  EXPECT_EQ(culprit.message, "ended the runner by exit() during the run");

  const std::string two =
      "error: the process was ended by exit() while tests were running: a::exits, a::other\n";
  const Blame suspects =
      assign_blame(died({"a::exits", "a::other", "a::third"}, two, kStatus101), none);
  // Two names on the exit line leave the culprit open. They still clear a::third, which was
  // running but is not listed, so only two of the three checks become suspects.
  EXPECT_FALSE(suspects.culprit.has_value());
  EXPECT_EQ(suspects.suspects, (std::vector<std::string>{"a::exits", "a::other"}));
}

// The line after the exit line names the check whose thread called exit(): a running check, or one
// that had its result and left a thread behind. A name that is neither leaves the exit line to
// narrow the suspects.
TEST(Blame, TheExitCallerIsTheCulpritWhenItRanInThatProcess) {
  const std::string caller_done =
      "error: the process was ended by exit() while tests were running: a::innocent\n"
      "error: exit() was called on a thread of test a::done\n";
  // The function's name is carried into the message, so quick_exit() here must not come out as
  // exit().
  const std::string caller_running =
      "error: the process was ended by quick_exit() while tests were running: a::one, a::two\n"
      "error: quick_exit() was called on a thread of test a::two\n";
  const auto done = [](std::string_view name) { return name == "a::done"; };
  struct Case {
    const char* what;
    std::vector<std::string> running;
    std::string stderr_text;
    HadResult had_result;
    std::optional<std::string> culprit;
    std::string message;
    std::vector<std::string> suspects;
  };
  // The wording differs from "during the run" because this check already had its result when its
  // leftover thread ended the process.
  const std::string left =
      "ended the runner by exit() on a thread it left running after its result";
  // The first and fourth cases share one text and differ only in `had_result`: a::done is the
  // culprit when it had its result there, and otherwise the single check on the exit line is. In
  // the last case a::gone is neither, and two listed names remain, so there are suspects and an
  // empty message.
  const Case cases[] = {
      {"finished caller, one running", {"a::innocent"}, caller_done, done, "a::done", left, {}},
      {"finished caller, several running",
       {"a::innocent", "a::other"},
       "error: the process was ended by exit() while tests were running: a::innocent, a::other\n"
       "error: exit() was called on a thread of test a::done\n",
       done,
       "a::done",
       left,
       {}},
      {"running caller among several",
       {"a::one", "a::two", "a::three"},
       caller_running,
       none,
       "a::two",
       "ended the runner by quick_exit() during the run",
       {}},
      {"caller unknown to the process",
       {"a::innocent"},
       caller_done,
       none,
       "a::innocent",
       "ended the runner by exit() during the run",
       {}},
      {"caller unknown, several running",
       {"a::one", "a::two", "a::three"},
       "error: the process was ended by exit() while tests were running: a::one, a::two\n"
       "error: exit() was called on a thread of test a::gone\n",
       none,
       std::nullopt,
       "",
       {"a::one", "a::two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Blame blame = assign_blame(died(c.running, c.stderr_text, kStatus101), c.had_result);
    EXPECT_EQ(blame.culprit, c.culprit);
    EXPECT_EQ(blame.message, c.message);
    EXPECT_EQ(blame.suspects, c.suspects);
  }
}

TEST(Blame, WithoutWordsEveryRunningCheckIsSuspectAndASingleOneIsTheCulprit) {
  const Blame many = assign_blame(died({"a::one", "a::two"}, "", kSegv), none);
  EXPECT_FALSE(many.culprit.has_value());
  EXPECT_EQ(many.suspects, (std::vector<std::string>{"a::one", "a::two"}));

  // A crash line naming a thread that is no running check (one the check started) says nothing.
  const Blame alone = assign_blame(
      died({"a::one"}, "thread '<unnamed>' (3) crashed with signal SIGSEGV (x)\n", kSegv), none);
  EXPECT_EQ(alone.culprit, "a::one");
  // With no usable line in the text, the message is made from the exit state instead.
  EXPECT_EQ(alone.message, "ended the runner (killed by signal SIGSEGV)");

  // Nothing was running and nothing was printed, so there is neither culprit nor suspect; a caller
  // cannot count on getting one of them.
  const Blame nobody = assign_blame(died({}, "", kStatus101), none);
  EXPECT_FALSE(nobody.culprit.has_value());
  EXPECT_TRUE(nobody.suspects.empty());
}

}  // namespace
}  // namespace velk::ci
