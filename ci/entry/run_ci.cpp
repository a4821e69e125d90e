#include "ci/entry/run_ci.h"

#include <fcntl.h>
#include <unistd.h>
#include <utime.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "ci/options/ci_options.h"
#include "ci/options/engine_environment.h"
#include "ci/report/console_report.h"
#include "ci/report/junit_file.h"
#include "ci/report/visual_files.h"
#include "ci/supervise/interruption.h"
#include "ci/supervise/listing_outcome.h"
#include "ci/supervise/run_plan.h"
#include "text/environment.h"
#include "text/float_text.h"

namespace velk::ci {
namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "error: %s\n", message.c_str());
  return kCannotRun;
}

// Creates the file when missing and updates its time when present.
bool touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return ::utime(path.c_str(), nullptr) == 0;
}

// Writes the report files the plan asks for; false when one could not be written (each says why
// on standard error).
bool write_report_files(const RunPlan& plan, const RunRecords& records) {
  bool written = true;
  if (plan.junit && !JunitFile(*plan.junit).write(records)) written = false;
  if (plan.html && !HtmlReportFile(*plan.html).write(records)) written = false;
  if (plan.trace && !TraceFile(*plan.trace).write(records)) written = false;
  return written;
}

std::string seconds_text(const std::optional<Clock::duration>& limit) {
  if (!limit) return "";
  return shortest_seconds(std::chrono::duration_cast<std::chrono::nanoseconds>(*limit)) + "s";
}

// A run that ended before its first check (interrupted, or a listing that overran its limit):
// nothing ran, but a document of an older run must not stand for this one, so the reports are
// written and say why.
void report_run_that_never_started(const RunPlan& plan, const std::string& why, int signal) {
  RunRecords records;
  records.suite = plan.settings.suite;
  records.shard = plan.settings.shard;
  records.wall_start = std::chrono::system_clock::now();
  records.start = records.end = Clock::now();
  records.stopped = why;
  records.interrupted_by = signal;
  {
    const WriteThatMayBlock may_block;
    std::printf("run stopped: %s\n", why.c_str());
    std::fflush(stdout);
  }
  write_report_files(plan, records);
}

// After the run: the report files, the signal that stopped the run, and the exit status.
int conclude(const RunPlan& plan, const EngineEnvironment& engine, const RunRecords& records,
             const ConsoleReport& console) {
  bool reports_written = write_report_files(plan, records);

  // An interrupted run ended early: the file stays for the engine to see, and velk-ci ends by
  // the signal it was sent, as its caller expects.
  // A signal that came after the last runner ended is obeyed now that the reports are out.
  if (const int signal =
          records.interrupted_by != 0 ? records.interrupted_by : interrupting_signal();
      signal != 0) {
    end_by_signal(signal);
  }
  if (engine.premature_exit_file) ::unlink(engine.premature_exit_file->c_str());
  // A console report that could not be written is a report lost, as a JUnit file would be.
  if (const int error = console.write_error(); error != 0) {
    std::fprintf(stderr, "error: cannot write the console report: %s\n", std::strerror(error));
    reports_written = false;
  }
  const bool passed =
      records.runner_faults.empty() && records.stopped.empty() &&
      std::all_of(records.checks.begin(), records.checks.end(),
                  [](const CheckRecord& r) { return counts_as_passing(r.outcome); });
  if (!reports_written) {
    // A failed target whose checks all passed must say why, where a reader of a CI log looks
    // last.
    if (passed) {
      std::fprintf(stderr,
                   "error: the checks passed, but velk-ci ends with status %d because a report "
                   "could not be written (see above)\n",
                   kCannotRun);
    }
    return kCannotRun;
  }
  return passed ? kAllPassed : kChecksFailed;
}

}  // namespace

int run_ci(std::span<const std::string> args) {
  // A test engine's time limit counts from the start of the test.
  const Clock::time_point started = Clock::now();
  std::signal(SIGPIPE, SIG_IGN);
  watch_for_interruption();
  const ParsedOptions parsed = parse_ci_options(args);
  if (!parsed.options) return fail(parsed.error);
  const CiOptions& options = *parsed.options;
  if (options.help) {
    errno = 0;
    if (std::fputs(ci_usage_text().c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
      return fail(std::string("cannot write the usage text: ") +
                  std::strerror(errno ? errno : EIO));
    }
    return kAllPassed;
  }

  const EngineEnvironment engine = read_engine_environment(process_variable);
  // Bazel reads a run that leaves this file behind as one that ended early.
  if (engine.premature_exit_file && !touch(*engine.premature_exit_file)) {
    std::fprintf(stderr, "warning: cannot create TEST_PREMATURE_EXIT_FILE %s: %s\n",
                 engine.premature_exit_file->c_str(), std::strerror(errno));
  }

  PlannedRun planned = plan_run(
      options, engine, started,
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  if (!planned.plan) return fail(planned.error);
  RunPlan& plan = *planned.plan;
  // Bazel learns from this file that the test understood its sharding variables.
  if (engine.shard_status_file && !touch(*engine.shard_status_file)) {
    return fail("cannot touch TEST_SHARD_STATUS_FILE " + *engine.shard_status_file);
  }

  ProcessLauncher launcher;
  const std::string& runner = options.runner.front();
  // The listing holds the names and files that the records of the run view: it is kept to the
  // end.
  ListedChecks listed =
      settle_listing(launcher.list(plan.listing), runner, seconds_text(plan.listing.timeout),
                     plan.settings.run_deadline_reason);
  if (!listed.listing) {
    if (listed.interrupted_by != 0) {
      report_run_that_never_started(plan, listed.error, listed.interrupted_by);
      end_by_signal(listed.interrupted_by);
    }
    if (listed.overran) {
      report_run_that_never_started(plan, listed.error.substr(0, listed.error.find('\n')), 0);
    }
    return fail(listed.error);
  }
  const std::vector<ListingEntry> checks = select_checks(std::move(listed.listing->checks), plan);
  const SupervisorSettings& settings = plan.settings;
  if (settings.shuffle_seed) {
    const WriteThatMayBlock may_block;
    std::printf("shuffle seed: %llu (repetition i adds i)\n",
                static_cast<unsigned long long>(*settings.shuffle_seed));
    std::fflush(stdout);
  }

  ConsoleReport console(stdout, settings.suite, settings.shard, plan.show_output);
  const RunRecords records = supervise(settings, checks, console, launcher);
  console.finish(records);

  return conclude(plan, engine, records, console);
}

}  // namespace velk::ci
