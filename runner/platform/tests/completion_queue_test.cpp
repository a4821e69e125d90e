/*
 * Checks the queue's order, its deadlines and its behavior under concurrent pushes. The first two
 * tests push and pop on one thread, so their results don't depend on scheduling. The last one has
 * several threads push while the test thread pops, then works out from the ids alone what each
 * thread delivered.
 */
#include "runner/platform/completion_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace velk {
namespace {

using Clock = CompletionQueue::Clock;

TEST(CompletionQueue, GivesTheIdsInTheOrderTheyCame) {
  CompletionQueue queue(3);
  queue.push(7);
  queue.push(2);
  EXPECT_EQ(queue.pop(), 7u);
  queue.push(0);
  EXPECT_EQ(queue.pop(), 2u);
  // This deadline has passed by the time the clock is read, yet the id comes out, because
  // pop_until looks at the next place before the deadline.
  EXPECT_EQ(queue.pop_until(Clock::now()), std::optional<std::size_t>(0));
}

TEST(CompletionQueue, GivesNothingOnceTheDeadlinePassed) {
  CompletionQueue queue(1);
  EXPECT_EQ(queue.pop_until(Clock::now() - std::chrono::seconds(1)), std::nullopt);
  EXPECT_EQ(queue.pop_until(Clock::now() + std::chrono::milliseconds(20)), std::nullopt);
  queue.push(4);
  EXPECT_EQ(queue.pop_until(Clock::now() + std::chrono::milliseconds(20)), 4u);
}

// Announcements from several threads while the taker sleeps and wakes: none is lost or doubled.
TEST(CompletionQueue, TakesEveryAnnouncementOfConcurrentThreads) {
  constexpr std::size_t kThreads = 4;
  constexpr std::size_t kEach = 2000;
  // Places are never reused, so the capacity must cover every push of the test, here 4 * 2000 =
  // 8000.
  CompletionQueue queue(kThreads * kEach);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&queue, t] {
      for (std::size_t i = 0; i < kEach; ++i) queue.push(t * kEach + i);
    });
  }
  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < kThreads * kEach; ++i) {
    // Half of the takes with a deadline far away, so both ways to sleep are used.
    taken.push_back(i % 2 == 0 ? queue.pop()
                               : *queue.pop_until(Clock::now() + std::chrono::hours(1)));
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::size_t> each_thread_order[kThreads];
  // An id tells its thread: thread 2 pushes 4000 to 5999, and 4001 / 2000 = 2.
  for (const std::size_t id : taken) each_thread_order[id / kEach].push_back(id);
  for (std::size_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(each_thread_order[t].size(), kEach);
    // One thread claims its places in the order it pushes, so its ids stay ascending however the
    // threads interleave.
    EXPECT_TRUE(std::is_sorted(each_thread_order[t].begin(), each_thread_order[t].end()));
  }
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
}

}  // namespace
}  // namespace velk
