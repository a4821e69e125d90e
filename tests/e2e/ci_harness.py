"""Running velk-ci over the fixture executables, and reading back what it writes."""

import os
import re

from harness import BIN_DIR, clean_env, run

CI = "velk-ci"
FAULT_SOURCE = "fixtures/fault_suite.cpp"

_CI_MASKS = [
    (re.compile(rb"' \(\d+\) (panicked|crashed)"), rb"' (<TID>) \1"),
    (re.compile(rb'timestamp="[0-9T:-]+"'), b'timestamp="<TS>"'),
]


# The stack of a hung check's thread, as the timeout's report shows it.
STACK = re.compile(r"stack backtrace:\n(?: *\d+: [^\n]*\n(?: {13}at [^\n]*\n)?)+")


def without_stacks(text: str) -> str:
    return STACK.sub("", text)


def ci_mask(data: bytes) -> bytes:
    for pattern, replacement in _CI_MASKS:
        data = pattern.sub(replacement, data)
    return data


def binary(name):
    return os.path.abspath(os.path.join(BIN_DIR, name))


def run_ci(*ci_args, runner, runner_args=(), env=None, timeout=120):
    """velk-ci with `ci_args`, then `--`, the runner from the build and `runner_args`."""
    return run(CI, *ci_args, "--", binary(runner), *runner_args,
               env=clean_env() if env is None else env, timeout=timeout)
