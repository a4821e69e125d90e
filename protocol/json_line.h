#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/output_stream.h"

namespace velk {

// Builds one event line of the JSON stream: "{ " members joined by ", " " }" and a line feed,
// each member `"key": value`. The whole line is built first so that it reaches the output in one
// write and never mixes with output that checks print directly; only a line that carries
// megabytes of captured output goes out in blocks as it is built (`stream_to`).
class JsonLine {
 public:
  JsonLine();

  // The value is escaped, whether outside text or one of the fixed event words.
  JsonLine& string(std::string_view key, std::string_view value);
  // Captured output: the bytes as UTF-8 text with U+FFFD in place of invalid sequences, escaped,
  // without a converted copy of the whole text on the way.
  JsonLine& text(std::string_view key, std::string_view bytes);
  JsonLine& count(std::string_view key, std::uint64_t value);
  JsonLine& flag(std::string_view key, bool value);
  JsonLine& number(std::string_view key, double value);
  JsonLine& seconds(std::string_view key, std::chrono::nanoseconds value);

  // Makes room for `more` bytes of members and the line's end, so that a line carrying large
  // captured output is allocated once at its full size: growing it would copy it, and for a
  // moment hold it twice.
  JsonLine& reserve(std::size_t more);
  // What `string` and `text` add to a line that already has members, for `reserve`.
  static std::size_t string_size(std::string_view key, std::string_view value);
  static std::size_t text_size(std::string_view key, std::string_view bytes);

  // From here on, hands the line to `out` in blocks of about `block` bytes while captured
  // output is escaped into it, and keeps only the current block. A line of megabytes then costs
  // one block of memory rather than a fresh copy of the output, whose first touch of every page
  // would cost more than the escaping. Only captured output makes a line that long, and a check
  // whose output is captured does not print to the stream, so the blocks cannot mix with it.
  // `finish` returns what is left of the line. Throws OutputError as `out` does.
  JsonLine& stream_to(OutputStream& out, std::size_t block);

  // The complete line, line feed included (what has not gone out yet, when streamed); leaves the
  // builder empty.
  std::string finish();

 private:
  static constexpr std::size_t kUsualSize = 160;

  void key(std::string_view name);
  void append_escaped_text(std::string_view text);

  std::string text_;
  bool first_ = true;
  OutputStream* out_ = nullptr;
  std::size_t block_ = 0;
};

}  // namespace velk
