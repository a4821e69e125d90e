#include "ci/supervise/child_process.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velk::ci {
namespace {

using namespace std::chrono_literals;

// A pause lets a runner's lines gather; it must not keep velk-ci waiting once the runner ended.
TEST(ChildProcess, APauseEndsWithTheProcess) {
  std::string error;
  std::optional<ChildProcess> child = ChildProcess::start({"/bin/sh", "-c", "exit 0"}, {}, error);
  ASSERT_TRUE(child) << error;
  const auto before = std::chrono::steady_clock::now();
  while (!child->ended()) child->pause(10min);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5min);
  EXPECT_TRUE(child->wait().exited_with(0));
}

}  // namespace
}  // namespace velk::ci
