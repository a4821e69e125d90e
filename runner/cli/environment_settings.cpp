/*
 * Reads run settings from environment variables and converts their text into switches, numbers and
 * time limits. The readers keep no state and look their variable up on each call. An absent
 * variable yields off, nothing or the caller's fallback, whereas a malformed number or time limit
 * ends in velk::abort, so callers get no error value to check.
 */
#include "runner/cli/environment_settings.h"

#include <chrono>
#include <limits>
#include <string>

#include "runner/faults/abort.h"
#include "text/number_rule.h"

namespace velk {
namespace {

// Only the exact text "0" switches a present variable off; "false" or "no" leaves it on.
bool switch_is_on(const Environment& env, std::string_view variable) {
  const auto value = env.text(variable);
  return value && *value != "0";
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

// Milliseconds as held in a TimeLimit. Values beyond the nanosecond range (about 106 days) are
// clamped rather than wrapped, so that an absurd limit still means "never exceeded".
std::chrono::nanoseconds milliseconds_to_duration(std::uint64_t millis) {
  // Returning milliseconds as nanoseconds multiplies the count by 1,000,000. Dividing the largest
  // count by the same factor gives the last value that does not overflow.
  constexpr auto kMaxMillis =
      static_cast<std::uint64_t>(std::chrono::nanoseconds::max().count() / 1'000'000);
  if (millis > kMaxMillis) return std::chrono::nanoseconds::max();
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(millis));
}

std::uint64_t read_duration_part(std::string_view variable, std::string_view part) {
  const auto number = read_number(part);
  if (const auto* value = std::get_if<std::uint64_t>(&number)) return *value;
  // Nothing is returned after this call, so the function relies on velk::abort not coming back.
  velk::abort(concat(
      {"Duration value in variable ", variable, " is expected to be a number, but got ", part}));
}

}  // namespace

bool unstable_switch_permitted(const Environment& env) {
  return env.text(kBootstrapVariable).has_value();
}

bool read_capture_variable(const Environment& env) { return switch_is_on(env, kCaptureVariable); }

bool read_shuffle_variable(const Environment& env) { return switch_is_on(env, kShuffleVariable); }

std::optional<std::uint64_t> read_shuffle_seed_variable(const Environment& env) {
  const auto value = env.text(kShuffleSeedVariable);
  if (!value) return std::nullopt;
  const auto number = read_number(*value);
  if (const auto* seed = std::get_if<std::uint64_t>(&number)) return *seed;
  velk::abort(concat({kShuffleSeedVariable, " is `", *value, "`, should be a number."}));
}

TimeLimit read_time_limit_variable(const Environment& env, std::string_view variable,
                                   TimeLimit fallback) {
  const auto value = env.text(variable);
  if (!value) return fallback;
  // Splits at the first comma only: "1,2,3" gives "1" and hands "2,3" to the number check as the
  // critical part.
  const std::size_t comma = value->find(',');
  if (comma == std::string::npos) {
    velk::abort(concat({"Duration variable ", variable,
                        " expected to have 2 numbers separated by comma, but got ", *value}));
  }
  // A view into `value`, which lives until the function ends, so the parts need no copies.
  const std::string_view text = *value;
  const std::uint64_t warn = read_duration_part(variable, text.substr(0, comma));
  const std::uint64_t critical = read_duration_part(variable, text.substr(comma + 1));
  // Equal times are accepted, as in "500,500". The comparison uses the numbers as written, before
  // clamping could make two huge values equal.
  if (warn > critical) {
    velk::abort("Test execution warn time should be less or equal to the critical time");
  }
  return TimeLimit{milliseconds_to_duration(warn), milliseconds_to_duration(critical)};
}

TimeLimits read_time_limits(const Environment& env, bool error_on_excess) {
  TimeLimits limits;
  limits.error_on_excess = error_on_excess;
  // The limit already in `limits` serves as the fallback, so each variable replaces only its own
  // default.
  limits.unit = read_time_limit_variable(env, kUnitTimeVariable, limits.unit);
  limits.integration = read_time_limit_variable(env, kIntegrationTimeVariable, limits.integration);
  limits.doc_example = read_time_limit_variable(env, kDocExampleTimeVariable, limits.doc_example);
  return limits;
}

std::optional<std::size_t> read_thread_count_variable(const Environment& env) {
  const auto value = env.text(kThreadCountVariable);
  if (!value) return std::nullopt;
  // The upper limit makes the narrowing cast at the end lossless.
  const auto number = read_number(*value, std::numeric_limits<std::size_t>::max());
  const auto* count = std::get_if<std::uint64_t>(&number);
  // Zero and unreadable text share one message, as neither is a positive integer.
  if (count == nullptr || *count == 0) {
    velk::abort(
        concat({kThreadCountVariable, " is `", *value, "`, should be a positive integer."}));
  }
  return static_cast<std::size_t>(*count);
}

}  // namespace velk
