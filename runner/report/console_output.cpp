#include "runner/report/console_output.h"

namespace velk {

ConsoleOutput::HeldLine::~HeldLine() {
  out_.holding_ = false;
  out_.held_.clear();
}

void ConsoleOutput::HeldLine::write() {
  out_.holding_ = false;
  out_.write_held();
  out_.out_->flush();
}

void ConsoleOutput::write_held() {
  if (held_.empty()) return;
  // Cleared even when the write fails: a failed piece is never written a second time.
  struct Clear {
    std::string& bytes;
    ~Clear() { bytes.clear(); }
  } clear{held_};
  out_->write(held_);
}

void ConsoleOutput::write_text(std::string_view text) {
  if (holding_) {
    held_.append(text);
    return;
  }
  out_->write(text);
  out_->flush();
}

void ConsoleOutput::write_colored(std::string_view word, TermColor color, bool use_color) {
  if (terminal_ == nullptr || !use_color) {
    write_text(word);
    return;
  }
  write_held();
  // The reset follows even when the terminal had no sequence for the colour, so attributes left
  // over from a partial sequence never bleed into the next piece of text.
  terminal_->set_foreground(color);
  terminal_->write(word);
  terminal_->reset_attributes();
  terminal_->flush();
}

}  // namespace velk
