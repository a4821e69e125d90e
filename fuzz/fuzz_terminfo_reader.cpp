// Any bytes must either load as an entry that keeps the reader's invariants or be rejected with
// a reason, never crash; a loaded entry's colour and reset sequences are written or left out,
// never an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "runner/term/capability_names.h"
#include "runner/term/color_terminal.h"
#include "runner/term/parameterized_string.h"
#include "runner/term/terminfo_reader.h"
#include "text/output_stream.h"
#include "text/utf8.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// A sequence the terminal writes, or nothing when it cannot expand it; the output never fails.
template <typename Operation>
void write_sequence(velk::StringOutputStream& out, Operation operation) {
  const std::size_t before = out.text().size();
  const bool wrote = operation();
  require(wrote || out.text().size() == before);
  require(out.text().size() <= 17 * velk::kMaxExpansionSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parsed = velk::parse_terminfo(bytes);
  const auto* caps = std::get_if<velk::TerminalCapabilities>(&parsed);
  if (caps == nullptr) {
    require(!velk::describe(std::get<velk::TerminfoError>(parsed)).empty());
    return 0;
  }

  require(!caps->names.empty());
  for (const auto& name : caps->names) require(velk::is_valid_utf8(name));
  require(caps->booleans.size() <= velk::standard_boolean_names().size());
  require(caps->numbers.size() <= velk::standard_number_names().size());
  require(caps->strings.size() <= velk::standard_string_names().size());
  for (const auto& [name, value] : caps->strings) {
    require(value.find('\0') == std::string::npos);
    require(value.size() < bytes.size());
  }

  velk::StringOutputStream out;
  velk::ColorTerminal terminal(*caps, out);
  for (std::uint32_t color = 0; color < 16; ++color) {
    write_sequence(out, [&] { return terminal.set_foreground_number(color); });
  }
  write_sequence(out, [&] { return terminal.reset_attributes(); });
  return 0;
}
