/*
 * Builds the line that opens a run. A seed of 0 is still shown, since only its presence is tested.
 */
#include "runner/report/run_header.h"

namespace velk {

std::string run_header(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  std::string text = "\nrunning " + std::to_string(count) + (count == 1 ? " test" : " tests");
  if (shuffle_seed) text += " (shuffle seed: " + std::to_string(*shuffle_seed) + ")";
  text += '\n';
  return text;
}

}  // namespace velk
