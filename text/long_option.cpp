/*
 * Splits at the first "="; both parts are views into the caller's text.
 */
#include "text/long_option.h"

namespace velk {

LongOption split_long_option(std::string_view body) {
  const std::size_t equals = body.find('=');
  if (equals == std::string_view::npos) return {body, std::nullopt};
  return {body.substr(0, equals), body.substr(equals + 1)};
}

}  // namespace velk
