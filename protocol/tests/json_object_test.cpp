#include "protocol/json_object.h"

#include <velk/velk.h>

#include <optional>
#include <string>

namespace velk::ci {
namespace {

VELK_CHECK("ci::protocol::json_object::reads_the_runners_lines_with_their_escapes") {
  const auto object = JsonObject::parse(
      R"({ "type": "test", "name": "a\"b\\c\td\u001b/\u00e9\ud83d\ude00", "ignore": false, )"
      R"("start_line": 292, "exec_time": 0.000412, "note": null })");
  assert_true(object.has_value());
  expect_eq(object->string("type"), "test");
  expect_eq(object->string("name"), "a\"b\\c\td\x1b/\xc3\xa9\xf0\x9f\x98\x80");
  expect_eq(object->flag("ignore"), false);
  expect_eq(object->count("start_line"), 292u);
  expect_eq(object->number("exec_time"), 0.000412);
  // Asked for as the wrong kind, a member is absent.
  expect_eq(object->count("exec_time"), std::nullopt);
  expect_eq(object->string("ignore"), std::nullopt);
  expect_eq(object->string("missing"), std::nullopt);
  expect_eq(object->find("note")->kind, JsonScalar::Kind::Null);
}

// A long line's longest string is decoded in the line's own buffer, which it takes; the other
// members read as they do from a view, and a line that is no object is left whole.
VELK_CHECK("ci::protocol::json_object::takes_a_lines_buffer_for_its_longest_string") {
  const std::string escaped = R"(a\"b\\c\td\u001b/\u00e9\ud83d\ude00\n)";
  std::string line = R"({ "type": "test", "stdout": ")" + escaped + escaped + R"(", "n": 2, )" +
                     R"("name": "a\tb" })";
  const std::optional<JsonObject> viewed = JsonObject::parse(line);
  std::optional<JsonObject> taken = JsonObject::parse_taking(line);
  assert_true(viewed.has_value());
  assert_true(taken.has_value());
  expect_eq(line, "");
  for (const char* key : {"type", "name"}) {
    VELK_CONTEXT("key", key);
    expect_eq(taken->string(key), viewed->string(key));
  }
  expect_eq(taken->count("n"), 2u);
  const std::string expected(*viewed->string("stdout"));
  expect_eq(expected,
            "a\"b\\c\td\x1b/\xc3\xa9\xf0\x9f\x98\x80\na\"b\\c\td\x1b/\xc3\xa9\xf0\x9f\x98\x80\n");
  expect_eq(taken->take_string("stdout"), expected);
}

struct NotOneCase {
  const char* name;
  const char* line;
};

// A line that is no object is left as it was, taken or not.
const NotOneCase kNotTakenCases[] = {
    {"trailing_text", R"({ "stdout": "a\nb" } trailing)"},
    {"bad_escape", R"({ "stdout": "a\nb", "bad": "\x" })"},
};

VELK_CHECK_CASES("ci::protocol::json_object::a_line_that_is_no_object_is_left_whole",
                 kNotTakenCases, [](const NotOneCase& c) {
                   std::string line = c.line;
                   expect_true(!JsonObject::parse_taking(line).has_value());
                   expect_eq(line, c.line);
                 });

// Anything but one flat object is turned away.
const NotOneCase kNotObjectCases[] = {
    {"plain_text", "before the crash"},
    {"empty", ""},
    {"unclosed", "{ \"a\": 1"},
    {"trailing_text", "{ \"a\": 1 } trailing"},
    {"array_member", "{ \"a\": [1] }"},
    {"object_member", "{ \"a\": { \"b\": 1 } }"},
    {"unterminated_string", "{ \"a\": \"unterminated }"},
    {"raw_tab_in_a_string", "{ \"a\": \"raw\ttab\" }"},
    {"unknown_escape", "{ \"a\": \"\\x\" }"},
    {"short_unicode_escape", "{ \"a\": \"\\u12\" }"},
    {"unquoted_key", "{ a: 1 }"},
    {"trailing_comma", "{ \"a\": 1, }"},
    {"misspelt_literal", "{ \"a\": tru }"},
    {"exponent_without_digits", "{ \"a\": 1e }"},
};

VELK_CHECK_CASES("ci::protocol::json_object::turns_away_anything_but_one_flat_object",
                 kNotObjectCases,
                 [](const NotOneCase& c) { expect_true(!JsonObject::parse(c.line).has_value()); });

VELK_CHECK("ci::protocol::json_object::reads_an_empty_object_and_spaces_around_members") {
  expect_true(JsonObject::parse("{}").has_value());
  expect_true(JsonObject::parse(" { \"a\" : -1.5e3 } ").has_value());
}

}  // namespace
}  // namespace velk::ci
