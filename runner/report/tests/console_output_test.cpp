#include "runner/report/console_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/report/tests/writer_test_support.h"
#include "runner/support/output_stream.h"

namespace velk {
namespace {

// Records writes and flushes in order, so the test can see that every piece is flushed.
class RecordingStream final : public OutputStream {
 public:
  void write(std::string_view bytes) override { events.emplace_back(bytes); }
  void flush() override { events.emplace_back("<flush>"); }

  std::vector<std::string> events;
};

TEST(ConsoleOutput, PlainDestinationWritesWordsUncolouredAndFlushesEachPiece) {
  RecordingStream stream;
  ConsoleOutput out(stream);
  out.write_text("test a ... ");
  out.write_colored("ok", TermColor::Green, true);
  out.write_colored("FAILED", TermColor::Red, false);
  EXPECT_EQ(stream.events, (std::vector<std::string>{"test a ... ", "<flush>", "ok", "<flush>",
                                                     "FAILED", "<flush>"}));
}

TEST(ConsoleOutput, TerminalColoursWordsOnlyWhenColourIsOn) {
  testing::MemoryColorConsole console;
  console.out.write_text("plain ");
  console.out.write_colored("ok", TermColor::Green, true);
  console.out.write_colored("off", TermColor::Red, false);
  EXPECT_EQ(console.text(), "plain \x1b[32mok\x1b[0moff");
}

TEST(ConsoleOutput, ResetFollowsEvenWithoutForegroundSequence) {
  // Without "setab" the terminal counts no colours and writes no set-foreground sequence.
  TerminalCapabilities caps = testing::eight_color_capabilities();
  caps.strings.erase("setab");
  StringOutputStream stream;
  ColorTerminal terminal(caps, stream);
  ConsoleOutput out(stream, &terminal);
  out.write_colored("ok", TermColor::Green, true);
  EXPECT_EQ(stream.text(), "ok\x1b[0m");
}

class FailingStream final : public OutputStream {
 public:
  void write(std::string_view) override { throw OutputError::from_errno(28); }
  void flush() override {}
};

TEST(ConsoleOutput, WriteErrorsPropagate) {
  FailingStream stream;
  ConsoleOutput out(stream);
  EXPECT_THROW(out.write_text("x"), OutputError);
  EXPECT_THROW(out.write_colored("ok", TermColor::Green, true), OutputError);
}

}  // namespace
}  // namespace velk
