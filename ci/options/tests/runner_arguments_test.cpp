/*
 * Checks which of the word lists each runner argument ends up in, and which options stop the
 * sorting with an error. One long command line mixes the kinds of argument, since a value taken
 * for a filter, or a word swallowed by the option before it, shows only among other words.
 */
#include "ci/options/runner_arguments.h"

#include <velk/velk.h>

namespace velk::ci {
namespace {

using Words = std::vector<std::string>;

VELK_CHECK(
    "ci::options::runner_arguments::selection_goes_to_the_listing_and_execution_to_the_runs") {
  // `pretty` and `never` are values of dropped options and must vanish with them, or they would
  // become filters. `-Z` takes the next word, while `-Zunstable-options` has its value attached
  // and must leave `--show-output` alone.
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
  // After `--`, a word that starts with a dash is a filter, so `--not-an-option` is kept, and so
  // is the `--` before it.
  expect_eq(sorted.listing, (Words{"grid", "--skip", "slow", "--exact", "--include-ignored",
                                   "--unknown", "--", "--not-an-option"}));
  // `--include-ignored` and the unknown option are in both lists, which is why `selection` lacks
  // them: a run would otherwise get them twice.
  expect_eq(sorted.run, (Words{"--include-ignored", "--test-threads", "2", "--shuffle-seed=7",
                               "--no-capture", "--ensure-time", "--unknown"}));
  // What a run adds to select the listing's checks without naming them: the listing's own
  // arguments but those a run has already.
  expect_eq(sorted.selection,
            (Words{"grid", "--skip", "slow", "--exact", "--", "--not-an-option"}));
  // The option is dropped from the lists but leaves this flag set.
  expect_true(sorted.show_output);
  expect_eq(sorted.error, "");
  expect_eq(sort_runner_arguments(Words{"grid"}).show_output, false);
}

struct RefusedCase {
  const char* name;
  const char* option;
};

// What each runner process would do on its own is refused.
const RefusedCase kRefused[] = {
    {"list", "--list"},
    {"help", "--help"},
    {"help_letter", "-h"},
    {"logfile", "--logfile"},
};

VELK_CHECK_CASES("ci::options::runner_arguments::refused", kRefused, [](const RefusedCase& c) {
  // The added `x` gives `--logfile` the value it takes; the message still quotes the option alone.
  // For the other options sorting returns before it reaches `x`.
  const RunnerArguments sorted = sort_runner_arguments(Words{c.option, "x"});
  expect_eq(sorted.error, std::string("`") + c.option +
                              "` cannot be passed to the runner: velk-ci runs it itself");
});

}  // namespace
}  // namespace velk::ci
