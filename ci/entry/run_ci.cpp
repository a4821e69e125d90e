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
#include "ci/options/run_deadline.h"
#include "ci/options/runner_arguments.h"
#include "ci/options/shard_choice.h"
#include "ci/options/test_filter.h"
#include "ci/protocol/listing.h"
#include "ci/report/console_report.h"
#include "ci/report/junit_file.h"
#include "ci/report/visual_files.h"
#include "ci/supervise/child_process.h"
#include "ci/supervise/interruption.h"
#include "ci/supervise/supervisor.h"
#include "runner/support/environment.h"

namespace velk::ci {
namespace {

// The runner's JSON stream is an unstable option, which it takes only with this variable set.
// The unstable options, and a JSON stream that holds each result back for the write of the next
// line: velk-ci reads the stream in batches, and a run of many small checks then costs the
// runner half its writes.
const std::vector<std::string> kRunnerEnv{"VELK_ALLOW_UNSTABLE=1", "VELK_EVENT_BATCHES=1"};
const std::vector<std::string> kJsonArgs{"-Z", "unstable-options", "--format", "json"};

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

std::string file_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The runner's checks that the user's listing arguments select, or an error message.
std::optional<Listing> list_checks(const std::string& runner,
                                   const std::vector<std::string>& listing_args,
                                   std::string& error) {
  std::vector<std::string> argv{runner};
  // velk-ci's own options first: the user's may end with "--" and filters that look like
  // options, after which nothing is an option any more.
  argv.insert(argv.end(), kJsonArgs.begin(), kJsonArgs.end());
  argv.emplace_back("--list");
  argv.insert(argv.end(), listing_args.begin(), listing_args.end());
  std::string start_error;
  std::optional<ChildProcess> child = ChildProcess::start(argv, kRunnerEnv, start_error);
  if (!child) {
    error = "cannot start " + runner + ": " + start_error;
    return std::nullopt;
  }
  std::string out;
  std::string err;
  // The listing is read as it comes: its text is as long as the checks are many.
  ListingReader reader;
  // Until the lister ends, not until its pipes close: a child process it left could hold them.
  while (!child->ended()) {
    child->read_some(out, err, std::nullopt, interruption_fd());
    reader.feed(out);
    out.clear();
    if (interrupting_signal() != 0) {
      child->kill();
      child->wait();
      return std::nullopt;
    }
  }
  child->drain(out, err, std::chrono::milliseconds(100), [&] {
    reader.feed(out);
    out.clear();
  });
  reader.feed(out);
  out = std::string();
  child->kill();
  const ExitState state = child->wait();
  Listing listing = reader.finish();
  if (!state.exited_with(0) || !listing.completed) {
    error = "listing the checks of " + runner + " failed (" + describe(state) + ")";
    if (!err.empty()) error += "; its standard error:\n" + err;
    if (!error.ends_with('\n')) error += '\n';
    error.pop_back();
    return std::nullopt;
  }
  return listing;
}

// The HTML report and the trace go where the options say; under a test engine that keeps a
// test's undeclared outputs (Bazel's TEST_UNDECLARED_OUTPUTS_DIR), there by default, so that every
// run can be looked at afterwards.
void place_visual_reports(CiOptions& options) {
  if (options.html && options.trace) return;
  const std::optional<std::string> outputs = process_variable("TEST_UNDECLARED_OUTPUTS_DIR");
  if (!outputs || outputs->empty()) return;
  const std::string folder = outputs->ends_with('/') ? *outputs : *outputs + "/";
  if (!options.html) options.html = folder + "velk-report.html";
  if (!options.trace) options.trace = folder + "velk-trace.json";
}

// Where the JUnit document goes, if anywhere: the option's path, else the test engine's.
std::optional<std::string> junit_path(const CiOptions& options) {
  return options.junit ? options.junit : process_variable("XML_OUTPUT_FILE");
}

// Writes the report files the options and the environment ask for; false when one could not be
// written (each says why on standard error).
bool write_report_files(const CiOptions& options, const RunRecords& records) {
  const std::optional<std::string> junit = junit_path(options);
  bool written = true;
  if (junit && !JunitFile(*junit).write(records)) written = false;
  if (options.html && !HtmlReportFile(*options.html).write(records)) written = false;
  if (options.trace && !TraceFile(*options.trace).write(records)) written = false;
  return written;
}

// Bazel's --test_runner_fail_fast.
bool engine_asks_fail_fast() { return process_variable("TESTBRIDGE_TEST_RUNNER_FAIL_FAST") == "1"; }

}  // namespace

int run_ci(std::span<const std::string> args) {
  // A test engine's time limit counts from the start of the test.
  const Clock::time_point started = Clock::now();
  std::signal(SIGPIPE, SIG_IGN);
  watch_for_interruption();
  const ParsedOptions parsed = parse_ci_options(args);
  if (!parsed.options) return fail(parsed.error);
  CiOptions options = *parsed.options;
  if (options.help) {
    errno = 0;
    if (std::fputs(ci_usage_text().c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
      return fail(std::string("cannot write the usage text: ") +
                  std::strerror(errno ? errno : EIO));
    }
    return kAllPassed;
  }

  // Bazel reads a run that leaves this file behind as one that ended early.
  const std::optional<std::string> premature = process_variable("TEST_PREMATURE_EXIT_FILE");
  if (premature && !touch(*premature)) {
    std::fprintf(stderr, "warning: cannot create TEST_PREMATURE_EXIT_FILE %s: %s\n",
                 premature->c_str(), std::strerror(errno));
  }

  const ShardChoice shard = choose_shard(options.shard, process_variable);
  if (!shard.shard) return fail(shard.error);
  // Bazel learns from this file that the test understood its sharding variables.
  if (const auto status_file = process_variable("TEST_SHARD_STATUS_FILE")) {
    if (!touch(*status_file)) return fail("cannot touch TEST_SHARD_STATUS_FILE " + *status_file);
  }

  const std::string& runner = options.runner.front();
  const RunnerArguments runner_args = sort_runner_arguments(std::span(options.runner).subspan(1));
  if (!runner_args.error.empty()) return fail(runner_args.error);

  std::string error;
  // The listing holds the names and files that the records of the run view: it is kept to the
  // end.
  std::optional<Listing> listed = list_checks(runner, runner_args.listing, error);
  if (!listed) {
    if (const int signal = interrupting_signal(); signal != 0) {
      // Nothing ran, but a document of an older run must not stand for this one.
      RunRecords records;
      records.suite = file_name(runner);
      records.shard = *shard.shard;
      records.wall_start = std::chrono::system_clock::now();
      records.start = records.end = Clock::now();
      records.stopped =
          "velk-ci was interrupted by " + signal_name(signal) + " while listing the checks";
      records.interrupted_by = signal;
      std::printf("run stopped: %s\n", records.stopped.c_str());
      std::fflush(stdout);
      write_report_files(options, records);
      end_by_signal(signal);
    }
    return fail(error);
  }
  const std::size_t listed_count = listed->checks.size();
  // Bazel's --test_filter narrows the selection of the runner arguments; the shard is taken from
  // what is left, so that every shard agrees on the filtered list.
  if (const auto only = process_variable("TESTBRIDGE_TEST_ONLY")) {
    const TestFilter filter = parse_test_filter(*only);
    std::erase_if(listed->checks,
                  [&](const ListingEntry& check) { return !filter.keeps(check.name); });
  }
  const std::vector<ListingEntry> checks = pick_shard(std::move(listed->checks), *shard.shard);
  place_visual_reports(options);

  SupervisorSettings settings;
  settings.suite = file_name(runner);
  settings.shard = *shard.shard;
  settings.run_command = {runner};
  settings.run_command.insert(settings.run_command.end(), kJsonArgs.begin(), kJsonArgs.end());
  // Passing checks' output is kept for the reports that show it.
  settings.run_command.emplace_back("--show-output");
  settings.run_command.insert(settings.run_command.end(), runner_args.run.begin(),
                              runner_args.run.end());
  // Neither --test_filter nor the shard left a check out: the user's own selection picks them.
  if (checks.size() == listed_count) settings.whole_selection = runner_args.selection;
  settings.env = kRunnerEnv;
  const RunDeadline deadline = run_deadline(process_variable("TEST_TIMEOUT"), started);
  if (!deadline.error.empty()) return fail(deadline.error);
  settings.timeout = options.timeout ? options.timeout : deadline.check_limit;
  settings.run_deadline = deadline.at;
  settings.run_deadline_reason = deadline.reason;
  settings.repeat = options.repeat;
  // The JUnit document shows every check's output; the console, with --show-output, the passing
  // checks' too. The HTML report and the trace show only failures'.
  settings.keep_passing_output = runner_args.show_output || junit_path(options).has_value();
  settings.fail_fast = runner_args.fail_fast || engine_asks_fail_fast();
  if (settings.fail_fast && !runner_args.fail_fast)
    settings.run_command.emplace_back("--fail-fast");
  if (options.shuffle) {
    settings.shuffle_seed = options.shuffle_seed.value_or(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::printf("shuffle seed: %llu (repetition i adds i)\n",
                static_cast<unsigned long long>(*settings.shuffle_seed));
  }

  ConsoleReport console(stdout, settings.suite, *shard.shard, runner_args.show_output);
  const RunRecords records = supervise(settings, checks, console);
  console.finish(records);

  bool reports_written = write_report_files(options, records);

  // An interrupted run ended early: the file stays for the engine to see, and velk-ci ends by
  // the signal it was sent, as its caller expects.
  // A signal that came after the last runner ended is obeyed now that the reports are out.
  if (const int signal =
          records.interrupted_by != 0 ? records.interrupted_by : interrupting_signal();
      signal != 0) {
    end_by_signal(signal);
  }
  if (premature) ::unlink(premature->c_str());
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

}  // namespace velk::ci
