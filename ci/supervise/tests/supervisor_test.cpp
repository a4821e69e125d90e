// The supervision policy, from scripted runner sessions: every way a session ends, with and
// without a check to blame, before the first check, between checks and after the last result.
#include "ci/supervise/supervisor.h"

#include <gtest/gtest.h>

#include "ci/supervise/tests/scripted_launcher.h"

// The table leaves out what a case does not need: a script's end defaults to a finished runner.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace velk::ci {
namespace {

using namespace velk::ci::testing;
using Kind = SessionEnd::Kind;

// What the observer was told besides finished checks, in order.
class NoteTaker final : public RunObserver {
 public:
  // All three kinds of note share one vector, each with its own prefix, so that a case also checks
  // their order, such as a fault noted before the restart that follows it.
  std::vector<std::string> notes;

  // Run starts, finished checks and flushes are ignored: the finished checks are compared through
  // the records that supervise returns.
  void run_started(std::size_t, unsigned) override {}
  void check_finished(const CheckRecord&) override {}
  // The count in parentheses is `rerun`. When b crashes after a has passed it is 1, for c; when a
  // and b were both running and c had not started it is 3. It can be 0 although a session still
  // follows: in the SIGTSTP case b stops the runner in a session of its own, and c gets its
  // session afterwards.
  void runner_restarted(const std::string& reason, std::size_t rerun) override {
    notes.push_back("restarted: " + reason + " (" + std::to_string(rerun) + ")");
  }
  // A fault does not by itself end the run: after a death between checks the fault is noted first,
  // then the restart for the checks that are left.
  void runner_failed(const std::string& fault) override { notes.push_back("fault: " + fault); }
  // In the rows that expect this note it is the last one, as no session follows it.
  void run_stopped(const std::string& reason) override { notes.push_back("stopped: " + reason); }
  void flush_before_wait() override {}
};

// Standard error of a scripted crash. It names thread 'b', the check that is running in the
// scripts that use it, and its words from "crashed with" on come back in the expected record and
// notes.
const std::string kSegfault =
    "\nthread 'b' (9) crashed with signal SIGSEGV (invalid memory reference)\n";
// The flag tells whether the number is a signal or an exit status: {true, 11} is worded "killed by
// signal SIGSEGV", {false, 1} "exit status 1".
constexpr ExitState kSegv{true, 11};
constexpr ExitState kStatus1{false, 1};
// The status that fits a session with a failed check. One row pairs it with three passes to bring
// out the fault for a status its results do not call for.
constexpr ExitState kStatus101{false, 101};

// One row of the table: what the runner does, then what must come of it. Rows are filled by
// position, so a new field belongs at the end and needs a default; anywhere else it would shift
// the values of the existing rows.
struct Case {
  const char* title;
  // May be shorter than `sessions`: the segfault row scripts one session and expects two, and c
  // passes in the second by the launcher's default. May also be longer: the row with 10 equal
  // scripts expects two sessions, which shows that the run ends by policy and not for want of
  // scripts.
  std::vector<Script> scripts;
  // Each record as "name outcome[: message]", in the order they were made.
  std::vector<std::string> records;
  // The names each runner session was given.
  std::vector<std::vector<std::string>> sessions;
  // An empty list is an expectation too: when the runner dies before its first check nothing is
  // announced, and the reason stands in each "not run" record instead.
  std::vector<std::string> notes;
  // Set by the last two rows only. They expect a single session and no "restarted" note, even
  // where the runner crashed with c still to run.
  bool fail_fast = false;
};

// Flattens records to text so that one comparison covers a whole row and a mismatch prints
// readably. Without a message the colon is left off: "a passed", but "a failed: failed on
// purpose". Fields such as times, output and index are not compared this way.
std::vector<std::string> record_lines(const RunRecords& records) {
  std::vector<std::string> lines;
  for (const CheckRecord& record : records.checks) {
    std::string line = std::string(record.name) + " " + std::string(outcome_word(record.outcome));
    if (!record.message.empty()) line += ": " + record.message.str();
    lines.push_back(line);
  }
  return lines;
}

// The listing's order, and the first session of every row. It has to be defined above kCases,
// which copies it: objects at namespace scope in one file are initialised from top to bottom.
const std::vector<std::string> kAll{"a", "b", "c"};

// The three braces before a first step open the list of scripts, one Script and its steps. After
// the steps come the kind of end, the exit state, the standard error text, the signal and the
// check that timed out, so the timeout row writes "", 0 only to reach its "b". A script that stops
// after its steps is a runner that finished with status 0.
const Case kCases[] = {
    {"every check passes",
     {{{start("a"), pass("a"), start("b"), pass("b"), start("c"), pass("c")}}},
     {"a passed", "b passed", "c passed"},
     {kAll},
     {}},
    {"a status that its results do not call for fails the run",
     {{{start("a"), pass("a"), start("b"), pass("b"), start("c"), pass("c")},
       Kind::Finished,
       kStatus101}},
     {"a passed", "b passed", "c passed"},
     {kAll},
     {"fault: the runner ended (exit status 101) though every check it reported passed"}},
    {"checks a finished runner never reported were not run",
     {{{start("a"), pass("a")}}},
     {"a passed", "b not run: the runner finished without reporting it",
      "c not run: the runner finished without reporting it"},
     {kAll},
     {}},
    {"a crash line names the culprit; the rest run on in a new process",
     {{{start("a"), pass("a"), start("b")}, Kind::Died, kSegv, kSegfault}},
     {"a passed", "b crashed: crashed with signal SIGSEGV (invalid memory reference)", "c passed"},
     {kAll, {"c"}},
     {"restarted: b crashed with signal SIGSEGV (invalid memory reference) (1)"}},
    {"a death while one check runs blames it",
     {{{start("a"), pass("a"), start("b")}, Kind::Died, kStatus1}},
     {"a passed", "b crashed: ended the runner (exit status 1)", "c passed"},
     {kAll, {"c"}},
     {"restarted: b ended the runner (exit status 1) (1)"}},
    {"a death while several run, with no culprit named, runs each again alone",
     {{{start("a"), start("b")}, Kind::Died, kStatus1}},
     {"a passed", "b passed", "c passed"},
     {kAll, {"a"}, {"b"}, {"c"}},
     {"restarted: the runner ended (exit status 1) while 2 checks ran; each runs again alone (3)"}},
    {"a death before the first check leaves the batch not run",
     {{{}, Kind::Died, kStatus1}},
     {"a not run: the runner ended (exit status 1) before running it",
      "b not run: the runner ended (exit status 1) before running it",
      "c not run: the runner ended (exit status 1) before running it"},
     {kAll},
     {}},
    {"a death between checks fails the run and the rest run on",
     {{{start("a"), pass("a")}, Kind::Died, kStatus1}},
     {"a passed", "b passed", "c passed"},
     {kAll, {"b", "c"}},
     {"fault: the runner ended (exit status 1) between checks",
      "restarted: the runner ended (exit status 1) (2)"}},
    {"a death after the last result fails the run",
     {{{start("a"), pass("a"), start("b"), pass("b"), start("c"), pass("c")}, Kind::Died, kSegv}},
     {"a passed", "b passed", "c passed"},
     {kAll},
     {"fault: the runner ended (killed by signal SIGSEGV) after its last result"}},
    {"silence before the first check leaves the batch not run",
     {{{}, Kind::Stalled, {true, 9}}},
     {"a not run: the runner was silent for 2s before its first check and was killed",
      "b not run: the runner was silent for 2s before its first check and was killed",
      "c not run: the runner was silent for 2s before its first check and was killed"},
     {kAll},
     {}},
    {"silence between checks fails the run and the rest run on",
     {{{start("a"), pass("a")}, Kind::Stalled, {true, 9}}},
     {"a passed", "b passed", "c passed"},
     {kAll, {"b", "c"}},
     {"fault: the runner was silent for 2s between checks and was killed",
      "restarted: the runner was silent for 2s between checks; it was killed (2)"}},
    {"a check over the timeout is timed out and the rest run on",
     {{{start("a"), pass("a"), start("b")}, Kind::TimedOut, {true, 9}, "", 0, "b"}},
     {"a passed", "b timed out: timed out after 2s", "c passed"},
     {kAll, {"c"}},
     {"restarted: b timed out; the runner was killed (1)"}},
    {"the run's deadline stops the run",
     {{{start("a")}, Kind::OutOfTime, {true, 9}}},
     {"a timed out: timed out: the deadline was near"},
     {kAll},
     {"stopped: the deadline was near"}},
    {"a signal to velk-ci stops the run",
     {{{start("a"), pass("a"), start("b")}, Kind::Interrupted, {true, 9}, "", 15}},
     {"a passed", "b interrupted: interrupted by SIGTERM"},
     {kAll},
     {"stopped: velk-ci was interrupted by SIGTERM"}},
    {"a runner that cannot start leaves its batch not run",
     {{{}, Kind::CouldNotStart}},
     {"a not run: could not start the runner: No such file or directory",
      "b not run: could not start the runner: No such file or directory",
      "c not run: could not start the runner: No such file or directory"},
     {kAll},
     {}},
    {"a check that stops its runner is blamed with the signal",
     {{{start("a"), pass("a"), start("b")}, Kind::Stopped, {true, 9}, "", 19}},
     {"a passed", "b crashed: stopped the runner with signal SIGSTOP", "c passed"},
     {kAll, {"c"}},
     {"restarted: b stopped the runner with signal SIGSTOP (1)"}},
    {"a stop while several run runs each again alone, and alone the culprit is found",
     {{{start("a"), start("b")}, Kind::Stopped, {true, 9}, "", 20},
      {{start("a"), pass("a")}},
      {{start("b")}, Kind::Stopped, {true, 9}, "", 20}},
     {"a passed", "b crashed: stopped the runner with signal SIGTSTP", "c passed"},
     {kAll, {"a"}, {"b"}, {"c"}},
     {"restarted: the runner was stopped by signal SIGTSTP while 2 checks ran; each runs again "
      "alone (3)",
      "restarted: b stopped the runner with signal SIGTSTP (0)"}},
    {"a stop between checks fails the run and the rest run on",
     {{{start("a"), pass("a")}, Kind::Stopped, {true, 9}, "", 19}},
     {"a passed", "b passed", "c passed"},
     {kAll, {"b", "c"}},
     {"fault: the runner was stopped by signal SIGSTOP between checks and was killed",
      "restarted: the runner was stopped by signal SIGSTOP (2)"}},
    {"a runner that runs checks it was not asked for and dies is not restarted for ever",
     std::vector<Script>(10, Script{{start("a"), start("b")}, Kind::Died, kStatus1}),
     {"a not run: not run: the runner ended (exit status 1) again while 2 checks ran, after each "
      "had a run of its own: it runs checks it was not asked for, and the run ends",
      "b not run: not run: the runner ended (exit status 1) again while 2 checks ran, after each "
      "had a run of its own: it runs checks it was not asked for, and the run ends",
      "c not run: not run: the runner failed: the runner ended (exit status 1) again while 2 "
      "checks ran, after each had a run of its own: it runs checks it was not asked for, and the "
      "run ends"},
     {kAll, {"a"}},
     {"restarted: the runner ended (exit status 1) while 2 checks ran; each runs again alone (3)",
      "fault: the runner ended (exit status 1) again while 2 checks ran, after each had a run of "
      "its own: it runs checks it was not asked for, and the run ends",
      "stopped: the runner failed: the runner ended (exit status 1) again while 2 checks ran, "
      "after each had a run of its own: it runs checks it was not asked for, and the run ends"}},
    {"a result for a name the listing lacks fails the run and takes over no record",
     {{{start("zz"), pass("zz"), start("a"), pass("a"), start("b"), pass("b"), start("c"),
        pass("c")}}},
     {"a passed", "b passed", "c passed"},
     {kAll},
     {"fault: the runner ran zz, which its listing does not hold"}},
    {"a runner that reports a finished check again makes no progress, and is not restarted",
     {{{start("a"), pass("a")}, Kind::Died, kStatus1},
      {{start("a"), pass("a")}, Kind::Died, kStatus1}},
     {"a passed", "b not run: the runner ended (exit status 1) before running it",
      "c not run: the runner ended (exit status 1) before running it"},
     {kAll, {"b", "c"}},
     {"fault: the runner ended (exit status 1) between checks",
      "restarted: the runner ended (exit status 1) (2)", "fault: the runner reported a again"}},
    {"a crash in a check that had its record from an earlier process blames the runner",
     {{{start("a"), pass("a"), start("b"), pass("b")}, Kind::Died, kStatus1},
      {{start("b")}, Kind::Died, kSegv, kSegfault}},
     {"a passed", "b passed",
      "c not run: the runner ended (killed by signal SIGSEGV) before running it"},
     {kAll, {"c"}},
     {"fault: the runner ended (exit status 1) between checks",
      "restarted: the runner ended (exit status 1) (1)",
      "fault: the runner ended (killed by signal SIGSEGV) in b, which it was not asked to run"}},
    {"fail-fast: a check abandoned by the runner's stop is reported stopped, nothing runs again",
     {{{start("a"), start("b"), fail("a")}, Kind::Finished, kStatus101}},
     {"a failed: failed on purpose", "b interrupted: stopped: fail-fast: a did not pass",
      "c not run: not run: fail-fast: a did not pass"},
     {kAll},
     {"stopped: fail-fast: a did not pass"},
     true},
    {"fail-fast: a crash announces no restart",
     {{{start("a"), pass("a"), start("b")}, Kind::Died, kSegv, kSegfault}},
     {"a passed", "b crashed: crashed with signal SIGSEGV (invalid memory reference)",
      "c not run: not run: fail-fast: b did not pass"},
     {kAll},
     {"stopped: fail-fast: b did not pass"},
     true},
};

// Needs no state of its own; it makes each row a separate test, so that one failing row does not
// hide the others.
class SupervisorTest : public ::testing::TestWithParam<Case> {};

// What a row expects turns mainly on what was running when the session ended. One check that was
// asked for takes the blame, and the rest run on. Several with no culprit named run again alone,
// one session each. None, after some progress, is the runner's fault, and the rest run on; none
// before the first check leaves the batch not run. A deadline, an interrupt or fail-fast stops the
// run instead.
TEST_P(SupervisorTest, SettlesTheSessionsAsScripted) {
  const Case& c = GetParam();
  // Every row uses this listing, so a name it lacks, such as zz, can come only from a script.
  const std::vector<ListingEntry> checks{{"a", "a.cpp", 1}, {"b", "b.cpp", 2}, {"c", "c.cpp", 3}};
  SupervisorSettings settings;
  settings.run_command = {"runner"};
  // Shows up in the expected texts as "timed out after 2s" and "silent for 2s". Nothing waits that
  // long, since ScriptedLauncher ignores its settings and takes the end from the script.
  settings.timeout = std::chrono::seconds(2);
  // Only the reason is given here; what ends the session is the script's OutOfTime. The text is
  // expected in both the record and the "stopped" note.
  settings.run_deadline_reason = "the deadline was near";
  settings.fail_fast = c.fail_fast;
  // The launcher takes its own copy of the scripts, so using them up leaves the shared table as it
  // was.
  ScriptedLauncher launcher(c.scripts);
  NoteTaker notes;
  const RunRecords records = supervise(settings, checks, notes, launcher);
  EXPECT_EQ(record_lines(records), c.records);
  // Catches a needless, missing or misordered restart even when the records come out right. From
  // the 51st session on the launcher answers CouldNotStart, so runaway restarts would show here as
  // extra entries.
  EXPECT_EQ(launcher.sessions, c.sessions);
  EXPECT_EQ(notes.notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(Sessions, SupervisorTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, which rules out the titles. The index counts from 0, so the
                           // timeout row is case_11, and inserting a row renumbers those below it.
                           return "case_" + std::to_string(info.index);
                         });

// Looks at fields that the table's text comparison leaves out. The runner passes a, then zz, which
// the listing lacks: that makes one fault, tied to the first process, and no second record.
TEST(Supervisor, FaultsAreRecordedWithTheirProcess) {
  const std::vector<ListingEntry> checks{{"a", "a.cpp", 1}};
  ScriptedLauncher launcher({{{start("a"), pass("a"), start("zz"), pass("zz")}}});
  NoteTaker notes;
  const RunRecords records = supervise(SupervisorSettings{}, checks, notes, launcher);
  // ASSERT stops the test here, since the next line would read past the end of an empty vector.
  ASSERT_EQ(records.runner_faults.size(), 1u);
  EXPECT_EQ(records.runner_faults[0].process, 0u);
  ASSERT_EQ(records.checks.size(), 1u);
  EXPECT_EQ(records.checks[0].index, 0u);
}

}  // namespace
}  // namespace velk::ci
