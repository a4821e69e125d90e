#include "velk/run_registry.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "protocol/exit_status.h"
#include "runner/cli/command_line.h"
#include "runner/cli/environment_settings.h"
#include "runner/entry/check_stack_size.h"
#include "runner/entry/invalid_names.h"
#include "runner/entry/writer_choice.h"
#include "runner/faults/abort.h"
#include "runner/faults/capture.h"
#include "runner/faults/check_context.h"
#include "runner/faults/crash_report.h"
#include "runner/faults/forked_child.h"
#include "runner/faults/late_faults.h"
#include "runner/platform/crash_stack.h"
#include "runner/platform/thread_name.h"
#include "runner/report/logging_report_writer.h"
#include "runner/report/run_log.h"
#include "runner/run/run_checks.h"
#include "runner/run/thread_count.h"
#include "text/utf8.h"

namespace velk {
namespace {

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

// Keeps the run's hooks installed for the length of the run only, so help, listings and whatever
// follows the run see the default fault reporting. Threads that checks start join their check's
// context whether output is captured or not: their aborts fail that check.
class RunHooks {
 public:
  explicit RunHooks(bool capture) : capture_(capture) {
    if (capture_) install_abort_hook();
    enable_thread_start_hook(true);
  }
  ~RunHooks() {
    enable_thread_start_hook(false);
    if (capture_) remove_abort_hook();
  }
  RunHooks(const RunHooks&) = delete;
  RunHooks& operator=(const RunHooks&) = delete;

 private:
  bool capture_;
};

// The process's status once a run or listing has ended: `status`, unless a thread that a check
// left running failed after its check's result (it fails the run; one that fails from now on
// ends the process itself). Checks left running on their threads (fail-fast, or an error that
// ended the run) would find the output machinery destroyed under them by static destructors, so
// then the process ends right here.
int end_with(int status) {
  status = close_late_faults(status);
  if (checks_left_running()) std::_Exit(status);
  return status;
}

void write_error_line(const std::string& line) {
  FdOutputStream err(2);
  try {
    err.write(line);
  } catch (const OutputError&) {
    // Standard error is gone too; the exit status still tells.
  }
}

int list(const RunOptions& options, const RegistryView& registry, const Environment& env) {
  try {
    // Nobody watches a listing line by line, so its report is gathered into large writes. Not
    // with a log file: a line is logged once its entry has been listed on standard output, so
    // that output must be written as it comes.
    ReportDestination destination(env, false,
                                  options.logfile ? ReportDestination::Buffering::PerPiece
                                                  : ReportDestination::Buffering::Gathered,
                                  report_descriptor(options, env));
    std::unique_ptr<ReportWriter> writer = make_listing_writer(options, destination);
    std::optional<RunLog> log;
    if (options.logfile) log.emplace(RunLog::open(*options.logfile));
    LoggingReportWriter logged(*writer, log ? &*log : nullptr);
    list_checks(options, registry, logged);
    destination.finish();
    return 0;
  } catch (const OutputError& error) {
    write_error_line("error: io error when listing tests: " + error.debug_form() + "\n");
    return kFailureExitStatus;
  }
}

int run(const RunOptions& options, const RegistryView& registry, const Environment& env) {
  install_output_routing();
  install_crash_reports();
  watch_forks();
  // A check runs on this thread when the system refuses it a thread of its own.
  CrashStack crash_stack;
  RunVerdict verdict;
  try {
    const bool use_color = decide_use_color(options);
    ReportDestination destination(env, use_color, ReportDestination::Buffering::PerPiece,
                                  report_descriptor(options, env));
    RunContext context;
    context.thread_count =
        resolve_thread_count(options, [&env] { return read_thread_count_variable(env); });
    context.stack_size = check_stack_size(env);
    // Only benchmarks run as benchmarks have their names filled to the width, so a run without
    // them need not read every entry of a large registry for it.
    const std::size_t name_width = options.run_benchmarks ? bench_name_width(registry) : 0;
    std::unique_ptr<ReportWriter> writer =
        make_run_writer(options, destination, use_color, context.thread_count, name_width,
                        env.raw(kEventBatchesVariable).has_value());
    std::optional<RunLog> log;
    if (options.logfile) log.emplace(RunLog::open(*options.logfile));
    LoggingReportWriter logged(*writer, log ? &*log : nullptr);
    RunHooks hooks(!options.no_capture);
    verdict = run_checks(options, registry, logged, context);
  } catch (const OutputError& error) {
    write_error_line("error: io error when running tests: " + error.debug_form() + "\n");
    return end_with(kFailureExitStatus);
  }
  return end_with(verdict.passed ? 0 : kFailureExitStatus);
}

}  // namespace

int run_registry_view(int argc, char** argv, const RegistryView& registry) {
  // A closed standard output must surface as a write error with its own message, not kill the
  // process silently.
  std::signal(SIGPIPE, SIG_IGN);
  set_current_thread_name("main");
  if (const std::string refusal = invalid_name_text(registry); !refusal.empty()) {
    write_error_line(refusal);
    return kFailureExitStatus;
  }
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
        return kFailureExitStatus;
      case CommandLineOutcome::Kind::Run:
        break;
    }
    // The registry is immutable and outlives the run, so the runner works on it directly; every
    // selection copies what it changes.
    if (outcome.options.list) return list(outcome.options, registry, env);
    return run(outcome.options, registry, env);
  } catch (const Abort&) {
    // The fault report has been written; a fault on the main thread ends the process.
    return end_with(kFailureExitStatus);
  } catch (const std::bad_alloc&) {
    // Memory ran out on the controlling thread: reported like any other fault on it.
    write_out_of_memory_report();
    return end_with(kFailureExitStatus);
  }
}

int run_registry(int argc, char** argv, CheckRegistry registry) {
  return run_registry_view(argc, argv, RegistryView(registry));
}

}  // namespace velk
