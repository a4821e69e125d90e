#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velk {

// Appends `bytes` as the inside of a JSON string. Works on bytes, not characters: exactly the
// 35 bytes 0x00-0x1F, 0x22, 0x5C and 0x7F are escaped ("\"", "\\", "\b", "\t", "\n", "\f",
// "\r", else "\u00xx" in lower-case hex); every other byte, "/" and all bytes of multi-byte
// UTF-8 sequences included, is copied unchanged, so readers see non-ASCII text as itself.
void append_json_escaped(std::string& out, std::string_view bytes);

std::string json_escape(std::string_view bytes);

// The size of what `append_json_escaped` appends for `bytes`, so that a large value can be
// reserved for once instead of being copied as its string grows.
std::size_t json_escaped_size(std::string_view bytes);

}  // namespace velk
