#include "velk/detail/kept_storage.h"

#include <mutex>
#include <string>
#include <vector>

namespace velk::detail {
namespace {

struct KeptText final : KeptObject {
  explicit KeptText(std::string_view t) : text(t) {}
  std::string text;
};

struct Store {
  std::mutex mutex;
  std::vector<std::unique_ptr<KeptObject>> objects;
};

// Never destroyed: checks left running at exit may still read what it holds. Reachable through
// this pointer, so leak checkers do not report it.
Store& store() {
  static Store* const instance = new Store;
  return *instance;
}

}  // namespace

void keep_object(std::unique_ptr<KeptObject> object) {
  Store& s = store();
  const std::lock_guard lock(s.mutex);
  s.objects.push_back(std::move(object));
}

std::string_view keep_text(std::string_view text) {
  if (text.empty()) return {};
  auto kept = std::make_unique<KeptText>(text);
  const std::string_view view = kept->text;
  keep_object(std::move(kept));
  return view;
}

}  // namespace velk::detail
