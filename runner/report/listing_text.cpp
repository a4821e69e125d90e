#include "runner/report/listing_text.h"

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
  text += check.name;
  text += ": ";
  text += kind_word;
  text += '\n';
}

std::string listing_totals(const ListingCounts& counts) {
  std::string text = counts.total() != 0 ? "\n" : "";
  text += counted(counts.tests, "test") + ", " + counted(counts.benchmarks, "benchmark") + "\n";
  return text;
}

}  // namespace velk
