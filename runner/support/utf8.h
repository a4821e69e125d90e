#pragma once

#include <string>
#include <string_view>

namespace velk {

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text with one U+FFFD for every maximal invalid subpart (the Unicode
// recommended practice), the way every report shows captured output.
std::string utf8_lossy(std::string_view bytes);

// A text in debug form: between double quotes, with quote, backslash and control characters
// escaped (\n, \r, \t, \0, \", \\, and \u{hex} for the rest); invalid UTF-8 bytes as \xNN.
std::string debug_quote(std::string_view text);

}  // namespace velk
