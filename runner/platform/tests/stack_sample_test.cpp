#include "runner/platform/stack_sample.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "runner/faults/backtrace.h"

namespace velk {
namespace {

std::atomic<bool> g_parked{false};
std::atomic<bool> g_release{false};

// Where the sampled thread waits: its name must show in the sample.
[[gnu::noinline]] void parked_in_a_named_function() {
  g_parked.store(true);
  while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  asm volatile("");  // keeps the call from becoming a jump that leaves no frame
}

TEST(SampleThreadStack, RecordsWhereAnotherThreadWaits) {
  ASSERT_TRUE(install_stack_sampler());
  std::thread parked(parked_in_a_named_function);
  while (!g_parked.load()) std::this_thread::yield();
  const std::vector<std::uintptr_t> pcs =
      sample_thread_stack(parked.native_handle(), std::chrono::seconds(5));
  g_release.store(true);
  parked.join();
  ASSERT_FALSE(pcs.empty());
  std::string functions;
  for (const BacktraceFrame& frame : frames_at(pcs)) functions += frame.function + "\n";
  EXPECT_NE(functions.find("parked_in_a_named_function"), std::string::npos) << functions;
}

}  // namespace
}  // namespace velk
