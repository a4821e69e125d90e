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
  write_expanded(setaf->second, parameters);
  return true;
}

bool ColorTerminal::reset_attributes() {
  for (const char* name : {"sgr0", "sgr", "op"}) {
    const auto found = capabilities_.strings.find(name);
    if (found == capabilities_.strings.end()) continue;
    write_expanded(found->second, {});
    return true;
  }
  return false;
}

void ColorTerminal::write_expanded(std::string_view capability,
                                   std::span<const TermParameter> parameters) {
  auto expanded = expand_parameterized(capability, parameters, statics_);
  if (auto* error = std::get_if<ExpansionError>(&expanded)) {
    throw OutputError::invalid_data(std::move(error->message));
  }
  out_->write(std::get<std::string>(expanded));
}

}  // namespace velk
