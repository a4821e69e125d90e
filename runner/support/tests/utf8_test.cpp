#include "runner/support/utf8.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

struct LossyCase {
  std::string bytes;
  std::string text;
};

// Expected texts agree with Python's bytes.decode("utf-8", "replace"): one U+FFFD per maximal
// invalid subpart.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  const std::string r = "\xEF\xBF\xBD";
  const LossyCase cases[] = {
      {"plain", "plain"},
      {"a\xFF"
       "b\n",
       "a" + r + "b\n"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xE2\x82", r},  // truncated three-byte sequence: one subpart
      {"\xE2\x82x", r + "x"},
      {"\xF0\x9F\x98", r},                  // truncated four-byte sequence
      {"\xED\xA0\x80", r + r + r},          // surrogate: the second byte is out of range
      {"\xC0\xAF", r + r},                  // overlong lead
      {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
      {"\x80\x80", r + r},
      {"\xE0\x80\x80", r + r + r},
  };
  for (const LossyCase& c : cases) {
    EXPECT_EQ(utf8_lossy(c.bytes), c.text) << debug_quote(c.bytes);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text);
  }
}

TEST(DebugQuote, EscapesQuotesBackslashesAndControls) {
  EXPECT_EQ(debug_quote("a\"b\\c\nd\te\x1b\x7f\xC3\xA9"), R"("a\"b\\c\nd\te\u{1b}\u{7f}é")");
  EXPECT_EQ(debug_quote("\xFF"), R"("\xFF")");
}

}  // namespace
}  // namespace velk
