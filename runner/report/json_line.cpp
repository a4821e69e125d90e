/*
 * Builds one JSON object as text, with members in the order of the calls. Each typed method lets
 * key write the separator and the escaped name, then appends its own value; finish closes the
 * object. A string "a" of "b" and a count "n" of 3 give { "a": "b", "n": 3 }.
 */
#include "runner/report/json_line.h"

#include "runner/report/float_text.h"
#include "runner/report/json_escape.h"

namespace velk {

JsonLine::JsonLine() : text_("{ ") {}

void JsonLine::key(std::string_view name) {
  if (!first_) text_ += ", ";
  first_ = false;
  text_ += '"';
  append_json_escaped(text_, name);
  text_ += "\": ";
}

JsonLine& JsonLine::string(std::string_view name, std::string_view value) {
  key(name);
  text_ += '"';
  append_json_escaped(text_, value);
  text_ += '"';
  return *this;
}

JsonLine& JsonLine::count(std::string_view name, std::uint64_t value) {
  key(name);
  text_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::flag(std::string_view name, bool value) {
  key(name);
  text_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::number(std::string_view name, double value) {
  key(name);
  text_ += shortest_decimal(value);
  return *this;
}

JsonLine& JsonLine::seconds(std::string_view name, std::chrono::nanoseconds value) {
  key(name);
  text_ += shortest_seconds(value);
  return *this;
}

// Call it once and last: only the constructor writes the opening brace, so a finished builder
// cannot start another line.
std::string JsonLine::finish() {
  text_ += " }\n";
  return std::move(text_);
}

}  // namespace velk
