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
    env.update(extra)
    return env


def run(program, *args, env=None, stdout=subprocess.PIPE, timeout=60, argv0=None):
    """Runs `program` from the build's bin folder with `args`; `env` defaults to clean_env()."""
    path = os.path.join(BIN_DIR, program)
    completed = subprocess.run(
        [argv0 if argv0 is not None else path, *args],
        executable=path,
        env=clean_env() if env is None else env,
        stdin=subprocess.DEVNULL,
        stdout=stdout,
        stderr=subprocess.PIPE,
        timeout=timeout,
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
