// The `main` of velk::main: runs every check the executable declares.

#include "runner/entry/run_declared.h"

int main(int argc, char** argv) { return velk::run_declared_checks(argc, argv); }
