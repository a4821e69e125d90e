#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace velk {

// Builds one event line of the JSON stream: "{ " members joined by ", " " }" and a line feed,
// each member `"key": value`. The whole line is built first so that it reaches the output in one
// write and never mixes with output that checks print directly.
class JsonLine {
 public:
  JsonLine();

  // The value is escaped, whether outside text or one of the fixed event words.
  JsonLine& string(std::string_view key, std::string_view value);
  JsonLine& count(std::string_view key, std::uint64_t value);
  JsonLine& flag(std::string_view key, bool value);
  JsonLine& number(std::string_view key, double value);
  JsonLine& seconds(std::string_view key, std::chrono::nanoseconds value);

  // The complete line, line feed included; leaves the builder empty.
  std::string finish();

 private:
  void key(std::string_view name);

  std::string text_;
  bool first_ = true;
};

}  // namespace velk
