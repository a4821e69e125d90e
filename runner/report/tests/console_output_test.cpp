/*
 * Checks how console text travels from `ConsoleOutput` to a stream: at once and flushed piece by
 * piece, or gathered by a `HeldLine` until it is written. Colour appears only when a
 * `ColorTerminal` is attached and the caller asks for it. The later checks cover
 * `BufferedOutputStream`, which gathers text in blocks below the console layer. Recording and
 * failing streams show the order of writes and flushes, and what happens to text whose write has
 * failed.
 */
#include "runner/report/console_output.h"

#include <velk/velk.h>

#include <string>
#include <vector>

#include "runner/report/tests/writer_test_support.h"
#include "text/output_stream.h"

namespace velk {
namespace {

using testing::RecordingStream;
using Events = std::vector<std::string>;

VELK_CHECK(
    "report::console_output::plain_destination_writes_words_uncoloured_and_flushes_each_piece") {
  RecordingStream stream;
  ConsoleOutput out(stream);
  out.write_text("test a ... ");
  // Colour is asked for, but this output was built without a terminal, so the flag has no effect.
  out.write_colored("ok", TermColor::Green, true);
  out.write_colored("FAILED", TermColor::Red, false);
  expect_eq(stream.events, Events{"test a ... ", "<flush>", "ok", "<flush>", "FAILED", "<flush>"});
}

VELK_CHECK("report::console_output::terminal_colours_words_only_when_colour_is_on") {
  testing::MemoryColorConsole console;
  console.out.write_text("plain ");
  console.out.write_colored("ok", TermColor::Green, true);
  console.out.write_colored("off", TermColor::Red, false);
  expect_eq(console.text(), "plain \x1b[32mok\x1b[0moff");
}

VELK_CHECK("report::console_output::reset_follows_even_without_foreground_sequence") {
  // Without "setab" the terminal counts no colours and writes no set-foreground sequence.
  TerminalCapabilities caps = testing::eight_color_capabilities();
  // The attribute reset is a separate capability and is kept in `caps`, which is why `\x1b[0m`
  // still appears in the expected text.
  caps.strings.erase("setab");
  StringOutputStream stream;
  ColorTerminal terminal(caps, stream);
  ConsoleOutput out(stream, &terminal);
  out.write_colored("ok", TermColor::Green, true);
  expect_eq(stream.text(), "ok\x1b[0m");
}

VELK_CHECK("report::console_output::a_held_line_goes_out_in_one_write") {
  RecordingStream stream;
  ConsoleOutput out(stream);
  {
    // While this object lives, everything written through `out` is gathered. The inner scope ends
    // the holding, so `after` below goes straight to the stream again with a flush of its own.
    ConsoleOutput::HeldLine line(out);
    out.write_text("test a ... ");
    out.write_colored("ok", TermColor::Green, true);
    out.write_text("\n");
    // Neither text nor a flush may get through before `write`.
    expect_eq(stream.events, Events{});
    line.write();
  }
  out.write_text("after");
  expect_eq(stream.events, Events{"test a ... ok\n", "<flush>", "after", "<flush>"});
}

VELK_CHECK(
    "report::console_output::a_coloured_word_in_a_held_line_follows_what_was_gathered_before_it") {
  testing::MemoryColorConsole console;
  ConsoleOutput::HeldLine line(console.out);
  console.out.write_text("test a ... ");
  console.out.write_colored("ok", TermColor::Green, true);
  // The coloured word cannot wait on a terminal: it pushes out the text gathered before it and
  // then goes out itself, which keeps the order on screen. Only what comes later, here the
  // newline, is still held for `write`.
  expect_eq(console.text(), "test a ... \x1b[32mok\x1b[0m");
  console.out.write_text("\n");
  line.write();
  expect_eq(console.text(), "test a ... \x1b[32mok\x1b[0m\n");
}

VELK_CHECK("report::console_output::a_held_line_left_unwritten_is_dropped") {
  RecordingStream stream;
  ConsoleOutput out(stream);
  {
    // Leaving the scope without `write` discards the gathered text, so an abandoned line cannot
    // turn up in front of the next one.
    ConsoleOutput::HeldLine line(out);
    out.write_text("half a line");
  }
  out.write_text("next\n");
  expect_eq(stream.events, Events{"next\n", "<flush>"});
}

class FailingStream final : public OutputStream {
 public:
  void write(std::string_view) override { throw OutputError::from_errno(28); }
  // Does nothing, so the errors seen below can only come from `write`.
  void flush() override {}
};

VELK_CHECK("report::console_output::write_errors_propagate") {
  FailingStream stream;
  ConsoleOutput out(stream);
  expect_throws<OutputError>([&] { out.write_text("x"); });
  expect_throws<OutputError>([&] { out.write_colored("ok", TermColor::Green, true); });
  ConsoleOutput::HeldLine line(out);
  // Gathering touches no stream and so does not throw. The error shows up only when the held line
  // is written.
  out.write_text("x");
  expect_throws<OutputError>([&] { line.write(); });
}

// A listing's standard output: gathered into blocks, written whole at the end or when a block is
// full, and written on destruction too, so that an error that ends the listing still finds the
// entries listed before it on standard output.
VELK_CHECK("report::console_output::buffered_stream_gathers_pieces_and_writes_them_at_the_end") {
  RecordingStream target;
  BufferedOutputStream out(target);
  ConsoleOutput console(out);
  console.write_text("a: test\n");
  out.write("b: test\n");
  // A flush must not empty the buffer: `ConsoleOutput` flushes after each piece, so otherwise each
  // listed entry would become a write of its own.
  out.flush();
  expect_eq(target.events, Events{});
  out.drain();
  expect_eq(target.events, Events{"a: test\nb: test\n", "<flush>"});
  // The second drain has no bytes left to write but still flushes the target.
  out.drain();  // nothing is written twice
  expect_eq(target.events, Events{"a: test\nb: test\n", "<flush>", "<flush>"});
}

VELK_CHECK(
    "report::console_output::buffered_stream_writes_a_full_block_first_and_big_pieces_whole") {
  RecordingStream target;
  BufferedOutputStream out(target, 4);
  // With a block of four bytes, `ab` and `cd` fill one block. `123456` is larger than a block, so
  // the waiting `e` is written first to keep the order, and then the piece goes out uncut. `f`
  // stays in the buffer until the drain.
  for (const char* piece : {"ab", "cd", "e", "123456", "f"}) out.write(piece);
  expect_eq(target.events, Events{"abcd", "e", "123456"});
  out.drain();
  expect_eq(target.events, Events{"abcd", "e", "123456", "f", "<flush>"});
}

VELK_CHECK("report::console_output::buffered_stream_destruction_writes_what_is_left") {
  RecordingStream target;
  {
    BufferedOutputStream out(target);
    out.write("listed before the error\n");
  }
  expect_eq(target.events, Events{"listed before the error\n", "<flush>"});
}

// Fails every write until `failures` is used up, then records.
class FlakyStream final : public OutputStream {
 public:
  explicit FlakyStream(int failures) : failures_(failures) {}
  void write(std::string_view bytes) override {
    // The counter drops on each call, so with `failures` at 1 the first write throws and the
    // second is recorded. A retry would therefore show up in `writes`.
    if (failures_-- > 0) throw OutputError::from_errno(32);
    writes.emplace_back(bytes);
  }
  void flush() override {}
  std::vector<std::string> writes;

 private:
  int failures_;
};

VELK_CHECK("report::console_output::buffered_stream_reports_a_failed_write_and_never_retries_it") {
  {
    FlakyStream target(1);
    BufferedOutputStream out(target, 4);
    out.write("abc");
    // Writing out the full block fails.
    expect_throws<OutputError>([&] { out.write("de"); });
    // The stream would accept a write by now, so the empty list shows that the failed block was
    // dropped, along with the piece that triggered the write.
    out.drain();
    expect_eq(target.writes, Events{});
  }
  // Declared outside the scope so that it outlives the buffer and can be examined after the
  // buffer's destructor has run.
  FlakyStream target(1);
  {
    BufferedOutputStream out(target);
    out.write("x");
    expect_throws<OutputError>([&] { out.drain(); });
  }  // and destruction neither writes it again nor throws
  expect_eq(target.writes, Events{});
}

}  // namespace
}  // namespace velk
