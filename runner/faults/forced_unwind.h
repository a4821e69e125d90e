#pragma once

#include <exception>

namespace velk {

// For a catch (...) handler: whether what it handles is the unwinding that ends a thread
// (pthread_exit, cancellation), which the handler must let go on by rethrowing it. That unwinding
// is the only exception here with no C++ object behind it, so no exception_ptr can hold it.
// (Naming it in a handler of its own, abi::__forced_unwind&, would bind a reference to null, which
// the undefined-behaviour checker stops.)
inline bool handling_forced_unwind() { return !std::current_exception(); }

}  // namespace velk
