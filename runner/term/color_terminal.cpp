#include "runner/term/color_terminal.h"

#include <variant>

#include "runner/term/terminal_entry.h"

namespace velk {
namespace {

std::uint32_t colors_of(const TerminalCapabilities& caps) {
  // Without both colour strings a terminal is treated as having no colours at all.
  if (!caps.strings.contains("setaf") || !caps.strings.contains("setab")) return 0;
  const auto colors = caps.numbers.find("colors");
  return colors == caps.numbers.end() ? 0 : colors->second;
}

}  // namespace

ColorTerminal::ColorTerminal(TerminalCapabilities capabilities, OutputStream& out)
    : capabilities_(std::move(capabilities)), out_(&out), color_count_(colors_of(capabilities_)) {}

std::optional<ColorTerminal> ColorTerminal::open(const Environment& env, OutputStream& out) {
  auto caps = load_terminal_entry(env);
  if (!caps) return std::nullopt;
  return ColorTerminal(std::move(*caps), out);
}

bool ColorTerminal::set_foreground(TermColor color) {
  return set_foreground_number(static_cast<std::uint32_t>(color));
}

bool ColorTerminal::set_foreground_number(std::uint32_t color) {
  // The bright colours 8-15 fall back to their ordinary counterparts on terminals without them.
  if (color >= 8 && color <= 15 && color >= color_count_) color -= 8;
  if (color >= color_count_) return false;
  const auto setaf = capabilities_.strings.find("setaf");
  if (setaf == capabilities_.strings.end()) return false;
  const TermParameter parameters[] = {static_cast<std::int32_t>(color)};
  return write_expanded(setaf->second, parameters);
}

bool ColorTerminal::reset_attributes() {
  for (const char* name : {"sgr0", "sgr", "op"}) {
    const auto found = capabilities_.strings.find(name);
    // Only the first present string is the reset sequence; when it cannot be expanded the
    // terminal has none, and the others are not tried.
    if (found == capabilities_.strings.end()) continue;
    return write_expanded(found->second, {});
  }
  return false;
}

bool ColorTerminal::write_expanded(std::string_view capability,
                                   std::span<const TermParameter> parameters) {
  const auto expanded = expand_parameterized(capability, parameters, statics_);
  const auto* bytes = std::get_if<std::string>(&expanded);
  if (bytes == nullptr) return false;
  // Delays are for the terminal driver of a slow line; written out they would be garbage.
  out_->write(remove_padding(*bytes));
  return true;
}

}  // namespace velk
