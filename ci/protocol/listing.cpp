/*
 * Cuts the runner's output into lines, parses each into an event, and gathers the listed checks
 * and the completion mark; other lines and events are dropped. Pieces given to feed may break
 * anywhere. finish comes last, because it moves the listing out.
 */
#include "ci/protocol/listing.h"

namespace velk::ci {

void ListingReader::read_line(std::string_view line) {
  std::optional<RunnerEvent> event = parse_runner_event(line);
  if (!event) return;
  if (auto* check = std::get_if<ListedCheck>(&*event)) {
    listing_.checks.push_back(std::move(*check));
  } else if (std::holds_alternative<ListingCompleted>(*event)) {
    listing_.completed = true;
  }
}

void ListingReader::feed(std::string_view bytes) {
  for (std::size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
    if (unfinished_.empty()) {
      read_line(bytes.substr(0, end));
    } else {
      // The held start is completed first, so a line split over several pieces is parsed once,
      // whole.
      unfinished_.append(bytes.substr(0, end));
      read_line(unfinished_);
      unfinished_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
  unfinished_.append(bytes);
}

Listing ListingReader::finish() {
  if (!unfinished_.empty()) read_line(unfinished_);
  unfinished_ = std::string();
  return std::move(listing_);
}

Listing read_listing(std::string_view output) {
  ListingReader reader;
  reader.feed(output);
  return reader.finish();
}

}  // namespace velk::ci
