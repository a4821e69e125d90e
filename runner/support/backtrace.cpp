/*
 * Turns the calling thread's stack into numbered text. capture_backtrace collects the raw frames,
 * frame_name reduces each symbol string to a readable function name, and in the short style
 * is_runtime_frame then drops frames by that name. The filter therefore relies on the exact
 * spellings frame_name returns, "<unknown>" included.
 */
#include "runner/support/backtrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace velk {
namespace {

// backtrace_symbols gives "binary(mangled+0x1f) [0x...]"; show the demangled function instead.
std::string frame_name(std::string_view symbol) {
  // In "app(_Z3foov+0x1f)" open is 3 and plus is 11, so the 7 characters between them are the
  // mangled name. The search for '+' starts at the parenthesis so that one in the binary's path is
  // not taken.
  const auto open = symbol.find('(');
  const auto plus = symbol.find('+', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || plus == std::string_view::npos || plus == open + 1) {
    return "<unknown>";
  }
  const std::string mangled(symbol.substr(open + 1, plus - open - 1));
  int status = 0;
  // __cxa_demangle returns malloc'ed memory, hence std::free. A plain C name such as "main" does
  // not demangle and is returned as it stands.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : mangled;
}

bool is_runtime_frame(std::string_view name) {
  return name.starts_with("velk::abort") || name.starts_with("velk::write_fault_report") ||
         name.starts_with("velk::capture_backtrace") || name.starts_with("velk::(anonymous") ||
         name.starts_with("std::") || name.starts_with("__") || name == "<unknown>" ||
         name.starts_with("start_thread") || name.starts_with("clone");
}

}  // namespace

BacktraceStyle backtrace_style_from_environment() {
  const char* value = std::getenv("VELK_BACKTRACE");
  if (value == nullptr || std::string_view(value) == "0") return BacktraceStyle::Off;
  if (std::string_view(value) == "full") return BacktraceStyle::Full;
  return BacktraceStyle::Short;
}

std::string capture_backtrace(BacktraceStyle style) {
  if (style == BacktraceStyle::Off) return {};
  // Stacks deeper than 64 frames are cut off at the outer end.
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  // The array and its strings are one malloc'ed block, so this single free releases both. The
  // result is null when allocation fails, and each frame then counts as "<unknown>".
  std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count),
                                                       &std::free);
  std::string text = "stack backtrace:\n";
  int shown = 0;
  for (int i = 0; i < count; ++i) {
    const std::string name = symbols ? frame_name(symbols.get()[i]) : "<unknown>";
    if (style == BacktraceStyle::Short && is_runtime_frame(name)) continue;
    // Numbers count the frames shown, not `i`, so skipped frames leave no gaps; the narrower
    // indent from 10 on keeps the colons aligned.
    text += (shown < 10 ? "   " : "  ") + std::to_string(shown) + ": " + name + "\n";
    ++shown;
  }
  if (style == BacktraceStyle::Short) {
    text +=
        "note: Some details are omitted, run with `VELK_BACKTRACE=full` for a verbose "
        "backtrace.\n";
  }
  return text;
}

}  // namespace velk
