#pragma once

#include <string>
#include <string_view>

#include "runner/term/color_terminal.h"
#include "runner/term/term_color.h"
#include "text/output_stream.h"

namespace velk {

// The destination of the console writers: standard output, with the colour terminal when one was
// opened. Every operation flushes, so each piece of a report is visible at once, except while a
// HeldLine gathers the pieces of one line.
class ConsoleOutput {
 public:
  // Gathers what is written to the console for as long as it lives, until `write` hands it all
  // to the destination in one go: a result line put together from several pieces then costs one
  // write(2), and a crash elsewhere can never leave half of it behind. Only for pieces that are
  // known together; one that must be seen before what follows it is written without. A coloured
  // word on a terminal is written as it comes, after what was gathered before it. Dropped when
  // the scope ends without `write` (an error while the line was put together).
  class HeldLine {
   public:
    explicit HeldLine(ConsoleOutput& out) : out_(out) { out_.holding_ = true; }
    ~HeldLine();
    HeldLine(const HeldLine&) = delete;
    HeldLine& operator=(const HeldLine&) = delete;

    // Writes and flushes what was gathered. Throws OutputError; the bytes are dropped all the
    // same.
    void write();

   private:
    ConsoleOutput& out_;
  };

  explicit ConsoleOutput(OutputStream& out, ColorTerminal* terminal = nullptr)
      : out_(&out), terminal_(terminal) {}

  void write_text(std::string_view text);
  // Colours `word` when `use_color` is on and a terminal is open: set-foreground sequence, word,
  // reset sequence (the reset is written even when the terminal had no sequence for the colour).
  void write_colored(std::string_view word, TermColor color, bool use_color);

 private:
  void write_held();

  OutputStream* out_;
  ColorTerminal* terminal_;
  bool holding_ = false;
  std::string held_;  // kept between lines, so that a line allocates nothing once it has room
};

}  // namespace velk
