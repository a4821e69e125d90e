/*
 * Turns an argument list into run options, a written usage text or a failure message. The
 * arguments are scanned into occurrences per option, checked for duplicates, then for help, and
 * only then evaluated together with the environment. Help therefore wins over a bad option value
 * or environment setting, but not over a scan error or a duplicate. Evaluation is a chain of steps
 * that fill one options object and share one flag for the unstable switch.
 */
#include "runner/cli/command_line.h"

#include <limits>
#include <optional>
#include <string_view>
#include <variant>

#include "protocol/supervisor_channels.h"
#include "runner/cli/command_line_scan.h"
#include "runner/cli/environment_settings.h"
#include "runner/cli/option_table.h"
#include "runner/cli/usage_text.h"
#include "runner/faults/abort.h"
#include "text/number_rule.h"

namespace velk {
namespace {

using enum OptionId;

CommandLineOutcome failed(std::string message) {
  return {CommandLineOutcome::Kind::Failed, {}, std::move(message)};
}

std::string nightly_only(std::string_view what, std::string_view noun) {
  return "The \"" + std::string(what) + "\" " + std::string(noun) +
         " is only accepted on the nightly compiler with -Z unstable-options";
}

// The message for an unstable option used without the switch; a flag is called a flag and a
// value option an option.
std::string unstable_without_switch(OptionId id) {
  const OptionSpec& spec = option_spec(id);
  return nightly_only(spec.long_name, spec.kind == OptionKind::Flag ? "flag" : "option");
}

CommandLineOutcome show_help(std::span<const std::string> args, OutputStream& out) {
  const std::string_view program = args.empty() ? std::string_view() : args.front();
  // Write and flush share the try block because buffered output may fail only at the flush. Such a
  // failure aborts and is not returned as a Failed outcome.
  try {
    out.write(usage_text(program));
    out.flush();
  } catch (const OutputError& error) {
    velk::abort("failed printing to stdout: " + error.debug_form());
  }
  return {CommandLineOutcome::Kind::HelpShown, {}, {}};
}

void warn_deprecated_logfile(OutputStream& err) {
  // Best effort: a warning that cannot be written must not stop the run it warns about.
  try {
    err.write("warning: `--logfile` is deprecated");
    err.flush();
  } catch (const OutputError&) {
  }
}

// Takes the settings from a scanned, duplicate-free command line, step by step; the order of
// the steps decides which message a command line with several faults receives.
class Evaluation {
 public:
  Evaluation(const ScannedCommandLine& scanned, const Environment& env)
      : scanned_(scanned), env_(env) {}

  // The finished options, or the message of the first failing step.
  std::variant<RunOptions, std::string> run() {
    // Has to run first, since it sets `unstable_`, which later steps read to accept or refuse
    // options. The order also picks the message: `--fail-fast --color=blue` without the switch
    // complains about fail-fast, because the color step comes later.
    if (auto error = unstable_switch()) return *error;
    if (auto error = unstable_flags()) return *error;
    time_limits();
    if (auto error = shuffle()) return *error;
    if (auto error = shuffle_seed()) return *error;
    plain_flags();
    if (const std::string* path = scanned_.value(Logfile)) options_.logfile = *path;
    if (auto error = ignored_mode()) return *error;
    // This assignment replaces the whole list, so it must precede check_names(), which appends to
    // it.
    options_.filters = scanned_.free;
    if (auto error = check_names()) return *error;
    capture();
    if (auto error = test_threads()) return *error;
    if (auto error = color()) return *error;
    if (auto error = format()) return *error;
    options_.show_output = has(ShowOutput);
    return std::move(options_);
  }

 private:
  using Step = std::optional<std::string>;

  bool has(OptionId id) const { return scanned_.present(id); }

  // Without `-Z` this is no error and `unstable_` stays false. Permission is checked before the
  // word, so `-Z other` in an environment that does not permit the switch gets the nightly
  // message, not the unrecognized one.
  Step unstable_switch() {
    const std::string* word = scanned_.value(Unstable);
    if (word == nullptr) return std::nullopt;
    if (!unstable_switch_permitted(env_)) {
      return "the option `Z` is only accepted on the nightly compiler";
    }
    if (*word != "unstable-options") return "Unrecognized option to `Z`";
    unstable_ = true;
    return std::nullopt;
  }

  Step unstable_flags() {
    struct Gate {
      OptionId id;
      bool RunOptions::*field;
    };
    // --report-time and --ensure-time set no field of their own; time_limits() reads them.
    constexpr Gate kGates[] = {
        {ForceRunInProcess, &RunOptions::force_run_in_process},
        {ExcludeShouldPanic, &RunOptions::exclude_expected_abort},
        {FailFast, &RunOptions::fail_fast},
        {ReportTime, nullptr},
        {EnsureTime, nullptr},
    };
    // The order of the gates, not of the command line, decides which flag is named: `--ensure-time
    // --fail-fast` without the switch reports fail-fast.
    for (const Gate& gate : kGates) {
      if (!has(gate.id)) continue;
      if (!unstable_) return unstable_without_switch(gate.id);
      if (gate.field != nullptr) options_.*gate.field = true;
    }
    return std::nullopt;
  }

  // Runs after unstable_flags(), which has already refused either flag without the switch. The
  // variables are read only when one of the flags asks for limits, so a malformed value cannot
  // abort other runs.
  void time_limits() {
    if (unstable_ && (has(ReportTime) || has(EnsureTime))) {
      options_.time_limits = read_time_limits(env_, has(EnsureTime));
    }
  }

  // Without the switch the flag is an error, while the environment variable is simply not
  // consulted. With the switch, the variable counts only when the flag is absent.
  Step shuffle() {
    if (has(Shuffle)) {
      if (!unstable_) return unstable_without_switch(Shuffle);
      options_.shuffle = true;
    } else if (unstable_) {
      options_.shuffle = read_shuffle_variable(env_);
    }
    return std::nullopt;
  }

  // A seed on the command line wins, and the variable is then not read, so a malformed value there
  // goes unnoticed. A bad seed in the option becomes a returned message; a bad one in the variable
  // aborts.
  Step shuffle_seed() {
    if (const std::string* text = scanned_.value(ShuffleSeed)) {
      if (!unstable_) return unstable_without_switch(ShuffleSeed);
      const auto number = read_number(*text);
      if (const auto* error = std::get_if<NumberError>(&number)) {
        return "argument for --shuffle-seed must be a number (error: " +
               std::string(number_error_reason(*error)) + ")";
      }
      options_.shuffle_seed = std::get<std::uint64_t>(number);
    } else if (unstable_) {
      options_.shuffle_seed = read_shuffle_seed_variable(env_);
    }
    return std::nullopt;
  }

  void plain_flags() {
    options_.exact = has(Exact);
    options_.list = has(List);
    options_.skip = scanned_.values(Skip);
    options_.run_benchmarks = has(Bench);
    // `--bench` alone switches tests off, `--bench --test` runs both, and with neither only tests
    // run.
    options_.run_tests = !has(Bench) || has(Test);
  }

  Step ignored_mode() {
    if (has(IncludeIgnored) && has(Ignored)) {
      return "the options --include-ignored and --ignored are mutually exclusive";
    }
    if (has(IncludeIgnored)) options_.ignored_mode = IgnoredMode::Include;
    if (has(Ignored)) options_.ignored_mode = IgnoredMode::Only;
    return std::nullopt;
  }

  // Names velk-ci handed over beside the command line select as `--exact -- names...` would.
  Step check_names() {
    // The result holds a message, a list of names or neither, and in the last case the options
    // stay as they are. Names turn on exact matching for the whole filter list, so filters typed
    // on the command line must then match exactly too.
    auto read = read_check_names(env_);
    if (auto* message = std::get_if<std::string>(&read)) return std::move(*message);
    if (auto* names = std::get_if<std::vector<std::string>>(&read)) {
      options_.exact = true;
      options_.filters.insert(options_.filters.end(), std::make_move_iterator(names->begin()),
                              std::make_move_iterator(names->end()));
    }
    return std::nullopt;
  }

  void capture() {
    // One of the three is enough, and the variable is read only when neither flag is present.
    options_.no_capture = has(NoCapture) || has(NoCaptureDeprecated) || read_capture_variable(env_);
  }

  Step test_threads() {
    const std::string* text = scanned_.value(TestThreads);
    if (text == nullptr) return std::nullopt;
    // The upper limit guarantees that the cast to std::size_t below loses nothing.
    const auto number = read_number(*text, std::numeric_limits<std::size_t>::max());
    if (const auto* error = std::get_if<NumberError>(&number)) {
      return "argument for --test-threads must be a number > 0 (error: " +
             std::string(number_error_reason(*error)) + ")";
    }
    const std::uint64_t count = std::get<std::uint64_t>(number);
    // Zero passes as a well-formed number, so it needs its own check.
    if (count == 0) return "argument for --test-threads must not be 0";
    options_.test_threads = static_cast<std::size_t>(count);
    return std::nullopt;
  }

  Step color() {
    const std::string* word = scanned_.value(Color);
    if (word == nullptr || *word == "auto") {
      options_.color = ColorMode::Auto;
    } else if (*word == "always") {
      options_.color = ColorMode::Always;
    } else if (*word == "never") {
      options_.color = ColorMode::Never;
    } else {
      return "argument for --color must be auto, always, or never (was " + *word + ")";
    }
    return std::nullopt;
  }

  Step format() {
    const std::string* word = scanned_.value(Format);
    if (word == nullptr) {
      // `--quiet` matters only when no format is given: `--quiet --format=pretty` yields Pretty.
      options_.format = has(Quiet) ? ReportFormat::Terse : ReportFormat::Pretty;
    } else if (*word == "pretty") {
      options_.format = ReportFormat::Pretty;
    } else if (*word == "terse") {
      options_.format = ReportFormat::Terse;
    } else if (*word == "json" || *word == "junit") {
      // Gated here and not in unstable_flags(), because it is the word and not the option that
      // needs the switch.
      if (!unstable_) return nightly_only(*word, "format");
      options_.format = *word == "json" ? ReportFormat::Json : ReportFormat::Junit;
    } else {
      return "argument for --format must be pretty, terse, json or junit (was " + *word + ")";
    }
    return std::nullopt;
  }

  // Both are references, so the scan result and the environment must outlive this object.
  const ScannedCommandLine& scanned_;
  const Environment& env_;
  RunOptions options_;
  bool unstable_ = false;
};

}  // namespace

CommandLineOutcome parse_command_line(std::span<const std::string> args, const Environment& env,
                                      OutputStream& out, OutputStream& err) {
  // Drops the program name. The test for an empty list is needed because subspan(1) on an empty
  // span is undefined.
  const auto options = args.empty() ? args : args.subspan(1);
  auto scan = scan_command_line(options);
  if (auto* error = std::get_if<CommandLineError>(&scan)) return failed(std::move(error->message));
  const auto& scanned = std::get<ScannedCommandLine>(scan);
  // From here on ScannedCommandLine::value() can return the first occurrence without hiding a
  // second one.
  if (auto duplicate = find_duplicate_option(scanned)) return failed(std::move(duplicate->message));

  if (scanned.present(Help)) return show_help(args, out);

  auto evaluated = Evaluation(scanned, env).run();
  if (auto* message = std::get_if<std::string>(&evaluated)) return failed(std::move(*message));
  auto& run_options = std::get<RunOptions>(evaluated);
  // Comes after evaluation, so a command line that fails gets its error without this warning.
  if (run_options.logfile) warn_deprecated_logfile(err);
  return {CommandLineOutcome::Kind::Run, std::move(run_options), {}};
}

}  // namespace velk
