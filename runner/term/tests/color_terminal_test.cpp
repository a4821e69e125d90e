/*
 * Pins down the exact bytes that ColorTerminal writes for a colour or a reset, and what it returns
 * when it writes nothing. Most checks fill a TerminalCapabilities in memory and give it to a
 * terminal that writes to a StringOutputStream; one goes through ColorTerminal::open with a
 * made-up environment instead. Several calls often share one stream, so the compared text covers
 * their order as well as their content.
 */
#include "runner/term/color_terminal.h"

#include <velk/velk.h>

#include "runner/term/terminal_entry.h"

namespace velk {
namespace {

// setaf has two forms, so the output shows which colour number reached the expansion: below 8 it
// gives the short form (7 becomes ESC[37m), from 8 on the indexed one (9 becomes ESC[38;5;9m).
// setab is never written in these checks, but the colour count depends on its presence.
TerminalCapabilities ansi_entry(std::uint32_t colors) {
  TerminalCapabilities caps;
  caps.names = {"ansi-test"};
  caps.numbers.emplace("colors", colors);
  caps.strings.emplace("setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m");
  caps.strings.emplace("setab", "\x1b[4%p1%dm");
  caps.strings.emplace("sgr0", "\x1b(B\x1b[m");
  return caps;
}

VELK_CHECK("term::color_terminal::built_in_entry_writes_ansi_sequences") {
  StringOutputStream out;
  ColorTerminal terminal(mintty_builtin_entry(), out);
  expect_eq(terminal.color_count(), 8u);
  expect_true(terminal.set_foreground(TermColor::Green));
  expect_true(terminal.reset_attributes());
  expect_true(terminal.set_foreground(TermColor::Cyan));
  expect_eq(out.text(), "\x1b[32m\x1b[0m\x1b[36m");
}

VELK_CHECK("term::color_terminal::opens_the_built_in_entry_under_mintty") {
  StringOutputStream out;
  // TERMINFO_DIRS takes the place of the home and system directories, so an entry installed on the
  // test machine cannot get in ahead of the built-in one.
  const MapEnvironment env{{"TERM", "velk-no-such-terminal"},
                           {"TERMINFO_DIRS", "/nonexistent"},
                           {"MSYSCON", "mintty.exe"}};
  auto terminal = ColorTerminal::open(env, out);
  assert_true(terminal.has_value());
  expect_eq(terminal->capabilities(), mintty_builtin_entry());
  // MSYSCON alone is not enough: without TERM no terminal is opened.
  expect_eq(ColorTerminal::open(MapEnvironment{{"MSYSCON", "mintty.exe"}}, out).has_value(), false);
}

// The count is 0 as soon as colors, or setab alone, is missing, even though setaf is still there.
VELK_CHECK("term::color_terminal::color_count_needs_both_color_strings") {
  StringOutputStream out;
  auto without_setab = ansi_entry(8);
  without_setab.strings.erase("setab");
  auto without_colors = ansi_entry(8);
  without_colors.numbers.erase("colors");
  expect_eq(ColorTerminal(ansi_entry(256), out).color_count(), 256u);
  expect_eq(ColorTerminal(without_setab, out).color_count(), 0u);
  expect_eq(ColorTerminal(without_colors, out).color_count(), 0u);

  // No set-foreground sequence, but the reset sequence is still there.
  ColorTerminal terminal(without_setab, out);
  expect_eq(terminal.set_foreground(TermColor::Red), false);
  expect_true(terminal.reset_attributes());
  expect_eq(out.text(), "\x1b(B\x1b[m");
}

// `color` is the raw number for set_foreground_number, which may lie beyond what the terminal has.
struct ForegroundCase {
  const char* name;
  std::uint32_t colors;
  std::uint32_t color;
  std::string_view expected;  // empty: nothing written
};

// Numbers 8 to 15 that the terminal lacks are lowered by 8 and then checked against the count
// again. With 12 colours, 9 stays 9 while 13 becomes 5 (ESC[35m); with 2 colours, 9 becomes 1, and
// with none even the lowered number is refused. 16 is outside the bright range, so it is not
// lowered.
const ForegroundCase kForeground[] = {
    {"colors_8_color_1", 8, 1, "\x1b[31m"},
    {"colors_8_color_7", 8, 7, "\x1b[37m"},
    {"colors_8_color_8", 8, 8, "\x1b[30m"},
    {"colors_8_color_15", 8, 15, "\x1b[37m"},
    {"colors_8_color_16", 8, 16, ""},
    {"colors_16_color_9", 16, 9, "\x1b[38;5;9m"},
    {"colors_12_color_9", 12, 9, "\x1b[38;5;9m"},
    {"colors_12_color_13", 12, 13, "\x1b[35m"},
    {"colors_256_color_200", 256, 200, "\x1b[38;5;200m"},
    {"colors_2_color_1", 2, 1, "\x1b[31m"},
    {"colors_2_color_2", 2, 2, ""},
    {"colors_2_color_9", 2, 9, "\x1b[31m"},
    {"colors_0_color_1", 0, 1, ""},
    {"colors_0_color_9", 0, 9, ""},
};

// Bright colours are mapped only when the terminal lacks them.
VELK_CHECK_CASES("term::color_terminal::foreground", kForeground, [](const ForegroundCase& c) {
  StringOutputStream out;
  ColorTerminal terminal(ansi_entry(c.colors), out);
  // The return value has to agree with the stream: true exactly when bytes are expected.
  expect_eq(terminal.set_foreground_number(c.color), !c.expected.empty());
  expect_eq(out.text(), c.expected);
});

struct ResetCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> strings;
  std::string_view expected;
};

// The reset sequence is the first of sgr0, sgr and op.
const ResetCase kResets[] = {
    {"sgr0_before_sgr_and_op", {{"sgr0", "S0"}, {"sgr", "SGR"}, {"op", "OP"}}, "S0"},
    {"sgr_before_op",
     {{"sgr", "\x1b[0%?%p1%t;7%;m%?%p9%t\x0e%e\x0f%;"}, {"op", "OP"}},
     "\x1b[0m\x0f"},
    {"op_alone", {{"op", "\x1b[39;49m"}}, "\x1b[39;49m"},
};

// The sgr case shows that its parameters are zero: the %p1 test leaves out ";7" and the %p9 test
// takes its else branch, which gives ESC[0m and then 0x0f. These entries have no colors number, so
// a reset does not depend on the colour count.
VELK_CHECK_CASES("term::color_terminal::reset", kResets, [](const ResetCase& c) {
  TerminalCapabilities caps;
  caps.strings.insert(c.strings.begin(), c.strings.end());
  StringOutputStream out;
  ColorTerminal terminal(caps, out);
  expect_true(terminal.reset_attributes());
  expect_eq(out.text(), c.expected);
});

VELK_CHECK("term::color_terminal::nothing_to_reset_or_colour_without_sequences") {
  StringOutputStream out;
  ColorTerminal bare(TerminalCapabilities{}, out);
  expect_eq(bare.reset_attributes(), false);
  expect_eq(bare.set_foreground(TermColor::Red), false);
  expect_eq(out.text(), "");
}

VELK_CHECK("term::color_terminal::unexpandable_sequences_are_absent") {
  auto caps = ansi_entry(8);
  // Colour 3 pops an empty stack; the other colours expand.
  caps.strings["setaf"] = "%?%p1%{3}%=%t%+%e\x1b[3%p1%dm%;";
  // %! needs an operand and nothing has been pushed, so the expansion fails after a literal ESC.
  caps.strings["sgr0"] = "\x1b%!1\x1b[m";  // as in the tek4107 entry
  caps.strings["sgr"] = "SGR";
  StringOutputStream out;
  ColorTerminal terminal(caps, out);
  expect_eq(terminal.set_foreground(TermColor::Yellow), false);
  // sgr0 is the reset sequence even when it cannot be expanded: sgr is not tried instead.
  expect_eq(terminal.reset_attributes(), false);
  // A failed expansion leaves no partial output, not even the ESC that comes before the failing
  // operation in sgr0.
  expect_eq(out.text(), "");
  // Failure is judged per call: colour 1 takes the else branch and still works after colour 3 has
  // failed.
  expect_true(terminal.set_foreground(TermColor::Red));
  expect_eq(out.text(), "\x1b[31m");
}

VELK_CHECK("term::color_terminal::padding_is_removed_from_the_sequences") {
  TerminalCapabilities caps;
  caps.numbers.emplace("colors", 8);
  caps.strings.emplace("setaf", "\x1b[3%p1%dm$<5*/>");
  caps.strings.emplace("setab", "\x1b[4%p1%dm");
  caps.strings.emplace("sgr0", "\x1b[m\x0f$<2>");
  StringOutputStream out;
  ColorTerminal terminal(caps, out);
  expect_true(terminal.set_foreground(TermColor::Green));
  expect_true(terminal.reset_attributes());
  expect_eq(out.text(), "\x1b[32m\x1b[m\x0f");

  // Padding that the expansion itself produces goes as well; text that is not padding stays.
  caps.strings["setaf"] = "$<%p1%d>$<x>";
  // This reset consists of padding alone, so it writes no bytes and yet counts as done.
  caps.strings["sgr0"] = "$<2>";
  StringOutputStream out2;
  ColorTerminal produced(caps, out2);
  // Red is 1, so setaf expands to "$<1>$<x>". The first part is a delay and goes; the second has
  // no digits and stays as text.
  expect_true(produced.set_foreground(TermColor::Red));
  expect_true(produced.reset_attributes());
  expect_eq(out2.text(), "$<x>");
}

// setaf stores the colour in static variable C and prints nothing; sgr0 reads C back and prints
// it. The "3" can appear only if both expansions share the same variables.
VELK_CHECK("term::color_terminal::static_variables_last_for_the_terminal") {
  TerminalCapabilities caps;
  caps.numbers.emplace("colors", 8);
  caps.strings.emplace("setaf", "%p1%PC");
  caps.strings.emplace("setab", "");
  caps.strings.emplace("sgr0", "%gC%d");
  StringOutputStream out;
  ColorTerminal terminal(caps, out);
  terminal.set_foreground(TermColor::Yellow);
  terminal.reset_attributes();
  expect_eq(out.text(), "3");
}

}  // namespace
}  // namespace velk
