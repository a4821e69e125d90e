#pragma once

#include <cstddef>

namespace velk {

// A view of characters, for what the public headers pass to the library: messages, names, the
// text of a value. It stands in for std::string_view there because that header alone costs a user
// a sixth of a second per translation unit. A literal, a std::string or a std::string_view
// converts to it implicitly (anything with data() and size()), and it converts to any view type
// built from a pointer and a length, std::string_view among them.
class TextRef {
 public:
  constexpr TextRef() noexcept = default;
  constexpr TextRef(const char* data, std::size_t size) noexcept : data_(data), size_(size) {}
  constexpr TextRef(const char* text) noexcept  // NOLINT: implicit, like std::string_view's
      : data_(text), size_(__builtin_strlen(text)) {}
  template <class Text>
  requires requires(const Text& text) {
    static_cast<const char*>(text.data());
    static_cast<std::size_t>(text.size());
  }
  constexpr TextRef(const Text& text) noexcept  // NOLINT: implicit
      : data_(text.data()), size_(text.size()) {}

  // To std::string_view and its kind: trivially copyable types built from a pointer and a length.
  template <class View>
  requires(__is_trivially_copyable(View) && requires { View(nullptr, std::size_t{}); }) constexpr
  operator View() const noexcept {  // NOLINT: implicit
    return View(data_, size_);
  }

  constexpr const char* data() const noexcept { return data_; }
  constexpr std::size_t size() const noexcept { return size_; }
  constexpr bool empty() const noexcept { return size_ == 0; }
  constexpr char operator[](std::size_t i) const noexcept { return data_[i]; }

  friend constexpr bool operator==(TextRef a, TextRef b) noexcept {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i) {
      if (a.data_[i] != b.data_[i]) return false;
    }
    return true;
  }

 private:
  const char* data_ = "";
  std::size_t size_ = 0;
};

}  // namespace velk
