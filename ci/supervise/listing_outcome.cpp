/*
 * Turns the way a listing ended into what the run goes on with: either the listing itself, or an
 * error text with the facts the reports need. The lister's standard error follows the message,
 * except where the lister never started or velk-ci itself was interrupted.
 */
#include "ci/supervise/listing_outcome.h"

namespace velk::ci {
namespace {

// The message, with the lister's standard error after it when it wrote one.
std::string with_stderr(std::string message, const std::string& stderr_text) {
  if (stderr_text.empty()) return message;
  message += "; its standard error:\n" + stderr_text;
  // One closing newline goes, so "boom\n" ends the message as "boom".
  if (message.ends_with('\n')) message.pop_back();
  return message;
}

}  // namespace

ListedChecks settle_listing(ListingEnd&& end, const std::string& runner,
                            const std::string& timeout_text, const std::string& deadline_reason) {
  ListedChecks listed;
  const std::string listing = "listing the checks of " + runner;
  switch (end.kind) {
    case ListingEnd::Kind::Listed:
      listed.listing = std::move(end.listing);
      break;
    case ListingEnd::Kind::Failed:
      // The exit described here can be a status of 0: a lister that exits so without completing
      // its listing has failed too.
      listed.error = with_stderr(listing + " failed (" + describe(end.exit) + ")", end.stderr_text);
      break;
    case ListingEnd::Kind::CouldNotStart:
      listed.error = "cannot start " + runner + ": " + end.start_error;
      break;
    case ListingEnd::Kind::TimedOut:
      listed.error = with_stderr(
          listing + " took longer than " + timeout_text + "; it was killed with its process group",
          end.stderr_text);
      listed.overran = true;
      break;
    case ListingEnd::Kind::OutOfTime:
      listed.error = with_stderr(
          listing + " was stopped: " + deadline_reason + "; it was killed with its process group",
          end.stderr_text);
      listed.overran = true;
      break;
    case ListingEnd::Kind::Stopped:
      // This signal stopped the lister, not velk-ci, so `interrupted_by` stays 0.
      listed.error = with_stderr(listing + " failed: it was stopped by signal " +
                                     signal_name(end.signal) + " and killed with its process group",
                                 end.stderr_text);
      break;
    case ListingEnd::Kind::Interrupted:
      listed.error =
          "velk-ci was interrupted by " + signal_name(end.signal) + " while listing the checks";
      listed.interrupted_by = end.signal;
      break;
  }
  return listed;
}

}  // namespace velk::ci
