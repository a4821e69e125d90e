/*
 * Turns TEST_TIMEOUT's text into the moment the run stops and the time limit of a single check; an
 * unset value yields an empty result, an unusable one only an error.
 */
#include "ci/options/run_deadline.h"

#include <algorithm>

#include "ci/options/ci_options.h"

namespace velk::ci {

std::chrono::steady_clock::duration deadline_margin(std::chrono::seconds limit) {
  using std::chrono::milliseconds;
  const milliseconds tenth = std::chrono::duration_cast<milliseconds>(limit) / 10;
  const milliseconds margin =
      std::clamp<milliseconds>(tenth, std::chrono::seconds(1), std::chrono::seconds(10));
  // For a limit of 1 s the clamp raises the tenth, 100 ms, to 1 s, which would put the deadline at
  // the start; half the limit gives 500 ms.
  return std::min<milliseconds>(margin, std::chrono::duration_cast<milliseconds>(limit) / 2);
}

RunDeadline run_deadline(const std::optional<std::string>& test_timeout,
                         std::chrono::steady_clock::time_point start) {
  RunDeadline deadline;
  if (!test_timeout) return deadline;
  const std::optional<std::uint64_t> seconds = parse_count(*test_timeout);
  // Ten years is no limit anyone means; it also keeps the arithmetic far from overflow.
  if (!seconds || *seconds == 0 || *seconds > 315'360'000) {
    deadline.error =
        "TEST_TIMEOUT is `" + *test_timeout + "`, should be a positive number of seconds";
    return deadline;
  }
  const std::chrono::seconds limit(*seconds);
  deadline.at = start + limit - deadline_margin(limit);
  deadline.reason = "the test's time limit (TEST_TIMEOUT=" + *test_timeout + "s) was near";
  // The division is done in milliseconds, so 6 s gives 1500 ms and not a whole second.
  deadline.check_limit = std::max<std::chrono::steady_clock::duration>(
      std::chrono::milliseconds(limit) / 4, std::chrono::seconds(1));
  return deadline;
}

}  // namespace velk::ci
