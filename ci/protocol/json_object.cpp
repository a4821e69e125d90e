/*
 * Parses one line as a single flat JSON object and answers typed questions about its members.
 * JsonObject::parse drives a Reader, whose cursor moves through the text, and stores the members
 * in the order they come; a nested array or object makes the whole parse fail. Numbers stay as
 * text until count or number converts them, so the caller picks the type. A lookup of the wrong
 * kind gives the same answer as a missing member.
 */
#include "ci/protocol/json_object.h"

#include <charconv>
#include <cstdlib>

namespace velk::ci {
namespace {

// A cursor over text it does not own, so the text must outlive it. The public reading methods skip
// white space before they look. A failed take or word has moved past white space only, so
// alternatives can be tried in turn; a failed string or number may stop part of the way through,
// and the caller has to give up.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool take(char c) {
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool at_end() {
    skip_space();
    return pos_ == text_.size();
  }

  char peek() {
    skip_space();
    // At the end of the text the zero byte matches no kind of value, so parse falls through to
    // number, which fails there.
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }

  // The length of the string that starts at pos_ (after its opening quote), up to its closing
  // quote or the end of the text.
  std::size_t escaped_length() const {
    std::size_t at = pos_;
    for (;;) {
      const std::size_t quote = text_.find('"', at);
      if (quote == std::string_view::npos) return text_.size() - pos_;
      std::size_t backslashes = 0;
      while (quote - backslashes > pos_ && text_[quote - backslashes - 1] == '\\') ++backslashes;
      // Backslashes in front of a quote pair up. An even run, as in \\", is made of escaped
      // backslashes and the quote closes the string; an odd run, as in \", escapes the quote and
      // the search goes on.
      if (backslashes % 2 == 0) return quote - pos_;
      at = quote + 1;
    }
  }

  bool string(std::string& out) {
    if (!take('"')) return false;
    // The text is never longer than its escaped form: one allocation of that size, rather than
    // a string that doubles its way up (copying itself each time) to a check's megabytes.
    out.reserve(escaped_length());
    while (pos_ < text_.size()) {
      // Runs of plain characters are copied whole: a check's output of megabytes is one string.
      const std::size_t plain = pos_;
      while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\\' &&
             static_cast<unsigned char>(text_[pos_]) >= 0x20) {
        ++pos_;
      }
      out.append(text_.substr(plain, pos_ - plain));
      if (pos_ == text_.size()) break;
      const char c = text_[pos_++];
      if (c == '"') return true;
      // A raw control byte ends the plain run above and fails the string; it is accepted only as
      // an escape.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          if (!unicode_escape(out)) return false;
          break;
        default:
          return false;
      }
    }
    return false;
  }

  bool number(std::string& out) {
    skip_space();
    const std::size_t start = pos_;
    // Takes every character a number may contain and leaves the grammar to strtod, which has to
    // use all of them. 1e is gathered whole, but strtod stops after the 1, so it is refused.
    while (pos_ < text_.size() &&
           std::string_view("0123456789+-.eE").find(text_[pos_]) != std::string_view::npos) {
      ++pos_;
    }
    if (pos_ == start) return false;
    out.assign(text_.substr(start, pos_ - start));
    char* end = nullptr;
    std::strtod(out.c_str(), &end);
    return end == out.c_str() + out.size();
  }

  bool word(std::string_view w) {
    skip_space();
    // Only the prefix is compared. For truex this succeeds and leaves the x, which then fails in
    // parse, where a comma or a closing brace must follow.
    if (text_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

 private:
  bool hex4(unsigned& value) {
    if (text_.size() - pos_ < 4) return false;
    const auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
    if (ec != std::errc() || end != text_.data() + pos_ + 4) return false;
    pos_ += 4;
    return true;
  }

  // "\uXXXX", with a following low surrogate for characters beyond the basic plane; the
  // runner itself only writes control bytes this way.
  bool unicode_escape(std::string& out) {
    unsigned code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xD800 && code < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
      pos_ += 2;
      unsigned low = 0;
      if (!hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
      // Each surrogate carries ten bits. For D83D and DE00 this is 0x10000 + (0x3D << 10) + 0x200
      // = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    // Writes the code as UTF-8, in one to four bytes by its size. E9 takes the two-byte form: 0xC0
    // | 3 gives C3 and 0x80 | 0x29 gives A9.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<JsonObject> JsonObject::parse(std::string_view line) {
  Reader reader(line);
  JsonObject object;
  if (!reader.take('{')) return std::nullopt;
  if (!reader.take('}')) {
    // A comma always leads to another key, so a trailing comma before the closing brace fails the
    // parse.
    do {
      std::string key;
      JsonScalar value;
      if (!reader.string(key) || !reader.take(':')) return std::nullopt;
      // Kept from before word moves the cursor, since its t is what later tells true from false.
      const char next = reader.peek();
      if (next == '"') {
        value.kind = JsonScalar::Kind::String;
        if (!reader.string(value.text)) return std::nullopt;
      } else if (reader.word("true") || reader.word("false")) {
        value.kind = JsonScalar::Kind::Bool;
        value.flag = next == 't';
      } else if (reader.word("null")) {
        value.kind = JsonScalar::Kind::Null;
      } else {
        value.kind = JsonScalar::Kind::Number;
        if (!reader.number(value.text)) return std::nullopt;
      }
      object.members_.emplace_back(std::move(key), std::move(value));
    } while (reader.take(','));
    if (!reader.take('}')) return std::nullopt;
  }
  if (!reader.at_end()) return std::nullopt;
  return object;
}

// The first of several members with the same key wins. The pointer refers into this object and is
// good only while its members stay in place.
const JsonScalar* JsonObject::find(std::string_view key) const {
  for (const auto& [name, value] : members_) {
    if (name == key) return &value;
  }
  return nullptr;
}

// The view refers to the member's own text, so it must not be used after take_string on that key
// or after the object is gone.
std::optional<std::string_view> JsonObject::string(std::string_view key) const {
  const JsonScalar* value = find(key);
  if (value == nullptr || value->kind != JsonScalar::Kind::String) return std::nullopt;
  return value->text;
}

// Moves the text out rather than copying it, so a key should be taken once. A missing key, another
// kind and an empty string all give an empty result.
std::string JsonObject::take_string(std::string_view key) {
  for (auto& [name, value] : members_) {
    if (name == key) {
      return value.kind == JsonScalar::Kind::String ? std::move(value.text) : std::string();
    }
  }
  return std::string();
}

std::optional<bool> JsonObject::flag(std::string_view key) const {
  const JsonScalar* value = find(key);
  if (value == nullptr || value->kind != JsonScalar::Kind::Bool) return std::nullopt;
  return value->flag;
}

std::optional<unsigned long long> JsonObject::count(std::string_view key) const {
  const JsonScalar* value = find(key);
  if (value == nullptr || value->kind != JsonScalar::Kind::Number) return std::nullopt;
  unsigned long long n = 0;
  const char* end = value->text.data() + value->text.size();
  const auto [ptr, ec] = std::from_chars(value->text.data(), end, n);
  // The whole text must be a plain integer that fits: -1, 1e3 and 0.5 are all refused, the last
  // because reading stops at the point.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

std::optional<double> JsonObject::number(std::string_view key) const {
  const JsonScalar* value = find(key);
  if (value == nullptr || value->kind != JsonScalar::Kind::Number) return std::nullopt;
  return std::strtod(value->text.c_str(), nullptr);
}

}  // namespace velk::ci
