/*
 * Runs the library's registered check; the runner's result becomes the exit status.
 */
#include "crates/velk-models/include/velk_models/registry.h"
#include "velk/run_registry.h"

int main(int argc, char** argv) {
  return velk::run_registry(argc, argv, velk_models::self_test_registry());
}
