#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ci/options/ci_options.h"
#include "ci/options/engine_environment.h"
#include "ci/supervise/runner_launcher.h"
#include "ci/supervise/supervisor.h"
#include "protocol/listing.h"

namespace velk::ci {

// Everything a run will do, decided before the runner is first started: how it is listed, which
// shard of the listing runs, how every runner process is started and bounded, and where the
// reports go. A function of the options, the engine's environment and the time the run started,
// so that it is tested without a process.
struct RunPlan {
  ListingRequest listing;
  SupervisorSettings settings;  // all but `whole_selection`, which the listing decides
  // The user's selection, for a runner process that runs every listed check.
  std::vector<std::string> selection;
  bool show_output = false;          // the runner arguments ask for passing checks' output
  std::optional<std::string> junit;  // the option's path, else the engine's
  std::optional<std::string> html;   // the options', else the engine's outputs folder's
  std::optional<std::string> trace;
  // Bazel's --test_filter, which narrows the listing before the shard is taken.
  std::optional<std::string> test_only;
};

struct PlannedRun {
  std::optional<RunPlan> plan;
  std::string error;  // why the run cannot start, for "error: " on standard error
};

// `clock_seed` is the shuffle seed when --shuffle gives none.
PlannedRun plan_run(const CiOptions& options, const EngineEnvironment& engine,
                    Clock::time_point started, std::uint64_t clock_seed);

// The checks of the listing that this run runs, in listing order: those the engine's filter
// keeps, of them this shard's. Sets `plan.settings.whole_selection` when that is every listed
// check, so that a runner process that runs them all is given the user's selection rather than
// every name.
std::vector<ListingEntry> select_checks(std::vector<ListingEntry> listed, RunPlan& plan);

// The runner executable's file name: the suite's name in the reports.
std::string suite_name(const std::string& runner);

}  // namespace velk::ci
