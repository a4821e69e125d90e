#pragma once

#include <cstdint>

#if __has_include(<source_location>)
#include <source_location>
#endif

namespace velk {

// A position in the source: the runner's own type for the caller's position that assertions,
// aborts and check registrations take. It exists so that the library's compiled functions have
// one signature whatever compiler the user's code is built with: std::source_location needs the
// compiler's __builtin_source_location, which some supported compilers lack (clang before 15 with
// libstdc++), and the library cannot take a type that is missing on one side.
//
// Where the standard type exists, `current` reads the position from it, so that the text reported
// ("file:line:column") is the one the standard type gives, column included. Elsewhere the
// compiler's __builtin_FILE, __builtin_LINE, __builtin_COLUMN and __builtin_FUNCTION give it. Both
// are default arguments, which the compiler evaluates at the call that omits them.
class SourceLocation {
 public:
#ifdef __cpp_lib_source_location
  static constexpr SourceLocation current(
      std::source_location here = std::source_location::current()) noexcept {
    return SourceLocation(here);
  }

  // A position held in the standard type converts implicitly, so that code written against it
  // can pass its own positions on.
  constexpr SourceLocation(const std::source_location& from) noexcept  // NOLINT: implicit
      : file_(from.file_name()),
        function_(from.function_name()),
        line_(from.line()),
        column_(from.column()) {}
#else
  static constexpr SourceLocation current(
      const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
      std::uint_least32_t line = __builtin_LINE(),
      std::uint_least32_t column = __builtin_COLUMN()) noexcept {
    return SourceLocation(file, function, line, column);
  }
#endif

  // No position: empty names, line and column 0.
  constexpr SourceLocation() noexcept = default;

  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return column_; }

 private:
  constexpr SourceLocation(const char* file, const char* function, std::uint_least32_t line,
                           std::uint_least32_t column) noexcept
      : file_(file), function_(function), line_(line), column_(column) {}

  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
  std::uint_least32_t column_ = 0;
};

}  // namespace velk
