// Any bytes must either load as an entry that keeps the reader's invariants or be rejected with
// a reason, never crash; a loaded entry's colour and reset sequences must expand to bytes or to
// an invalid-data error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "runner/support/output_stream.h"
#include "runner/support/utf8.h"
#include "runner/term/capability_names.h"
#include "runner/term/color_terminal.h"
#include "runner/term/parameterized_string.h"
#include "runner/term/terminfo_reader.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

template <typename Operation>
void write_or_invalid_data(velk::StringOutputStream& out, Operation operation) {
  try {
    operation();
  } catch (const velk::OutputError& error) {
    require(error.os_error() == 0);
  }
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
    write_or_invalid_data(out, [&] { terminal.set_foreground_number(color); });
  }
  write_or_invalid_data(out, [&] { terminal.reset_attributes(); });
  return 0;
}
