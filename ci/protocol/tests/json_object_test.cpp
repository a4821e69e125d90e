/*
 * Parses sample lines and reads members back through the typed lookups. The first test covers each
 * kind of value, the escapes and lookups of the wrong kind; the second lists text that must be
 * refused, then two objects that must pass.
 */
#include "ci/protocol/json_object.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

TEST(JsonObject, ReadsTheRunnersLinesWithTheirEscapes) {
  const auto object = JsonObject::parse(
      R"({ "type": "test", "name": "a\"b\\c\td\u001b/\u00e9\ud83d\ude00", "ignore": false, )"
      R"("start_line": 292, "exec_time": 0.000412, "note": null })");
  ASSERT_TRUE(object.has_value());
  EXPECT_EQ(object->string("type"), "test");
  EXPECT_EQ(object->string("name"), "a\"b\\c\td\x1b/\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(object->flag("ignore"), false);
  EXPECT_EQ(object->count("start_line"), 292u);
  EXPECT_EQ(object->number("exec_time"), 0.000412);
  // Asked for as the wrong kind, a member is absent.
  EXPECT_EQ(object->count("exec_time"), std::nullopt);
  EXPECT_EQ(object->string("ignore"), std::nullopt);
  EXPECT_EQ(object->string("missing"), std::nullopt);
  EXPECT_EQ(object->find("note")->kind, JsonScalar::Kind::Null);
}

TEST(JsonObject, TurnsAwayAnythingButOneFlatObject) {
  // These are ordinary literals: raw\ttab holds a real tab, which a JSON string may not, while \\x
  // reaches the parser as a backslash and an x.
  for (const char* line : {
           "before the crash",
           "",
           "{ \"a\": 1",
           "{ \"a\": 1 } trailing",
           "{ \"a\": [1] }",
           "{ \"a\": { \"b\": 1 } }",
           "{ \"a\": \"unterminated }",
           "{ \"a\": \"raw\ttab\" }",
           "{ \"a\": \"\\x\" }",
           "{ \"a\": \"\\u12\" }",
           "{ a: 1 }",
           "{ \"a\": 1, }",
           "{ \"a\": tru }",
           "{ \"a\": 1e }",
       }) {
    EXPECT_FALSE(JsonObject::parse(line).has_value()) << line;
  }
  EXPECT_TRUE(JsonObject::parse("{}").has_value());
  EXPECT_TRUE(JsonObject::parse(" { \"a\" : -1.5e3 } ").has_value());
}

}  // namespace
}  // namespace velk::ci
