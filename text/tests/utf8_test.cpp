#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// Pieces join to what utf8_lossy returns, whatever the chunk size: each piece is whole
// characters, a valid stretch of at least a chunk comes as a view of the input, and everything
// else is gathered into a buffer that stays below two chunks and a replacement character.
TEST(Utf8LossyPieces, JoinToTheLossyTextInBoundedPieces) {
  const std::string inputs[] = {
      "",
      "plain",
      "a\xFF"
      "b\n",
      "abc\xE2\x82",  // a truncated sequence that a cut after four bytes would split
      "abc\xF0\x9F\x98\x80"
      "d",  // a valid four-byte character across the same cut
      "ab\xF0\x9F\x98x\xED\xA0\x80\xC3\xA9\xC0\xAF",
      "\x80\x80\x80\x80\x80\x80\x80",
      "\xE2\x82\xE2\x82\xE2\x82\xE2\x82",
      "long valid stretch \xC3\xA9\xC3\xA9\xC3\xA9 between\xFFinvalid\xFE bytes",
  };
  for (const std::string& input : inputs) {
    const std::string_view bytes(input);
    for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
      std::string joined;
      std::size_t count = 0;
      utf8_lossy_pieces(
          bytes,
          [&](std::string_view piece) {
            ++count;
            EXPECT_FALSE(piece.empty());
            EXPECT_TRUE(is_valid_utf8(piece)) << debug_quote(piece);
            const bool in_place =
                piece.data() >= bytes.data() && piece.data() < bytes.data() + bytes.size();
            if (in_place) {
              EXPECT_TRUE(piece.size() >= chunk ||
                          piece.data() + piece.size() == bytes.data() + bytes.size());
            } else {
              EXPECT_LT(piece.size(), 2 * chunk + 3);
            }
            joined.append(piece);
          },
          chunk);
      EXPECT_EQ(joined, utf8_lossy(input)) << debug_quote(input) << " chunk " << chunk;
      EXPECT_EQ(count == 0, input.empty());
    }
  }
}

TEST(Utf8LossyPieces, ValidTextIsOneViewOfTheInput) {
  const std::string input = "caf\xC3\xA9 " + std::string(200000, 'x');
  std::vector<std::string_view> pieces;
  utf8_lossy_pieces(input, [&](std::string_view piece) { pieces.push_back(piece); });
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].data(), input.data());
  EXPECT_EQ(pieces[0].size(), input.size());
}

TEST(DebugQuote, EscapesQuotesBackslashesAndControls) {
  EXPECT_EQ(debug_quote("a\"b\\c\nd\te\x1b\x7f\xC3\xA9"), R"("a\"b\\c\nd\te\u{1b}\u{7f}é")");
  EXPECT_EQ(debug_quote("\xFF"), R"("\xFF")");
}

}  // namespace
}  // namespace velk
