#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/run/outcome.h"
#include "velk/detail/test_descriptor.h"

namespace velk {

// A reported result as much of it as its test case shows.
struct JunitCase {
  std::string_view name;
  TestOutcome::Kind outcome = TestOutcome::Kind::Ok;
  CheckKind kind = CheckKind::Unit;
  std::chrono::nanoseconds time{0};
  // A failure's message, or a benchmark's time as the case shows it.
  std::string_view extra;
  // Whether the case writes captured output, and the result's id, under which the run's counters
  // keep that output (RunCounters::failures and, when passes show theirs, ::successes).
  bool has_output = false;
  std::size_t id = 0;
};

// The test cases of a run, kept from each result until the document is written at the end.
//
// A large run reports every check, so each case is kept in 16 bytes: a view of its name (a
// descriptor's texts live as long as the process, so the name is referred to, never copied), its
// outcome, its kind and its time. Whatever does not fit (a failure message, a benchmark's time,
// captured output to show, a time past 4.29 s, a name longer than 64 KiB) goes to a detail kept
// for that case alone, so that a run of passing checks keeps nothing else. The output itself is
// never copied: the counters keep it already.
class JunitCases {
 public:
  void reserve(std::size_t count) { cases_.reserve(count); }
  // Keeps `result`'s case; an ignored check has none. `show_output`: whether passes show their
  // captured output.
  void add(const CheckResult& result, bool show_output);
  std::size_t size() const { return cases_.size(); }
  JunitCase operator[](std::size_t position) const;
  void clear();

 private:
  struct Packed {
    const char* name_data = nullptr;
    // With `detailed`, the position of the case's detail in `details_`; otherwise its time in
    // nanoseconds. Read only through time_of and detail_of.
    std::uint32_t time_or_detail = 0;
    std::uint16_t name_size = 0;
    // Both enumerations are signed: one bit more than their values need.
    TestOutcome::Kind outcome : 4 = TestOutcome::Kind::Ok;
    CheckKind kind : 3 = CheckKind::Unit;
    bool detailed : 1 = false;
  };
  static_assert(sizeof(Packed) == 16);

  struct Detail {
    std::size_t id = 0;
    std::size_t name_size = 0;
    std::int64_t nanoseconds = 0;
    bool has_output = false;
    std::string extra;
  };

  const Detail* detail_of(const Packed& packed) const;

  std::vector<Packed> cases_;
  std::vector<Detail> details_;
};

}  // namespace velk
