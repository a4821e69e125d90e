/*
 * Tests the order in which sources of the thread count are tried: option, callback, then
 * processors.
 */
#include "runner/run/thread_count.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

TEST(ResolveThreadCount, OptionWinsAndTheVariableIsThenNotRead) {
  // Records the call itself, which the returned count alone would not reveal.
  bool read = false;
  RunOptions options;
  options.test_threads = 2;
  EXPECT_EQ(resolve_thread_count(options,
                                 [&] {
                                   read = true;
                                   return std::optional<std::size_t>(8);
                                 }),
            2u);
  EXPECT_FALSE(read);
}

TEST(ResolveThreadCount, VariableThenAvailableProcessors) {
  EXPECT_EQ(resolve_thread_count({}, [] { return std::optional<std::size_t>(8); }), 8u);
  // The processor count varies by machine, so only the lower bound is checked.
  EXPECT_GE(resolve_thread_count({}, [] { return std::optional<std::size_t>(); }), 1u);
}

}  // namespace
}  // namespace velk
