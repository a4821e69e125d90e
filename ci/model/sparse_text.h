#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velk::ci {

// Text that most records leave empty: a passing check's message and output, a crash report, a
// fault report. Empty, it takes the room of one pointer, where a std::string takes four; a run
// keeps a record of every check it ran, so for ten thousand checks that is about a megabyte.
class SparseText {
 public:
  SparseText() = default;
  SparseText(std::string text) { *this = std::move(text); }
  SparseText(const char* text) : SparseText(std::string(text)) {}
  SparseText(const SparseText& other) : SparseText(other.str()) {}
  SparseText(SparseText&&) noexcept = default;
  SparseText& operator=(const SparseText& other) { return *this = other.str(); }
  SparseText& operator=(SparseText&&) noexcept = default;
  SparseText& operator=(std::string text);
  SparseText& operator=(const char* text) { return *this = std::string(text); }
  SparseText& operator+=(std::string_view more);

  const std::string& str() const;
  operator std::string_view() const { return str(); }
  bool empty() const { return text_ == nullptr; }
  bool ends_with(char c) const { return str().ends_with(c); }

  friend bool operator==(const SparseText& text, std::string_view other) {
    return text.str() == other;
  }

 private:
  std::unique_ptr<std::string> text_;  // null while empty
};

}  // namespace velk::ci
