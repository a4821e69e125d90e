#include "runner/cli/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velk {
namespace {

using Lines = std::vector<std::string>;

TEST(TextWrapTest, LineOfExactlyTheWidthStaysWhole) {
  const std::string line54 = std::string(50, 'a') + " bcd";
  ASSERT_EQ(line54.size(), 54u);
  EXPECT_EQ(wrap_words(line54, 54), Lines{line54});
}

TEST(TextWrapTest, OneMoreCharacterMovesTheLastWord) {
  const std::string line55 = std::string(50, 'a') + " bcde";
  EXPECT_EQ(wrap_words(line55, 54), (Lines{std::string(50, 'a'), "bcde"}));
}

TEST(TextWrapTest, OverlongWordStandsAlone) {
  const std::string word(60, 'w');
  EXPECT_EQ(wrap_words("a " + word + " b", 54), (Lines{"a", word, "b"}));
}

TEST(TextWrapTest, SpacingVanishesAndSourceLinesStaySeparate) {
  EXPECT_EQ(wrap_words("  auto   =  colorize\n\n  \nnever  = off;  \n", 54),
            (Lines{"auto = colorize", "never = off;"}));
}

TEST(TextWrapTest, NothingFromBlankText) {
  EXPECT_EQ(wrap_words("", 54), Lines{});
  EXPECT_EQ(wrap_words(" \n\t\n", 54), Lines{});
}

}  // namespace
}  // namespace velk
