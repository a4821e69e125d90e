#include "runner/report/junit_names.h"

#include "text/check_scopes.h"

#include <array>
#include <string_view>
#include <vector>

namespace velk {
namespace {

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The encodings of the Unicode White_Space characters: documentation example names are
// arbitrary UTF-8 text, so trimming only ASCII blanks would leave e.g. a no-break space behind.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

std::string_view trim(std::string_view text) {
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (const std::string_view space : kWhiteSpace) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        trimmed = true;
      }
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
        trimmed = true;
      }
    }
  }
  return text;
}

JunitCaseName unit_name(std::string_view name) {
  const std::string scopes = colons_outside_brackets(name);
  const std::vector<std::string_view> parts = split(scopes, "::");
  if (parts.size() == 1) return {"crate", std::string(name)};
  // The parts before the last, joined by their separators again, are the name up to the last.
  const std::size_t test_at = static_cast<std::size_t>(parts.back().data() - scopes.data());
  return {std::string(name.substr(0, test_at - 2)), std::string(name.substr(test_at))};
}

JunitCaseName doc_example_name(std::string_view name) {
  const std::vector<std::string_view> parts = split(name, " - ");
  // A name that does not split into exactly two parts has no class to offer; it is kept whole,
  // under "unknown" as for checks of unknown kind, rather than guessing where the class ends.
  if (parts.size() != 2) return {"unknown", std::string(name)};
  return {std::string(trim(parts[0])), std::string(trim(parts[1]))};
}

}  // namespace

JunitCaseName junit_case_name(const TestDescriptor& check) {
  switch (check.kind) {
    case CheckKind::Unit:
      return unit_name(check.name);
    case CheckKind::Integration:
      return {"integration", std::string(check.name)};
    case CheckKind::DocExample:
      return doc_example_name(check.name);
    case CheckKind::Other:
      break;
  }
  return {"unknown", std::string(check.name)};
}

}  // namespace velk
