#include "ci/model/text_store.h"

#include <cstring>

namespace velk::ci {

std::string_view TextStore::keep(std::string_view text) {
  if (text.empty()) return {};
  // A text longer than a block gets a block of its own, ahead of the last one, which may still
  // have room for the texts to come.
  if (text.size() > kBlockSize) {
    auto block = std::make_unique_for_overwrite<char[]>(text.size());
    std::memcpy(block.get(), text.data(), text.size());
    const std::string_view kept(block.get(), text.size());
    blocks_.insert(blocks_.end() - (blocks_.empty() ? 0 : 1), std::move(block));
    return kept;
  }
  if (kBlockSize - used_ < text.size()) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  std::memcpy(at, text.data(), text.size());
  used_ += text.size();
  return {at, text.size()};
}

}  // namespace velk::ci
