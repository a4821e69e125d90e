#include "runner/report/console_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/report/tests/writer_test_support.h"
#include "text/output_stream.h"

namespace velk {
namespace {

using testing::RecordingStream;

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

TEST(ConsoleOutput, AHeldLineGoesOutInOneWrite) {
  RecordingStream stream;
  ConsoleOutput out(stream);
  {
    ConsoleOutput::HeldLine line(out);
    out.write_text("test a ... ");
    out.write_colored("ok", TermColor::Green, true);
    out.write_text("\n");
    EXPECT_TRUE(stream.events.empty());
    line.write();
  }
  out.write_text("after");
  EXPECT_EQ(stream.events,
            (std::vector<std::string>{"test a ... ok\n", "<flush>", "after", "<flush>"}));
}

TEST(ConsoleOutput, AColouredWordInAHeldLineFollowsWhatWasGatheredBeforeIt) {
  testing::MemoryColorConsole console;
  ConsoleOutput::HeldLine line(console.out);
  console.out.write_text("test a ... ");
  console.out.write_colored("ok", TermColor::Green, true);
  EXPECT_EQ(console.text(), "test a ... \x1b[32mok\x1b[0m");
  console.out.write_text("\n");
  line.write();
  EXPECT_EQ(console.text(), "test a ... \x1b[32mok\x1b[0m\n");
}

TEST(ConsoleOutput, AHeldLineLeftUnwrittenIsDropped) {
  RecordingStream stream;
  ConsoleOutput out(stream);
  {
    ConsoleOutput::HeldLine line(out);
    out.write_text("half a line");
  }
  out.write_text("next\n");
  EXPECT_EQ(stream.events, (std::vector<std::string>{"next\n", "<flush>"}));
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
  ConsoleOutput::HeldLine line(out);
  out.write_text("x");
  EXPECT_THROW(line.write(), OutputError);
}

// A listing's standard output: gathered into blocks, written whole at the end or when a block is
// full, and written on destruction too, so that an error that ends the listing still finds the
// entries listed before it on standard output.
TEST(BufferedOutputStream, GathersPiecesAndWritesThemAtTheEnd) {
  RecordingStream target;
  BufferedOutputStream out(target);
  ConsoleOutput console(out);
  console.write_text("a: test\n");
  out.write("b: test\n");
  out.flush();
  EXPECT_TRUE(target.events.empty());
  out.drain();
  EXPECT_EQ(target.events, (std::vector<std::string>{"a: test\nb: test\n", "<flush>"}));
  out.drain();  // nothing is written twice
  EXPECT_EQ(target.events, (std::vector<std::string>{"a: test\nb: test\n", "<flush>", "<flush>"}));
}

TEST(BufferedOutputStream, WritesAFullBlockFirstAndABlockSizedPieceAsItIs) {
  RecordingStream target;
  BufferedOutputStream out(target, 4);
  for (const char* piece : {"ab", "cd", "e", "123456", "f"}) out.write(piece);
  EXPECT_EQ(target.events, (std::vector<std::string>{"abcd", "e", "123456"}));
  out.drain();
  EXPECT_EQ(target.events, (std::vector<std::string>{"abcd", "e", "123456", "f", "<flush>"}));
}

TEST(BufferedOutputStream, DestructionWritesWhatIsLeft) {
  RecordingStream target;
  {
    BufferedOutputStream out(target);
    out.write("listed before the error\n");
  }
  EXPECT_EQ(target.events, (std::vector<std::string>{"listed before the error\n", "<flush>"}));
}

// Fails every write until `failures` is used up, then records.
class FlakyStream final : public OutputStream {
 public:
  explicit FlakyStream(int failures) : failures_(failures) {}
  void write(std::string_view bytes) override {
    if (failures_-- > 0) throw OutputError::from_errno(32);
    writes.emplace_back(bytes);
  }
  void flush() override {}
  std::vector<std::string> writes;

 private:
  int failures_;
};

TEST(BufferedOutputStream, AFailedWriteIsReportedAndNeverRetried) {
  {
    FlakyStream target(1);
    BufferedOutputStream out(target, 4);
    out.write("abc");
    EXPECT_THROW(out.write("de"), OutputError);  // writing out the full block fails
    out.drain();
    EXPECT_TRUE(target.writes.empty());
  }
  FlakyStream target(1);
  {
    BufferedOutputStream out(target);
    out.write("x");
    EXPECT_THROW(out.drain(), OutputError);
  }  // and destruction neither writes it again nor throws
  EXPECT_TRUE(target.writes.empty());
}

}  // namespace
}  // namespace velk
