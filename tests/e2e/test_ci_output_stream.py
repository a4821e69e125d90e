"""velk-ci reads the runner's standard output as a stream of event lines with a check's raw bytes
between them: bytes that end without a line feed cost no result, and bytes no report needs cost
bounded memory."""

import os
import subprocess
import sys
import unittest

from ci_harness import binary, run_ci
from harness import E2ETestCase, Result, lines

CI_FAULTS = "velk-fixture-ci-faults"


def passing_run(name):
    return lines("", "running 1 check of velk-fixture-ci-faults", f"check {name} ... ok", "",
                 "result: ok. 1 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; 0 ignored; "
                 "1 runner process; finished in <T>s", "")


class PartialLines(E2ETestCase):
    def test_an_event_after_a_child_process_partial_line_still_counts(self):
        self.assertOutput(run_ci(runner=CI_FAULTS,
                                 runner_args=["--exact", "ci::partial_line_child"]),
                          passing_run("ci::partial_line_child"))


@unittest.skipIf(os.environ.get("VELK_SANITIZE"), "the sanitizers' own memory dwarfs the bound")
class UnendedOutput(E2ETestCase):
    def test_128_mib_without_a_line_feed_costs_bounded_memory(self):
        # A fresh interpreter, so that the peak resident size of its children is velk-ci's and
        # its runner's alone.
        measure = ("import resource, subprocess, sys\n"
                   "done = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, timeout=120)\n"
                   "sys.stdout.buffer.write(done.stdout)\n"
                   "peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss\n"
                   "print(done.returncode, peak, file=sys.stderr)")
        name = "ci::child_prints_128_mib_unended"
        measured = subprocess.run(
            [sys.executable, "-c", measure, binary("velk-ci"), "--", binary(CI_FAULTS),
             "--exact", name], capture_output=True, env={"PATH": os.environ["PATH"]},
            timeout=150, check=True)
        status, peak_kib = map(int, measured.stderr.split())
        self.assertOutput(Result(measured.stdout, b"", status), passing_run(name))
        # The old reader kept the unended line whole, twice over: 395 MB.
        self.assertLess(peak_kib, 100 * 1024)


if __name__ == "__main__":
    unittest.main()
