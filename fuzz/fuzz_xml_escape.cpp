// Attribute values and CDATA text must stay well-formed single-line XML whatever the input, and a
// real XML reader (libxml2) must read back exactly the text they stand for.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "text/utf8.h"
#include "text/xml_escape.h"

namespace {

// No character outside XML 1.0's Char production, and no raw line end: the document is one line,
// and a reader would turn a raw carriage return into a line feed. `text` is valid UTF-8 by then,
// so 0xEF always starts a three-byte sequence.
void check_xml_chars(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 && byte != '\t') std::abort();
    const std::string_view three = text.substr(i, 3);
    if (three == "\xEF\xBF\xBE" || three == "\xEF\xBF\xBF") std::abort();
  }
}

// Reads the sections back; aborts unless the text is CDATA sections and "&#xA;" and "&#xD;"
// references only.
std::string read_cdata(std::string_view xml) {
  std::string text;
  if (!xml.starts_with("<![CDATA[")) std::abort();
  while (!xml.empty()) {
    if (xml.starts_with("&#xA;") || xml.starts_with("&#xD;")) {
      text += xml[3] == 'A' ? '\n' : '\r';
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
  check_xml_chars(value);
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
  check_xml_chars(xml);
  if (read_cdata(xml) != expected_text(input)) std::abort();
}

// Both texts inside a small document, read back by libxml2: the attribute's value and the
// element's content must be exactly what the input stands for.
void check_libxml2_reads_back(std::string_view input) {
  const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><system-out a=\"" +
                               velk::xml_attribute_escape(input) + "\">" + velk::cdata_text(input) +
                               "</system-out>";
  xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "output.xml",
                                nullptr, XML_PARSE_NONET);
  if (doc == nullptr) std::abort();
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (root == nullptr) std::abort();
  xmlChar* content = xmlNodeGetContent(root);
  xmlChar* attribute = xmlGetProp(root, reinterpret_cast<const xmlChar*>("a"));
  if (content == nullptr || attribute == nullptr) std::abort();
  const std::string expected = expected_text(input);
  const bool same = reinterpret_cast<const char*>(content) == expected &&
                    reinterpret_cast<const char*>(attribute) == expected;
  xmlFree(attribute);
  xmlFree(content);
  xmlFreeDoc(doc);
  if (!same) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_attribute(input);
  check_cdata(input);
  check_libxml2_reads_back(input);
  return 0;
}
