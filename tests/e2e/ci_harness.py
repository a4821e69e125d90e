"""Running velk-ci over the fixture executables, and reading back what it writes."""

import os
import re
import time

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


def wait_for(path, within=60.0):
    """The content of `path` once it exists (the fixtures rename it into place whole)."""
    deadline = time.monotonic() + within
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            raise AssertionError(f"{path} did not appear within {within}s")
        time.sleep(0.02)
    with open(path) as marker:
        return marker.read()


def gone(pid, within=10.0):
    """Whether process `pid` is gone (or a zombie waiting for init) within `within` seconds."""
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return True
        except FileNotFoundError:
            return True
        time.sleep(0.05)
    return False
