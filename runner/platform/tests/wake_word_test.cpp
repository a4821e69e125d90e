#include "runner/platform/wake_word.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace velk {
namespace {

TEST(Gate, AnOpenGateLetsThroughAtOnce) {
  Gate open_from_the_start(true);
  open_from_the_start.wait_until_open();
  Gate opened_later;
  opened_later.open();
  opened_later.wait_until_open();
  opened_later.wait_until_open();  // and stays open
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
