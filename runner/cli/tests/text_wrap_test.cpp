/*
 * Checks wrap_words at its edges: a line that just fits, one a byte longer, a word wider than the
 * line, irregular spacing, and text without words.
 */
#include "runner/cli/text_wrap.h"

#include <velk/velk.h>

#include <string>
#include <vector>

namespace velk {
namespace {

using Lines = std::vector<std::string>;

VELK_CHECK("cli::text_wrap::line_of_exactly_the_width_stays_whole") {
  const std::string line54 = std::string(50, 'a') + " bcd";
  // 50 letters, a space and three more letters make the width itself.
  assert_eq(line54.size(), 54u);
  expect_eq(wrap_words(line54, 54), Lines{line54});
}

VELK_CHECK("cli::text_wrap::one_more_character_moves_the_last_word") {
  const std::string line55 = std::string(50, 'a') + " bcde";
  expect_eq(wrap_words(line55, 54), (Lines{std::string(50, 'a'), "bcde"}));
}

VELK_CHECK("cli::text_wrap::overlong_word_stands_alone") {
  const std::string word(60, 'w');
  // "b" cannot join the long word either, since 60 + 1 + 1 exceeds 54.
  expect_eq(wrap_words("a " + word + " b", 54), (Lines{"a", word, "b"}));
}

VELK_CHECK("cli::text_wrap::spacing_vanishes_and_source_lines_stay_separate") {
  expect_eq(wrap_words("  auto   =  colorize\n\n  \nnever  = off;  \n", 54),
            (Lines{"auto = colorize", "never = off;"}));
}

VELK_CHECK("cli::text_wrap::nothing_from_blank_text") {
  expect_eq(wrap_words("", 54), Lines{});
  expect_eq(wrap_words(" \n\t\n", 54), Lines{});
}

}  // namespace
}  // namespace velk
