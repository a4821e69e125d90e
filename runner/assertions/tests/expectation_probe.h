#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runner/faults/check_context.h"

namespace velk::testing {

// What a piece of a check's body left behind: the failed expectations it counted and the output
// captured meanwhile, fault reports included.
struct Probed {
  std::uint32_t failed = 0;
  std::string output;
};

// Runs `action` as a check's body would run on its thread, in a fresh capturing context.
template <class Action>
Probed probe_check(Action&& action) {
  const auto context = std::make_shared<CheckContext>(true, "probe::check");
  set_thread_check_context(context.get());
  action();
  set_thread_check_context(nullptr);
  return {context->failed_expectations(), context->capture()->take()};
}

}  // namespace velk::testing
