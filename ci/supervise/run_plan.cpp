#include "ci/supervise/run_plan.h"

#include <algorithm>

#include "ci/model/shard_selection.h"
#include "ci/options/run_deadline.h"
#include "ci/options/runner_arguments.h"
#include "ci/options/shard_choice.h"
#include "ci/options/test_filter.h"

namespace velk::ci {
namespace {

// The runner's JSON stream is an unstable option, which it takes only with this variable set.
// The unstable options, and a JSON stream that holds each result back for the write of the next
// line: velk-ci reads the stream in batches, and a run of many small checks then costs the
// runner half its writes.
const std::vector<std::string> kRunnerEnv{"VELK_ALLOW_UNSTABLE=1", "VELK_EVENT_BATCHES=1"};
const std::vector<std::string> kJsonArgs{"-Z", "unstable-options", "--format", "json"};

// The HTML report and the trace go where the options say; under a test engine that keeps a
// test's undeclared outputs (Bazel's TEST_UNDECLARED_OUTPUTS_DIR), there by default, so that every
// run can be looked at afterwards.
void place_visual_reports(const CiOptions& options, const EngineEnvironment& engine,
                          RunPlan& plan) {
  plan.html = options.html;
  plan.trace = options.trace;
  const std::optional<std::string>& outputs = engine.undeclared_outputs_dir;
  if (!outputs || outputs->empty()) return;
  const std::string folder = outputs->ends_with('/') ? *outputs : *outputs + "/";
  if (!plan.html) plan.html = folder + "velk-report.html";
  if (!plan.trace) plan.trace = folder + "velk-trace.json";
}

}  // namespace

std::string suite_name(const std::string& runner) {
  const std::size_t slash = runner.rfind('/');
  return slash == std::string::npos ? runner : runner.substr(slash + 1);
}

PlannedRun plan_run(const CiOptions& options, const EngineEnvironment& engine,
                    Clock::time_point started, std::uint64_t clock_seed) {
  const ShardChoice shard = choose_shard(options.shard, engine.shard_lookup());
  if (!shard.shard) return {std::nullopt, shard.error};
  const std::string& runner = options.runner.front();
  const RunnerArguments runner_args = sort_runner_arguments(std::span(options.runner).subspan(1));
  if (!runner_args.error.empty()) return {std::nullopt, runner_args.error};
  const RunDeadline deadline = run_deadline(engine.test_timeout, started);
  if (!deadline.error.empty()) return {std::nullopt, deadline.error};

  // As `--junit ''` is refused at once, so is an engine's empty path, rather than at the end.
  if (engine.xml_output_file && engine.xml_output_file->empty() && !options.junit) {
    return {std::nullopt, "XML_OUTPUT_FILE is empty, should be the JUnit document's path"};
  }
  RunPlan plan;
  plan.junit = options.junit ? options.junit : engine.xml_output_file;
  place_visual_reports(options, engine, plan);
  plan.test_only = engine.test_only;
  plan.selection = runner_args.selection;
  plan.show_output = runner_args.show_output;

  SupervisorSettings& settings = plan.settings;
  settings.suite = suite_name(runner);
  settings.shard = *shard.shard;
  settings.timeout = options.timeout ? options.timeout : deadline.check_limit;
  settings.run_deadline = deadline.at;
  settings.run_deadline_reason = deadline.reason;
  settings.repeat = options.repeat;
  settings.env = kRunnerEnv;
  settings.run_command = {runner};
  settings.run_command.insert(settings.run_command.end(), kJsonArgs.begin(), kJsonArgs.end());
  // Passing checks' output is kept for the reports that show it.
  settings.run_command.emplace_back("--show-output");
  settings.run_command.insert(settings.run_command.end(), runner_args.run.begin(),
                              runner_args.run.end());
  // The JUnit document shows every check's output; the console, with --show-output, the passing
  // checks' too. The HTML report and the trace show only failures'.
  settings.keep_passing_output = runner_args.show_output || plan.junit.has_value();
  settings.fail_fast = runner_args.fail_fast || engine.fail_fast;
  if (settings.fail_fast && !runner_args.fail_fast) {
    settings.run_command.emplace_back("--fail-fast");
  }
  if (options.shuffle) {
    settings.shuffle_seed = options.shuffle_seed.value_or(clock_seed);
  }

  // The listing is bounded as a check is: a runner can stall before its main function.
  ListingRequest& listing = plan.listing;
  listing.command = {runner};
  // velk-ci's own options first: the user's may end with "--" and filters that look like
  // options, after which nothing is an option any more.
  listing.command.insert(listing.command.end(), kJsonArgs.begin(), kJsonArgs.end());
  listing.command.emplace_back("--list");
  listing.command.insert(listing.command.end(), runner_args.listing.begin(),
                         runner_args.listing.end());
  listing.env = kRunnerEnv;
  listing.timeout = settings.timeout;
  listing.run_deadline = settings.run_deadline;
  return {std::move(plan), ""};
}

std::vector<ListingEntry> select_checks(std::vector<ListingEntry> listed, RunPlan& plan) {
  const std::size_t listed_count = listed.size();
  // Bazel's --test_filter narrows the selection of the runner arguments; the shard is taken from
  // what is left, so that every shard agrees on the filtered list.
  if (plan.test_only) {
    const TestFilter filter = parse_test_filter(*plan.test_only);
    std::erase_if(listed, [&](const ListingEntry& check) { return !filter.keeps(check.name); });
  }
  std::vector<ListingEntry> checks = pick_shard(std::move(listed), plan.settings.shard);
  // Neither the filter nor the shard left a check out: the user's own selection picks them.
  if (checks.size() == listed_count) plan.settings.whole_selection = plan.selection;
  return checks;
}

}  // namespace velk::ci
