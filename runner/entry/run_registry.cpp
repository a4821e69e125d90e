#include "runner/entry/run_registry.h"

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "runner/cli/command_line.h"
#include "runner/cli/environment_settings.h"
#include "runner/entry/writer_choice.h"
#include "runner/report/logging_report_writer.h"
#include "runner/report/run_log.h"
#include "runner/run/run_checks.h"
#include "runner/run/thread_count.h"
#include "runner/support/abort.h"
#include "runner/support/capture.h"
#include "runner/support/thread_name.h"
#include "runner/support/utf8.h"

namespace velk {
namespace {

constexpr int kFailureStatus = 101;

std::vector<std::string> collect_arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    std::string arg(argv[i]);
    if (!is_valid_utf8(arg)) {
      abort("failed to convert argument " + std::to_string(i) + " to text: " + debug_quote(arg));
    }
    args.push_back(std::move(arg));
  }
  return args;
}

// VELK_MIN_STACK: the stack size of check threads in bytes. A value that is not a plain number
// keeps the default rather than ending the run: the setting is a tuning knob, not a contract.
std::size_t check_stack_size(const Environment& env) {
  constexpr std::size_t kDefault = 2 * 1024 * 1024;
  const std::optional<std::string> value = env.text("VELK_MIN_STACK");
  if (!value) return kDefault;
  std::size_t size = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), size);
  if (error != std::errc() || end != value->data() + value->size() || size == 0) return kDefault;
  return size;
}

// Keeps the run's hooks installed for the length of the run only, so help, listings and whatever
// follows the run see the default fault reporting.
class CaptureHooks {
 public:
  explicit CaptureHooks(bool capture) : capture_(capture) {
    if (!capture_) return;
    install_abort_hook();
    enable_thread_start_hook(true);
  }
  ~CaptureHooks() {
    if (!capture_) return;
    enable_thread_start_hook(false);
    remove_abort_hook();
  }
  CaptureHooks(const CaptureHooks&) = delete;
  CaptureHooks& operator=(const CaptureHooks&) = delete;

 private:
  bool capture_;
};

void write_error_line(const std::string& line) {
  FdOutputStream err(2);
  try {
    err.write(line);
  } catch (const OutputError&) {
    // Standard error is gone too; the exit status still tells.
  }
}

int list(const RunOptions& options, CheckRegistry registry, const Environment& env) {
  try {
    ReportDestination destination(env, false);
    std::unique_ptr<ReportWriter> writer = make_listing_writer(options, destination);
    std::optional<RunLog> log;
    if (options.logfile) log.emplace(RunLog::open(*options.logfile));
    LoggingReportWriter logged(*writer, log ? &*log : nullptr);
    list_checks(options, registry, logged);
    return 0;
  } catch (const OutputError& error) {
    write_error_line("error: io error when listing tests: " + error.debug_form() + "\n");
    return kFailureStatus;
  }
}

int run(const RunOptions& options, CheckRegistry registry, const Environment& env) {
  install_output_routing();
  RunVerdict verdict;
  try {
    const bool use_color = decide_use_color(options);
    ReportDestination destination(env, use_color);
    RunContext context;
    context.thread_count =
        resolve_thread_count(options, [&env] { return read_thread_count_variable(env); });
    context.stack_size = check_stack_size(env);
    std::unique_ptr<ReportWriter> writer = make_run_writer(
        options, destination, use_color, context.thread_count, bench_name_width(registry));
    std::optional<RunLog> log;
    if (options.logfile) log.emplace(RunLog::open(*options.logfile));
    LoggingReportWriter logged(*writer, log ? &*log : nullptr);
    CaptureHooks hooks(!options.no_capture);
    verdict = run_checks(options, registry, logged, context);
  } catch (const OutputError& error) {
    write_error_line("error: io error when running tests: " + error.debug_form() + "\n");
    return kFailureStatus;
  }
  const int status = verdict.passed ? 0 : kFailureStatus;
  if (verdict.abandoned != 0) {
    // Checks abandoned by fail-fast are still running on their threads; ending the process here
    // keeps static destructors from pulling the output machinery out from under them.
    std::_Exit(status);
  }
  return status;
}

}  // namespace

int run_registry(int argc, char** argv, CheckRegistry registry) {
  // A closed standard output must surface as a write error with its own message, not kill the
  // process silently.
  std::signal(SIGPIPE, SIG_IGN);
  set_current_thread_name("main");
  try {
    const std::vector<std::string> args = collect_arguments(argc, argv);
    const ProcessEnvironment env;
    FdOutputStream out(1);
    FdOutputStream err(2);
    const CommandLineOutcome outcome = parse_command_line(args, env, out, err);
    switch (outcome.kind) {
      case CommandLineOutcome::Kind::HelpShown:
        return 0;
      case CommandLineOutcome::Kind::Failed:
        write_error_line("error: " + outcome.message + "\n");
        return kFailureStatus;
      case CommandLineOutcome::Kind::Run:
        break;
    }
    // The registry is immutable and outlives the run, so the runner works on it directly; every
    // selection copies what it changes.
    if (outcome.options.list) return list(outcome.options, registry, env);
    return run(outcome.options, registry, env);
  } catch (const Abort&) {
    // The fault report has been written; a fault on the main thread ends the process.
    return kFailureStatus;
  }
}

}  // namespace velk
