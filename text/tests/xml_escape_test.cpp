#include "text/xml_escape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace velk {
namespace {

struct EscapeCase {
  std::string input;
  std::string expected;
};

const EscapeCase kAttributeCases[] = {
    {"patch_grid_uses_valid_convolution_extent", "patch_grid_uses_valid_convolution_extent"},
    {"tests::a::b", "tests::a::b"},
    {"", ""},
    {"a & b", "a &amp; b"},
    {"<T>", "&lt;T&gt;"},
    {"say \"hi\"", "say &quot;hi&quot;"},
    {"it's", "it's"},
    {"line\nnext\r\tend", "line&#xA;next&#xD;&#x9;end"},
    {"caf\xC3\xA9", "caf\xC3\xA9"},
    {"bad\xFF", "bad\xEF\xBF\xBD"},
    {std::string("nul\0bell\x07"
                 "esc\x1b",
                 13),
     "nul\xEF\xBF\xBD"
     "bell\xEF\xBF\xBD"
     "esc\xEF\xBF\xBD"},
    {"del\x7F", "del\x7F"},
    {"nonchars \xEF\xBF\xBE\xEF\xBF\xBF", "nonchars \xEF\xBF\xBD\xEF\xBF\xBD"},
    {"bmp \xEF\xBF\xBD \xEF\xBF\xBC", "bmp \xEF\xBF\xBD \xEF\xBF\xBC"},
};

TEST(XmlAttributeEscape, Table) {
  for (const EscapeCase& c : kAttributeCases) {
    EXPECT_EQ(xml_attribute_escape(c.input), c.expected) << c.input;
  }
}

const EscapeCase kCdataCases[] = {
    {"", "<![CDATA[]]>"},
    {"plain", "<![CDATA[plain]]>"},
    // Line feeds become references between sections; empty sections stay only at the ends.
    {"a\n", "<![CDATA[a]]>&#xA;<![CDATA[]]>"},
    {"\na", "<![CDATA[]]>&#xA;<![CDATA[a]]>"},
    {"a\n\nb", "<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>"},
    {"\n", "<![CDATA[]]>&#xA;<![CDATA[]]>"},
    {"x]]>y", "<![CDATA[x]]]]><![CDATA[>y]]>"},
    {"<?xml?>", "<![CDATA[<]]><![CDATA[?xml?>]]>"},
    // Carriage returns as references too: a reader would turn a raw one into a line feed.
    {"a\r\nb", "<![CDATA[a]]>&#xD;&#xA;<![CDATA[b]]>"},
    {"b\rc", "<![CDATA[b]]>&#xD;<![CDATA[c]]>"},
    {"\r", "<![CDATA[]]>&#xD;<![CDATA[]]>"},
    // A "<![CDATA[" of the output itself before a line end is text, not an empty section.
    {"x<![CDATA[\ny", "<![CDATA[x<![CDATA[]]>&#xA;<![CDATA[y]]>"},
    {"<![CDATA[\r\n", "<![CDATA[<![CDATA[]]>&#xD;&#xA;<![CDATA[]]>"},
    {"<![CDATA[]]>", "<![CDATA[<![CDATA[]]]]><![CDATA[>]]>"},
    {"<&>\"\t", "<![CDATA[<&>\"\t]]>"},
    {"bad\xC3", "<![CDATA[bad\xEF\xBF\xBD]]>"},
    {"esc\x1b[0m", "<![CDATA[esc\xEF\xBF\xBD[0m]]>"},
};

TEST(CdataText, Table) {
  for (const EscapeCase& c : kCdataCases) {
    EXPECT_EQ(cdata_text(c.input), c.expected) << c.input;
  }
}

// What an XML reader makes of a sequence of CDATA sections and "&#xA;" and "&#xD;" references,
// raw line ends included: before parsing, a reader turns carriage return plus line feed, and any
// other carriage return, into one line feed.
std::string read_back(std::string_view raw) {
  std::string normalised;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\r') {
      normalised += raw[i];
    } else if (i + 1 == raw.size() || raw[i + 1] != '\n') {
      normalised += '\n';
    }
  }
  std::string text;
  std::string_view xml(normalised);
  while (!xml.empty()) {
    if (xml.starts_with("&#xA;") || xml.starts_with("&#xD;")) {
      text += xml[3] == 'A' ? '\n' : '\r';
      xml.remove_prefix(5);
      continue;
    }
    EXPECT_TRUE(xml.starts_with("<![CDATA[")) << xml;
    xml.remove_prefix(9);
    const std::size_t end = xml.find("]]>");
    EXPECT_NE(end, std::string_view::npos);
    text.append(xml.substr(0, end));
    xml.remove_prefix(end + 3);
  }
  return text;
}

TEST(CdataText, ReadsBackToTheOutput) {
  const std::string outputs[] = {
      "]]>",
      "]]>]]>",
      "]]]>>",
      "x]]>\n]]>\n",
      "<?",
      "<<??",
      "\n\n\n",
      "a<?b]]>c\nd",
      "]]\n>",
      "assertion failed: 27 == 28\n  at crates/velk-models/src/lib.cpp:3:5\n",
      "a\r\nb\rc\r",
      "\r\r\n\n\r",
      "x<![CDATA[\ny",
      "<![CDATA[\n\n<![CDATA[\r<![CDATA[]]>\n",
  };
  for (const std::string& output : outputs) {
    EXPECT_EQ(read_back(cdata_text(output)), output) << output;
  }
}

// CDATA text as it was built before it was written in one pass: the output converted whole, then
// filtered, then cut at line ends, each piece's "]]>" and "<?" replaced in turn.
std::string joined_cdata_text(std::string_view bytes) {
  const std::string text = utf8_lossy(bytes);
  std::string chars;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      chars += "\xEF\xBF\xBD";
    } else if (text.compare(i, 3, "\xEF\xBF\xBE") == 0 || text.compare(i, 3, "\xEF\xBF\xBF") == 0) {
      chars += "\xEF\xBF\xBD";
      i += 2;
    } else {
      chars += text[i];
    }
  }
  const auto replace_all = [](std::string_view in, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at = in.find(from); at != std::string_view::npos; at = in.find(from, start)) {
      out.append(in.substr(start, at - start)).append(to);
      start = at + from.size();
    }
    return out.append(in.substr(start));
  };
  const std::string_view view(chars);
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t end = view.find_first_of("\r\n", start);
    const std::string_view piece = view.substr(start, end - start);
    const bool last = end == std::string_view::npos;
    if (!piece.empty() || start == 0 || last) {
      out += "<![CDATA[" +
             replace_all(replace_all(piece, "]]>", "]]]]><![CDATA[>"), "<?", "<]]><![CDATA[?") +
             "]]>";
    }
    if (last) break;
    out += view[end] == '\n' ? "&#xA;" : "&#xD;";
    start = end + 1;
  }
  return out;
}

// Texts made of the pieces that CDATA writing treats specially, short ones and ones long enough
// to be converted in several pieces, against the text built the old way.
TEST(CdataText, SameAsBuildingItWhole) {
  const std::string_view tokens[] = {
      "]",
      ">",
      "<",
      "?",
      "\n",
      "\r",
      "a",
      "]]>",
      "<?",
      "\xC3\xA9",
      "\xFF",
      "\xE2\x82",
      "\x01",
      "\t",
      "\xEF\xBF\xBE",
      "\xEF\xBF\xBF",
      "\xF0\x9F\x98\x80",
      "<![CDATA[",
  };
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (const std::size_t size : {1, 2, 3, 5, 8, 20, 100, 200000}) {
    for (int round = 0; round < (size > 1000 ? 3 : 200); ++round) {
      std::string input;
      while (input.size() < size) {
        input += tokens[next() % std::size(tokens)];
        // Long plain stretches, so that long inputs mix views with converted pieces.
        if (size > 1000 && next() % 64 == 0) input += std::string(next() % 90000, 'p');
      }
      ASSERT_EQ(cdata_text(input), joined_cdata_text(input)) << input;
    }
  }
}

}  // namespace
}  // namespace velk
