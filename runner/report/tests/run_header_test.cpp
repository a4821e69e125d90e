/*
 * Checks the line that opens a run, from its leading blank line to the optional shuffle seed,
 * against exact strings.
 */
#include "runner/report/run_header.h"

#include <velk/velk.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velk {
namespace {

struct HeaderCase {
  const char* name;
  std::size_t count;
  std::optional<std::uint64_t> seed;
  std::string expected;
};

// The noun is singular for exactly one check, so zero takes the plural. The largest seed is 2^64 -
// 1, which would come out negative or cut if it passed through a signed or narrower type.
const HeaderCase kHeaderCases[] = {
    {"no_checks", 0, std::nullopt, "\nrunning 0 tests\n"},
    {"one_check", 1, std::nullopt, "\nrunning 1 test\n"},
    {"two_checks", 2, std::nullopt, "\nrunning 2 tests\n"},
    {"seed", 1, 42, "\nrunning 1 test (shuffle seed: 42)\n"},
    {"largest_seed", 3, 18446744073709551615u,
     "\nrunning 3 tests (shuffle seed: 18446744073709551615)\n"},
};

VELK_CHECK_CASES("report::run_header::noun_and_seed_note", kHeaderCases,
                 [](const HeaderCase& c) { expect_eq(run_header(c.count, c.seed), c.expected); });

}  // namespace
}  // namespace velk
