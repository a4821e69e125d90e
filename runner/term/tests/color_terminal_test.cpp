#include "runner/term/color_terminal.h"

#include <gtest/gtest.h>

#include <ostream>

#include "runner/term/terminal_entry.h"

namespace velk {
namespace {

TerminalCapabilities ansi_entry(std::uint32_t colors) {
  TerminalCapabilities caps;
  caps.names = {"ansi-test"};
  caps.numbers.emplace("colors", colors);
  caps.strings.emplace("setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m");
  caps.strings.emplace("setab", "\x1b[4%p1%dm");
  caps.strings.emplace("sgr0", "\x1b(B\x1b[m");
  return caps;
}

TEST(ColorTerminal, BuiltInEntryWritesAnsiSequences) {
  StringOutputStream out;
  ColorTerminal terminal(mintty_builtin_entry(), out);
  EXPECT_EQ(terminal.color_count(), 8u);
  EXPECT_TRUE(terminal.set_foreground(TermColor::Green));
  EXPECT_TRUE(terminal.reset_attributes());
  EXPECT_TRUE(terminal.set_foreground(TermColor::Cyan));
  EXPECT_EQ(out.text(), "\x1b[32m\x1b[0m\x1b[36m");
}

TEST(ColorTerminal, OpensTheBuiltInEntryUnderMintty) {
  StringOutputStream out;
  const MapEnvironment env{{"TERM", "velk-no-such-terminal"},
                           {"TERMINFO_DIRS", "/nonexistent"},
                           {"MSYSCON", "mintty.exe"}};
  auto terminal = ColorTerminal::open(env, out);
  ASSERT_TRUE(terminal.has_value());
  EXPECT_EQ(terminal->capabilities(), mintty_builtin_entry());
  EXPECT_FALSE(ColorTerminal::open(MapEnvironment{{"MSYSCON", "mintty.exe"}}, out).has_value());
}

TEST(ColorTerminal, ColorCountNeedsBothColorStrings) {
  StringOutputStream out;
  auto without_setab = ansi_entry(8);
  without_setab.strings.erase("setab");
  auto without_colors = ansi_entry(8);
  without_colors.numbers.erase("colors");
  EXPECT_EQ(ColorTerminal(ansi_entry(256), out).color_count(), 256u);
  EXPECT_EQ(ColorTerminal(without_setab, out).color_count(), 0u);
  EXPECT_EQ(ColorTerminal(without_colors, out).color_count(), 0u);

  // No set-foreground sequence, but the reset sequence is still there.
  ColorTerminal terminal(without_setab, out);
  EXPECT_FALSE(terminal.set_foreground(TermColor::Red));
  EXPECT_TRUE(terminal.reset_attributes());
  EXPECT_EQ(out.text(), "\x1b(B\x1b[m");
}

struct ForegroundCase {
  std::uint32_t colors;
  std::uint32_t color;
  std::string_view expected;  // empty: nothing written
};

// Names the case in test listings (the default would print its bytes).
void PrintTo(const ForegroundCase& c, std::ostream* os) {
  *os << "colors " << c.colors << ", color " << c.color;
}

const ForegroundCase kForeground[] = {
    {8, 1, "\x1b[31m"},
    {8, 7, "\x1b[37m"},
    {8, 8, "\x1b[30m"},
    {8, 15, "\x1b[37m"},
    {8, 16, ""},
    {16, 9, "\x1b[38;5;9m"},
    {12, 9, "\x1b[38;5;9m"},
    {12, 13, "\x1b[35m"},
    {256, 200, "\x1b[38;5;200m"},
    {2, 1, "\x1b[31m"},
    {2, 2, ""},
    {2, 9, "\x1b[31m"},
    {0, 1, ""},
    {0, 9, ""},
};

class Foreground : public ::testing::TestWithParam<ForegroundCase> {};

TEST_P(Foreground, MapsBrightColorsOnlyWhenTheTerminalLacksThem) {
  const auto& c = GetParam();
  StringOutputStream out;
  ColorTerminal terminal(ansi_entry(c.colors), out);
  EXPECT_EQ(terminal.set_foreground_number(c.color), !c.expected.empty())
      << c.colors << " colours, colour " << c.color;
  EXPECT_EQ(out.text(), c.expected) << c.colors << " colours, colour " << c.color;
}

INSTANTIATE_TEST_SUITE_P(Colors, Foreground, ::testing::ValuesIn(kForeground));

TEST(ColorTerminal, ResetUsesTheFirstOfSgr0SgrAndOp) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> strings;
    std::string_view expected;
  };
  const Case cases[] = {
      {{{"sgr0", "S0"}, {"sgr", "SGR"}, {"op", "OP"}}, "S0"},
      {{{"sgr", "\x1b[0%?%p1%t;7%;m%?%p9%t\x0e%e\x0f%;"}, {"op", "OP"}}, "\x1b[0m\x0f"},
      {{{"op", "\x1b[39;49m"}}, "\x1b[39;49m"},
  };
  for (const auto& c : cases) {
    TerminalCapabilities caps;
    caps.strings.insert(c.strings.begin(), c.strings.end());
    StringOutputStream out;
    ColorTerminal terminal(caps, out);
    EXPECT_TRUE(terminal.reset_attributes());
    EXPECT_EQ(out.text(), c.expected);
  }
  StringOutputStream out;
  ColorTerminal bare(TerminalCapabilities{}, out);
  EXPECT_FALSE(bare.reset_attributes());
  EXPECT_FALSE(bare.set_foreground(TermColor::Red));
  EXPECT_EQ(out.text(), "");
}

TEST(ColorTerminal, UnexpandableSequencesAreAbsent) {
  auto caps = ansi_entry(8);
  // Colour 3 pops an empty stack; the other colours expand.
  caps.strings["setaf"] = "%?%p1%{3}%=%t%+%e\x1b[3%p1%dm%;";
  caps.strings["sgr0"] = "\x1b%!1\x1b[m";  // as in the tek4107 entry
  caps.strings["sgr"] = "SGR";
  StringOutputStream out;
  ColorTerminal terminal(caps, out);
  EXPECT_FALSE(terminal.set_foreground(TermColor::Yellow));
  // sgr0 is the reset sequence even when it cannot be expanded: sgr is not tried instead.
  EXPECT_FALSE(terminal.reset_attributes());
  EXPECT_EQ(out.text(), "");
  EXPECT_TRUE(terminal.set_foreground(TermColor::Red));
  EXPECT_EQ(out.text(), "\x1b[31m");
}

TEST(ColorTerminal, PaddingIsRemovedFromTheSequences) {
  TerminalCapabilities caps;
  caps.numbers.emplace("colors", 8);
  caps.strings.emplace("setaf", "\x1b[3%p1%dm$<5*/>");
  caps.strings.emplace("setab", "\x1b[4%p1%dm");
  caps.strings.emplace("sgr0", "\x1b[m\x0f$<2>");
  StringOutputStream out;
  ColorTerminal terminal(caps, out);
  EXPECT_TRUE(terminal.set_foreground(TermColor::Green));
  EXPECT_TRUE(terminal.reset_attributes());
  EXPECT_EQ(out.text(), "\x1b[32m\x1b[m\x0f");

  // Padding that the expansion itself produces goes as well; text that is not padding stays.
  caps.strings["setaf"] = "$<%p1%d>$<x>";
  caps.strings["sgr0"] = "$<2>";
  StringOutputStream out2;
  ColorTerminal produced(caps, out2);
  EXPECT_TRUE(produced.set_foreground(TermColor::Red));
  EXPECT_TRUE(produced.reset_attributes());
  EXPECT_EQ(out2.text(), "$<x>");
}

TEST(ColorTerminal, StaticVariablesLastForTheTerminal) {
  TerminalCapabilities caps;
  caps.numbers.emplace("colors", 8);
  caps.strings.emplace("setaf", "%p1%PC");
  caps.strings.emplace("setab", "");
  caps.strings.emplace("sgr0", "%gC%d");
  StringOutputStream out;
  ColorTerminal terminal(caps, out);
  terminal.set_foreground(TermColor::Yellow);
  terminal.reset_attributes();
  EXPECT_EQ(out.text(), "3");
}

}  // namespace
}  // namespace velk
