#include "protocol/listing.h"

namespace velk::ci {

namespace {

// Room for the entries of any but the largest suites, asked for up front. A block this large is
// mapped, not touched: a page costs only once an entry reaches it, and the entries are never
// copied as their vector grows, where each copy would touch every page again.
constexpr std::size_t kEntryRoom = std::size_t{1} << 16;

}  // namespace

ListingReader::ListingReader() { listing_.checks.reserve(kEntryRoom); }

void ListingReader::read_line(std::string_view line) {
  std::optional<RunnerEvent> event = parse_runner_event(line);
  if (!event) return;
  if (const auto* check = std::get_if<ListedCheck>(&*event)) {
    add(*check);
  } else if (std::holds_alternative<ListingCompleted>(*event)) {
    listing_.completed = true;
  }
}

void ListingReader::add(const ListedCheck& check) {
  // The registry lists the checks of one source file together: a file like the one before is
  // kept once.
  if (check.file != last_file_) last_file_ = listing_.texts.keep(check.file);
  listing_.checks.push_back({listing_.texts.keep(check.name), last_file_, check.line});
}

void ListingReader::feed(std::string_view bytes) {
  for (std::size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
    if (unfinished_.empty()) {
      read_line(bytes.substr(0, end));
    } else {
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
