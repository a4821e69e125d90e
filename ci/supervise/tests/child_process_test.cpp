#include "ci/supervise/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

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

// A runner's channels reach it alone: the descriptors it is to inherit, at their numbers, and its
// event channel, whose bytes arrive apart from its standard output's. Another close-on-exec
// descriptor of velk-ci's stays closed to it.
TEST(ChildProcess, ChannelsReachTheChildAndNoOtherDescriptorDoes) {
  const int given = ::memfd_create("given", MFD_CLOEXEC);
  const int kept = ::memfd_create("kept", MFD_CLOEXEC);
  ASSERT_GE(given, 0);
  ASSERT_GE(kept, 0);
  ASSERT_EQ(::write(given, "given\n", 6), 6);
  const std::string script =
      "echo event > /proc/self/fd/$VELK_EVENT_FD; echo out; cat /proc/self/fd/" +
      std::to_string(given) + "; [ -e /proc/self/fd/" + std::to_string(kept) +
      " ] && echo leaked >&2; exit 0";
  SpawnExtras extras;
  extras.inherited = {given};
  extras.event_channel = true;
  std::string error;
  std::optional<ChildProcess> child =
      ChildProcess::start({"/bin/sh", "-c", script}, {}, error, extras);
  ASSERT_TRUE(child) << error;
  std::string events;
  std::string out;
  std::string err;
  while (!child->ended()) child->read_some(events, out, err, std::nullopt);
  child->drain(events, out, err, 1min);
  EXPECT_EQ(events, "event\n");
  EXPECT_EQ(out, "out\ngiven\n");
  EXPECT_EQ(err, "");
  EXPECT_TRUE(child->wait().exited_with(0));
  ::close(given);
  ::close(kept);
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
