#include "runner/entry/invalid_names.h"

#include <algorithm>

#include "text/utf8.h"

namespace velk {
namespace {

// Almost every name is ASCII, which needs no decoding: start-up reads every name of a large suite.
bool valid_name(std::string_view name) {
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii || is_valid_utf8(name);
}

}  // namespace

std::string invalid_name_text(const RegistryView& registry) {
  std::string text;
  TestDescriptor check;
  for (std::size_t i = 0; i < registry.size(); ++i) {
    if (valid_name(registry.name(i))) continue;
    registry.describe(i, check);
    text += "error: the check declared at " + std::string(check.source_path) + ":" +
            std::to_string(check.start_line) + " is named " + debug_quote(check.name) +
            ", which is not valid UTF-8\n";
  }
  return text;
}

}  // namespace velk
