/*
 * Reads variables as raw bytes from the process or a map; text() adds the UTF-8 check on top of
 * either.
 */
#include "text/environment.h"

#include <cstdlib>

#include "text/utf8.h"

namespace velk {

std::optional<std::string> Environment::text(std::string_view name) const {
  auto value = raw(name);
  if (value && !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

std::optional<std::string> process_variable(std::string_view name) {
  // getenv needs a NUL-terminated name, which a string_view does not promise.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> ProcessEnvironment::raw(std::string_view name) const {
  return process_variable(name);
}

std::optional<std::string> MapEnvironment::raw(std::string_view name) const {
  // The map's std::less<> allows a lookup by string_view without building a string.
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace velk
