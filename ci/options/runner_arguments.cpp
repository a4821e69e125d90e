#include "ci/options/runner_arguments.h"

#include <array>
#include <string_view>

namespace velk::ci {
namespace {

enum class Goes { Listing, Run, Both, Dropped, Refused };

struct RunnerOption {
  std::string_view name;  // long name, or the letter of a short one
  bool takes_value;
  Goes goes;
};

// The runner's options. Report options are dropped: velk-ci reads the JSON stream and writes
// its own reports. A log file, a listing or help would come from each runner process alone.
constexpr std::array<RunnerOption, 26> kRunnerOptions{{
    {"include-ignored", false, Goes::Both},
    {"ignored", false, Goes::Both},
    {"force-run-in-process", false, Goes::Run},
    {"exclude-should-panic", false, Goes::Listing},
    {"test", false, Goes::Both},
    {"bench", false, Goes::Both},
    {"list", false, Goes::Refused},
    {"fail-fast", false, Goes::Run},
    {"help", false, Goes::Refused},
    {"h", false, Goes::Refused},
    {"logfile", true, Goes::Refused},
    {"no-capture", false, Goes::Run},
    {"nocapture", false, Goes::Run},
    {"test-threads", true, Goes::Run},
    {"skip", true, Goes::Listing},
    {"quiet", false, Goes::Dropped},
    {"q", false, Goes::Dropped},
    {"exact", false, Goes::Listing},
    {"color", true, Goes::Dropped},
    {"format", true, Goes::Dropped},
    {"show-output", false, Goes::Dropped},
    {"Z", true, Goes::Dropped},
    {"report-time", false, Goes::Run},
    {"ensure-time", false, Goes::Run},
    {"shuffle", false, Goes::Run},
    {"shuffle-seed", true, Goes::Run},
}};

const RunnerOption* find(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const RunnerOption& option : kRunnerOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace

RunnerArguments sort_runner_arguments(std::span<const std::string> args) {
  RunnerArguments sorted;
  bool only_filters = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Filters select, so they are the listing's.
    if (only_filters || arg == "-" || !arg.starts_with("-")) {
      sorted.listing.push_back(arg);
      sorted.selection.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_filters = true;
      sorted.listing.push_back(arg);
      sorted.selection.push_back(arg);
      continue;
    }
    // "--name", "--name=value", "-x", "-xvalue".
    std::string_view name;
    bool attached = false;
    if (arg.starts_with("--")) {
      name = std::string_view(arg).substr(2);
      if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
        name = name.substr(0, equals);
        attached = true;
      }
    } else {
      name = std::string_view(arg).substr(1, 1);
      attached = arg.size() > 2;
    }
    const RunnerOption* option = find(name);
    std::vector<std::string> words{arg};
    if (option != nullptr && option->takes_value && !attached && i + 1 < args.size()) {
      words.push_back(args[++i]);
    }
    // Unknown options go to both, and the listing's runner says what is wrong with them.
    const Goes goes = option == nullptr ? Goes::Both : option->goes;
    if (name == "show-output") sorted.show_output = true;
    if (name == "fail-fast") sorted.fail_fast = true;
    if (goes == Goes::Refused) {
      sorted.error = "`" + arg + "` cannot be passed to the runner: velk-ci runs it itself";
      return sorted;
    }
    if (goes == Goes::Listing || goes == Goes::Both) {
      sorted.listing.insert(sorted.listing.end(), words.begin(), words.end());
    }
    if (goes == Goes::Listing) {
      sorted.selection.insert(sorted.selection.end(), words.begin(), words.end());
    }
    if (goes == Goes::Run || goes == Goes::Both) {
      sorted.run.insert(sorted.run.end(), words.begin(), words.end());
    }
  }
  return sorted;
}

}  // namespace velk::ci
