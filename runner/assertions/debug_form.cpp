/*
 * Renders values as text for messages, appending to a DebugText, a buffer that grows on the C
 * heap. Each write function makes its piece in its own way, then passes it to DebugText::append,
 * where the growing is done. Numbers go through std::to_chars and so do not depend on the locale.
 */
#include "velk/detail/debug_form.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>

#include "text/utf8.h"

namespace velk {

void DebugText::append(TextRef text) {
  if (text.empty()) return;
  if (size_ + text.size() > capacity_) {
    // Capacity starts at 32 and doubles until the text fits: 100 bytes into an empty buffer take
    // 32, 64, then 128.
    std::size_t capacity = capacity_ == 0 ? 32 : capacity_ * 2;
    while (capacity < size_ + text.size()) capacity *= 2;
    // On failure the old block stays valid and owned by `data_`, so the result is checked before
    // it is stored. On success the block may have moved, so `text` must not point into it.
    char* grown = static_cast<char*>(std::realloc(data_, capacity));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = grown;
    capacity_ = capacity;
  }
  std::memcpy(data_ + size_, text.data(), text.size());
  size_ += text.size();
}

// Has to be std::free, because the buffer comes from std::realloc.
void DebugText::release(char* data) noexcept { std::free(data); }

namespace detail {
namespace {

template <class Number>
void write_chars(DebugText& out, Number value) {
  char buffer[64];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(TextRef(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

}  // namespace

void write_signed(DebugText& out, long long value) { write_chars(out, value); }
void write_unsigned(DebugText& out, unsigned long long value) { write_chars(out, value); }

// std::to_chars without a format gives the shortest text that reads back as the same value of
// the same type: a float is not widened first, so 0.1f reads 0.1.
void write_float(DebugText& out, float value) { write_chars(out, value); }
void write_float(DebugText& out, double value) { write_chars(out, value); }
void write_float(DebugText& out, long double value) { write_chars(out, value); }

void write_quoted(DebugText& out, TextRef text) { out.append(debug_quote(text)); }

void write_address(DebugText& out, const void* address) {
  if (address == nullptr) {
    out.append("nullptr");
    return;
  }
  // Room for "0x", the 16 hex digits of a 64-bit address and the closing NUL, which `length` does
  // not count.
  char buffer[2 + 16 + 1];
  const int length =
      std::snprintf(buffer, sizeof buffer, "0x%llx",
                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
  out.append(TextRef(buffer, static_cast<std::size_t>(length)));
}

void write_bytes(DebugText& out, TextRef type, const void* bytes, std::size_t size) {
  out.append("<");
  out.append(type);
  out.append(">");
  // Without bytes only the type is shown, as "<T>".
  if (bytes == nullptr) return;
  out.append(" (");
  write_unsigned(out, size);
  out.append(size == 1 ? " byte" : " bytes");
  out.append(":");
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto* byte = static_cast<const unsigned char*>(bytes);
  // Each byte is a space and two digits, high half first: 0x0a and 0xff give "<T> (2 bytes: 0a
  // ff)".
  for (std::size_t i = 0; i < size; ++i) {
    const char hex[] = {' ', kDigits[byte[i] >> 4], kDigits[byte[i] & 15]};
    out.append(TextRef(hex, sizeof hex));
  }
  out.append(")");
}

void write_streamed(DebugText& out, const void* value,
                    void (*put)(std::ostream& stream, const void* value)) {
  // `put` knows the real type behind `value`; here it is only passed on.
  std::ostringstream stream;
  put(stream, value);
  out.append(stream.view());
}

}  // namespace detail
}  // namespace velk
