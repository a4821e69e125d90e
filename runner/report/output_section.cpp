#include "runner/report/output_section.h"

#include <algorithm>
#include <vector>

#include "runner/support/utf8.h"

namespace velk {

std::string output_section(std::string_view title, std::span<const CapturedOutput> entries) {
  const std::string heading = "\n" + std::string(title) + ":\n";

  std::string blocks;
  for (const CapturedOutput& entry : entries) {
    if (entry.output.empty()) continue;
    blocks += "---- " + entry.descriptor.name + " stdout ----\n";
    blocks += utf8_lossy(entry.output);
    blocks += '\n';
  }

  // std::string compares through char_traits<char>, which orders bytes as unsigned values: names
  // with non-ASCII bytes sort after every ASCII name, and upper case before lower case.
  std::vector<std::string_view> names;
  names.reserve(entries.size());
  for (const CapturedOutput& entry : entries) names.emplace_back(entry.descriptor.name);
  std::sort(names.begin(), names.end());

  std::string text = heading;
  if (!blocks.empty()) text += "\n" + blocks;
  text += heading;
  for (const std::string_view name : names) {
    text += "    ";
    text += name;
    text += '\n';
  }
  return text;
}

}  // namespace velk
