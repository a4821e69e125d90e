#include "text/json_escape.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velk {
namespace {

std::string byte_text(int byte) { return std::string(1, static_cast<char>(byte)); }

std::map<int, std::string> expected_escapes() {
  std::map<int, std::string> escapes = {
      {0x22, "\\\""}, {0x5C, "\\\\"}, {0x08, "\\b"}, {0x09, "\\t"},
      {0x0A, "\\n"},  {0x0C, "\\f"},  {0x0D, "\\r"},
  };
  const char* const hex = "0123456789abcdef";
  for (int byte = 0; byte < 0x20; ++byte) {
    if (!escapes.contains(byte))
      escapes[byte] = std::string("\\u00") + hex[byte >> 4] + hex[byte & 15];
  }
  escapes[0x7F] = "\\u007f";
  return escapes;
}

TEST(JsonEscape, EscapesExactlyThirtyFiveBytes) {
  const std::map<int, std::string> escapes = expected_escapes();
  ASSERT_EQ(escapes.size(), 35u);
  for (int byte = 0; byte < 256; ++byte) {
    const auto found = escapes.find(byte);
    const std::string expected = found != escapes.end() ? found->second : byte_text(byte);
    EXPECT_EQ(json_escape(byte_text(byte)), expected) << "byte " << byte;
  }
}

TEST(JsonEscape, SpotChecks) {
  EXPECT_EQ(json_escape(std::string("\0", 1)), "\\u0000");
  EXPECT_EQ(json_escape("\x0b"), "\\u000b");
  EXPECT_EQ(json_escape("\x1b"), "\\u001b");
  EXPECT_EQ(json_escape("\x7f"), "\\u007f");
}

TEST(JsonEscape, CopiesRunsAroundEscapesAndLeavesUtf8Alone) {
  EXPECT_EQ(json_escape(""), "");
  EXPECT_EQ(json_escape("plain/text"), "plain/text");
  EXPECT_EQ(json_escape("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
            "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(json_escape("a\"b\\c\td\x1b"
                        "e\n"),
            "a\\\"b\\\\c\\td\\u001be\\n");
  EXPECT_EQ(json_escape("\"\""), "\\\"\\\"");
}

TEST(JsonEscape, AppendKeepsWhatIsThere) {
  std::string out = "{\"";
  append_json_escaped(out, "x\ny");
  EXPECT_EQ(out, "{\"x\\ny");
}

TEST(JsonEscape, SizeIsWhatEscapingAppends) {
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(json_escaped_size(byte_text(byte)), json_escape(byte_text(byte)).size()) << byte;
  }
  const std::string texts[] = {"", "plain", "a\"b\\c\td\x1b\x7f\n\xC3\xA9\xFF", "\n\n\n"};
  for (const std::string& text : texts) {
    EXPECT_EQ(json_escaped_size(text), json_escape(text).size()) << text;
  }
}

}  // namespace
}  // namespace velk
