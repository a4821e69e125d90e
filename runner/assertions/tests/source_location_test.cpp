#include "velk/detail/source_location.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace velk {
namespace {

SourceLocation called_from(SourceLocation at = SourceLocation::current()) { return at; }

TEST(SourceLocation, IsTheCallersPosition) {
  const SourceLocation at = called_from();
  const unsigned line = __LINE__ - 1;
  EXPECT_EQ(std::string_view(at.file_name()), __FILE__);
  EXPECT_EQ(at.line(), line);
  EXPECT_GT(at.column(), 0u);
}

#ifdef __cpp_lib_source_location
// Reports compare positions byte for byte: where the standard type exists, ours must be the same
// position, column included, also for a call whose position the two take as default arguments.
std::pair<SourceLocation, std::source_location> both(
    SourceLocation ours = SourceLocation::current(),
    std::source_location standard = std::source_location::current()) {
  return {ours, standard};
}

TEST(SourceLocation, MatchesTheStandardPositionAndConvertsFromIt) {
  const auto [ours, standard] = both();
  const SourceLocation converted = standard;
  for (const SourceLocation& at : {ours, converted}) {
    EXPECT_EQ(std::string_view(at.file_name()), standard.file_name());
    EXPECT_EQ(std::string_view(at.function_name()), standard.function_name());
    EXPECT_EQ(at.line(), standard.line());
    EXPECT_EQ(at.column(), standard.column());
  }
}
#endif

}  // namespace
}  // namespace velk
