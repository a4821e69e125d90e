#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ci/model/text_store.h"
#include "protocol/runner_event.h"

namespace velk::ci {

// A check of the listing as a run keeps it: what the supervisor and the reports need, with its
// name and source file viewed in the texts of the Listing it came from.
struct ListingEntry {
  std::string_view name;
  std::string_view file;
  unsigned long long line = 0;

  friend bool operator==(const ListingEntry&, const ListingEntry&) = default;
};

// The runner's JSON listing: its checks in registry order, and whether the closing line came
// (without it the listing was cut short and cannot be trusted to be whole). The entries view
// `texts`: the listing must outlive every entry, and every record, taken from it.
struct Listing {
  std::vector<ListingEntry> checks;
  bool completed = false;
  TextStore texts;
};

// Reads the listing as it arrives from the runner: each whole line is read at once and only the
// unfinished last one is held, so a listing of many thousands of checks is never held as text
// next to the checks read from it.
class ListingReader {
 public:
  ListingReader();

  void feed(std::string_view bytes);
  // The output has ended: an unfinished last line is read as it is.
  Listing finish();

 private:
  void read_line(std::string_view line);
  void add(const ListedCheck& check);

  Listing listing_;
  std::string unfinished_;  // the start of a line whose line feed has not come yet
  std::string_view last_file_;
};

Listing read_listing(std::string_view output);

}  // namespace velk::ci
