// Attribute values and CDATA text must stay well-formed single-line XML whatever the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "runner/report/xml_escape.h"
#include "runner/support/utf8.h"

namespace {

// No character outside XML 1.0's Char production. `text` is valid UTF-8 by then, so 0xEF
// always starts a three-byte sequence.
void check_xml_chars(std::string_view text, bool allow_carriage_return) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 && !(allow_carriage_return && byte == '\r') && byte != '\t') std::abort();
    if (byte == '\n') std::abort();  // the document is one line
    const std::string_view three = text.substr(i, 3);
    if (three == "\xEF\xBF\xBE" || three == "\xEF\xBF\xBF") std::abort();
  }
}

// Reads the sections back; aborts unless the text is CDATA sections and "&#xA;" references only.
std::string read_cdata(std::string_view xml) {
  std::string text;
  if (!xml.starts_with("<![CDATA[")) std::abort();
  while (!xml.empty()) {
    if (xml.starts_with("&#xA;")) {
      text += '\n';
      xml.remove_prefix(5);
      continue;
    }
    if (!xml.starts_with("<![CDATA[")) std::abort();
    xml.remove_prefix(9);
    const std::size_t end = xml.find("]]>");
    if (end == std::string_view::npos) std::abort();
    text.append(xml.substr(0, end));
    xml.remove_prefix(end + 3);
  }
  return text;
}

// The text an XML reader should get back: the input as UTF-8, with U+FFFD for what XML cannot
// hold.
std::string expected_text(std::string_view input) {
  const std::string text = velk::utf8_lossy(input);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::string_view three = std::string_view(text).substr(i, 3);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      out += "\xEF\xBF\xBD";
    } else if (three == "\xEF\xBF\xBE" || three == "\xEF\xBF\xBF") {
      out += "\xEF\xBF\xBD";
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Decodes the value the way an XML reader would and compares with what it should hold.
void check_attribute(std::string_view input) {
  const std::string value = velk::xml_attribute_escape(input);
  if (!velk::is_valid_utf8(value)) std::abort();
  check_xml_chars(value, false);
  if (value.find_first_of("<>\"\t") != std::string::npos) std::abort();
  constexpr std::pair<std::string_view, char> kReferences[] = {
      {"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},   {"&quot;", '"'},
      {"&#xA;", '\n'}, {"&#xD;", '\r'}, {"&#x9;", '\t'},
  };
  std::string decoded;
  for (std::string_view rest = value; !rest.empty();) {
    if (rest.front() != '&') {
      decoded += rest.front();
      rest.remove_prefix(1);
      continue;
    }
    bool known = false;
    for (const auto& [reference, character] : kReferences) {
      if (!known && rest.starts_with(reference)) {
        decoded += character;
        rest.remove_prefix(reference.size());
        known = true;
      }
    }
    if (!known) std::abort();
  }
  if (decoded != expected_text(input)) std::abort();
}

void check_cdata(std::string_view input) {
  const std::string xml = velk::cdata_text(input);
  if (!velk::is_valid_utf8(xml)) std::abort();
  check_xml_chars(xml, true);
  const std::string text = read_cdata(xml);
  // A literal "<![CDATA[" right before a line feed merges with the section break that the line
  // feed becomes, so only texts without it are sure to read back unchanged.
  const std::string expected = expected_text(input);
  if (expected.find("<![CDATA[") == std::string::npos && text != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_attribute(input);
  check_cdata(input);
  return 0;
}
