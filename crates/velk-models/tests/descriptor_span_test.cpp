#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "crates/velk-models/include/velk_models/registry.h"

namespace velk_models {
  namespace {

    // The registry records where the check function's name stands in its source file; machine
    // listings point editors at it. Read the file and prove the recorded span encloses the name.
    TEST(SelfTestRegistry, DescriptorSpanEnclosesTheCheckFunctionName) {
      const velk::CheckRegistry registry = self_test_registry();
      ASSERT_EQ(registry.size(), 1u);
      const velk::TestDescriptor& check = registry[0].descriptor;
      EXPECT_EQ(check.name, "tests::patch_grid_uses_valid_convolution_extent");
      EXPECT_EQ(check.source_path, "crates/velk-models/src/lib.cpp");
      EXPECT_EQ(check.start_line, 292u);
      EXPECT_EQ(check.start_col, 8u);
      EXPECT_EQ(check.end_line, 292u);
      EXPECT_EQ(check.end_col, 48u);
      EXPECT_FALSE(check.ignore);
      EXPECT_EQ(check.kind, velk::CheckKind::Unit);
      EXPECT_FALSE(registry[0].body.is_benchmark());

      const char* root = std::getenv("VELK_SOURCE_DIR");
      ASSERT_NE(root, nullptr);
      std::ifstream source(std::string(root) + "/" + std::string(check.source_path));
      ASSERT_TRUE(source) << check.source_path;
      std::string line;
      for (std::uint64_t n = 0; n < check.start_line; ++n) ASSERT_TRUE(std::getline(source, line));
      const std::string function = "patch_grid_uses_valid_convolution_extent";
      ASSERT_GE(line.size(), check.end_col - 1);
      EXPECT_EQ(line.substr(check.start_col - 1, check.end_col - check.start_col), function)
          << line;
      // The name stands whole: what follows it is the parameter list.
      EXPECT_EQ(line[check.end_col - 1], '(');
    }

  }  // namespace
}  // namespace velk_models
