#include "protocol/json_object.h"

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

// A long line's longest string is decoded in the line's own buffer, which it takes; the other
// members read as they do from a view, and a line that is no object is left whole.
TEST(JsonObject, TakesALinesBufferForItsLongestString) {
  const std::string escaped = R"(a\"b\\c\td\u001b/\u00e9\ud83d\ude00\n)";
  std::string line = R"({ "type": "test", "stdout": ")" + escaped + escaped + R"(", "n": 2, )" +
                     R"("name": "a\tb" })";
  const std::optional<JsonObject> viewed = JsonObject::parse(line);
  std::optional<JsonObject> taken = JsonObject::parse_taking(line);
  ASSERT_TRUE(viewed.has_value());
  ASSERT_TRUE(taken.has_value());
  EXPECT_TRUE(line.empty());
  for (const char* key : {"type", "name"}) EXPECT_EQ(taken->string(key), viewed->string(key));
  EXPECT_EQ(taken->count("n"), 2u);
  const std::string expected(*viewed->string("stdout"));
  EXPECT_EQ(expected,
            "a\"b\\c\td\x1b/\xc3\xa9\xf0\x9f\x98\x80\na\"b\\c\td\x1b/\xc3\xa9\xf0\x9f\x98\x80\n");
  EXPECT_EQ(taken->take_string("stdout"), expected);

  for (std::string not_one : {std::string(R"({ "stdout": "a\nb" } trailing)"),
                              std::string(R"({ "stdout": "a\nb", "bad": "\x" })")}) {
    const std::string before = not_one;
    EXPECT_FALSE(JsonObject::parse_taking(not_one).has_value());
    EXPECT_EQ(not_one, before);
  }
}

TEST(JsonObject, TurnsAwayAnythingButOneFlatObject) {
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
