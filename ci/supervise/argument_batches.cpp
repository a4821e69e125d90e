/*
 * Works out how many check names fit on one runner's command line, by bytes of arguments and
 * environment.
 */
#include "ci/supervise/argument_batches.h"

#include <unistd.h>

namespace velk::ci {
namespace {

// Room for the auxiliary vector, the program path and alignment, which the kernel also counts.
constexpr std::size_t kMargin = 64 * 1024;

}  // namespace

std::size_t name_budget(std::span<const std::string> fixed_args, std::span<const std::string> env) {
  const long limit = ::sysconf(_SC_ARG_MAX);
  std::size_t room = limit > 0 ? static_cast<std::size_t>(limit) : 128 * 1024;
  std::size_t used = kMargin;
  for (const std::string& arg : fixed_args) used += argument_cost(arg.size());
  for (const std::string& entry : env) used += argument_cost(entry.size());
  // The sizes are unsigned, so subtracting a larger use would wrap around to a huge budget.
  return used < room ? room - used : 0;
}

std::size_t names_that_fit(std::span<const std::string_view> names, std::size_t budget) {
  std::size_t used = 0;
  std::size_t count = 0;
  for (const std::string_view name : names) {
    used += argument_cost(name.size());
    // The first name is taken even with a budget of 0, so the caller always advances.
    if (used > budget && count > 0) break;
    ++count;
  }
  return count;
}

}  // namespace velk::ci
