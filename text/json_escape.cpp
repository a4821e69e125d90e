/*
 * Escapes text for JSON byte by byte, with one table deciding which bytes need it.
 * append_json_escaped copies the stretches between such bytes whole and leaves the rest to
 * append_escape. json_escaped_size counts the same result without building it, so its cases must
 * match those of append_escape.
 */
#include "text/json_escape.h"

#include <array>

namespace velk {
namespace {

// Built at compile time and indexed by unsigned byte; a plain char could be negative from 0x80 up.
constexpr std::array<bool, 256> kNeedsEscape = [] {
  std::array<bool, 256> table{};
  for (unsigned byte = 0; byte < 0x20; ++byte) table[byte] = true;
  table['"'] = table['\\'] = table[0x7F] = true;
  return table;
}();

bool needs_escape(unsigned char byte) { return kNeedsEscape[byte]; }

void append_escape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default: {
      static constexpr char hex[] = "0123456789abcdef";
      const char sequence[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
      out.append(sequence, sizeof sequence);
    }
  }
}

}  // namespace

void append_json_escaped(std::string& out, std::string_view bytes) {
  // Copy unescaped runs in one piece: names and captured output are mostly plain text.
  const char* const end = bytes.data() + bytes.size();
  const char* run = bytes.data();
  for (const char* p = run; p != end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (!needs_escape(byte)) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    append_escape(out, byte);
    run = p + 1;
  }
  // Copies what follows the last escape, or the whole input if there was none.
  out.append(run, static_cast<std::size_t>(end - run));
}

std::size_t json_escaped_size(std::string_view bytes) {
  // Starts from one byte each, so "a\n" counts 2 + 1 = 3.
  std::size_t size = bytes.size();
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!needs_escape(byte)) continue;
    // Two-character escapes add one byte, "\u00xx" adds five.
    switch (byte) {
      case '"':
      case '\\':
      case '\b':
      case '\t':
      case '\n':
      case '\f':
      case '\r':
        size += 1;
        break;
      default:
        size += 5;
    }
  }
  return size;
}

std::string json_escape(std::string_view bytes) {
  std::string out;
  // A lower bound, as escapes only add bytes; the string may still grow.
  out.reserve(bytes.size());
  append_json_escaped(out, bytes);
  return out;
}

}  // namespace velk
