#include "runner/report/console_output.h"

namespace velk {

void ConsoleOutput::write_text(std::string_view text) {
  out_->write(text);
  out_->flush();
}

void ConsoleOutput::write_colored(std::string_view word, TermColor color, bool use_color) {
  if (terminal_ == nullptr || !use_color) {
    write_text(word);
    return;
  }
  // The reset follows even when the terminal had no sequence for the colour, so attributes left
  // over from a partial sequence never bleed into the next piece of text.
  terminal_->set_foreground(color);
  terminal_->write(word);
  terminal_->reset_attributes();
  terminal_->flush();
}

}  // namespace velk
