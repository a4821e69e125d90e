/*
 * Decides where a terminal entry may lie and returns the first path that exists. The environment
 * yields an ordered list of directories, and each gives two candidate paths, one with the term's
 * first character as subdirectory and one with its code point in hex. Order is priority: the
 * search stops at the first hit, without looking into the file.
 */
#include "runner/term/terminfo_search.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace velk {
namespace {

constexpr std::string_view kDefaultDirectory = "/usr/share/terminfo";

bool path_exists(const std::string& path) {
  // With an error code exists() does not throw for a path it cannot examine; it returns false, and
  // the search goes on.
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// The first character of valid UTF-8 text, as its bytes and its code point.
std::pair<std::string_view, std::uint32_t> first_character(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The mask drops the length bits of the lead byte: for C3 A9 it leaves 3, and (3 << 6) | 0x29 is
  // 0xE9.
  std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length && k < text.size(); ++k) {
    code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
  }
  return {text.substr(0, length), code};
}

std::string lower_hex(std::uint32_t value) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  return std::string(digits, end);
}

}  // namespace

std::vector<std::string> terminfo_directories(const Environment& env,
                                              const HomeLookup& home_lookup) {
  std::vector<std::string> directories;
  if (auto terminfo = env.raw("TERMINFO")) directories.push_back(std::move(*terminfo));

  if (const auto dirs = env.text("TERMINFO_DIRS")) {
    std::string_view rest = *dirs;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view element = rest.substr(0, colon);
      // An empty element stands for the default directory, so a::b searches it between a and b.
      directories.emplace_back(element.empty() ? kDefaultDirectory : element);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    // TERMINFO_DIRS replaces the home and system directories below, while TERMINFO stays in front.
    return directories;
  }

  // An empty text stands for "no home directory known".
  std::string home = env.raw("HOME").value_or(std::string());
  if (home.empty() && home_lookup) home = home_lookup().value_or(std::string());
  if (!home.empty()) directories.push_back(home + "/.terminfo");
  for (const char* fixed :
       {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/boot/system/data/terminfo"}) {
    directories.emplace_back(fixed);
  }
  return directories;
}

std::vector<std::string> terminfo_candidates(std::string_view directory, std::string_view term) {
  if (term.empty()) return {};
  // Needs at least one byte, hence the test above. For xterm in /lib/terminfo the candidates are
  // /lib/terminfo/x/xterm and /lib/terminfo/78/xterm.
  const auto [character, code] = first_character(term);
  const std::string base = std::string(directory) + "/";
  return {base + std::string(character) + "/" + std::string(term),
          base + lower_hex(code) + "/" + std::string(term)};
}

std::optional<std::string> find_terminfo_file(std::string_view term,
                                              std::span<const std::string> directories) {
  // A slash would make the term more than a single file name inside the subdirectory, so no lookup
  // is made.
  if (term.find('/') != std::string_view::npos) return std::nullopt;
  for (const std::string& directory : directories) {
    if (!path_exists(directory)) continue;
    for (std::string& candidate : terminfo_candidates(directory, term)) {
      if (path_exists(candidate)) return std::move(candidate);
    }
  }
  return std::nullopt;
}

}  // namespace velk
