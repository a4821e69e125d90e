// Any capability string with any parameters must expand to bytes within the size bound or end in
// an error with a message, never crash, hang or grow without limit. Removing padding from the
// string or from its expansion only ever takes bytes away.
//
// Input layout: the first byte gives the parameter count (its low nibble modulo 10), the next two
// bytes a bit mask of the parameters that are texts; then each number parameter takes 4 bytes,
// little-endian, and each text parameter 1 length byte and that many bytes. The rest is the
// capability string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runner/term/parameterized_string.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// Consumes up to `n` bytes from the front of `input`.
std::string_view take(std::string_view& input, std::size_t n) {
  const std::string_view head = input.substr(0, n);
  input.remove_prefix(head.size());
  return head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.size() < 3) return 0;
  const auto count = static_cast<std::size_t>(static_cast<unsigned char>(input[0]) & 0x0F) % 10;
  const unsigned texts = static_cast<unsigned char>(input[1]) |
                         (static_cast<unsigned>(static_cast<unsigned char>(input[2])) << 8);
  input.remove_prefix(3);

  std::vector<velk::TermParameter> parameters;
  for (std::size_t k = 0; k < count; ++k) {
    if (texts & (1u << k)) {
      const std::string_view length_byte = take(input, 1);
      const std::size_t length =
          length_byte.empty() ? 0 : static_cast<unsigned char>(length_byte[0]);
      parameters.emplace_back(std::string(take(input, length)));
    } else {
      std::uint32_t value = 0;
      const std::string_view le = take(input, 4);
      for (std::size_t b = 0; b < le.size(); ++b) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(le[b])) << (8 * b);
      }
      parameters.emplace_back(static_cast<std::int32_t>(value));
    }
  }

  const std::string unpadded = velk::remove_padding(input);
  require(unpadded.size() <= input.size());
  require(input.find("$<") != std::string_view::npos || unpadded == input);

  // Twice with the same static variables, as a terminal expands its strings one after another.
  velk::StaticVariables statics;
  for (int round = 0; round < 2; ++round) {
    const auto result = velk::expand_parameterized(input, parameters, statics);
    if (const auto* bytes = std::get_if<std::string>(&result)) {
      require(bytes->size() <= velk::kMaxExpansionSize);
      require(velk::remove_padding(*bytes).size() <= bytes->size());
    } else {
      require(!std::get<velk::ExpansionError>(result).message.empty());
    }
  }
  return 0;
}
