"""Runs the built executables as real processes and compares what they write, byte for byte.

Only elapsed times and thread ids vary from run to run; `mask` replaces them with fixed
placeholders so the rest can be compared exactly.
"""

import os
import re
import subprocess
import unittest
from dataclasses import dataclass

BIN_DIR = os.environ.get("VELK_BIN_DIR", os.path.join(os.path.dirname(__file__), "../../build/bin"))
SOURCE_DIR = os.environ.get("VELK_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../.."))

SELFTEST = "velk-models-selftest"
FIXTURES = "velk-fixture-suite"
FAULTS = "velk-fixture-faults"
MANY = "velk-many-checks"

# The unstable switch, with the variable that permits it.
UNSTABLE = ["-Z", "unstable-options"]
UNSTABLE_ENV = {"VELK_ALLOW_UNSTABLE": "1"}


@dataclass
class Result:
    stdout: bytes
    stderr: bytes
    status: int


def clean_env(**extra):
    """A minimal environment: no TERM (so no colour), no settings of ours unless given."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": "/nonexistent"}
    if os.environ.get("VELK_SANITIZE") == "thread":
        # ThreadSanitizer otherwise sleeps a second in exit() while other threads run, which a
        # check that calls exit() under a one-second time limit would then exceed.
        env["TSAN_OPTIONS"] = "atexit_sleep_ms=0"
    env.update(extra)
    return env


def run(program, *args, env=None, stdout=subprocess.PIPE, timeout=60, argv0=None, cwd=None):
    """Runs `program` from the build's bin folder with `args` (text or bytes); `env` defaults to
    clean_env(). `stdout` may be an open file or descriptor instead of a pipe."""
    path = os.path.abspath(os.path.join(BIN_DIR, program))
    completed = subprocess.run(
        [argv0 if argv0 is not None else path, *args],
        executable=path,
        env=clean_env() if env is None else env,
        stdin=subprocess.DEVNULL,
        stdout=stdout,
        stderr=subprocess.PIPE,
        timeout=timeout,
        cwd=cwd,
    )
    return Result(completed.stdout or b"", completed.stderr, completed.returncode)


_MASKS = [
    (re.compile(rb"finished in \d+\.\d\ds"), b"finished in <T>s"),
    (re.compile(rb"' \(\d+\) panicked at "), b"' (<TID>) panicked at "),
    (re.compile(rb"<\d+\.\d{3}s>"), b"<T>"),
    (re.compile(rb'"exec_time": [0-9.]+'), b'"exec_time": <T>'),
    (re.compile(rb'time="[0-9.]+"'), b'time="<T>"'),
]


def mask(data: bytes) -> bytes:
    for pattern, replacement in _MASKS:
        data = pattern.sub(replacement, data)
    return data


def lines(*items: str) -> bytes:
    """Numbered-line style expected output: each item one line, each followed by a line feed."""
    return "".join(item + "\n" for item in items).encode()


# The line that follows the first fault report of a process when no backtrace was asked for.
HINT = "note: run with `VELK_BACKTRACE=1` environment variable to display a backtrace\n"

# In expected texts for assertOutputLike: any text within one line (for what the implementation
# chooses freely, such as the rendering of an operating-system error).
ANY = "<...>"


def fault_report(thread: str, location: str, message: str, hint: bool = False) -> str:
    """The runtime fault report of an abort, with the thread id as masked by `mask`."""
    report = f"\nthread '{thread}' (<TID>) panicked at {location}:\n{message}\n"
    return report + (HINT if hint else "")


def source_position(path: str, context: str, call: str = None) -> tuple:
    """The recorded position (path, line, column) of a call on the one line of the source file
    `path` (relative to the source root) that contains `context`: the nearest occurrence of
    `call` (which ends with the call's opening parenthesis) that starts where `context` starts or
    before it; without `call`, the call that `context` starts with. The compiler records a call's
    position at that parenthesis. Looking positions up keeps expectations in step with the
    fixture sources without hard-coded line numbers."""
    if call is None:
        call = context[:context.index("(") + 1]
    with open(os.path.join(SOURCE_DIR, path), encoding="utf-8") as source:
        matches = [(number, text) for number, text in enumerate(source, start=1) if context in text]
    if len(matches) != 1:
        raise AssertionError(f"{context!r} is on {len(matches)} lines of {path}")
    number, text = matches[0]
    start = text.rindex(call, 0, text.index(context) + len(call))
    return path, number, start + len(call)


def call_site(path: str, context: str, call: str = None) -> str:
    """source_position as fault reports and expected-abort messages show it: "path:line:column"."""
    return "{}:{}:{}".format(*source_position(path, context, call))


def like_pattern(expected: bytes) -> "re.Pattern[bytes]":
    """A pattern that matches `expected` exactly, except that each ANY matches any text within a
    line."""
    return re.compile(rb"[^\n]*".join(re.escape(part) for part in expected.split(ANY.encode())))


class E2ETestCase(unittest.TestCase):
    maxDiff = None

    def assertOutput(self, result, stdout=b"", stderr=b"", status=0):
        """Compares all three byte for byte after masking; differences are shown as text, with
        bytes that are not UTF-8 as backslash escapes so that they cannot hide."""
        for name, actual, expected in (("standard output", result.stdout, stdout),
                                       ("standard error", result.stderr, stderr)):
            expected = expected.encode() if isinstance(expected, str) else expected
            self.assertEqual(mask(actual).decode("utf-8", "backslashreplace"),
                             expected.decode("utf-8", "backslashreplace"), name)
        self.assertEqual(result.status, status, "exit status")

    def assertOutputLike(self, result, stdout=b"", stderr=b"", status=0):
        """As assertOutput, but ANY in an expected text stands for any text within one line."""
        for name, actual, expected in (("standard output", result.stdout, stdout),
                                       ("standard error", result.stderr, stderr)):
            expected = expected.encode() if isinstance(expected, str) else expected
            masked = mask(actual)
            if not like_pattern(expected).fullmatch(masked):
                self.assertEqual(masked.decode("utf-8", "backslashreplace"),
                                 expected.decode("utf-8", "backslashreplace"), name)
        self.assertEqual(result.status, status, "exit status")
