#include "text/long_option.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

TEST(LongOptionTest, TheValueIsAttachedByTheFirstEqualsSign) {
  const struct {
    std::string_view body;
    std::string_view name;
    std::optional<std::string_view> attached;
  } cases[] = {
      {"format", "format", std::nullopt},
      {"format=json", "format", "json"},
      {"format=", "format", ""},
      {"skip=a=b", "skip", "a=b"},
      {"=value", "", "value"},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const LongOption option = split_long_option(c.body);
    EXPECT_EQ(option.name, c.name) << c.body;
    EXPECT_EQ(option.attached, c.attached) << c.body;
  }
}

}  // namespace
}  // namespace velk
