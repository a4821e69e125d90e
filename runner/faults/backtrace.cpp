#include "runner/faults/backtrace.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runner/faults/check_context.h"
#include "text/environment.h"

#if VELK_HAVE_LIBBACKTRACE
#include <backtrace.h>
#include <pthread.h>
#else
#include <execinfo.h>
#endif

namespace velk {
namespace {

// Deep recursion must not turn a fault report into megabytes; the frames that matter are the
// innermost ones.
constexpr std::size_t kMaxFrames = 256;

constexpr std::string_view kUnknown = "<unknown>";

std::string demangle(const char* name) {
  if (name == nullptr) return std::string(kUnknown);
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

// Whether the demangled `name` is the function `qualified` itself (or a lambda or clone inside
// it), whatever its template arguments, ABI tag and parameters.
bool names_function(std::string_view name, std::string_view qualified) {
  if (!name.starts_with(qualified)) return false;
  if (name.size() == qualified.size()) return true;
  const char next = name[qualified.size()];
  return next == '(' || next == '<' || next == '[' || next == ' ';
}

// Names come in two forms: qualified, from the symbol tables or from debug information that
// records the linkage name; or bare, from the debug information of an inlined function with
// internal linkage ("compose_report", "run_guarded<...>"). Both are matched.
bool names_any(std::string_view name, std::initializer_list<std::string_view> functions) {
  for (const std::string_view function : functions) {
    if (names_function(name, function)) return true;
    const std::size_t last = function.rfind("::");
    if (last != std::string_view::npos && names_function(name, function.substr(last + 2))) {
      return true;
    }
  }
  return false;
}

// Whether the frame's source file is `path` (relative to the source root, as this build records
// paths) or ends in it (as a build without that mapping records them).
bool in_file(const BacktraceFrame& frame, std::initializer_list<std::string_view> paths) {
  for (const std::string_view path : paths) {
    if (frame.file.ends_with(path) && (frame.file.size() == path.size() ||
                                       frame.file[frame.file.size() - path.size() - 1] == '/')) {
      return true;
    }
  }
  return false;
}

// Frames above the abort: the backtrace and the fault report composing themselves, and the C++
// runtime's throw, unwinding and terminate machinery that sits between an exception that could
// not be caught and the terminate handler that reports it (some of it without a name).
bool is_reporting_frame(const BacktraceFrame& frame) {
  const std::string_view name = frame.function;
  return name == kUnknown || name.starts_with("__cxxabiv1::") || name.starts_with("__cxa_") ||
         name.starts_with("_Unwind_") || in_file(frame, {"runner/faults/backtrace.cpp"}) ||
         names_any(name, {
                             "velk::(anonymous namespace)::collect_frames",
                             "velk::current_stack",
                             "velk::capture_backtrace",
                             "velk::write_fault_report",
                             "velk::current_exception_message",
                             "velk::(anonymous namespace)::compose_report",
                             "velk::(anonymous namespace)::end_uncatchable",
                             "velk::(anonymous namespace)::on_terminate",
                             "std::terminate",
                             "std::rethrow_exception",
                             "__gxx_personality_v0",
                         });
}

// The first frame below the check's body: the runner that runs bodies, the start routines of
// threads (the check's own and those a check starts), and process start-up.
bool is_runner_frame(const BacktraceFrame& frame) {
  return in_file(frame, {"runner/run/check_execution.cpp", "runner/run/run_checks.cpp"}) ||
         names_any(frame.function, {
                                       "velk::(anonymous namespace)::run_guarded",
                                       "velk::execute_check",
                                       "velk::execute_benchmark",
                                       "velk::(anonymous namespace)::run_on_check_thread",
                                       "velk::(anonymous namespace)::start_with_capture",
                                       "velk::(anonymous namespace)::start_in_check_context",
                                       "execute_native_thread_routine",
                                       "start_thread",
                                       "clone",
                                       "clone3",
                                       "__libc_start_call_main",
                                       "__libc_start_main",
                                       "_start",
                                   });
}

// Call machinery between the runner and the body it calls: std::function and std::invoke, the
// wrapper that registration puts around a body (and those that make a check's fixture and run a
// row of a table of cases), std::thread's invoker. Also frames without a
// name, which below the body are the C library's own.
bool is_call_glue(const BacktraceFrame& frame) {
  const std::string_view name = frame.function;
  return name == kUnknown || name.starts_with("std::") ||
         frame.file.starts_with("/usr/include/c++/") ||
         in_file(frame, {"velk/check_registry.h", "velk/detail/declared_check.h",
                         "runner/registry/declared_check.cpp", "velk/detail/fixture_body.h",
                         "velk/detail/case_table.h", "runner/registry/case_tables.cpp"}) ||
         names_any(name,
                   {"velk::check", "velk::benchmark", "velk::detail::invoke_body",
                    "velk::detail::with_fixture", "velk::detail::call_declared",
                    "velk::detail::call_declared_benchmark", "velk::detail::take_body_result",
                    "velk::detail::run_declared_body", "velk::detail::run_declared_benchmark"});
}

#if VELK_HAVE_LIBBACKTRACE

// Errors only mean less detail for some frames (no debug information, an unreadable library);
// whatever could be found is still shown.
void ignore_error(void*, const char*, int) {}

// Made once for the process and shared by every thread: libbacktrace keeps the executable's
// symbol and line tables in it, read on first use, so that reports after the first are cheap.
backtrace_state* shared_state() {
  static backtrace_state* const state =
      backtrace_create_state(nullptr, /*threaded=*/1, ignore_error, nullptr);
  return state;
}

// The return addresses of a stack, innermost first.
struct Trace {
  std::uintptr_t pcs[kMaxFrames];
  std::size_t count = 0;
};

int take_pc(void* data, std::uintptr_t pc) {
  auto& trace = *static_cast<Trace*>(data);
  trace.pcs[trace.count++] = pc;
  return trace.count == kMaxFrames ? 1 : 0;
}

// A frame as libbacktrace reports it, before its name is settled.
struct RawFrame {
  std::uintptr_t pc;
  const char* function;  // from the debug information; owned by the backtrace state
  const char* file;
  int line;
  bool holds_code;  // the function whose code is at `pc`, not one inlined into it
};

int take_frame(void* data, std::uintptr_t pc, const char* file, int line, const char* function) {
  try {
    static_cast<std::vector<RawFrame>*>(data)->push_back(RawFrame{pc, function, file, line, false});
  } catch (...) {
    return 1;
  }
  return 0;
}

void take_symbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
  if (symbol != nullptr) *static_cast<std::string*>(data) = demangle(symbol);
}

struct Symbolizing {
  backtrace_state* state;
  const Trace* trace;
  std::vector<BacktraceFrame>* frames;
};

void symbolize(Symbolizing& job) {
  try {
    std::vector<RawFrame> raw;
    for (std::size_t i = 0; i < job.trace->count; ++i) {
      const std::size_t before = raw.size();
      backtrace_pcinfo(job.state, job.trace->pcs[i], take_frame, ignore_error, &raw);
      // Functions inlined at an address come first, the function that holds the code last.
      if (raw.size() > before) raw.back().holds_code = true;
    }
    for (const RawFrame& at : raw) {
      BacktraceFrame frame;
      // The symbol names the function that holds the code in full, where the debug information
      // may give only a bare name.
      if (at.holds_code) {
        backtrace_syminfo(job.state, at.pc, take_symbol, ignore_error, &frame.function);
      }
      if (frame.function.empty()) frame.function = demangle(at.function);
      if (at.file != nullptr) {
        frame.file = at.file;
        frame.line = at.line;
      }
      job.frames->push_back(std::move(frame));
    }
  } catch (...) {
    // Out of memory: the report goes on with the frames named so far.
  }
}

void* symbolize_thread(void* job) {
  symbolize(*static_cast<Symbolizing*>(job));
  return nullptr;
}

// Reading the debug information the first time takes tens of KiB of stack, more than a check
// thread with a small stack, or one that aborts deep in a recursion, may have left. Only the
// unwinding happens on the aborting thread; the names and lines are looked up on a thread of
// their own with room to spare, or right here when no thread can be started.
void symbolize_with_room(Symbolizing& job) {
  constexpr std::size_t kSymbolizerStack = 4 * 1024 * 1024;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return symbolize(job);
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attributes, kSymbolizerStack) == 0 &&
                       pthread_create(&thread, &attributes, symbolize_thread, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (started) {
    pthread_join(thread, nullptr);
  } else {
    symbolize(job);
  }
}

[[gnu::noinline]] void collect_frames(std::vector<BacktraceFrame>& frames) {
  backtrace_state* const state = shared_state();
  if (state == nullptr) return;
  const auto trace = std::make_unique<Trace>();
  backtrace_simple(state, 0, take_pc, ignore_error, trace.get());
  Symbolizing job{state, trace.get(), &frames};
  symbolize_with_room(job);
}

void name_frames(std::span<const std::uintptr_t> pcs, std::vector<BacktraceFrame>& frames) {
  backtrace_state* const state = shared_state();
  if (state == nullptr) return;
  const auto trace = std::make_unique<Trace>();
  for (const std::uintptr_t pc : pcs.first(std::min(pcs.size(), kMaxFrames))) {
    trace->pcs[trace->count++] = pc;
  }
  Symbolizing job{state, trace.get(), &frames};
  symbolize_with_room(job);
}

#else

// Without libbacktrace: names from the dynamic symbol table only, and no lines.

// The demangled function of a symbol line, "binary(mangled+0x1f) [0x...]".
std::string function_in_symbol(std::string_view symbol) {
  const auto open = symbol.find('(');
  const auto plus = symbol.find('+', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || plus == std::string_view::npos || plus <= open + 1) {
    return std::string(kUnknown);
  }
  return demangle(std::string(symbol.substr(open + 1, plus - open - 1)).c_str());
}

[[gnu::noinline]] void collect_frames(std::vector<BacktraceFrame>& frames) {
  void* addresses[kMaxFrames];
  const int count = ::backtrace(addresses, static_cast<int>(kMaxFrames));
  std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(addresses, count),
                                                       &std::free);
  for (int i = 0; i < count; ++i) {
    frames.push_back(BacktraceFrame{function_in_symbol(symbols ? symbols.get()[i] : ""), {}, 0});
  }
}

void name_frames(std::span<const std::uintptr_t> pcs, std::vector<BacktraceFrame>& frames) {
  for (const std::uintptr_t pc : pcs) {
    void* address = reinterpret_cast<void*>(pc);
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(&address, 1),
                                                         &std::free);
    frames.push_back(BacktraceFrame{function_in_symbol(symbols ? symbols.get()[0] : ""), {}, 0});
  }
}

#endif

}  // namespace

std::vector<BacktraceFrame> frames_at(std::span<const std::uintptr_t> pcs) {
  std::vector<BacktraceFrame> frames;
  try {
    name_frames(pcs, frames);
  } catch (...) {
    // Out of memory: the frames named so far.
  }
  return frames;
}

BacktraceStyle backtrace_style_from_environment() {
  const std::optional<std::string> value = process_variable("VELK_BACKTRACE");
  if (!value || *value == "0") return BacktraceStyle::Off;
  if (*value == "full") return BacktraceStyle::Full;
  return BacktraceStyle::Short;
}

std::vector<BacktraceFrame> current_stack() {
  std::vector<BacktraceFrame> frames;
  try {
    collect_frames(frames);
  } catch (...) {
    // Out of memory: the report goes on with the frames collected so far.
  }
  return frames;
}

std::vector<BacktraceFrame> short_backtrace_frames(std::span<const BacktraceFrame> stack) {
  std::size_t begin = 0;
  while (begin < stack.size() && is_reporting_frame(stack[begin])) ++begin;
  std::size_t end = begin;
  while (end < stack.size() && !is_runner_frame(stack[end])) ++end;
  while (end > begin && is_call_glue(stack[end - 1])) --end;
  return {stack.begin() + static_cast<std::ptrdiff_t>(begin),
          stack.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::string format_backtrace(std::span<const BacktraceFrame> stack, BacktraceStyle style) {
  std::vector<BacktraceFrame> shown;
  if (style == BacktraceStyle::Short) {
    shown = short_backtrace_frames(stack);
    stack = shown;
  }
  std::string text = "stack backtrace:\n";
  for (std::size_t i = 0; i < stack.size(); ++i) {
    const std::string number = std::to_string(i);
    text.append(number.size() < 4 ? 4 - number.size() : 0, ' ');
    text += number;
    text += ": ";
    text += stack[i].function;
    text += '\n';
    if (!stack[i].file.empty()) {
      text += "             at ";
      text += stack[i].file;
      text += ':';
      text += std::to_string(stack[i].line);
      text += '\n';
    }
  }
  if (style == BacktraceStyle::Short) {
    text +=
        "note: Some details are omitted, run with `VELK_BACKTRACE=full` for a verbose "
        "backtrace.\n";
  }
  return text;
}

std::string name_check_body(std::string_view function, std::string_view check_name) {
  std::size_t end = 0;
  for (const std::string_view prefix : {"velk_check_", "velk_bench_"}) {
    if (function.starts_with(prefix)) end = prefix.size();
  }
  const std::size_t digits = end;
  while (end < function.size() && function[end] >= '0' && function[end] <= '9') ++end;
  if (end == 0 || end == digits) return std::string(function);
  // The generated name may go on with template arguments (a typed check's) and parameters; the
  // part that names the body ends where they close.
  for (const auto& [open, close] : {std::pair{'<', '>'}, std::pair{'(', ')'}}) {
    if (end == function.size() || function[end] != open) continue;
    int depth = 0;
    for (; end < function.size(); ++end) {
      if (function[end] == open) ++depth;
      if (function[end] == close && --depth == 0) {
        ++end;
        break;
      }
    }
  }
  if (end < function.size() && !function.substr(end).starts_with("::") &&
      !function.substr(end).starts_with(" ")) {
    return std::string(function);  // another name that only starts like one of ours
  }
  std::string named(check_name);
  named += function.substr(end);
  return named;
}

namespace {

// A row of a table of cases runs the user's lambda, whose frame is named `operator()` when it
// was inlined, or after the lambda otherwise: neither names the row. The frame that the table's
// runner calls is the row's body.
bool runs_table_row(std::string_view function) {
  return function.starts_with("velk::detail::ValueCases<") &&
         function.find(">::run(") != function.npos;
}

bool is_lambda_call(std::string_view function) {
  return function == "operator()" || function.find("{lambda(") != function.npos;
}

}  // namespace

void name_check_bodies(std::span<BacktraceFrame> stack, std::string_view check_name) {
  for (std::size_t i = 0; i < stack.size(); ++i) {
    BacktraceFrame& frame = stack[i];
    if (i + 1 < stack.size() && runs_table_row(stack[i + 1].function) &&
        is_lambda_call(frame.function)) {
      frame.function = std::string(check_name);
    } else {
      frame.function = name_check_body(frame.function, check_name);
    }
  }
}

std::string capture_backtrace(BacktraceStyle style) {
  if (style == BacktraceStyle::Off) return {};
  std::vector<BacktraceFrame> stack = current_stack();
  if (const CheckContext* context = thread_check_context()) {
    name_check_bodies(stack, context->check_name());
  }
  return format_backtrace(stack, style);
}

}  // namespace velk
