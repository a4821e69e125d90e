#pragma once

namespace velk {

// The status of a run that did not pass, for every way it can end: a failed check, a refused
// command line or declaration, an output error, exit() during the run, a thread that failed late.
// A calling tool tells a failed run from a crash by it.
inline constexpr int kFailureExitStatus = 101;

}  // namespace velk
