#pragma once

#include <cstddef>
#include <type_traits>

#include "velk/detail/debug_form.h"
#include "velk/detail/text_ref.h"

// VELK_CONTEXT(parts...): for the rest of the enclosing scope, every failure on the calling thread
// (assertion, expectation, abort, crash report) prints one more line after its message:
//
//   for (const Row& row : rows) {
//     VELK_CONTEXT("row", row.index, row.name);
//     velk::expect_eq(parse(row.text), row.expected);
//   }
//
//   expectation `left == right` failed
//     left: 3
//    right: 4
//     context: row 2 "b\n"
//
// The parts are joined with spaces: string literals as they are (they are labels), anything else
// in the assertions' debug form. Scopes nest; their lines come outermost first. The context keeps
// references to its values and formats them only when a failure is reported, so the lines show
// the values as they are then, and a context costs nothing (no allocation, no formatting) while
// nothing fails. That is also why its values must be named objects that outlive the scope: a
// temporary such as `i + 1` does not compile.
//
// A crash report (the process is ending on a signal) prints the lines too, from the signal
// handler: there only literals, integers and booleans can be written safely; any other value is
// shown as "<{type}: not shown in a crash report>".
//
// An exception that escapes the check's body is reported once it has left the scope: its report
// has no context. The context is the calling thread's own; threads the check starts do not
// inherit it.
#define VELK_CONTEXT(...)                                                           \
  const auto VELK_DETAIL_CONTEXT_CAT(velk_context_, __COUNTER__) [[maybe_unused]] = \
      ::velk::detail::make_context(__VA_ARGS__)
#define VELK_DETAIL_CONTEXT_CAT2(a, b) a##b
#define VELK_DETAIL_CONTEXT_CAT(a, b) VELK_DETAIL_CONTEXT_CAT2(a, b)

namespace velk::detail {

// The text of a report being composed, and the fixed buffer of a crash report: both opaque here,
// so that no string type is needed to declare a context.
class ContextText;
class CrashText;
void append_context_text(ContextText& out, TextRef text);
void append_crash_text(CrashText& out, TextRef text) noexcept;
void append_crash_signed(CrashText& out, long long value) noexcept;
void append_crash_unsigned(CrashText& out, unsigned long long value) noexcept;

// One part of a context line: where its value lives and how to show it.
struct ContextPart {
  const void* value;
  void (*format)(const void* value, ContextText& out);
  void (*format_in_crash)(const void* value, CrashText& out) noexcept;
};

// One VELK_CONTEXT, linked into the calling thread's stack of them while its scope lasts.
struct ContextFrame {
  const ContextFrame* outer = nullptr;
  const ContextPart* parts = nullptr;
  std::size_t count = 0;
};
void push_context(ContextFrame& frame) noexcept;
void pop_context(const ContextFrame& frame) noexcept;

template <class T>
inline constexpr bool kIsTextLiteral =
    std::is_array_v<T>&& std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>;

template <class T>
void format_part(const void* value, ContextText& out) {
  const T& part = *static_cast<const T*>(value);
  if constexpr (kIsTextLiteral<T>) {
    append_context_text(out, TextRef(part));
  } else {
    append_context_text(out, debug_form(part));
  }
}

template <class T>
void format_part_in_crash(const void* value, CrashText& out) noexcept {
  const T& part = *static_cast<const T*>(value);
  if constexpr (kIsTextLiteral<T>) {
    append_crash_text(out, TextRef(part));
  } else if constexpr (std::is_same_v<T, bool>) {
    append_crash_text(out, part ? "true" : "false");
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    append_crash_signed(out, part);
  } else if constexpr (std::is_integral_v<T>) {
    append_crash_unsigned(out, part);
  } else {
    append_crash_text(out, "<");
    append_crash_text(out, type_name<T>());
    append_crash_text(out, ": not shown in a crash report>");
  }
}

template <std::size_t N>
class ContextScope {
 public:
  template <class... Parts>
  explicit ContextScope(const Parts&... parts)
      : parts_{ContextPart{&parts, &format_part<Parts>, &format_part_in_crash<Parts>}...},
        frame_{nullptr, parts_, N} {
    push_context(frame_);
  }
  ~ContextScope() { pop_context(frame_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ContextPart parts_[N];
  ContextFrame frame_;
};

template <class... Parts>
ContextScope<sizeof...(Parts)> make_context(Parts&&... parts) {
  static_assert(sizeof...(Parts) > 0, "VELK_CONTEXT needs at least one part");
  static_assert((std::is_lvalue_reference_v<Parts> && ...),
                "VELK_CONTEXT keeps references to its values, to show them as they are when a "
                "failure happens: pass named objects, not temporaries");
  return ContextScope<sizeof...(Parts)>(parts...);
}

}  // namespace velk::detail
