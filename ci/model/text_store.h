#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace velk::ci {

// Keeps many short texts (check names, source files) in a few large blocks and hands out views
// of them that stay valid as long as the store does, moves included. A run of many thousands of
// checks then holds each name once, with no allocation per name, and every record that names a
// check refers to that one copy.
class TextStore {
 public:
  // A view of a copy of `text` that lives as long as the store.
  std::string_view keep(std::string_view text);

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = kBlockSize;  // bytes taken in the last block of the usual size
};

}  // namespace velk::ci
