#include "ci/visual/html_escape.h"

#include "text/utf8.h"

namespace velk::visual {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What the character starting at `text[i]` becomes, when it is not copied as it is; sets
// `*length` to the bytes it takes. Text is valid UTF-8 here.
std::string_view substitute(std::string_view text, std::size_t i, std::size_t* length,
                            char (&picture)[3]) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  *length = 1;
  switch (lead) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\t':
    case '\n':
    case '\r':
      return {};
    case 0x7F:
      return "\xE2\x90\xA1";
    default:
      break;
  }
  if (lead < 0x20) {
    // U+2400 + c: E2 90 (80 + c).
    picture[0] = '\xE2';
    picture[1] = '\x90';
    picture[2] = static_cast<char>(0x80 + lead);
    return {picture, 3};
  }
  if (lead == 0xC2 && byte(i + 1) < 0xA0) {  // U+0080..U+009F
    *length = 2;
    return kReplacement;
  }
  if (lead == 0xEF && byte(i + 1) == 0xBF && (byte(i + 2) == 0xBE || byte(i + 2) == 0xBF)) {
    *length = 3;
    return kReplacement;
  }
  return {};
}

bool may_need_substitute(unsigned char c) {
  return c < 0x20 || c == '&' || c == '<' || c == '>' || c == '"' || c == 0x7F || c == 0xC2 ||
         c == 0xEF;
}

void append_valid_escaped(std::string& out, std::string_view text) {
  std::size_t copied = 0;
  char picture[3];
  for (std::size_t i = 0; i < text.size();) {
    if (!may_need_substitute(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t length = 1;
    const std::string_view replacement = substitute(text, i, &length, picture);
    if (replacement.empty()) {
      i += length;
      continue;
    }
    out.append(text, copied, i - copied);
    out.append(replacement);
    i += length;
    copied = i;
  }
  out.append(text, copied);
}

}  // namespace

void append_html_escaped(std::string& out, std::string_view bytes) {
  // Output can be large: the lossy text is walked in pieces rather than copied whole. Pieces end
  // at character boundaries, so a character is never split between two of them.
  utf8_lossy_pieces(bytes, [&](std::string_view piece) { append_valid_escaped(out, piece); });
}

std::string html_escape(std::string_view bytes) {
  std::string out;
  append_html_escaped(out, bytes);
  return out;
}

}  // namespace velk::visual
