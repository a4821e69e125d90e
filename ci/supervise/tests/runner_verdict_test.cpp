/*
 * Pins the sentences that describe how a runner process ended: status_fault for one that finished,
 * end_fault for one that died or went silent after its results. Both tests build their input
 * through one helper and compare whole strings, so a change of wording has to be made here too.
 */
#include "ci/supervise/runner_verdict.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

// Always reports 3 results, so the failed counts used below, 0 to 2, stay within it.
SessionEnd ended(ExitState exit, std::size_t failed, SessionEnd::Kind kind) {
  SessionEnd end;
  end.kind = kind;
  end.exit = exit;
  end.results = 3;
  end.failed_results = failed;
  return end;
}

TEST(StatusFault, TheStatusMustAgreeWithTheResults) {
  using enum SessionEnd::Kind;
  // An empty fault means that status and results agree, as 101 does with two failed checks.
  const struct {
    ExitState exit;
    std::size_t failed;
    std::string fault;
  } cases[] = {
      {{false, 0}, 0, ""},
      {{false, 101}, 2, ""},
      {{false, 101}, 0, "the runner ended (exit status 101) though every check it reported passed"},
      {{false, 0}, 1, "the runner ended (exit status 0) though it reported a failed check"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_fault(ended(c.exit, c.failed, Finished)), c.fault) << c.exit.code;
  }
}

TEST(EndFault, SaysHowAndWhenTheRunnerEnded) {
  using enum SessionEnd::Kind;
  EXPECT_EQ(end_fault(ended({true, 11}, 0, Died), false, "1s"),
            "the runner ended (killed by signal SIGSEGV) after its last result");
  EXPECT_EQ(end_fault(ended({false, 1}, 0, Died), false, "1s"),
            "the runner ended (exit status 1) after its last result");
  EXPECT_EQ(end_fault(ended({false, 3}, 0, Died), true, "1s"),
            "the runner ended (exit status 3) between checks");
  EXPECT_EQ(end_fault(ended({true, 9}, 0, Stalled), false, "1.5s"),
            "the runner was silent for 1.5s after its last result and was killed");
}

}  // namespace
}  // namespace velk::ci
