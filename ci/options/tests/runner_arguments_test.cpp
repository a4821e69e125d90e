#include "ci/options/runner_arguments.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

using Words = std::vector<std::string>;

TEST(RunnerArguments, SelectionGoesToTheListingAndExecutionToTheRuns) {
  const RunnerArguments sorted = sort_runner_arguments(Words{"grid",
                                                             "--skip",
                                                             "slow",
                                                             "--exact",
                                                             "--include-ignored",
                                                             "--test-threads",
                                                             "2",
                                                             "--shuffle-seed=7",
                                                             "--no-capture",
                                                             "--ensure-time",
                                                             "--format",
                                                             "pretty",
                                                             "-q",
                                                             "--color",
                                                             "never",
                                                             "-Z",
                                                             "unstable-options",
                                                             "-Zunstable-options",
                                                             "--show-output",
                                                             "--unknown",
                                                             "--",
                                                             "--not-an-option"});
  EXPECT_EQ(sorted.listing, (Words{"grid", "--skip", "slow", "--exact", "--include-ignored",
                                   "--unknown", "--", "--not-an-option"}));
  EXPECT_EQ(sorted.run, (Words{"--include-ignored", "--test-threads", "2", "--shuffle-seed=7",
                               "--no-capture", "--ensure-time", "--unknown"}));
  // What a run adds to select the listing's checks without naming them: the listing's own
  // arguments but those a run has already.
  EXPECT_EQ(sorted.selection,
            (Words{"grid", "--skip", "slow", "--exact", "--", "--not-an-option"}));
  EXPECT_TRUE(sorted.show_output);
  EXPECT_TRUE(sorted.error.empty());
  EXPECT_FALSE(sort_runner_arguments(Words{"grid"}).show_output);
}

TEST(RunnerArguments, RefusesWhatEachRunnerProcessWouldDoOnItsOwn) {
  for (const char* option : {"--list", "--help", "-h", "--logfile"}) {
    const RunnerArguments sorted = sort_runner_arguments(Words{option, "x"});
    EXPECT_EQ(sorted.error, std::string("`") + option +
                                "` cannot be passed to the runner: velk-ci runs it itself");
  }
}

}  // namespace
}  // namespace velk::ci
