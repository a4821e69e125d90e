// The `main` of velk::main: runs every check the executable declares.

#include <velk/velk.h>

int main(int argc, char** argv) { return velk::run_declared_checks(argc, argv); }
