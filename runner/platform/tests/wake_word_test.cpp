#include "runner/platform/wake_word.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace velk {
namespace {

using namespace std::chrono_literals;

// A thread that waits at `gate`; the future is ready once the thread got through. The thread is
// detached and shares the gate, so a gate that keeps it waiting fails the test by a timeout
// instead of hanging it.
std::future<void> wait_at(const std::shared_ptr<Gate>& gate) {
  auto through = std::make_shared<std::promise<void>>();
  std::future<void> done = through->get_future();
  std::thread([gate, through] {
    gate->wait_until_open();
    through->set_value();
  }).detach();
  return done;
}

// Far longer than an open gate ever takes, even on a loaded machine.
constexpr auto kLetThrough = 30s;

TEST(Gate, LetsThroughOnceOpenAndStaysOpen) {
  const auto open_from_the_start = std::make_shared<Gate>(true);
  EXPECT_EQ(wait_at(open_from_the_start).wait_for(kLetThrough), std::future_status::ready);

  const auto gate = std::make_shared<Gate>();
  std::future<void> early = wait_at(gate);
  EXPECT_EQ(early.wait_for(50ms), std::future_status::timeout) << "a closed gate let through";
  gate->open();
  EXPECT_EQ(early.wait_for(kLetThrough), std::future_status::ready);
  EXPECT_EQ(wait_at(gate).wait_for(kLetThrough), std::future_status::ready) << "closed again";
}

// Each thread waits at its own gate, most of them asleep by the time it opens; none is left
// behind, and what was written before the opening is seen after it.
TEST(Gate, OpeningWakesTheThreadWaitingAtIt) {
  constexpr int kThreads = 64;
  std::vector<Gate> gates(kThreads);
  std::vector<int> values(kThreads, 0);
  std::atomic<int> through{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      gates[i].wait_until_open();
      if (values[i] == i + 1) through.fetch_add(1);
    });
  }
  for (int i = 0; i < kThreads; ++i) {
    values[i] = i + 1;
    gates[i].open();
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(through.load(), kThreads);
}

TEST(WakeWord, AWaitForAValueTheWordNoLongerHoldsReturnsAtOnce) {
  WakeWord word(3);
  word.wait(2);
  word.wait(3, WakeWord::Clock::now());  // a deadline already passed
  word.wake_one();                       // nobody sleeps: nothing happens
  EXPECT_EQ(word.value().load(), 3u);
}

}  // namespace
}  // namespace velk
