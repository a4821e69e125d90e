// Escaped text must always form one valid JSON string whose value is exactly the input bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/json_escape.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper-case hex is never written
}

// Decodes the inside of a JSON string the way a reader would, stopping the process at anything
// a reader would reject or anything the escaper must never write.
std::string decode(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F || byte == '"') std::abort();
    if (byte != '\\') {
      bytes += text[i];
      continue;
    }
    if (++i == text.size()) std::abort();  // a lone backslash would swallow the closing quote
    switch (text[i]) {
      case '"':
        bytes += '"';
        break;
      case '\\':
        bytes += '\\';
        break;
      case 'b':
        bytes += '\b';
        break;
      case 'f':
        bytes += '\f';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'u': {
        if (text.substr(i + 1, 2) != "00" || i + 4 >= text.size()) std::abort();
        const int high = hex_value(text[i + 3]);
        const int low = hex_value(text[i + 4]);
        if (high < 0 || low < 0) std::abort();
        bytes += static_cast<char>(high * 16 + low);
        i += 4;
        break;
      }
      default:
        std::abort();
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string escaped = velk::json_escape(input);
  if (decode(escaped) != input) std::abort();
  return 0;
}
