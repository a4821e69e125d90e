/*
 * Drops the program name and returns run_ci's result as exit status.
 */
#include <string>
#include <vector>

#include "ci/entry/run_ci.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return velk::ci::run_ci(args);
}
