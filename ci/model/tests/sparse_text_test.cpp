#include "ci/model/sparse_text.h"

#include <velk/velk.h>

#include <string>
#include <string_view>
#include <utility>

namespace velk::ci {
namespace {

// It reads as the text it was given, whichever way the text came, and empty holds nothing.
VELK_CHECK("ci::model::sparse_text::holds_what_it_was_given_and_nothing_when_empty") {
  SparseText text;
  expect_true(text.empty());
  expect_eq(text.str(), "");
  text += "";
  expect_true(text.empty());
  text += "out";
  text += "put\n";
  expect_eq(text, "output\n");
  expect_true(text.ends_with('\n'));
  SparseText copy = text;
  text = std::string();
  expect_true(text.empty());
  expect_eq(copy, "output\n");
  copy = copy;
  expect_eq(std::string_view(copy), "output\n");
  const SparseText moved = std::move(copy);
  expect_eq(moved, "output\n");
}

}  // namespace
}  // namespace velk::ci
