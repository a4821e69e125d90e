#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runner/term/parameterized_string.h"
#include "runner/term/term_color.h"
#include "runner/term/terminal_capabilities.h"
#include "text/environment.h"
#include "text/output_stream.h"

namespace velk {

// Standard output together with the colour sequences of the terminal entry found for the
// environment. Opened once per run or listing.
class ColorTerminal {
 public:
  ColorTerminal(TerminalCapabilities capabilities, OutputStream& out);

  // Looks up and loads the entry for `env` (TERM, TERMINFO, TERMINFO_DIRS, HOME, MSYSCON); nothing
  // when no entry can be loaded. Never reports an error.
  static std::optional<ColorTerminal> open(const Environment& env, OutputStream& out);

  void write(std::string_view bytes) { out_->write(bytes); }
  void flush() { out_->flush(); }

  // Write the terminal's sequence, when it has one; return whether something was written.
  // Throw OutputError on a failed write. A capability string that cannot be expanded counts as
  // no sequence: a broken database entry costs the colour, not the run.
  bool set_foreground(TermColor color);
  bool reset_attributes();
  // set_foreground by terminal colour number; colours 8-15 become 0-7 when the terminal has
  // fewer colours.
  bool set_foreground_number(std::uint32_t color);

  const TerminalCapabilities& capabilities() const { return capabilities_; }
  std::uint32_t color_count() const { return color_count_; }

 private:
  TerminalCapabilities capabilities_;
  OutputStream* out_;
  std::uint32_t color_count_;
  // Persist across the sequences of one terminal, as the terminfo language defines them to.
  StaticVariables statics_;

  // Writes the expansion without its padding; false, with nothing written, when the string
  // cannot be expanded.
  bool write_expanded(std::string_view capability, std::span<const TermParameter> parameters);
};

}  // namespace velk
