#!/usr/bin/env bash
# Runs a check executable under velk-ci, as a Bazel test.
#   velk_test.sh VELK_CI RUNNER [VELK-CI-OPTIONS...] -- [RUNNER-ARGS...]
# Bazel starts tests in the runfiles tree and hands over runfiles-relative paths; they are made
# absolute here, since a bare name would be looked up in PATH when velk-ci starts the runner.
# velk-ci itself reads Bazel's sharding and report variables from the environment.
# Arguments may name the test's own folders through Bazel's variables ($TEST_TMPDIR,
# ${TEST_UNDECLARED_OUTPUTS_DIR}, ...), which Bazel hands over unexpanded: those variables, and
# only those, are replaced here by their values; nothing else in an argument is interpreted.
set -euo pipefail

names=(TEST_TMPDIR TEST_UNDECLARED_OUTPUTS_DIR TEST_SRCDIR TEST_WORKSPACE TEST_TARGET
       TEST_SHARD_INDEX TEST_TOTAL_SHARDS)
# Replaces "${NAME}", and "$NAME" not followed by a letter, digit or underscore, for the names
# above; read left to right, so that a value holding such a text is not expanded again.
expand() {
  local text=$1 out="" i=0 name after
  while [ "$i" -lt "${#text}" ]; do
    if [ "${text:i:1}" = '$' ]; then
      for name in "${names[@]}"; do
        if [ "${text:i+1:${#name}+2}" = "{$name}" ]; then
          out+=${!name-}
          i=$((i + ${#name} + 3))
          continue 2
        fi
        after=${text:i+1+${#name}:1}
        if [ "${text:i+1:${#name}}" = "$name" ] && [[ ! $after =~ [A-Za-z0-9_] ]]; then
          out+=${!name-}
          i=$((i + ${#name} + 1))
          continue 2
        fi
      done
    fi
    out+=${text:i:1}
    i=$((i + 1))
  done
  printf '%s\n' "$out"
}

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
  options+=("$(expand "$1")")
  shift
done
[ $# -gt 0 ] && shift
arguments=()
for argument in "$@"; do arguments+=("$(expand "$argument")"); done
exec "$ci" "${options[@]}" -- "$runner" "${arguments[@]}"
