#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ci/protocol/runner_event.h"

namespace velk::ci {

// The runner's JSON listing: its checks in registry order, and whether the closing line came
// (without it the listing was cut short and cannot be trusted to be whole).
struct Listing {
  std::vector<ListedCheck> checks;
  bool completed = false;
};

// Reads the listing as it arrives from the runner: each whole line is read at once and only the
// unfinished last one is held, so a listing of many thousands of checks is never held as text
// next to the checks read from it.
class ListingReader {
 public:
  void feed(std::string_view bytes);
  // The output has ended: an unfinished last line is read as it is.
  Listing finish();

 private:
  void read_line(std::string_view line);

  Listing listing_;
  std::string unfinished_;  // the start of a line whose line feed has not come yet
};

Listing read_listing(std::string_view output);

}  // namespace velk::ci
