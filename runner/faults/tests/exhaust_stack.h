#pragma once

namespace velk::test_support {

// Recurses until the stack runs out: the volatile array keeps every frame real, and the volatile
// limit keeps the compiler from seeing that the recursion never ends. For tests of what a stack
// overflow reports.
inline volatile int g_depth_limit = 1 << 30;

inline int exhaust_stack(int depth = 0) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == g_depth_limit) return 0;
  return exhaust_stack(depth + 1) + frame[0];
}

}  // namespace velk::test_support
