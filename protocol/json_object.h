#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velk::ci {

// One scalar member value of a runner event. Numbers keep their text: counts, times and seeds
// are read by whoever knows which they are.
struct JsonScalar {
  enum class Kind { String, Number, Bool, Null };
  Kind kind = Kind::Null;
  std::string text;  // the unescaped string, or the number as written
  bool flag = false;
};

// A JSON object whose members are all scalars: the only shape the runner writes, one per line.
// Reading stops at the first thing outside that shape, so a line of a check's raw output is
// told apart from an event by `parse` returning nothing.
class JsonObject {
 public:
  static std::optional<JsonObject> parse(std::string_view line);
  // The same for a line of any length, whose buffer it may take: its longest string is decoded
  // in place and keeps the buffer, so that a check's output of megabytes is never held twice.
  // `line` is left empty when it is taken, and as it was when it is no object.
  static std::optional<JsonObject> parse_taking(std::string& line);

  const JsonScalar* find(std::string_view key) const;
  // The member's string, or nothing when it is absent or not a string.
  std::optional<std::string_view> string(std::string_view key) const;
  // The string under `key`, moved out (empty when missing or not a string): a check's output can
  // be large, and is read once.
  std::string take_string(std::string_view key);
  std::optional<bool> flag(std::string_view key) const;
  // The member's number as an unsigned integer, or nothing when absent or not one.
  std::optional<unsigned long long> count(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;

 private:
  std::vector<std::pair<std::string, JsonScalar>> members_;
};

}  // namespace velk::ci
