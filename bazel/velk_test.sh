#!/usr/bin/env bash
# Runs a check executable under velk-ci, as a Bazel test.
#   velk_test.sh VELK_CI RUNNER [VELK-CI-OPTIONS...] -- [RUNNER-ARGS...]
# Bazel starts tests in the runfiles tree and hands over runfiles-relative paths; they are made
# absolute here, since a bare name would be looked up in PATH when velk-ci starts the runner.
# velk-ci itself reads Bazel's sharding and report variables from the environment.
set -euo pipefail

absolute() {
  case "$1" in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$PWD/$1" ;;
  esac
}

ci=$(absolute "$1")
runner=$(absolute "$2")
shift 2
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
[ $# -gt 0 ] && shift
exec "$ci" "${options[@]}" -- "$runner" "$@"
