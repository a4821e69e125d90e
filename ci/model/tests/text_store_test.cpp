#include "ci/model/text_store.h"

#include <velk/velk.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velk::ci {
namespace {

// Views handed out early must survive the blocks that later texts need, texts larger than a
// block, and a move of the store: records keep them for the whole run.
VELK_CHECK("ci::model::text_store::views_stay_valid_as_the_store_grows_and_moves") {
  TextStore store;
  std::vector<std::pair<std::string, std::string_view>> kept;
  for (int i = 0; i < 20000; ++i) {
    std::string text = "check_" + std::to_string(i);
    if (i % 5000 == 0) text += std::string(100 * 1024, 'x');  // bigger than a block
    const std::string_view view = store.keep(text);
    kept.emplace_back(std::move(text), view);
  }
  const TextStore moved = std::move(store);
  for (const auto& [text, view] : kept) assert_eq(view, text);
  expect_true(TextStore().keep("").empty());
}

}  // namespace
}  // namespace velk::ci
