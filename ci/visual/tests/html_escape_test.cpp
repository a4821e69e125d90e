#include "ci/visual/html_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velk::visual {
namespace {

TEST(HtmlEscape, ReplacesMarkupInvalidBytesAndForbiddenCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"fixture::passes", "fixture::passes"},
      {"a<b>&c\"d'e", "a&lt;b&gt;&amp;c&quot;d'e"},
      {"&amp;", "&amp;amp;"},
      {"</pre><script>", "&lt;/pre&gt;&lt;script&gt;"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3(", "\xEF\xBF\xBD("},
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate: three subparts
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {"\x1b[31mred", "\xE2\x90\x9B[31mred"},
      {std::string("\0\x01\x1f", 3), "\xE2\x90\x80\xE2\x90\x81\xE2\x90\x9F"},
      {"\x7f", "\xE2\x90\xA1"},
      {"\xC2\x80\xC2\x9F", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // C1 controls
      {"\xC2\xA0\xC2\xA9", "\xC2\xA0\xC2\xA9"},          // the first characters after them
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xEF\xBB\xBF\xEF\xBF\xBD", "\xEF\xBB\xBF\xEF\xBF\xBD"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(html_escape(bytes), expected) << bytes;
}

TEST(HtmlEscape, LargeOutputIsEscapedAcrossPieces) {
  // Far more than one piece of the lossy walk, with something to replace in every few bytes, so
  // that replacements land on both sides of every piece boundary.
  std::string bytes, expected;
  for (int i = 0; i < 60000; ++i) {
    bytes += "ab<\xFF\x1b\xC3\xA9";
    expected += "ab&lt;\xEF\xBF\xBD\xE2\x90\x9B\xC3\xA9";
  }
  EXPECT_EQ(html_escape(bytes), expected);
}

TEST(HtmlEscape, AppendKeepsWhatIsThere) {
  std::string out = "<p>";
  append_html_escaped(out, "1 < 2");
  EXPECT_EQ(out, "<p>1 &lt; 2");
}

}  // namespace
}  // namespace velk::visual
