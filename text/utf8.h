#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velk {

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text with one U+FFFD for every maximal invalid subpart (the Unicode
// recommended practice), the way every report shows captured output.
std::string utf8_lossy(std::string_view bytes);

// The piece size below which `utf8_lossy_pieces` gathers text rather than handing out views.
inline constexpr std::size_t kLossyPieceBytes = std::size_t{64} << 10;

// Hands the text that `utf8_lossy(bytes)` returns to `piece` in consecutive pieces, without ever
// holding all of it: captured output can be large, and valid text need not be copied to be shown.
// A valid stretch of at least `chunk` bytes, or a whole valid `bytes`, is handed over as a view
// into `bytes`; shorter stretches and the replacement characters are gathered into a buffer of
// less than 2 * `chunk` + 3 bytes, handed over once it holds `chunk` bytes or at the end. The
// buffer is reused, so `piece` must be done with its view when it returns. Invalid sequences are
// judged against the whole of `bytes`, and every piece starts and ends at a character boundary.
// An empty `bytes` yields no piece.
void utf8_lossy_pieces(std::string_view bytes, const std::function<void(std::string_view)>& piece,
                       std::size_t chunk = kLossyPieceBytes);

// A text in debug form: between double quotes, with quote, backslash and control characters
// escaped (\n, \r, \t, \0, \", \\, and \u{hex} for the rest); invalid UTF-8 bytes as \xNN.
std::string debug_quote(std::string_view text);

}  // namespace velk
