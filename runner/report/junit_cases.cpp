/*
 * Packs results into small records as they are reported and unpacks them by position later. A
 * record that cannot hold its case stores an index into details_ in place of the time, so the two
 * vectors grow and are cleared together.
 */
#include "runner/report/junit_cases.h"

#include <utility>

#include "text/float_text.h"

namespace velk {

void JunitCases::add(const CheckResult& result, bool show_output) {
  using Kind = TestOutcome::Kind;
  const TestOutcome& outcome = result.outcome;
  if (outcome.kind == Kind::Ignored) return;
  Detail detail;
  detail.id = result.id;
  detail.name_size = result.descriptor.name.size();
  // A check that was not timed is kept with a time of zero.
  detail.nanoseconds = result.exec_time.value_or(std::chrono::nanoseconds(0)).count();
  bool needs_detail = false;
  switch (outcome.kind) {
    case Kind::Ok:
      detail.has_output = show_output && !result.output.empty();
      break;
    case Kind::Failure:
      detail.has_output = !result.output.empty();
      break;
    case Kind::FailureWithMessage:
      detail.has_output = !result.output.empty();
      detail.extra = outcome.message;
      needs_detail = true;
      break;
    case Kind::Bench:
      detail.extra = shortest_decimal(outcome.bench.sum);
      needs_detail = true;
      break;
    case Kind::Ignored:
    // Captured output is not marked for a check over its time limit, so its case shows none.
    case Kind::TimeLimitExceeded:
      break;
  }
  // The bounds are what the packed fields can hold: 4294967295 ns and a name of 65535 bytes still
  // fit. A negative time would wrap when made unsigned, so it needs a detail too.
  needs_detail = needs_detail || detail.has_output || detail.nanoseconds < 0 ||
                 detail.nanoseconds > std::int64_t{UINT32_MAX} || detail.name_size > UINT16_MAX;
  Packed packed;
  packed.name_data = result.descriptor.name.data();
  packed.outcome = outcome.kind;
  packed.kind = result.descriptor.kind;
  if (needs_detail) {
    packed.detailed = true;
    // Taken before the push, the size is the index the new detail will get.
    packed.time_or_detail = static_cast<std::uint32_t>(details_.size());
    details_.push_back(std::move(detail));
  } else {
    packed.name_size = static_cast<std::uint16_t>(detail.name_size);
    packed.time_or_detail = static_cast<std::uint32_t>(detail.nanoseconds);
  }
  cases_.push_back(packed);
}

const JunitCases::Detail* JunitCases::detail_of(const Packed& packed) const {
  return packed.detailed ? &details_[packed.time_or_detail] : nullptr;
}

// The position is not checked. The extra text is a view into details_, so it must not be used
// after a later add or clear. The id is filled in only from a detail; otherwise it stays 0 and
// has_output stays false, so read it only when has_output is set.
JunitCase JunitCases::operator[](std::size_t position) const {
  const Packed& packed = cases_[position];
  JunitCase shown;
  shown.outcome = packed.outcome;
  shown.kind = packed.kind;
  if (const Detail* detail = detail_of(packed)) {
    shown.name = std::string_view(packed.name_data, detail->name_size);
    shown.time = std::chrono::nanoseconds(detail->nanoseconds);
    shown.extra = detail->extra;
    shown.has_output = detail->has_output;
    shown.id = detail->id;
  } else {
    shown.name = std::string_view(packed.name_data, packed.name_size);
    shown.time = std::chrono::nanoseconds(packed.time_or_detail);
  }
  return shown;
}

void JunitCases::clear() {
  cases_.clear();
  details_.clear();
}

}  // namespace velk
