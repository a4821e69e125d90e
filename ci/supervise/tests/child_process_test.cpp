#include "ci/supervise/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>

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

// What the pipes hold when the process ends (a megabyte, when the pipe is that large) is handed
// over a read at a time, never gathered whole.
TEST(ChildProcess, ADrainHandsOverEachRead) {
  constexpr std::size_t kBytes = 3'000'000;
  std::string error;
  std::optional<ChildProcess> child = ChildProcess::start(
      {"/bin/sh", "-c", "head -c " + std::to_string(kBytes) + " /dev/zero"}, {}, error);
  ASSERT_TRUE(child) << error;
  std::string out;
  std::string err;
  std::size_t total = 0;
  std::size_t largest = 0;
  const auto took = [&] {
    total += out.size();
    largest = std::max(largest, out.size());
    out.clear();
  };
  while (!child->ended()) {
    child->read_some(out, err, std::nullopt);
    took();
  }
  child->drain(out, err, 1min, took);
  EXPECT_EQ(total, kBytes);
  EXPECT_LE(largest, 64u * 1024);
  EXPECT_TRUE(child->wait().exited_with(0));
}

// A stop wakes none of the waits: they return often enough for the caller to look, and a kill
// ends the stopped process.
TEST(ChildProcess, AStoppedProcessIsSeenAndKilled) {
  std::string error;
  std::optional<ChildProcess> child =
      ChildProcess::start({"/bin/sh", "-c", "kill -STOP $$; exit 0"}, {}, error);
  ASSERT_TRUE(child) << error;
  const auto until = std::chrono::steady_clock::now() + 1min;
  std::string out;
  std::string err;
  while (child->status() == ChildProcess::Status::Running &&
         std::chrono::steady_clock::now() < until) {
    child->read_some(out, err, std::nullopt);
  }
  ASSERT_EQ(child->status(), ChildProcess::Status::Stopped);
  EXPECT_EQ(child->stop_signal(), SIGSTOP);
  child->kill();
  const ExitState state = child->wait();
  EXPECT_TRUE(state.signaled && state.code == SIGKILL) << describe(state);
}

}  // namespace
}  // namespace velk::ci
