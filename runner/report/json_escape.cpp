/*
 * Turns bytes into the inside of a JSON string and works out the size of the result without
 * building it. One test decides which bytes need an escape, and both the copying and the measuring
 * use it. The surrounding quotes are left to the caller, and bytes from 0x80 up pass unchanged,
 * with no check that they form valid UTF-8.
 */
#include "runner/report/json_escape.h"

namespace velk {
namespace {

bool needs_escape(unsigned char byte) {
  return byte < 0x20 || byte == '"' || byte == '\\' || byte == 0x7F;
}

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
  // Copy unescaped runs in one piece: captured output is mostly plain text.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!needs_escape(byte)) continue;
    out.append(bytes.substr(run_start, i - run_start));
    append_escape(out, byte);
    run_start = i + 1;
  }
  out.append(bytes.substr(run_start));
}

// The short cases must stay the same as in append_escape. A line feed between two letters measures
// 3 + 1 = 4; a 0x01 byte there measures 3 + 5 = 8.
std::size_t json_escaped_size(std::string_view bytes) {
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
  out.reserve(bytes.size());
  append_json_escaped(out, bytes);
  return out;
}

}  // namespace velk
