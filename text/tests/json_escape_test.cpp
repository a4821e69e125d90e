/*
 * Checks which bytes JSON escaping changes and into what, by comparing `json_escape` on every
 * single byte with a separately built table. Longer texts then check the runs between escapes, and
 * the appending and size functions are held to the same result.
 */
#include "text/json_escape.h"

#include <velk/velk.h>

#include <map>
#include <string>

namespace velk {
namespace {

std::string byte_text(int byte) { return std::string(1, static_cast<char>(byte)); }

// Seven bytes have short escapes, five of them below 0x20. The loop adds the other 27 control
// bytes and 0x7F comes last, which makes 35.
std::map<int, std::string> expected_escapes() {
  std::map<int, std::string> escapes = {
      {0x22, "\\\""}, {0x5C, "\\\\"}, {0x08, "\\b"}, {0x09, "\\t"},
      {0x0A, "\\n"},  {0x0C, "\\f"},  {0x0D, "\\r"},
  };
  const char* const hex = "0123456789abcdef";
  for (int byte = 0; byte < 0x20; ++byte) {
    if (!escapes.contains(byte))
      escapes[byte] = std::string("\\u00") + hex[byte >> 4] + hex[byte & 15];
  }
  escapes[0x7F] = "\\u007f";
  return escapes;
}

VELK_CHECK("report::json_escape::escapes_exactly_thirty_five_bytes") {
  const std::map<int, std::string> escapes = expected_escapes();
  assert_eq(escapes.size(), 35u);
  for (int byte = 0; byte < 256; ++byte) {
    VELK_CONTEXT("byte", byte);
    const auto found = escapes.find(byte);
    // Bytes from 0x80 up are expected unchanged, even alone, where they are not valid UTF-8.
    const std::string expected = found != escapes.end() ? found->second : byte_text(byte);
    expect_eq(json_escape(byte_text(byte)), expected);
  }
}

VELK_CHECK("report::json_escape::spot_checks") {
  // The explicit length keeps the zero byte, which would otherwise end the string at once.
  expect_eq(json_escape(std::string("\0", 1)), "\\u0000");
  expect_eq(json_escape("\x0b"), "\\u000b");
  expect_eq(json_escape("\x1b"), "\\u001b");
  expect_eq(json_escape("\x7f"), "\\u007f");
}

VELK_CHECK("report::json_escape::copies_runs_around_escapes_and_leaves_utf8_alone") {
  expect_eq(json_escape(""), "");
  expect_eq(json_escape("plain/text"), "plain/text");
  expect_eq(json_escape("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
            "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
  // The literal is split because "\x1be" would be read as one longer hex escape.
  expect_eq(json_escape("a\"b\\c\td\x1b"
                        "e\n"),
            "a\\\"b\\\\c\\td\\u001be\\n");
  expect_eq(json_escape("\"\""), "\\\"\\\"");
}

VELK_CHECK("report::json_escape::append_keeps_what_is_there") {
  std::string out = "{\"";
  append_json_escaped(out, "x\ny");
  expect_eq(out, "{\"x\\ny");
}

VELK_CHECK("report::json_escape::size_is_what_escaping_appends") {
  for (int byte = 0; byte < 256; ++byte) {
    VELK_CONTEXT("byte", byte);
    expect_eq(json_escaped_size(byte_text(byte)), json_escape(byte_text(byte)).size());
  }
  const std::string texts[] = {"", "plain", "a\"b\\c\td\x1b\x7f\n\xC3\xA9\xFF", "\n\n\n"};
  for (const std::string& text : texts) {
    expect_eq(json_escaped_size(text), json_escape(text).size(), text);
  }
}

}  // namespace
}  // namespace velk
