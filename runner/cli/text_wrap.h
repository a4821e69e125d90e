#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

// Refills `text` into lines of at most `width` characters. The text is cut at its line feeds into
// source lines whose words never share a display line; within a source line, words are joined by
// single spaces (so indentation and runs of spaces vanish), a word that would overflow starts a
// new line, and a word longer than `width` stands alone. Source lines without words yield nothing,
// so blank lines disappear. Widths are counted in bytes.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width);

}  // namespace velk
