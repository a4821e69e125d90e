#include "runner/report/xml_escape.h"

#include "runner/support/utf8.h"

namespace velk {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kNonCharFFFE = "\xEF\xBF\xBE";
constexpr std::string_view kNonCharFFFF = "\xEF\xBF\xBF";

bool is_forbidden_control(unsigned char byte) {
  return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// Valid UTF-8 holding only characters of the XML 1.0 Char production. Working on valid UTF-8
// makes the byte tests safe: 0xEF is always the lead byte of a three-byte sequence there.
std::string xml_chars(std::string_view bytes) {
  const std::string text = utf8_lossy(bytes);
  std::string out;
  out.reserve(text.size());
  const std::string_view view(text);
  for (std::size_t i = 0; i < view.size(); ++i) {
    if (is_forbidden_control(static_cast<unsigned char>(view[i]))) {
      out += kReplacement;
    } else if (view.substr(i, 3) == kNonCharFFFE || view.substr(i, 3) == kNonCharFFFF) {
      out += kReplacement;
      i += 2;
    } else {
      out += view[i];
    }
  }
  return out;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos;
       at = text.find(from, start)) {
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace

std::string xml_attribute_escape(std::string_view text) {
  const std::string chars = xml_chars(text);
  std::string out;
  out.reserve(chars.size());
  for (const char c : chars) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#xA;";
        break;
      case '\r':
        out += "&#xD;";
        break;
      case '\t':
        out += "&#x9;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string cdata_text(std::string_view bytes) {
  // Each step runs over the whole text, in this order. The last one drops the empty sections
  // that consecutive line feeds leave between their references; the empty sections at the very
  // start and end of the text stay, since the outer delimiters are added afterwards.
  std::string text = xml_chars(bytes);
  text = replace_all(text, "]]>", "]]]]><![CDATA[>");
  text = replace_all(text, "<?", "<]]><![CDATA[?");
  text = replace_all(text, "\n", "]]>&#xA;<![CDATA[");
  text = replace_all(text, "<![CDATA[]]>", "");
  return "<![CDATA[" + text + "]]>";
}

}  // namespace velk
