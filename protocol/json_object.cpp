#include "protocol/json_object.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace velk::ci {
namespace {

// Where a string's decoded bytes go, besides a std::string: nowhere, when only its shape is
// checked...
struct Discard {
  void append(std::string_view) {}
  void push_back(char) {}
};

// ...or back over the text being read, from where that string begins or before. Decoding never
// lengthens: each escape stands for at most as many bytes as it takes, so the bytes written never
// reach those still to be read.
class InPlace {
 public:
  explicit InPlace(char* at) : begin_(at), end_(at) {}
  void append(std::string_view bytes) {
    std::memmove(end_, bytes.data(), bytes.size());
    end_ += bytes.size();
  }
  void push_back(char c) { *end_++ = c; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }

 private:
  char* begin_;
  char* end_;
};

// The bytes that end a run of plain characters in a string: its closing quote, the backslash of
// an escape, and the control bytes that must not stand there raw. One look-up per byte: a check's
// output of megabytes is read twice (see JsonObject::parse_taking).
constexpr std::array<bool, 256> kEndsRun = [] {
  std::array<bool, 256> ends{};
  for (std::size_t c = 0; c < 0x20; ++c) ends[c] = true;
  ends['"'] = true;
  ends['\\'] = true;
  return ends;
}();

class Reader {
 public:
  explicit Reader(std::string_view text, std::size_t pos = 0) : text_(text), pos_(pos) {}

  std::size_t position() const { return pos_; }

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
      if (backslashes % 2 == 0) return quote - pos_;
      at = quote + 1;
    }
  }

  bool string(std::string& out) {
    if (!take('"')) return false;
    // The text is never longer than its escaped form: one allocation of that size, rather than
    // a string that doubles its way up (copying itself each time) to a check's megabytes.
    out.reserve(escaped_length());
    return string_body(out);
  }

  template <typename Out>
  bool string_to(Out& out) {
    return take('"') && string_body(out);
  }

  bool number(std::string& out) {
    skip_space();
    const std::size_t start = pos_;
    bool digits_only = true;
    for (; pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      if (c >= '0' && c <= '9') continue;
      if (std::string_view("+-.eE").find(c) == std::string_view::npos) break;
      digits_only = false;
    }
    if (pos_ == start) return false;
    out.assign(text_.substr(start, pos_ - start));
    // Counts, the most of the numbers read, are digits alone, which strtod reads whole anyway.
    if (digits_only) return true;
    char* end = nullptr;
    std::strtod(out.c_str(), &end);
    return end == out.c_str() + out.size();
  }

  bool word(std::string_view w) {
    skip_space();
    if (text_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

 private:
  // A string after its opening quote, up to and with its closing quote.
  template <typename Out>
  bool string_body(Out& out) {
    while (pos_ < text_.size()) {
      // Runs of plain characters are copied whole: a check's output of megabytes is one string.
      const std::size_t plain = pos_;
      while (pos_ < text_.size() && !kEndsRun[static_cast<unsigned char>(text_[pos_])]) ++pos_;
      out.append(text_.substr(plain, pos_ - plain));
      if (pos_ == text_.size()) break;
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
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

  bool hex4(unsigned& value) {
    if (text_.size() - pos_ < 4) return false;
    const auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
    if (ec != std::errc() || end != text_.data() + pos_ + 4) return false;
    pos_ += 4;
    return true;
  }

  // "\uXXXX", with a following low surrogate for characters beyond the basic plane; the
  // runner itself only writes control bytes this way.
  template <typename Out>
  bool unicode_escape(Out& out) {
    unsigned code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xD800 && code < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
      pos_ += 2;
      unsigned low = 0;
      if (!hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Reads one flat object into `members`; `string_value` reads a string member's value (a
// std::string's worth of decoding, or only its shape).
template <typename StringValue>
bool read_members(Reader& reader, std::vector<std::pair<std::string, JsonScalar>>& members,
                  StringValue&& string_value) {
  if (!reader.take('{')) return false;
  // Room for the members of any of the runner's lines at once: one allocation per line, where a
  // vector that doubles its way up made four, ten thousand times over.
  members.reserve(12);
  if (!reader.take('}')) {
    do {
      std::string key;
      JsonScalar value;
      if (!reader.string(key) || !reader.take(':')) return false;
      const char next = reader.peek();
      if (next == '"') {
        value.kind = JsonScalar::Kind::String;
        if (!string_value(reader, value)) return false;
      } else if (reader.word("true") || reader.word("false")) {
        value.kind = JsonScalar::Kind::Bool;
        value.flag = next == 't';
      } else if (reader.word("null")) {
        value.kind = JsonScalar::Kind::Null;
      } else {
        value.kind = JsonScalar::Kind::Number;
        if (!reader.number(value.text)) return false;
      }
      members.emplace_back(std::move(key), std::move(value));
    } while (reader.take(','));
    if (!reader.take('}')) return false;
  }
  return reader.at_end();
}

}  // namespace

std::optional<JsonObject> JsonObject::parse(std::string_view line) {
  Reader reader(line);
  JsonObject object;
  const auto decode = [](Reader& at, JsonScalar& value) { return at.string(value.text); };
  if (!read_members(reader, object.members_, decode)) return std::nullopt;
  return object;
}

std::optional<JsonObject> JsonObject::parse_taking(std::string& line) {
  // First the shape alone, noting where each string value's escaped text lies: the line must
  // stay whole until it is known to be an object, since otherwise it is a check's own output.
  struct Span {
    std::size_t begin;  // its opening quote
    std::size_t end;    // past its closing quote
  };
  std::vector<Span> spans;
  Reader reader(line);
  JsonObject object;
  const auto note = [&spans](Reader& at, JsonScalar&) {
    Discard nowhere;
    const std::size_t begin = at.position();
    if (!at.string_to(nowhere)) return false;
    spans.push_back({begin, at.position()});
    return true;
  };
  if (!read_members(reader, object.members_, note)) return std::nullopt;
  if (spans.empty()) return object;

  // Then the strings, all but the longest each into its own text.
  std::size_t longest = 0;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].end - spans[i].begin > spans[longest].end - spans[longest].begin) longest = i;
  }
  std::vector<JsonScalar*> strings;
  for (auto& [key, value] : object.members_) {
    if (value.kind == JsonScalar::Kind::String) strings.push_back(&value);
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (i == longest) continue;
    Reader at(line, spans[i].begin);
    at.string(strings[i]->text);
  }
  // The longest (a check's output, of any size) is decoded into the line's own buffer, from its
  // start (the other members are read already), and the buffer becomes its text: the line and a
  // decoded copy of it are never held at once.
  Reader at(line, spans[longest].begin);
  InPlace decoded(line.data());
  at.string_to(decoded);
  line.resize(decoded.size());
  strings[longest]->text = std::move(line);
  line.clear();
  return object;
}

const JsonScalar* JsonObject::find(std::string_view key) const {
  for (const auto& [name, value] : members_) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::optional<std::string_view> JsonObject::string(std::string_view key) const {
  const JsonScalar* value = find(key);
  if (value == nullptr || value->kind != JsonScalar::Kind::String) return std::nullopt;
  return value->text;
}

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
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

std::optional<double> JsonObject::number(std::string_view key) const {
  const JsonScalar* value = find(key);
  if (value == nullptr || value->kind != JsonScalar::Kind::Number) return std::nullopt;
  return std::strtod(value->text.c_str(), nullptr);
}

}  // namespace velk::ci
