#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

enum class BacktraceStyle { Off, Short, Full };

// From VELK_BACKTRACE: unset or "0" is Off, "full" is Full, any other value Short.
BacktraceStyle backtrace_style_from_environment();

// One frame of a stack, innermost first. A function inlined into another is a frame of its own,
// at the same address as its caller. `function` is demangled ("<unknown>" when no symbol covers
// the address); `file` is empty when no line table covers it.
struct BacktraceFrame {
  std::string function;
  std::string file;
  int line = 0;
};

// The calling thread's stack, innermost frame first: the function that called this one at the
// top. Function names come from the debug information, or from the symbol tables where there is
// none; files and lines only from the debug information.
std::vector<BacktraceFrame> current_stack();

// The frames that a short backtrace shows, out of a whole stack: those from the abort down to the
// check's body. It drops the frames above the abort (the fault report composing itself, the C++
// runtime's unwinding or terminate handling) and those below the body (the runner that called it
// and the call machinery in between, thread and process start-up).
std::vector<BacktraceFrame> short_backtrace_frames(std::span<const BacktraceFrame> stack);

// The backtrace part of a fault report: "stack backtrace:\n", then per frame a line with its
// number and function and, where the line is known, a line "at {file}:{line}" below it. The short
// style shows short_backtrace_frames and ends with a note on how to see all of them.
std::string format_backtrace(std::span<const BacktraceFrame> stack, BacktraceStyle style);

// The frames at `pcs`, a stack another thread recorded (innermost first, each address inside its
// call: a return address less one), named as current_stack names them.
std::vector<BacktraceFrame> frames_at(std::span<const std::uintptr_t> pcs);

// `function` with the generated name of a declared check's body (declare.h names bodies
// velk_check_N and velk_bench_N, which tell a reader nothing) replaced by `check_name`, the name
// of the check the frame belongs to: "velk_check_3()" and "velk_check_3" become the name, and
// "velk_check_3()::{lambda()#1}::operator()() const" the name followed by the lambda's part. Any
// other function is returned as it is.
std::string name_check_body(std::string_view function, std::string_view check_name);

// The frames of `stack` renamed by name_check_body: the stack of a thread that works for the
// check named `check_name` (its own thread or one it started). The body of a table's row (the
// lambda the table's runner calls) is named `check_name` too.
void name_check_bodies(std::span<BacktraceFrame> stack, std::string_view check_name);

// format_backtrace of the calling thread's stack; empty for Off. Frames of the body of the check
// the thread works for are named after the check.
std::string capture_backtrace(BacktraceStyle style);

}  // namespace velk
