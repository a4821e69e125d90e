#pragma once

#include <optional>
#include <string>

#include "ci/supervise/runner_launcher.h"

namespace velk::ci {

// What a listing's end means for the run: the listing, or why there is none.
struct ListedChecks {
  std::optional<Listing> listing;
  std::string error;  // no listing: what "error: " says on standard error
  // No listing because velk-ci was stopped by this signal, or because the listing overran a
  // limit: the reports say so (a document of an older run must not stand for this one).
  int interrupted_by = 0;
  bool overran = false;
};

// `runner` is the executable as the user named it; `timeout_text` the listing's time limit in
// words ("2s"), `deadline_reason` why the run's deadline stops it.
ListedChecks settle_listing(ListingEnd&& end, const std::string& runner,
                            const std::string& timeout_text, const std::string& deadline_reason);

}  // namespace velk::ci
