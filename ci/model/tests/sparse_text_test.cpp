#include "ci/model/sparse_text.h"

#include <gtest/gtest.h>

#include <utility>

namespace velk::ci {
namespace {

// It reads as the text it was given, whichever way the text came, and empty holds nothing.
TEST(SparseText, HoldsWhatItWasGivenAndNothingWhenEmpty) {
  SparseText text;
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.str(), "");
  text += "";
  EXPECT_TRUE(text.empty());
  text += "out";
  text += "put\n";
  EXPECT_EQ(text, "output\n");
  EXPECT_TRUE(text.ends_with('\n'));
  SparseText copy = text;
  text = std::string();
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(copy, "output\n");
  copy = copy;
  EXPECT_EQ(std::string_view(copy), "output\n");
  const SparseText moved = std::move(copy);
  EXPECT_EQ(moved, "output\n");
}

}  // namespace
}  // namespace velk::ci
