#include "runner/report/run_header.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velk {
namespace {

TEST(RunHeader, NounAndSeedNote) {
  struct Case {
    std::size_t count;
    std::optional<std::uint64_t> seed;
    std::string expected;
  };
  const Case cases[] = {
      {0, std::nullopt, "\nrunning 0 tests\n"},
      {1, std::nullopt, "\nrunning 1 test\n"},
      {2, std::nullopt, "\nrunning 2 tests\n"},
      {1, 42, "\nrunning 1 test (shuffle seed: 42)\n"},
      {3, 18446744073709551615u, "\nrunning 3 tests (shuffle seed: 18446744073709551615)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run_header(c.count, c.seed), c.expected);
}

}  // namespace
}  // namespace velk
