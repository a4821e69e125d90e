#include "runner/report/output_section.h"

#include <gtest/gtest.h>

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

std::vector<CapturedOutput> entries(
    std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<CapturedOutput> out;
  for (const auto& [name, output] : list) out.push_back({check(name), output});
  return out;
}

TEST(OutputSection, EmptyOutputGetsNoBlockAndNoExtraLine) {
  EXPECT_EQ(output_section("failures", entries({{"x::a", ""}})),
            "\nfailures:\n"
            "\nfailures:\n"
            "    x::a\n");
}

TEST(OutputSection, EmptyList) {
  EXPECT_EQ(output_section("failures", {}), "\nfailures:\n\nfailures:\n");
}

TEST(OutputSection, BlocksInListOrderNamesSorted) {
  EXPECT_EQ(output_section("failures", entries({{"b", "out b\n"}, {"a", "out a\n"}})),
            "\nfailures:\n"
            "\n"
            "---- b stdout ----\nout b\n\n"
            "---- a stdout ----\nout a\n\n"
            "\nfailures:\n"
            "    a\n"
            "    b\n");
}

TEST(OutputSection, OnlyEntriesWithOutputGetBlocksButAllAreNamed) {
  EXPECT_EQ(output_section("successes", entries({{"q", ""}, {"p", "hi"}})),
            "\nsuccesses:\n"
            "\n"
            "---- p stdout ----\nhi\n"
            "\nsuccesses:\n"
            "    p\n"
            "    q\n");
}

// A failure's message follows its output as a note, also when the check printed nothing, and
// goes through the same repair of invalid UTF-8.
TEST(OutputSection, ANoteFollowsTheOutput) {
  struct Case {
    const char* output;
    std::string note;
    const char* block;
  };
  const Case cases[] = {
      {"printed\n", "message", "printed\nnote: message"},
      {"", "message", "note: message"},
      {"", "", "note: "},
      {"cut \xe2\x82", "bad \xff", "cut \xef\xbf\xbdnote: bad \xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    std::vector<CapturedOutput> list = entries({{"x::a", c.output}});
    list[0].note = c.note;
    EXPECT_EQ(output_section("failures", list),
              std::string("\nfailures:\n\n---- x::a stdout ----\n") + c.block +
                  "\n\nfailures:\n    x::a\n")
        << c.note;
  }
}

TEST(OutputSection, NamesSortByteWise) {
  const std::string text = output_section(
      "failures", entries({{"b", ""}, {"\xc3\xa9t\xc3\xa9", ""}, {"a", ""}, {"Z", ""}, {"B", ""}}));
  EXPECT_EQ(text,
            "\nfailures:\n\nfailures:\n"
            "    B\n"
            "    Z\n"
            "    a\n"
            "    b\n"
            "    \xc3\xa9t\xc3\xa9\n");
}

TEST(OutputSection, InvalidUtf8IsReplaced) {
  EXPECT_EQ(output_section("failures", entries({{"a", "x\xff y\xe2\x82 z"}})),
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
    if (entry.output.empty()) continue;
    blocks += "---- " + std::string(entry.descriptor.name) + " stdout ----\n" +
              utf8_lossy(entry.output) + "\n";
  }
  std::vector<std::string_view> names;
  for (const CapturedOutput& entry : list) names.emplace_back(entry.descriptor.name);
  std::sort(names.begin(), names.end());
  std::string text = heading;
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
    ++name[6];
  }
  return out;
}

// Written in pieces, a section is the same text as before: outputs cut into pieces where they
// are long or invalid, invalid sequences that straddle a piece boundary included.
TEST(OutputSection, PiecesJoinToTheWholeText) {
  const std::size_t chunk = kLossyPieceBytes;
  const std::string lines = [] {
    std::string text;
    for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i) + " \xC3\xA9\n";
    return text;
  }();
  std::string scattered = lines;  // invalid bytes all over a long output
  for (std::size_t at = 7; at < scattered.size(); at += 4099)
    scattered[at] = static_cast<char>(0xFF);
  const std::string many_invalid = [] {
    std::string text;
    while (text.size() < 3 * kLossyPieceBytes) text += "\xE2\x82 \xFF\xF0\x9F\x98\xC0";
    return text;
  }();
  const struct {
    const char* label;
    std::vector<CapturedOutput> entries;
  } cases[] = {
      {"no entries", {}},
      {"empty outputs", outputs({"", ""})},
      {"short outputs", outputs({"out b\n", "", "x\xff y\xe2\x82 z"})},
      {"long valid output", outputs({lines, "short"})},
      {"truncated sequence across the piece size",
       outputs({std::string(chunk - 1, 'a') + "\xE2\x82" + std::string(chunk, 'b')})},
      {"valid character across the piece size",
       outputs({"\xFF" + std::string(chunk - 3, 'a') + "\xF0\x9F\x98\x80" +
                std::string(chunk, 'b') + "\xFF"})},
      {"invalid bytes in a long output", outputs({scattered, lines})},
      {"mostly invalid", outputs({many_invalid, "\xFF", many_invalid})},
  };
  for (const auto& c : cases) {
    std::string joined;
    std::size_t pieces = 0;
    write_output_section("failures", c.entries, [&](std::string_view piece) {
      ++pieces;
      joined.append(piece);
      // Memory stays bounded: a piece is either output where it is kept, or small.
      const bool in_place = std::any_of(c.entries.begin(), c.entries.end(), [&](const auto& e) {
        return piece.data() >= e.output.data() && piece.data() < e.output.data() + e.output.size();
      });
      EXPECT_TRUE(in_place || piece.size() < 3 * kLossyPieceBytes) << c.label;
    });
    EXPECT_EQ(joined, joined_section("failures", c.entries)) << c.label;
    EXPECT_EQ(output_section("failures", c.entries), joined) << c.label;
    EXPECT_GT(pieces, 0u) << c.label;
  }
}

TEST(OutputSection, LongValidOutputIsWrittenFromWhereItIsKept) {
  const std::vector<CapturedOutput> list = outputs({"short\n", std::string(1 << 20, 'x')});
  std::vector<std::string_view> pieces;
  std::string copies;  // every piece that is not the long output itself
  write_output_section("failures", list, [&](std::string_view piece) {
    pieces.push_back(piece);
    if (piece.data() != list[1].output.data()) copies.append(piece);
  });
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1].data(), list[1].output.data());
  EXPECT_EQ(pieces[1].size(), list[1].output.size());
  EXPECT_EQ(copies,
            "\nfailures:\n\n---- check_a stdout ----\nshort\n\n---- check_b stdout ----\n"
            "\n\nfailures:\n    check_a\n    check_b\n");
}

TEST(OutputSection, SmallSectionIsOnePiece) {
  std::vector<std::string> pieces;
  write_output_section("successes", entries({{"q", ""}, {"p", "hi"}}),
                       [&](std::string_view piece) { pieces.emplace_back(piece); });
  EXPECT_EQ(pieces, std::vector<std::string>{
                        output_section("successes", entries({{"q", ""}, {"p", "hi"}}))});
}

}  // namespace
}  // namespace velk::testing
