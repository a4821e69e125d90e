/*
 * Checks that HTML escaping yields text that can stand in a page whatever bytes come in. A table
 * pairs input bytes with expected output, one check feeds a large input, and one covers appending
 * to existing text.
 */
#include "ci/visual/html_escape.h"

#include <velk/velk.h>

#include <string>

namespace velk::visual {
namespace {

// The bytes are a `std::string`, not a C string, so that a case can hold a NUL by giving its
// length. Some literals are split before a "b", which would otherwise be read as a further digit
// of the hex escape.
struct EscapeCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

// Markup, invalid bytes and characters HTML forbids are replaced; everything else is kept.
const EscapeCase kCases[] = {
    {"empty", "", ""},
    {"plain_name", "fixture::passes", "fixture::passes"},
    {"markup_characters", "a<b>&c\"d'e", "a&lt;b&gt;&amp;c&quot;d'e"},
    {"an_entity_is_escaped_again", "&amp;", "&amp;amp;"},
    {"closing_pre_and_script", "</pre><script>", "&lt;/pre&gt;&lt;script&gt;"},
    {"valid_utf8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
     "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"invalid_byte",
     "a\xFF"
     "b",
     "a\xEF\xBF\xBD"
     "b"},
    {"cut_two_byte_sequence", "\xC3(", "\xEF\xBF\xBD("},
    {"cut_four_byte_sequence_at_the_end", "\xF0\x9F\x98", "\xEF\xBF\xBD"},
    {"surrogate_in_three_subparts", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"tab_line_feed_and_carriage_return", "tab\tlf\ncr\r", "tab\tlf\ncr\r"},
    {"escape_as_its_symbol", "\x1b[31mred", "\xE2\x90\x9B[31mred"},
    {"nul_and_c0_controls_as_symbols", std::string("\0\x01\x1f", 3),
     "\xE2\x90\x80\xE2\x90\x81\xE2\x90\x9F"},
    {"delete_as_its_symbol", "\x7f", "\xE2\x90\xA1"},
    {"c1_controls", "\xC2\x80\xC2\x9F", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"the_first_characters_after_c1", "\xC2\xA0\xC2\xA9", "\xC2\xA0\xC2\xA9"},
    {"noncharacters", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"byte_order_mark_and_replacement_character", "\xEF\xBB\xBF\xEF\xBF\xBD",
     "\xEF\xBB\xBF\xEF\xBF\xBD"},
};

// A sequence cut short gives one replacement character for its valid beginning, while the
// surrogate ED A0 80 gives three, since no valid sequence begins with ED A0. The apostrophe is
// kept, so escaped text fits attributes in double quotes only.
VELK_CHECK_CASES("ci::visual::html_escape::replaces_markup_invalid_bytes_and_forbidden_characters",
                 kCases, [](const EscapeCase& c) { expect_eq(html_escape(c.bytes), c.expected); });

VELK_CHECK("ci::visual::html_escape::large_output_is_escaped_across_pieces") {
  // Far more than one piece of the lossy walk, with something to replace in every few bytes, so
  // that replacements land on both sides of every piece boundary.
  std::string bytes, expected;
  // Each round adds 7 bytes, 420,000 in all. As 7 is odd, pieces of a power-of-two size would be
  // cut at each offset of the pattern in turn, also inside the two-byte character.
  for (int i = 0; i < 60000; ++i) {
    bytes += "ab<\xFF\x1b\xC3\xA9";
    expected += "ab&lt;\xEF\xBF\xBD\xE2\x90\x9B\xC3\xA9";
  }
  expect_eq(html_escape(bytes), expected);
}

VELK_CHECK("ci::visual::html_escape::append_keeps_what_is_there") {
  std::string out = "<p>";
  append_html_escaped(out, "1 < 2");
  expect_eq(out, "<p>1 &lt; 2");
}

}  // namespace
}  // namespace velk::visual
