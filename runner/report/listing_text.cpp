/*
 * Builds the text of a listing: a line for each entry, put together in place at the end of the
 * caller's string, and the closing counts. The form that returns a string wraps the appending one,
 * so both give the same bytes.
 */
#include "runner/report/listing_text.h"

#include <cstring>

namespace velk {
namespace {

std::string counted(std::size_t count, std::string_view word) {
  std::string text = std::to_string(count) + " ";
  text += word;
  if (count != 1) text += 's';
  return text;
}

}  // namespace

std::string listed_line(const TestDescriptor& check, std::string_view kind_word) {
  std::string text;
  append_listed_line(text, check, kind_word);
  return text;
}

void append_listed_line(std::string& text, const TestDescriptor& check,
                        std::string_view kind_word) {
  // One growth and plain copies: a listing formats every entry of the registry.
  const std::size_t at = text.size();
  // The sum must match the copies below byte for byte: a 4-byte name with the word "test" takes 4
  // + 2 + 4 + 1 = 11. A longer separator needs a larger sum, or the last copies run past the end.
  text.resize(at + check.name.size() + 2 + kind_word.size() + 1);
  char* out = text.data() + at;
  std::memcpy(out, check.name.data(), check.name.size());
  out += check.name.size();
  *out++ = ':';
  *out++ = ' ';
  std::memcpy(out, kind_word.data(), kind_word.size());
  out[kind_word.size()] = '\n';
}

std::string listing_totals(const ListingCounts& counts) {
  std::string text = counts.total() != 0 ? "\n" : "";
  text += counted(counts.tests, "test") + ", " + counted(counts.benchmarks, "benchmark") + "\n";
  return text;
}

}  // namespace velk
