#pragma once

#include <string_view>

#include "runner/support/output_stream.h"
#include "runner/term/color_terminal.h"
#include "runner/term/term_color.h"

namespace velk {

// The destination of the console writers: standard output, with the colour terminal when one was
// opened. Every operation flushes, so each piece of a report is visible at once.
class ConsoleOutput {
 public:
  explicit ConsoleOutput(OutputStream& out, ColorTerminal* terminal = nullptr)
      : out_(&out), terminal_(terminal) {}

  void write_text(std::string_view text);
  // Colours `word` when `use_color` is on and a terminal is open: set-foreground sequence, word,
  // reset sequence (the reset is written even when the terminal had no sequence for the colour).
  void write_colored(std::string_view word, TermColor color, bool use_color);

 private:
  OutputStream* out_;
  ColorTerminal* terminal_;
};

}  // namespace velk
