/*
 * Keeps the pointer null while the text is empty, so that empty() need only test the pointer.
 */
#include "ci/model/sparse_text.h"

namespace velk::ci {

SparseText& SparseText::operator=(std::string text) {
  if (text.empty()) {
    text_.reset();
  } else if (text_ != nullptr) {
    *text_ = std::move(text);
  } else {
    text_ = std::make_unique<std::string>(std::move(text));
  }
  return *this;
}

SparseText& SparseText::operator+=(std::string_view more) {
  if (more.empty()) return *this;
  if (text_ == nullptr) text_ = std::make_unique<std::string>();
  text_->append(more);
  return *this;
}

const std::string& SparseText::str() const {
  // One shared empty string lets str() return a reference when nothing is stored.
  static const std::string none;
  return text_ != nullptr ? *text_ : none;
}

}  // namespace velk::ci
