/*
 * Checks a text buffer that keeps the first and last bytes of what is appended, here four each,
 * and replaces the middle with a line counting the bytes dropped.
 */
#include "ci/supervise/bounded_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velk::ci {
namespace {

TEST(BoundedText, KeepsEverythingWithinItsLimits) {
  BoundedText text(4, 4);
  EXPECT_TRUE(text.empty());
  text.append("abcd");
  text.append("efgh");
  EXPECT_EQ(text.text(), "abcdefgh");
}

TEST(BoundedText, KeepsBothEndsAndCountsWhatItLeftOut) {
  // Piece boundaries must not matter: 3 + 12 bytes keep "ab\nc" and "klmn", leaving out 15 - 8 =
  // 7.
  const struct {
    std::vector<std::string> pieces;
    std::string text;
  } cases[] = {
      {{"abcdefghij"}, "abcd\n[velk-ci: 2 bytes left out]\nghij"},
      {{"ab\n", "cdefghijklmn"}, "ab\nc\n[velk-ci: 7 bytes left out]\nklmn"},
      {{"abcd", "e", "f", "g", "h", "i", "j", "k", "l", "m"},
       "abcd\n[velk-ci: 5 bytes left out]\njklm"},
      {{"abcd", "efgh", "ijklmnopqrst"}, "abcd\n[velk-ci: 12 bytes left out]\nqrst"},
  };
  for (const auto& c : cases) {
    BoundedText text(4, 4);
    for (const std::string& piece : c.pieces) text.append(piece);
    EXPECT_EQ(text.text(), c.text);
  }
}

}  // namespace
}  // namespace velk::ci
