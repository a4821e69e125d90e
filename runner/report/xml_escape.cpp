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
  // XML readers turn a raw carriage return into a line feed, even inside CDATA, so both line ends
  // are written as character references between sections; that also keeps the document on one
  // line. The text between two line ends becomes a section of its own, with "]]>" and "<?" split
  // across two sections. Between two consecutive line ends that section would be empty and is
  // left out; the first and the last section stay even when empty. Deciding this per piece, rather
  // than by removing every empty section from the joined text afterwards, keeps a "<![CDATA["
  // that the output itself holds just before a line end from being mistaken for an empty section.
  const std::string text = xml_chars(bytes);
  const std::string_view view(text);
  std::string out;
  out.reserve(text.size() + 24);
  for (std::size_t start = 0;;) {
    const std::size_t end = view.find_first_of("\r\n", start);
    const std::string_view piece = view.substr(start, end - start);
    const bool first = start == 0;
    const bool last = end == std::string_view::npos;
    if (!piece.empty() || first || last) {
      out += "<![CDATA[";
      out += replace_all(replace_all(piece, "]]>", "]]]]><![CDATA[>"), "<?", "<]]><![CDATA[?");
      out += "]]>";
    }
    if (last) break;
    out += view[end] == '\n' ? "&#xA;" : "&#xD;";
    start = end + 1;
  }
  return out;
}

}  // namespace velk
