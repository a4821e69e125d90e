/*
 * Checks how the end of a listing process becomes either a listing or an error text for the user.
 * `settle_listing` gets the end, the runner's name, the time limit as text and the reason for the
 * deadline; which of these appear depends on the kind of end. Beside the text, `interrupted_by`
 * and `overran` let a caller tell an interruption and a lack of time from other failures.
 */
#include "ci/supervise/listing_outcome.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

ListingEnd ended(ListingEnd::Kind kind, ExitState exit, std::string stderr_text = "") {
  ListingEnd end;
  end.kind = kind;
  end.exit = exit;
  end.stderr_text = std::move(stderr_text);
  return end;
}

TEST(ListingOutcome, EachEndSaysWhyThereIsNoListing) {
  using Kind = ListingEnd::Kind;
  // Two signals are in play: 9 ended the runner, while `signal` holds the one that matters to the
  // user, 15 sent to velk-ci. The message names SIGTERM, not the kill.
  ListingEnd interrupted = ended(Kind::Interrupted, {true, 9});
  interrupted.signal = 15;
  ListingEnd stopped = ended(Kind::Stopped, {true, 9});
  stopped.signal = 19;
  ListingEnd unstartable = ended(Kind::CouldNotStart, {});
  unstartable.start_error = "No such file or directory";
  // Captured standard error is added only when there is some, and its final newline is dropped:
  // "stuck\n" ends the message as "stuck". Both TimedOut and OutOfTime set `overran`.
  struct {
    ListingEnd end;
    std::string error;
    int interrupted_by;
    bool overran;
  } cases[] = {
      {ended(Kind::Failed, {false, 3}, "bad flag\n"),
       "listing the checks of ./r failed (exit status 3); its standard error:\nbad flag", 0, false},
      {ended(Kind::Failed, {true, 11}),
       "listing the checks of ./r failed (killed by signal SIGSEGV)", 0, false},
      {std::move(unstartable), "cannot start ./r: No such file or directory", 0, false},
      {ended(Kind::TimedOut, {true, 9}),
       "listing the checks of ./r took longer than 2s; it was killed with its process group", 0,
       true},
      {ended(Kind::OutOfTime, {true, 9}, "stuck\n"),
       "listing the checks of ./r was stopped: the deadline was near; it was killed with its "
       "process group; its standard error:\nstuck",
       0, true},
      {std::move(stopped),
       "listing the checks of ./r failed: it was stopped by signal SIGSTOP and killed with its "
       "process group",
       0, false},
      {std::move(interrupted), "velk-ci was interrupted by SIGTERM while listing the checks", 15,
       false},
  };
  for (auto& c : cases) {
    const ListedChecks listed =
        settle_listing(std::move(c.end), "./r", "2s", "the deadline was near");
    EXPECT_FALSE(listed.listing);
    EXPECT_EQ(listed.error, c.error);
    EXPECT_EQ(listed.interrupted_by, c.interrupted_by);
    EXPECT_EQ(listed.overran, c.overran);
  }
}

// Only this kind of end yields a listing, and then the error stays empty.
TEST(ListingOutcome, AWholeListingIsKept) {
  ListingEnd end = ended(ListingEnd::Kind::Listed, {false, 0});
  end.listing.checks.push_back({"a", "a.cpp", 1});
  const ListedChecks listed = settle_listing(std::move(end), "./r", "", "");
  ASSERT_TRUE(listed.listing);
  EXPECT_EQ(listed.listing->checks.size(), 1u);
  EXPECT_TRUE(listed.error.empty());
}

}  // namespace
}  // namespace velk::ci
