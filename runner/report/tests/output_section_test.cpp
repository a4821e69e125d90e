/*
 * Checks the text of a report section: a heading, a block for each entry that has something to
 * show, the heading again and the sorted names. Small hand-written cases pin the exact layout and
 * the repair of invalid UTF-8. Larger generated outputs then go through the piecewise writer, and
 * its joined pieces must equal both a simple reference built here and the one-string variant. The
 * last checks look at the pieces themselves, since how they are cut and where they point does not
 * show in the joined text.
 */
#include "runner/report/output_section.h"

#include <velk/velk.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/report/tests/writer_test_support.h"
#include "text/utf8.h"

namespace velk::testing {
namespace {

// Leaves the note of each entry unset, which is not the same as an empty note: an entry with
// neither output nor note gets no block.
std::vector<CapturedOutput> entries(
    std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<CapturedOutput> out;
  for (const auto& [name, output] : list) out.push_back({check(name), output});
  return out;
}

VELK_CHECK("report::output_section::empty_output_gets_no_block_and_no_extra_line") {
  expect_eq(output_section("failures", entries({{"x::a", ""}})),
            "\nfailures:\n"
            "\nfailures:\n"
            "    x::a\n");
}

VELK_CHECK("report::output_section::empty_list") {
  expect_eq(output_section("failures", {}), "\nfailures:\n\nfailures:\n");
}

// Blocks keep the order of the list while the names below are sorted, so b comes first above and
// second below.
VELK_CHECK("report::output_section::blocks_in_list_order_names_sorted") {
  expect_eq(output_section("failures", entries({{"b", "out b\n"}, {"a", "out a\n"}})),
            "\nfailures:\n"
            "\n"
            "---- b stdout ----\nout b\n\n"
            "---- a stdout ----\nout a\n\n"
            "\nfailures:\n"
            "    a\n"
            "    b\n");
}

VELK_CHECK("report::output_section::only_entries_with_output_get_blocks_but_all_are_named") {
  expect_eq(output_section("successes", entries({{"q", ""}, {"p", "hi"}})),
            "\nsuccesses:\n"
            "\n"
            "---- p stdout ----\nhi\n"
            "\nsuccesses:\n"
            "    p\n"
            "    q\n");
}

struct NoteCase {
  const char* name;
  const char* output;
  std::string note;
  const char* block;
};

// Setting a note is enough to get a block, even if its text is empty. The output is followed
// directly by the note, with no newline added: "cut " plus a truncated sequence runs straight into
// "note:".
const NoteCase kNoteCases[] = {
    {"after_output", "printed\n", "message", "printed\nnote: message"},
    {"without_output", "", "message", "note: message"},
    {"empty", "", "", "note: "},
    {"invalid_utf8_repaired", "cut \xe2\x82", "bad \xff", "cut \xef\xbf\xbdnote: bad \xef\xbf\xbd"},
};

// A failure's message follows its output as a note, also when the check printed nothing, and
// goes through the same repair of invalid UTF-8.
VELK_CHECK_CASES("report::output_section::a_note_follows_the_output", kNoteCases,
                 [](const NoteCase& c) {
                   std::vector<CapturedOutput> list = entries({{"x::a", c.output}});
                   list[0].note = c.note;
                   expect_eq(output_section("failures", list),
                             std::string("\nfailures:\n\n---- x::a stdout ----\n") + c.block +
                                 "\n\nfailures:\n    x::a\n");
                 });

// Bytes compare as unsigned values: B is 0x42, Z 0x5a, a 0x61, and the accented name starts with
// 0xc3, so it sorts last. A signed comparison would put it first.
VELK_CHECK("report::output_section::names_sort_byte_wise") {
  const std::string text = output_section(
      "failures", entries({{"b", ""}, {"\xc3\xa9t\xc3\xa9", ""}, {"a", ""}, {"Z", ""}, {"B", ""}}));
  expect_eq(text,
            "\nfailures:\n\nfailures:\n"
            "    B\n"
            "    Z\n"
            "    a\n"
            "    b\n"
            "    \xc3\xa9t\xc3\xa9\n");
}

// A lone 0xff and the unfinished pair e2 82 each become one replacement character, so two invalid
// bytes can yield a single replacement.
VELK_CHECK("report::output_section::invalid_utf8_is_replaced") {
  expect_eq(output_section("failures", entries({{"a", "x\xff y\xe2\x82 z"}})),
            "\nfailures:\n"
            "\n"
            "---- a stdout ----\nx\xef\xbf\xbd y\xef\xbf\xbd z\n"
            "\nfailures:\n"
            "    a\n");
}

// The section as one text, built the way it was before sections were written in pieces: each
// output converted whole, everything joined into one string.
std::string joined_section(std::string_view title, const std::vector<CapturedOutput>& list) {
  const std::string heading = "\n" + std::string(title) + ":\n";
  std::string blocks;
  for (const CapturedOutput& entry : list) {
    // Notes are not looked at here, so this reference fits only lists whose entries have none, as
    // in the cases below.
    if (entry.output.empty()) continue;
    blocks += "---- " + std::string(entry.descriptor.name) + " stdout ----\n" +
              utf8_lossy(entry.output) + "\n";
  }
  std::vector<std::string_view> names;
  for (const CapturedOutput& entry : list) names.emplace_back(entry.descriptor.name);
  std::sort(names.begin(), names.end());
  std::string text = heading;
  // The extra blank line belongs to the blocks: without any, the two headings follow each other
  // directly.
  if (!blocks.empty()) text += "\n" + blocks;
  text += heading;
  for (const std::string_view name : names) text += "    " + std::string(name) + "\n";
  return text;
}

std::vector<CapturedOutput> outputs(std::initializer_list<std::string> list) {
  std::vector<CapturedOutput> out;
  char name[] = "check_a";
  for (const std::string& output : list) {
    out.push_back({check(name), output});
    // Steps the last letter, so the entries are named check_a, check_b and so on in list order.
    ++name[6];
  }
  return out;
}

// Valid text of at least 300000 bytes, with a two-byte character in each line so that cuts can
// fall inside a character.
std::string numbered_lines() {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i) + " \xC3\xA9\n";
  return text;
}

// Invalid bytes all over a long output.
std::string scattered_invalid_bytes() {
  std::string text = numbered_lines();
  // Overwrites 74 bytes, 4099 apart. One that lands on half of a two-byte character leaves the
  // other half invalid as well.
  for (std::size_t at = 7; at < text.size(); at += 4099) text[at] = static_cast<char>(0xFF);
  return text;
}

// Repeats eight bytes that hold four invalid sequences and one space. Replacements take three
// bytes each, so the repaired text is longer than its input.
std::string many_invalid() {
  std::string text;
  while (text.size() < 3 * kLossyPieceBytes) text += "\xE2\x82 \xFF\xF0\x9F\x98\xC0";
  return text;
}

struct PiecesCase {
  const char* name;
  std::vector<CapturedOutput> entries;
};

constexpr std::size_t kChunk = kLossyPieceBytes;

// The two boundary cases place a sequence by arithmetic. After kChunk - 1 letters, e2 is the last
// byte of the first kChunk and 82 the first byte after it. In the next case ff and kChunk - 3
// letters leave room for two of the four bytes of a valid character before the boundary, and the
// leading ff makes the output need repair.
const PiecesCase kPiecesCases[] = {
    {"no_entries", {}},
    {"empty_outputs", outputs({"", ""})},
    {"short_outputs", outputs({"out b\n", "", "x\xff y\xe2\x82 z"})},
    {"long_valid_output", outputs({numbered_lines(), "short"})},
    {"truncated_sequence_across_the_piece_size",
     outputs({std::string(kChunk - 1, 'a') + "\xE2\x82" + std::string(kChunk, 'b')})},
    {"valid_character_across_the_piece_size",
     outputs({"\xFF" + std::string(kChunk - 3, 'a') + "\xF0\x9F\x98\x80" +
              std::string(kChunk, 'b') + "\xFF"})},
    {"invalid_bytes_in_a_long_output", outputs({scattered_invalid_bytes(), numbered_lines()})},
    {"mostly_invalid", outputs({many_invalid(), "\xFF", many_invalid()})},
};

// Written in pieces, a section is the same text as before: outputs cut into pieces where they
// are long or invalid, invalid sequences that straddle a piece boundary included.
VELK_CHECK_CASES("report::output_section::pieces_join_to_the_whole_text", kPiecesCases,
                 [](const PiecesCase& c) {
                   std::string joined;
                   std::size_t pieces = 0;
                   write_output_section("failures", c.entries, [&](std::string_view piece) {
                     ++pieces;
                     joined.append(piece);
                     // Memory stays bounded: a piece is either output where it is kept, or small.
                     const bool in_place =
                         std::any_of(c.entries.begin(), c.entries.end(), [&](const auto& e) {
                           // True when the piece starts inside an entry's own output. An empty
                           // output spans no addresses and so matches nothing.
                           return piece.data() >= e.output.data() &&
                                  piece.data() < e.output.data() + e.output.size();
                         });
                     // One invalid byte can grow into a three-byte replacement, hence the factor
                     // of three.
                     if (!in_place) expect_lt(piece.size(), 3 * kLossyPieceBytes);
                   });
                   expect_eq(joined, joined_section("failures", c.entries));
                   expect_eq(output_section("failures", c.entries), joined);
                   // Even a section without entries has its headings to write.
                   expect_gt(pieces, 0u);
                 });

VELK_CHECK("report::output_section::long_valid_output_is_written_from_where_it_is_kept") {
  // The first output is short enough to be joined with the text around it; the second, 1 MiB of
  // valid text, must come through uncopied.
  const std::vector<CapturedOutput> list = outputs({"short\n", std::string(1 << 20, 'x')});
  std::vector<std::string_view> pieces;
  std::string copies;  // every piece that is not the long output itself
  write_output_section("failures", list, [&](std::string_view piece) {
    // The views are kept past the call, but only the second one's address and size are used later,
    // and it points into list.
    pieces.push_back(piece);
    if (piece.data() != list[1].output.data()) copies.append(piece);
  });
  // Everything before the long output, the output itself, and everything after it. The indexing
  // below relies on this count.
  assert_eq(pieces.size(), 3u);
  // As addresses: a character pointer would be shown as the text it points to.
  expect_eq(static_cast<const void*>(pieces[1].data()),
            static_cast<const void*>(list[1].output.data()));
  expect_eq(pieces[1].size(), list[1].output.size());
  expect_eq(copies,
            "\nfailures:\n\n---- check_a stdout ----\nshort\n\n---- check_b stdout ----\n"
            "\n\nfailures:\n    check_a\n    check_b\n");
}

VELK_CHECK("report::output_section::small_section_is_one_piece") {
  std::vector<std::string> pieces;
  // Copies the piece, because its text is compared after the call has returned.
  write_output_section("successes", entries({{"q", ""}, {"p", "hi"}}),
                       [&](std::string_view piece) { pieces.emplace_back(piece); });
  expect_eq(pieces, std::vector<std::string>{
                        output_section("successes", entries({{"q", ""}, {"p", "hi"}}))});
}

}  // namespace
}  // namespace velk::testing
