#include "ci/protocol/listing.h"

namespace velk::ci {

Listing read_listing(std::string_view output) {
  Listing listing;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    const std::optional<RunnerEvent> event = parse_runner_event(output.substr(0, end));
    if (event) {
      if (auto* check = std::get_if<ListedCheck>(&*event)) {
        listing.checks.push_back(std::move(*check));
      } else if (std::holds_alternative<ListingCompleted>(*event)) {
        listing.completed = true;
      }
    }
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return listing;
}

}  // namespace velk::ci
