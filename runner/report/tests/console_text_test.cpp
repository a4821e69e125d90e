/*
 * Checks the functions that turn run data into report text, without a report writer or console
 * around them. Tables of inputs and exact expected strings cover headers, line heads, result
 * words, time annotations, summaries, listings and terse fragments. The output section gets the
 * most attention, because it can be produced as one string or handed to a callback in pieces.
 * `joined_section` is a simple reference version of it, and the pieces must join to the same text
 * for short, long and invalid outputs alike.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "runner/report/check_line_head.h"
#include "runner/report/listing_text.h"
#include "runner/report/output_section.h"
#include "runner/report/result_word.h"
#include "runner/report/run_header.h"
#include "runner/report/run_summary.h"
#include "runner/report/terse_text.h"
#include "runner/report/tests/writer_test_support.h"
#include "runner/report/time_annotation.h"
#include "runner/run/run_counters_update.h"
#include "runner/run/time_limit_for.h"
#include "runner/support/utf8.h"

namespace velk::testing {
namespace {

using namespace std::chrono_literals;

TEST(RunHeader, NounAndSeedNote) {
  struct Case {
    std::size_t count;
    std::optional<std::uint64_t> seed;
    std::string expected;
  };
  // Only a count of 1 takes the singular noun; 0 is plural. The last seed is the largest 64-bit
  // unsigned value, which must come out with all its digits and no sign.
  const Case cases[] = {
      {0, std::nullopt, "\nrunning 0 tests\n"},
      {1, std::nullopt, "\nrunning 1 test\n"},
      {2, std::nullopt, "\nrunning 2 tests\n"},
      {1, 42, "\nrunning 1 test (shuffle seed: 42)\n"},
      {3, 18446744073709551615u, "\nrunning 3 tests (shuffle seed: 18446744073709551615)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run_header(c.count, c.seed), c.expected);
}

TEST(CheckLineHead, ModeAndFill) {
  struct Case {
    TestDescriptor check;
    std::size_t name_width;
    std::string expected;
  };
  // The fill goes between the name and the mode note: at width 6, `a::b` gets two spaces before `
  // - should panic`. A width smaller than the name changes nothing. Being ignored hides the mode
  // note, whether or not a reason is given.
  const Case cases[] = {
      {check("a::b"), 0, "test a::b ... "},
      {check("a::b"), 10, "test a::b ... "},  // only right-filled names are padded
      {check("a::b").should_panic(), 0, "test a::b - should panic ... "},
      {check("a::b").should_panic("overflow"), 0, "test a::b - should panic ... "},
      {check("a::b").should_panic().ignored(), 0, "test a::b ... "},
      {check("a::b").should_panic().ignored("slow"), 0, "test a::b ... "},
      {check("a::b").compile_fail(), 0, "test a::b - compile fail ... "},
      {check("a::b").compile_only(), 0, "test a::b - compile ... "},
      {check("a::b").compile_fail().compile_only(), 0, "test a::b - compile fail ... "},
      {check("a::b").should_panic().compile_fail(), 0, "test a::b - should panic ... "},
      {check("a::b").right_filled(), 7, "test a::b    ... "},
      {check("a::b").right_filled(), 4, "test a::b ... "},
      {check("a::bcdef").right_filled(), 4, "test a::bcdef ... "},
      {check("a::b").right_filled().should_panic(), 6, "test a::b   - should panic ... "},
  };
  for (const Case& c : cases) {
    // The loop goes on after a mismatch, so the name is printed to tell the cases apart.
    EXPECT_EQ(check_line_head(c.check, c.name_width), c.expected) << c.check.name;
  }
}

TEST(CheckLineHead, StillRunningLineHasNoFill) {
  EXPECT_EQ(still_running_line(check("slow::one").right_filled(), 60s),
            "test slow::one has been running for over 60 seconds\n");
}

TEST(ResultWord, EveryOutcome) {
  struct Case {
    TestOutcome outcome;
    TestDescriptor check;
    ColoredWord expected;
  };
  // The word needs both arguments: the outcome selects text and colour, while the reason for
  // ignoring is read from the descriptor. The message `why` carried by a failure does not become
  // part of the word.
  const Case cases[] = {
      {TestOutcome::ok(), check("c"), {"ok", TermColor::Green}},
      {TestOutcome::failure(), check("c"), {"FAILED", TermColor::Red}},
      {TestOutcome::failure_with_message("why"), check("c"), {"FAILED", TermColor::Red}},
      {TestOutcome::ignored(), check("c").ignored(), {"ignored", TermColor::Yellow}},
      {TestOutcome::ignored(), check("c").ignored("slow"), {"ignored, slow", TermColor::Yellow}},
      {TestOutcome::time_limit_exceeded(),
       check("c"),
       {"FAILED (time limit exceeded)", TermColor::Red}},
      {TestOutcome::measured({}), check("c"), {"bench", TermColor::Cyan}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(result_word(c.outcome, c.check), c.expected) << c.expected.text;
}

TEST(TimeAnnotation, ThreeDecimals) {
  // The value is rounded, not cut: 2700us is 2.7ms and is shown as `0.003`.
  EXPECT_EQ(time_annotation(2700us), " <0.003s>");
  EXPECT_EQ(time_annotation(0ns), " <0.000s>");
  EXPECT_EQ(time_annotation(61250ms), " <61.250s>");
}

TEST(TimeAnnotation, ColourByLevel) {
  // The first value is where the warning starts and the second where the error starts. Both belong
  // to the higher level, so the table tests one nanosecond below each limit and the limit itself.
  const TimeLimit limit{50ms, 100ms};
  struct Case {
    nanoseconds time;
    std::optional<TermColor> expected;
  };
  const Case cases[] = {
      {0ns, std::nullopt},       {50ms - 1ns, std::nullopt},
      {50ms, TermColor::Yellow}, {100ms - 1ns, TermColor::Yellow},
      {100ms, TermColor::Red},   {5s, TermColor::Red},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(time_annotation_color(c.time, limit), c.expected) << c.time.count();
  }
}

TEST(TimeAnnotation, LimitByKind) {
  TimeLimits limits;
  limits.unit = {1ms, 2ms};
  limits.integration = {3ms, 4ms};
  limits.doc_example = {5ms, 6ms};
  EXPECT_EQ(time_limit_for(limits, CheckKind::Unit), (TimeLimit{1ms, 2ms}));
  EXPECT_EQ(time_limit_for(limits, CheckKind::Integration), (TimeLimit{3ms, 4ms}));
  EXPECT_EQ(time_limit_for(limits, CheckKind::DocExample), (TimeLimit{5ms, 6ms}));
  // This kind was not given a limit above, so the defaults must come back unchanged by the other
  // settings.
  EXPECT_EQ(time_limit_for(limits, CheckKind::Other), (TimeLimit{60s, 120s}));
}

// Builds captured outputs in the order listed, which matters because blocks keep that order while
// names are sorted.
std::vector<CapturedOutput> entries(
    std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<CapturedOutput> out;
  for (const auto& [name, output] : list) out.push_back({check(name), output});
  return out;
}

// The heading is always written twice, once before the output blocks and once before the names.
// The extra blank line after the first heading belongs to the blocks and disappears with them.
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
  // Each output is followed by one added newline. `out b\n` already ends in one, so a blank line
  // appears after it; `hi` in the next test has none and is merely ended.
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

TEST(OutputSection, NamesSortByteWise) {
  // Comparing bytes puts upper-case letters before lower-case ones, and names that start with a
  // non-ASCII byte such as `\xc3` last. No locale takes part, so the order is the same on every
  // machine.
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
  // The lone `\xff` becomes one replacement character. `\xe2\x82`, a three-byte sequence cut
  // short, becomes one as well, not one for each byte.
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
    // An entry without output gets no block, but the loop over names below still includes it.
    if (entry.output.empty()) continue;
    blocks += "---- " + std::string(entry.descriptor.name) + " stdout ----\n" +
              utf8_lossy(entry.output) + "\n";
  }
  // Views into `list`, which outlives them here. Sorting the views leaves the entries themselves
  // in their order.
  std::vector<std::string_view> names;
  for (const CapturedOutput& entry : list) names.emplace_back(entry.descriptor.name);
  std::sort(names.begin(), names.end());
  std::string text = heading;
  // The blank line is added once for all blocks, and only if there is at least one.
  if (!blocks.empty()) text += "\n" + blocks;
  text += heading;
  for (const std::string_view name : names) text += "    " + std::string(name) + "\n";
  return text;
}

// Wraps raw outputs in entries named `check_a`, `check_b` and so on, so that cases need to state
// only the output.
std::vector<CapturedOutput> outputs(std::initializer_list<std::string> list) {
  std::vector<CapturedOutput> out;
  char name[] = "check_a";
  for (const std::string& output : list) {
    out.push_back({check(name), output});
    // Index 6 is the last letter of the name. The same buffer is changed for the next entry, so
    // this relies on `check` keeping its own copy of the text.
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
    // Each line holds a two-byte character, and the growing number changes the line length, so
    // cuts at a fixed size meet different positions within a line.
    for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i) + " \xC3\xA9\n";
    return text;
  }();
  // An overwritten byte can be half of a two-byte character, which leaves the other half invalid
  // too.
  std::string scattered = lines;  // invalid bytes all over a long output
  for (std::size_t at = 7; at < scattered.size(); at += 4099)
    scattered[at] = static_cast<char>(0xFF);
  // A replacement character takes three bytes, so a lone `\xFF` triples in size. Output like this
  // grows when converted, which puts the size bound on pieces to the test.
  const std::string many_invalid = [] {
    std::string text;
    while (text.size() < 3 * kLossyPieceBytes) text += "\xE2\x82 \xFF\xF0\x9F\x98\xC0";
    return text;
  }();
  // Two cases are measured to straddle byte `chunk`. With `chunk - 1` letters in front, `\xE2` is
  // the last byte before the cut and `\x82` the first after it. In the other, `\xFF` and `chunk -
  // 3` letters fill `chunk - 2` bytes, so the four-byte character is split two and two.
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
        // A piece that starts inside a kept output is a view of it and costs no memory, so it may
        // be of any length. An empty output spans no addresses and never matches.
        return piece.data() >= e.output.data() && piece.data() < e.output.data() + e.output.size();
      });
      EXPECT_TRUE(in_place || piece.size() < 3 * kLossyPieceBytes) << c.label;
    });
    // Compares the pieces with the reference text first, then the one-string function with the
    // pieces, so a difference shows which of the two paths went wrong.
    EXPECT_EQ(joined, joined_section("failures", c.entries)) << c.label;
    EXPECT_EQ(output_section("failures", c.entries), joined) << c.label;
    // Even a section without entries has its headings, so the callback must run at least once.
    EXPECT_GT(pieces, 0u) << c.label;
  }
}

TEST(OutputSection, LongValidOutputIsWrittenFromWhereItIsKept) {
  // The second output is one mebibyte of valid text, which needs no conversion and so no copy.
  const std::vector<CapturedOutput> list = outputs({"short\n", std::string(1 << 20, 'x')});
  std::vector<std::string_view> pieces;
  std::string copies;  // every piece that is not the long output itself
  write_output_section("failures", list, [&](std::string_view piece) {
    pieces.push_back(piece);
    // Pieces are told apart by address, not content: a copy of the long output would have another
    // address and end up in `copies`.
    if (piece.data() != list[1].output.data()) copies.append(piece);
  });
  // The three pieces are everything up to the long output, the output itself, and everything after
  // it. Short text is gathered between them, not handed over bit by bit.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1].data(), list[1].output.data());
  EXPECT_EQ(pieces[1].size(), list[1].output.size());
  EXPECT_EQ(copies,
            "\nfailures:\n\n---- check_a stdout ----\nshort\n\n---- check_b stdout ----\n"
            "\n\nfailures:\n    check_a\n    check_b\n");
}

TEST(OutputSection, SmallSectionIsOnePiece) {
  // Holds owned strings, because the views given to the callback need not stay valid once the call
  // is over.
  std::vector<std::string> pieces;
  write_output_section("successes", entries({{"q", ""}, {"p", "hi"}}),
                       [&](std::string_view piece) { pieces.emplace_back(piece); });
  EXPECT_EQ(pieces, std::vector<std::string>{
                        output_section("successes", entries({{"q", ""}, {"p", "hi"}}))});
}

TEST(RunSummary, CountsAndElapsed) {
  RunCounters counters;
  counters.passed = 1;
  counters.failed = 2;
  counters.ignored = 3;
  counters.measured = 4;
  counters.filtered_out = 5;
  // No elapsed time has been set yet, so the line ends after the counts.
  EXPECT_EQ(summary_counts(counters),
            ". 1 passed; 2 failed; 3 ignored; 4 measured; 5 filtered out\n\n");
  // 1234ms is written in seconds with two decimals, giving `1.23`.
  counters.elapsed = 1234ms;
  EXPECT_EQ(summary_counts(counters),
            ". 1 passed; 2 failed; 3 ignored; 4 measured; 5 filtered out; finished in 1.23s\n\n");
  // Zero is a measured time and is printed. Only an unset `elapsed` leaves the note out.
  counters.elapsed = 0ns;
  EXPECT_EQ(summary_counts(counters),
            ". 1 passed; 2 failed; 3 ignored; 4 measured; 5 filtered out; finished in 0.00s\n\n");
}

TEST(ListingText, ListedLine) {
  // A listing is not laid out in columns, so the right fill of the name is ignored.
  EXPECT_EQ(listed_line(check("a::b").right_filled(), "benchmark"), "a::b: benchmark\n");
  std::string text = "x: test\n";
  // The line is added behind what `text` already holds, so one string can collect a whole listing.
  append_listed_line(text, check("a::b").right_filled(), "benchmark");
  EXPECT_EQ(text, "x: test\na::b: benchmark\n");
}

TEST(ListingText, Totals) {
  struct Case {
    ListingCounts counts;
    std::string expected;
  };
  // Each noun follows its own count. The leading newline sets the totals off from the entries
  // listed above them, so it is left out when both counts are 0. The third count has no place in
  // this text.
  const Case cases[] = {
      {{0, 0, 0}, "0 tests, 0 benchmarks\n"},
      {{1, 0, 0}, "\n1 test, 0 benchmarks\n"},
      {{0, 1, 0}, "\n0 tests, 1 benchmark\n"},
      {{2, 3, 2}, "\n2 tests, 3 benchmarks\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(listing_totals(c.counts), c.expected);
}

TEST(TerseText, ProgressCountAndFailureHead) {
  EXPECT_EQ(progress_count(87, 100), " 87/100\n");
  EXPECT_EQ(failure_line_head(check("a::b").right_filled()), "a::b --- ");
}

TEST(TerseText, SingleIgnoredNote) {
  // Counts the result through `count_result`, the same function a run uses, so that `ignores` is
  // filled along with the number.
  const auto ignored_run = [](const TestDescriptor& only) {
    RunCounters counters;
    velk::count_result(counters, result(only, TestOutcome::ignored()));
    return counters;
  };
  EXPECT_EQ(single_ignored_note(1, ignored_run(check("a").ignored("slow"))),
            "test: a, ignore_message: slow\n\n");
  EXPECT_EQ(single_ignored_note(1, ignored_run(check("a").ignored())), std::nullopt);
  EXPECT_EQ(single_ignored_note(2, ignored_run(check("a").ignored("slow"))), std::nullopt);
  // With a total of 1 but nothing ignored there is no entry to read, and the answer is again
  // empty.
  EXPECT_EQ(single_ignored_note(1, RunCounters{}), std::nullopt);
}

}  // namespace
}  // namespace velk::testing
