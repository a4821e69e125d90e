/*
 * Fills lines greedily: wrap_words cuts the text at line feeds and hands each piece to
 * fill_source_line, which appends its finished lines to the shared vector.
 */
#include "runner/cli/text_wrap.h"

namespace velk {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

void fill_source_line(std::string_view line, std::size_t width, std::vector<std::string>& out) {
  std::string current;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    // Only trailing spaces were left; going on would append a space and an empty word.
    if (start == i) break;
    const std::string_view word = line.substr(start, i - start);
    // The 1 is the joining space. An empty line takes a word of any length, so no empty line is
    // pushed.
    if (!current.empty() && current.size() + 1 + word.size() > width) {
      out.push_back(std::move(current));
      // A moved-from string has no specified content.
      current.clear();
    }
    if (!current.empty()) current.push_back(' ');
    current.append(word);
  }
  if (!current.empty()) out.push_back(std::move(current));
}

}  // namespace

std::vector<std::string> wrap_words(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    fill_source_line(text.substr(0, end), width, lines);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace velk
