#include "text/utf8.h"

#include <velk/velk.h>

#include <string>
#include <string_view>
#include <vector>

namespace velk {
namespace {

#define R "\xEF\xBF\xBD"

struct LossyCase {
  const char* name;
  std::string_view bytes;
  std::string_view text;
};

// Expected texts agree with Python's bytes.decode("utf-8", "replace"): one U+FFFD per maximal
// invalid subpart.
const LossyCase kLossyCases[] = {
    {"plain", "plain", "plain"},
    {"invalid_byte",
     "a\xFF"
     "b\n",
     "a" R "b\n"},
    {"two_byte_character", "\xC3\xA9", "\xC3\xA9"},
    {"truncated_three_bytes", "\xE2\x82", R},  // one subpart
    {"truncated_three_bytes_then_text", "\xE2\x82x", R "x"},
    {"truncated_four_bytes", "\xF0\x9F\x98", R},
    {"surrogate", "\xED\xA0\x80", R R R},  // the second byte is out of range
    {"overlong_lead", "\xC0\xAF", R R},
    {"beyond_last_code_point", "\xF4\x90\x80\x80", R R R R},
    {"continuations_alone", "\x80\x80", R R},
    {"overlong_three_bytes", "\xE0\x80\x80", R R R},
};

#undef R

VELK_CHECK_CASES("text::utf8::lossy_replaces_each_maximal_invalid_subpart", kLossyCases,
                 [](const LossyCase& c) {
                   expect_eq(utf8_lossy(c.bytes), c.text, debug_quote(c.bytes));
                   expect_eq(is_valid_utf8(c.bytes), c.bytes == c.text);
                 });

struct PiecesCase {
  const char* name;
  std::string_view input;
};

const PiecesCase kPiecesCases[] = {
    {"empty", ""},
    {"plain", "plain"},
    {"invalid_byte",
     "a\xFF"
     "b\n"},
    // A truncated sequence that a cut after four bytes would split.
    {"truncated_at_a_cut", "abc\xE2\x82"},
    // A valid four-byte character across the same cut.
    {"character_across_a_cut",
     "abc\xF0\x9F\x98\x80"
     "d"},
    {"mixed", "ab\xF0\x9F\x98x\xED\xA0\x80\xC3\xA9\xC0\xAF"},
    {"continuations_alone", "\x80\x80\x80\x80\x80\x80\x80"},
    {"truncated_repeatedly", "\xE2\x82\xE2\x82\xE2\x82\xE2\x82"},
    {"long_valid_stretches",
     "long valid stretch \xC3\xA9\xC3\xA9\xC3\xA9 between\xFFinvalid\xFE bytes"},
};

// Pieces join to what utf8_lossy returns, whatever the chunk size: each piece is whole
// characters, a valid stretch of at least a chunk comes as a view of the input, and everything
// else is gathered into a buffer that stays below two chunks and a replacement character.
VELK_CHECK_CASES("text::utf8::lossy_pieces_join_to_the_lossy_text_in_bounded_pieces", kPiecesCases,
                 [](const PiecesCase& c) {
                   const std::string_view bytes = c.input;
                   for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
                     VELK_CONTEXT("chunk", chunk);
                     std::string joined;
                     std::size_t count = 0;
                     utf8_lossy_pieces(
                         bytes,
                         [&](std::string_view piece) {
                           ++count;
                           expect_true(!piece.empty());
                           expect_true(is_valid_utf8(piece), debug_quote(piece));
                           const bool in_place = piece.data() >= bytes.data() &&
                                                 piece.data() < bytes.data() + bytes.size();
                           if (in_place) {
                             expect_true(piece.size() >= chunk || piece.data() + piece.size() ==
                                                                      bytes.data() + bytes.size());
                           } else {
                             expect_lt(piece.size(), 2 * chunk + 3);
                           }
                           joined.append(piece);
                         },
                         chunk);
                     expect_eq(joined, utf8_lossy(bytes), debug_quote(bytes));
                     expect_eq(count == 0, bytes.empty());
                   }
                 });

VELK_CHECK("text::utf8::valid_text_is_one_view_of_the_input") {
  const std::string input = "caf\xC3\xA9 " + std::string(200000, 'x');
  std::vector<std::string_view> pieces;
  utf8_lossy_pieces(input, [&](std::string_view piece) { pieces.push_back(piece); });
  assert_eq(pieces.size(), 1u);
  expect_eq(static_cast<const void*>(pieces[0].data()), static_cast<const void*>(input.data()));
  expect_eq(pieces[0].size(), input.size());
}

VELK_CHECK("text::utf8::debug_quote_escapes_quotes_backslashes_and_controls") {
  expect_eq(debug_quote("a\"b\\c\nd\te\x1b\x7f\xC3\xA9"), R"("a\"b\\c\nd\te\u{1b}\u{7f}é")");
  expect_eq(debug_quote("\xFF"), R"("\xFF")");
}

}  // namespace
}  // namespace velk
