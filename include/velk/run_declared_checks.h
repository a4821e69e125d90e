#pragma once

namespace velk {

// Runs the checks declared in this executable (VELK_CHECK and its siblings), in name order, with
// the command line's options, and returns the exit status: 0 when every selected check passed (or
// after help or a listing), 101 otherwise. Two declarations with the same name end the process
// before anything else, with their positions on standard error and status 101. The `main` of
// velk::main calls this; a `main` of your own can too.
int run_declared_checks(int argc, char** argv);

}  // namespace velk
