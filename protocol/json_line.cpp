#include "protocol/json_line.h"

#include "text/float_text.h"
#include "text/json_escape.h"
#include "text/utf8.h"

namespace velk {

JsonLine::JsonLine() {
  // Room for a whole event line but one with a long name or message, so that building one
  // allocates once rather than at every doubling.
  text_.reserve(kUsualSize);
  text_ += "{ ";
}

void JsonLine::key(std::string_view name) {
  text_ += first_ ? "\"" : ", \"";
  first_ = false;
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

JsonLine& JsonLine::text(std::string_view name, std::string_view bytes) {
  key(name);
  text_ += '"';
  utf8_lossy_pieces(bytes, [this](std::string_view piece) { append_escaped_text(piece); });
  text_ += '"';
  return *this;
}

void JsonLine::append_escaped_text(std::string_view text) {
  if (out_ == nullptr) {
    append_json_escaped(text_, text);
    return;
  }
  // Escaping works byte by byte on valid UTF-8, so the text may be cut anywhere.
  while (!text.empty()) {
    const std::string_view part = text.substr(0, block_);
    text.remove_prefix(part.size());
    append_json_escaped(text_, part);
    if (text_.size() >= block_) {
      out_->write(text_);
      text_.clear();
    }
  }
}

JsonLine& JsonLine::stream_to(OutputStream& out, std::size_t block) {
  out_ = &out;
  block_ = block == 0 ? 1 : block;
  text_.reserve(block_ * 2);
  return *this;
}

JsonLine& JsonLine::reserve(std::size_t more) {
  text_.reserve(text_.size() + more + std::string_view(" }\n").size());
  return *this;
}

namespace {

// A member after the first: the separator, the quoted key, the colon and space, the value.
std::size_t member_size(std::string_view name, std::size_t quoted_value_size) {
  return 2 + 1 + json_escaped_size(name) + 3 + quoted_value_size;
}

}  // namespace

std::size_t JsonLine::string_size(std::string_view name, std::string_view value) {
  return member_size(name, json_escaped_size(value) + 2);
}

std::size_t JsonLine::text_size(std::string_view name, std::string_view bytes) {
  std::size_t size = 0;
  utf8_lossy_pieces(bytes, [&size](std::string_view piece) { size += json_escaped_size(piece); });
  return member_size(name, size + 2);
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

std::string JsonLine::finish() {
  text_ += " }\n";
  return std::move(text_);
}

}  // namespace velk
