#include "text/xml_escape.h"

#include <velk/velk.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace velk {
namespace {

struct EscapeCase {
  const char* name;
  std::string input;
  std::string expected;
};

const EscapeCase kAttributeCases[] = {
    {"plain_name", "patch_grid_uses_valid_convolution_extent",
     "patch_grid_uses_valid_convolution_extent"},
    {"scopes", "tests::a::b", "tests::a::b"},
    {"empty", "", ""},
    {"ampersand", "a & b", "a &amp; b"},
    {"angle_brackets", "<T>", "&lt;T&gt;"},
    {"quotes", "say \"hi\"", "say &quot;hi&quot;"},
    {"apostrophe_kept", "it's", "it's"},
    {"line_ends_and_tab", "line\nnext\r\tend", "line&#xA;next&#xD;&#x9;end"},
    {"utf8_kept", "caf\xC3\xA9", "caf\xC3\xA9"},
    {"invalid_utf8", "bad\xFF", "bad\xEF\xBF\xBD"},
    {"control_characters",
     std::string("nul\0bell\x07"
                 "esc\x1b",
                 13),
     "nul\xEF\xBF\xBD"
     "bell\xEF\xBF\xBD"
     "esc\xEF\xBF\xBD"},
    {"delete_kept", "del\x7F", "del\x7F"},
    {"noncharacters", "nonchars \xEF\xBF\xBE\xEF\xBF\xBF", "nonchars \xEF\xBF\xBD\xEF\xBF\xBD"},
    {"last_bmp_characters", "bmp \xEF\xBF\xBD \xEF\xBF\xBC", "bmp \xEF\xBF\xBD \xEF\xBF\xBC"},
};

VELK_CHECK_CASES("report::xml_escape::attribute_escape", kAttributeCases,
                 [](const EscapeCase& c) { expect_eq(xml_attribute_escape(c.input), c.expected); });

const EscapeCase kCdataCases[] = {
    {"empty", "", "<![CDATA[]]>"},
    {"plain", "plain", "<![CDATA[plain]]>"},
    // Line feeds become references between sections; empty sections stay only at the ends.
    {"trailing_line_feed", "a\n", "<![CDATA[a]]>&#xA;<![CDATA[]]>"},
    {"leading_line_feed", "\na", "<![CDATA[]]>&#xA;<![CDATA[a]]>"},
    {"two_line_feeds", "a\n\nb", "<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>"},
    {"line_feed_alone", "\n", "<![CDATA[]]>&#xA;<![CDATA[]]>"},
    {"section_end", "x]]>y", "<![CDATA[x]]]]><![CDATA[>y]]>"},
    {"processing_instruction", "<?xml?>", "<![CDATA[<]]><![CDATA[?xml?>]]>"},
    // Carriage returns as references too: a reader would turn a raw one into a line feed.
    {"crlf", "a\r\nb", "<![CDATA[a]]>&#xD;&#xA;<![CDATA[b]]>"},
    {"carriage_return", "b\rc", "<![CDATA[b]]>&#xD;<![CDATA[c]]>"},
    {"carriage_return_alone", "\r", "<![CDATA[]]>&#xD;<![CDATA[]]>"},
    // A "<![CDATA[" of the output itself before a line end is text, not an empty section.
    {"cdata_start_before_line_feed", "x<![CDATA[\ny", "<![CDATA[x<![CDATA[]]>&#xA;<![CDATA[y]]>"},
    {"cdata_start_before_crlf", "<![CDATA[\r\n", "<![CDATA[<![CDATA[]]>&#xD;&#xA;<![CDATA[]]>"},
    {"cdata_start_and_end", "<![CDATA[]]>", "<![CDATA[<![CDATA[]]]]><![CDATA[>]]>"},
    {"markup_characters_kept", "<&>\"\t", "<![CDATA[<&>\"\t]]>"},
    {"truncated_utf8", "bad\xC3", "<![CDATA[bad\xEF\xBF\xBD]]>"},
    {"escape_sequence", "esc\x1b[0m", "<![CDATA[esc\xEF\xBF\xBD[0m]]>"},
};

VELK_CHECK_CASES("report::xml_escape::cdata_text", kCdataCases,
                 [](const EscapeCase& c) { expect_eq(cdata_text(c.input), c.expected); });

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
    expect_starts_with(xml, "<![CDATA[");
    xml.remove_prefix(9);
    const std::size_t end = xml.find("]]>");
    expect_ne(end, std::string_view::npos);
    text.append(xml.substr(0, end));
    xml.remove_prefix(end + 3);
  }
  return text;
}

struct OutputCase {
  const char* name;
  std::string output;
};

const OutputCase kReadBackCases[] = {
    {"section_end", "]]>"},
    {"two_section_ends", "]]>]]>"},
    {"brackets_around_section_end", "]]]>>"},
    {"section_ends_and_line_feeds", "x]]>\n]]>\n"},
    {"instruction_start", "<?"},
    {"doubled_instruction_start", "<<??"},
    {"line_feeds", "\n\n\n"},
    {"mixed", "a<?b]]>c\nd"},
    {"section_end_split_by_line_feed", "]]\n>"},
    {"assertion_text", "assertion failed: 27 == 28\n  at crates/velk-models/src/lib.cpp:3:5\n"},
    {"carriage_returns", "a\r\nb\rc\r"},
    {"mixed_line_ends", "\r\r\n\n\r"},
    {"cdata_start_before_line_feed", "x<![CDATA[\ny"},
    {"cdata_starts_and_line_ends", "<![CDATA[\n\n<![CDATA[\r<![CDATA[]]>\n"},
};

VELK_CHECK_CASES("report::xml_escape::cdata_text_reads_back_to_the_output", kReadBackCases,
                 [](const OutputCase& c) { expect_eq(read_back(cdata_text(c.output)), c.output); });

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
VELK_CHECK("report::xml_escape::cdata_text_same_as_building_it_whole") {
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
      assert_eq(cdata_text(input), joined_cdata_text(input), input);
    }
  }
}

}  // namespace
}  // namespace velk
