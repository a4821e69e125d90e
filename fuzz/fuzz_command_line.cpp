// Any argument list must end in exactly one outcome, never crash, and every accepted command line
// must yield options that keep the run-options invariants.
//
// Input layout: the first byte chooses the environment (bit 0: the bootstrap variable is set;
// bits 1-3: which other setting, if any, takes its value from the last element); the remaining
// bytes are the arguments, separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner/cli/command_line.h"
#include "runner/cli/environment_settings.h"
#include "runner/cli/usage_text.h"
#include "runner/faults/abort.h"
#include "runner/faults/capture.h"
#include "text/utf8.h"

namespace {

constexpr std::string_view kVariedSettings[] = {
    velk::kCaptureVariable,     velk::kShuffleVariable,         velk::kShuffleSeedVariable,
    velk::kUnitTimeVariable,    velk::kIntegrationTimeVariable, velk::kDocExampleTimeVariable,
    velk::kThreadCountVariable,
};

std::vector<std::string> split_at_nul(std::string_view bytes) {
  std::vector<std::string> parts;
  while (true) {
    const std::size_t end = bytes.find('\0');
    parts.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) return parts;
    bytes.remove_prefix(end + 1);
  }
}

bool any_contains(const std::vector<std::string>& args, std::string_view text) {
  for (const std::string& arg : args) {
    if (arg.find(text) != std::string::npos) return true;
  }
  return false;
}

void check_run_options(const velk::RunOptions& options, bool switch_possible) {
  if (!options.run_tests && !options.run_benchmarks) std::abort();
  if (options.test_threads && *options.test_threads == 0) std::abort();
  const bool unstable_set = options.force_run_in_process || options.exclude_expected_abort ||
                            options.fail_fast || options.shuffle || options.shuffle_seed ||
                            options.time_limits || options.format == velk::ReportFormat::Json ||
                            options.format == velk::ReportFormat::Junit;
  if (unstable_set && !switch_possible) std::abort();
  if (const auto& limits = options.time_limits) {
    for (const velk::TimeLimit& limit : {limits->unit, limits->integration, limits->doc_example}) {
      if (limit.warn > limit.critical) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  std::vector<std::string> args{"fuzz"};
  for (std::string& part : split_at_nul({reinterpret_cast<const char*>(data + 1), size - 1})) {
    // The entry stops at arguments that are not UTF-8 before parsing ever sees them.
    if (!velk::is_valid_utf8(part)) return 0;
    args.push_back(std::move(part));
  }

  velk::MapEnvironment env;
  const bool bootstrap = (choice & 1) != 0;
  if (bootstrap) env.set(std::string(velk::kBootstrapVariable), "");
  const std::size_t setting = (choice >> 1) & 7;
  if (setting < std::size(kVariedSettings) && args.size() > 1) {
    env.set(std::string(kVariedSettings[setting]), args.back());
    args.pop_back();
  }

  // Fault reports go to a capture buffer rather than flooding standard error.
  const auto reports = std::make_shared<velk::CaptureBuffer>();
  velk::set_thread_capture(reports.get());
  velk::StringOutputStream out, err;
  try {
    const velk::CommandLineOutcome outcome = velk::parse_command_line(args, env, out, err);
    switch (outcome.kind) {
      case velk::CommandLineOutcome::Kind::Run:
        check_run_options(outcome.options, bootstrap && any_contains(args, "Z") &&
                                               any_contains(args, "unstable-options"));
        if (!out.text().empty()) std::abort();
        if (err.text() != (outcome.options.logfile ? "warning: `--logfile` is deprecated" : "")) {
          std::abort();
        }
        break;
      case velk::CommandLineOutcome::Kind::HelpShown:
        if (out.text() != velk::usage_text("fuzz") || !err.text().empty()) std::abort();
        break;
      case velk::CommandLineOutcome::Kind::Failed:
        if (outcome.message.empty() || !out.text().empty() || !err.text().empty()) std::abort();
        break;
    }
  } catch (const velk::Abort&) {
    // A malformed environment setting: the process would end with its fault report.
  }
  velk::set_thread_capture(nullptr);
  return 0;
}
