#pragma once

#include <memory>
#include <string_view>
#include <utility>

namespace velk::detail {

// Storage that lives until the process ends, for what registry entries built at run time refer
// to: their names, messages and callables. A registry outlives every run, and a check that
// fail-fast abandons keeps running its body after the run has returned, so what an entry refers
// to must never go away; keeping it here makes an entry a plain value that copies for free.
// Safe to call from any thread.
std::string_view keep_text(std::string_view text);

struct KeptObject {
  virtual ~KeptObject() = default;
};

void keep_object(std::unique_ptr<KeptObject> object);

// Keeps a copy of `value` and returns its address, stable until the process ends.
template <class T>
T* keep(T value) {
  struct Holder final : KeptObject {
    explicit Holder(T v) : value(std::move(v)) {}
    T value;
  };
  auto holder = std::make_unique<Holder>(std::move(value));
  T* address = &holder->value;
  keep_object(std::move(holder));
  return address;
}

}  // namespace velk::detail
