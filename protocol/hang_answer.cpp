/*
 * Reads records whose sizes come first, so a name, output or stack may itself hold line feeds or
 * "hung ". Both helpers consume the same view from its front, and one failed step discards the
 * whole answer, records already read included.
 */
#include "protocol/hang_answer.h"

#include <charconv>

namespace velk::ci {
namespace {

// A size and the space or line feed after it.
std::optional<std::size_t> size_then(std::string_view& text, char end) {
  std::size_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits that reach the end of the text may be cut short, so they are refused before `stop` is
  // read.
  if (error != std::errc() || stop == text.data() || stop == text.data() + text.size() ||
      *stop != end) {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(stop - text.data()) + 1);
  return value;
}

std::optional<std::string> bytes(std::string_view& text, std::size_t size) {
  if (text.size() < size) return std::nullopt;
  std::string taken(text.substr(0, size));
  text.remove_prefix(size);
  return taken;
}

}  // namespace

std::optional<std::vector<HungCheck>> read_hang_answer(std::string_view text) {
  std::vector<HungCheck> checks;
  while (text.starts_with("hung ")) {
    text.remove_prefix(5);
    // "hung 1 2 0\naokend\n" gives the name "a", the output "ok" and an empty stack.
    const auto name_size = size_then(text, ' ');
    const auto output_size = name_size ? size_then(text, ' ') : std::nullopt;
    const auto stack_size = output_size ? size_then(text, '\n') : std::nullopt;
    if (!stack_size) return std::nullopt;
    HungCheck check;
    auto name = bytes(text, *name_size);
    auto output = name ? bytes(text, *output_size) : std::nullopt;
    auto stack = output ? bytes(text, *stack_size) : std::nullopt;
    if (!stack) return std::nullopt;
    checks.push_back({std::move(*name), std::move(*output), std::move(*stack)});
  }
  // "end\n" alone gives an empty list, not nothing; bytes after it refuse the answer.
  if (text != "end\n") return std::nullopt;
  return checks;
}

}  // namespace velk::ci
