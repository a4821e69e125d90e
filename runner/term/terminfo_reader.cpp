/*
 * Turns the bytes of a compiled terminfo entry into capabilities keyed by name. The header is
 * checked first and becomes a Layout, whose offsets then locate names, booleans, numbers, string
 * offsets and string table in that order. The input is known to cover the whole layout before the
 * sections are read, so only the string offsets, which are data themselves, need a test one by
 * one. Capability names come from the standard lists by position: the k-th value of a section
 * takes the k-th name.
 */
#include "runner/term/terminfo_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "runner/term/capability_names.h"
#include "text/utf8.h"

namespace velk {
namespace {

constexpr int kLegacyMagic = 0432;
constexpr int kExtendedNumberMagic = 01036;
// The magic number and five section lengths, two bytes each.
constexpr std::size_t kHeaderSize = 12;

std::int32_t read_i16(std::string_view bytes, std::size_t at) {
  const auto lo = static_cast<unsigned char>(bytes[at]);
  const auto hi = static_cast<unsigned char>(bytes[at + 1]);
  // Little-endian whatever the host, and the cast to int16_t restores the sign: bytes 1A 01 give
  // 282 (octal 0432), FF FF give -1. The caller must make sure that at + 1 is inside the input.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

std::int32_t read_i32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
  }
  return static_cast<std::int32_t>(value);
}

// The five section lengths after the magic number, validated and with the absent marker (-1)
// read as 0, so that everything past this point indexes only within known bounds.
struct Layout {
  std::size_t names = 0;
  std::size_t booleans = 0;
  std::size_t numbers = 0;
  std::size_t strings = 0;
  std::size_t table = 0;
  // Only the numbers get wider with the extended magic number; string offsets stay two bytes.
  std::size_t number_width = 2;

  std::size_t booleans_at() const { return kHeaderSize + names; }
  std::size_t numbers_at() const {
    // With 5 bytes of names and 2 booleans, the booleans fill offsets 17 and 18 and end at 19, so
    // the numbers start at 20.
    const std::size_t end = booleans_at() + booleans;
    return end + end % 2;  // numbers start on an even offset
  }
  std::size_t strings_at() const { return numbers_at() + numbers * number_width; }
  std::size_t table_at() const { return strings_at() + strings * 2; }
  std::size_t end() const { return table_at() + table; }
};

std::variant<Layout, TerminfoError> read_layout(std::string_view bytes) {
  if (bytes.size() < 2) return TerminfoError::Truncated;
  const std::int32_t magic = read_i16(bytes, 0);
  // The magic number is judged before the header size, so a short file of another kind is reported
  // as BadMagic rather than Truncated.
  if (magic != kLegacyMagic && magic != kExtendedNumberMagic) return TerminfoError::BadMagic;
  if (bytes.size() < kHeaderSize) return TerminfoError::Truncated;

  std::size_t lengths[5];
  for (std::size_t k = 0; k < 5; ++k) {
    const std::int32_t value = read_i16(bytes, 2 + 2 * k);
    if (value < -1) return TerminfoError::NegativeLength;
    lengths[k] = value == -1 ? 0 : static_cast<std::size_t>(value);
  }
  Layout layout{lengths[0], lengths[1],
                lengths[2], lengths[3],
                lengths[4], magic == kExtendedNumberMagic ? std::size_t{4} : std::size_t{2}};
  // These three limits keep the loops in parse_terminfo inside the lists of standard names, which
  // they index without a check.
  if (layout.booleans > standard_boolean_names().size()) return TerminfoError::TooManyBooleans;
  if (layout.numbers > standard_number_names().size()) return TerminfoError::TooManyNumbers;
  if (layout.strings > standard_string_names().size()) return TerminfoError::TooManyStrings;
  // read_names looks at the last byte of the section, which an empty one does not have.
  if (layout.names == 0) return TerminfoError::EmptyNames;
  if (bytes.size() < layout.end()) return TerminfoError::Truncated;
  return layout;
}

std::optional<TerminfoError> read_names(std::string_view section, TerminalCapabilities& caps) {
  // With a NUL at the end, the search below must succeed; an earlier NUL ends the names there.
  if (section.back() != '\0') return TerminfoError::UnterminatedNames;
  const std::string_view text = section.substr(0, section.find('\0'));
  if (!is_valid_utf8(text)) return TerminfoError::NamesNotUtf8;
  for (std::size_t start = 0;;) {
    const std::size_t bar = text.find('|', start);
    // At the last name bar is npos, and the huge length is cut to what remains. The text xterm|X11
    // gives two names, an empty text one empty name.
    caps.names.emplace_back(text.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return std::nullopt;
}

}  // namespace

std::string_view describe(TerminfoError error) {
  switch (error) {
    case TerminfoError::BadMagic:
      return "not a compiled terminfo entry (unknown magic number)";
    case TerminfoError::Truncated:
      return "the entry is truncated";
    case TerminfoError::NegativeLength:
      return "a section length is negative";
    case TerminfoError::TooManyBooleans:
      return "more boolean capabilities than the standard defines";
    case TerminfoError::TooManyNumbers:
      return "more numeric capabilities than the standard defines";
    case TerminfoError::TooManyStrings:
      return "more string capabilities than the standard defines";
    case TerminfoError::EmptyNames:
      return "the names section is empty";
    case TerminfoError::UnterminatedNames:
      return "the names section is not terminated by NUL";
    case TerminfoError::NamesNotUtf8:
      return "the terminal names are not UTF-8";
    case TerminfoError::StringOutsideTable:
      return "a string capability lies outside the string table";
  }
  return "unknown terminfo error";
}

TerminfoParse parse_terminfo(std::string_view bytes) {
  const auto checked = read_layout(bytes);
  if (const auto* error = std::get_if<TerminfoError>(&checked)) return *error;
  const Layout& layout = std::get<Layout>(checked);

  TerminalCapabilities caps;
  if (auto error = read_names(bytes.substr(kHeaderSize, layout.names), caps)) return *error;

  const auto boolean_names = standard_boolean_names();
  for (std::size_t k = 0; k < layout.booleans; ++k) {
    // Only 1 means set: 0 is absent and 0376 (-2) marks a cancelled capability.
    if (bytes[layout.booleans_at() + k] == 1) caps.booleans.emplace(boolean_names[k]);
  }

  const auto number_names = standard_number_names();
  for (std::size_t k = 0; k < layout.numbers; ++k) {
    const std::size_t at = layout.numbers_at() + k * layout.number_width;
    const std::int32_t value = layout.number_width == 4 ? read_i32(bytes, at) : read_i16(bytes, at);
    // -1 is absent and -2 cancelled; other negative values are illegal and count as absent too.
    if (value >= 0) caps.numbers.emplace(number_names[k], static_cast<std::uint32_t>(value));
  }

  const auto string_names = standard_string_names();
  const std::string_view table = bytes.substr(layout.table_at(), layout.table);
  for (std::size_t k = 0; k < layout.strings; ++k) {
    const std::int32_t offset = read_i16(bytes, layout.strings_at() + 2 * k);
    if (offset < 0) continue;  // absent (-1), cancelled (-2), or illegal
    const auto start = static_cast<std::size_t>(offset);
    const std::size_t nul = start < table.size() ? table.find('\0', start) : std::string_view::npos;
    // One bad offset rejects the whole entry, while an illegal number is only left out. An offset
    // that points straight at a NUL is fine and stores an empty string, which differs from an
    // absent one.
    if (nul == std::string_view::npos) return TerminfoError::StringOutsideTable;
    caps.strings.emplace(string_names[k], std::string(table.substr(start, nul - start)));
  }
  return caps;
}

}  // namespace velk
