#pragma once

#include <span>
#include <string>
#include <vector>

namespace velk::ci {

// The user's RUNNER-ARGS, sorted by where they go. The listing gets what selects checks
// (filters, --skip, --exact, the ignored modes); the runs get what changes how checks run
// (--test-threads, --no-capture, --ensure-time, --shuffle...), since a run selects its checks by
// exact name. The report options are velk-ci's own and are left out.
struct RunnerArguments {
  std::vector<std::string> listing;
  std::vector<std::string> run;
  // What the listing gets and the runs do not (filters, --skip, --exact...): added to `run`, it
  // selects the listing's checks, so that a run of every listed check needs no name.
  std::vector<std::string> selection;
  bool show_output = false;  // --show-output: the console report shows passing checks' output
  bool fail_fast = false;    // --fail-fast: no check starts after one failed
  std::string error;         // an option velk-ci cannot pass on
};

RunnerArguments sort_runner_arguments(std::span<const std::string> args);

}  // namespace velk::ci
