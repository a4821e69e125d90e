#include "velk/failure_context.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "runner/faults/context_lines.h"

namespace velk {
namespace detail {

// The report text is a std::string; the header only names it.
class ContextText {
 public:
  explicit ContextText(std::string& text) : text_(text) {}
  std::string& text_;
};

// Appends to a fixed buffer, cutting what does not fit. Used from signal handlers: nothing here
// allocates, locks or throws.
class CrashText {
 public:
  CrashText(char* out, std::size_t size) : out_(out), size_(size) {}
  void append(std::string_view text) noexcept {
    const std::size_t n = std::min(text.size(), size_ - length_);
    std::memcpy(out_ + length_, text.data(), n);
    length_ += n;
  }
  std::size_t length() const { return length_; }

 private:
  char* out_;
  std::size_t size_;
  std::size_t length_ = 0;
};

namespace {

// The innermost context of the calling thread. Constant-initialized, so that a signal handler
// can read it.
thread_local const ContextFrame* t_top = nullptr;

void append_digits(CrashText& out, unsigned long long magnitude, bool negative) noexcept {
  char digits[24];
  char* const end = std::end(digits);
  char* p = end;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  out.append(std::string_view(p, static_cast<std::size_t>(end - p)));
}

// The frames of the calling thread outermost first: `visit` is called for each. Recursion, since
// the stack is linked innermost first; its depth is that of the nested scopes.
template <class Visit>
void outermost_first(const ContextFrame* frame, Visit& visit) {
  if (frame == nullptr) return;
  outermost_first(frame->outer, visit);
  visit(*frame);
}

}  // namespace

void append_context_text(ContextText& out, TextRef text) { out.text_ += text; }
void append_crash_text(CrashText& out, TextRef text) noexcept { out.append(text); }
void append_crash_signed(CrashText& out, long long value) noexcept {
  append_digits(out,
                value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                          : static_cast<unsigned long long>(value),
                value < 0);
}
void append_crash_unsigned(CrashText& out, unsigned long long value) noexcept {
  append_digits(out, value, false);
}

void push_context(ContextFrame& frame) noexcept {
  frame.outer = t_top;
  t_top = &frame;
}

void pop_context(const ContextFrame& frame) noexcept { t_top = frame.outer; }

}  // namespace detail

void append_context_lines(std::string& report) {
  detail::ContextText text(report);
  auto line = [&](const detail::ContextFrame& frame) {
    report += "  context:";
    for (std::size_t i = 0; i < frame.count; ++i) {
      report += ' ';
      frame.parts[i].format(frame.parts[i].value, text);
    }
    report += '\n';
  };
  detail::outermost_first(detail::t_top, line);
}

std::size_t format_crash_context_lines(char* out, std::size_t size) noexcept {
  detail::CrashText text(out, size);
  auto line = [&](const detail::ContextFrame& frame) noexcept {
    text.append("  context:");
    for (std::size_t i = 0; i < frame.count; ++i) {
      text.append(" ");
      frame.parts[i].format_in_crash(frame.parts[i].value, text);
    }
    text.append("\n");
  };
  detail::outermost_first(detail::t_top, line);
  return text.length();
}

}  // namespace velk
