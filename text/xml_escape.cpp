#include "text/xml_escape.h"

#include <algorithm>
#include <cstddef>

#include "text/utf8.h"

namespace velk {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kNonCharFFFE = "\xEF\xBF\xBE";
constexpr std::string_view kNonCharFFFF = "\xEF\xBF\xBF";

bool is_forbidden_control(unsigned char byte) {
  return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// Hands `bytes` to `sink` as valid UTF-8 holding only characters of the XML 1.0 Char production,
// in pieces, without a converted copy of the whole text. The lossy pieces start and end at
// character boundaries, which makes the byte tests safe: 0xEF is always the lead byte of a
// three-byte sequence there, and never cut from its continuation bytes.
template <class Sink>
void xml_chars(std::string_view bytes, Sink&& sink) {
  utf8_lossy_pieces(bytes, [&sink](std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::size_t length = 0;
      if (is_forbidden_control(static_cast<unsigned char>(text[i]))) {
        length = 1;
      } else if (text.substr(i, 3) == kNonCharFFFE || text.substr(i, 3) == kNonCharFFFF) {
        length = 3;
      } else {
        continue;
      }
      sink(text.substr(run, i - run));
      sink(kReplacement);
      i += length - 1;
      run = i + 1;
    }
    sink(text.substr(run));
  });
}

std::string xml_chars(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  xml_chars(bytes, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

// Turns XML characters into CDATA text, fed in pieces that may be cut anywhere between
// characters. XML readers turn a raw carriage return into a line feed, even inside CDATA, so both
// line ends are written as character references between sections; that also keeps the document on
// one line. The text between two line ends becomes a section of its own, with "]]>" and "<?" split
// across two sections. Between two consecutive line ends that section would be empty and is left
// out; the first and the last section stay even when empty. Deciding this section by section as the
// text goes by, rather than by removing every empty section from the joined text afterwards, keeps
// a "<![CDATA[" that the output itself holds just before a line end from being mistaken for an
// empty section.
template <class Sink>
class CdataWriter {
 public:
  explicit CdataWriter(Sink& sink) : sink_(sink) {}

  void feed(std::string_view text) {
    std::size_t run = 0;  // start of the text not yet handed to the sink
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\n' || c == '\r') {
        sink_(text.substr(run, i - run));
        if (open_) {
          sink_("]]>");
        } else if (first_) {
          sink_("<![CDATA[]]>");
        }
        sink_(c == '\n' ? "&#xA;" : "&#xD;");
        open_ = false;
        first_ = false;
        brackets_ = 0;
        after_less_than_ = false;
        run = i + 1;
        continue;
      }
      // A section opens only at the start of the text or after a line end, where nothing of this
      // text is pending.
      if (!open_) {
        sink_("<![CDATA[");
        open_ = true;
      }
      // "]]>" becomes "]]]]><![CDATA[>" and "<?" becomes "<]]><![CDATA[?": either way the sections
      // are split just before the last character, wherever the pieces were cut.
      if ((c == '>' && brackets_ == 2) || (c == '?' && after_less_than_)) {
        sink_(text.substr(run, i - run));
        sink_("]]><![CDATA[");
        run = i;
      }
      brackets_ = c == ']' ? std::min(brackets_ + 1, 2) : 0;
      after_less_than_ = c == '<';
    }
    sink_(text.substr(run));
  }

  // Closes the last section, which is written even when it is empty.
  void finish() {
    if (!open_) sink_("<![CDATA[");
    sink_("]]>");
  }

 private:
  Sink& sink_;
  bool open_ = false;
  bool first_ = true;
  int brackets_ = 0;  // "]" characters just before, in this section, up to two
  bool after_less_than_ = false;
};

template <class Sink>
void write_cdata(std::string_view bytes, Sink&& sink) {
  CdataWriter<Sink> writer(sink);
  xml_chars(bytes, [&writer](std::string_view text) { writer.feed(text); });
  writer.finish();
}

}  // namespace

std::string xml_attribute_escape(std::string_view text) {
  const std::string chars = xml_chars(text);
  std::string out;
  out.reserve(chars.size());
  for (const char c : chars) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#xA;";
        break;
      case '\r':
        out += "&#xD;";
        break;
      case '\t':
        out += "&#x9;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string cdata_text(std::string_view bytes) {
  // Measured first, so that the text of a large output is allocated once at its full size instead
  // of being copied as it grows.
  std::size_t size = 0;
  write_cdata(bytes, [&size](std::string_view piece) { size += piece.size(); });
  std::string out;
  out.reserve(size);
  write_cdata(bytes, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

}  // namespace velk
