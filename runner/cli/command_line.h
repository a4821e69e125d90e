#pragma once

#include <span>
#include <string>

#include "runner/options/run_options.h"
#include "text/environment.h"
#include "text/output_stream.h"

namespace velk {

struct CommandLineOutcome {
  enum class Kind {
    Run,        // `options` holds the run's settings
    HelpShown,  // the usage text has been written
    Failed,     // `message` says why; the entry prints it after "error: "
  };
  Kind kind = Kind::Run;
  RunOptions options;
  std::string message;
};

// Turns the argument list (program name first) into the run's options. Environment settings are
// read only at the evaluation steps that need them. The usage text goes to `out` and the
// --logfile deprecation warning to `err`. Never exits: malformed environment settings and a
// failure to write the usage text end with velk::abort, whose Abort the caller lets end the
// process.
CommandLineOutcome parse_command_line(std::span<const std::string> args, const Environment& env,
                                      OutputStream& out, OutputStream& err);

}  // namespace velk
