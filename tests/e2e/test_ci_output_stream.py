"""velk-ci reads the runner's events from a channel of their own, apart from its standard output,
where checks and their child processes write: nothing written there decides a verdict, and bytes
no report needs cost bounded memory. Without the channel, the runner's standard output is a stream
of event lines with a check's raw bytes between them: bytes that end without a line feed cost no
result there."""

import os
import re
import subprocess
import sys
import unittest

from ci_harness import binary, run_ci
from harness import UNSTABLE, UNSTABLE_ENV, E2ETestCase, Result, clean_env, lines, mask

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


FORGER = "ci::child_writes_a_failure_event"
FORGED = f'{{ "type": "test", "name": "{FORGER}", "event": "failed" }}\n'.encode()


class ChildProcessesBesideTheEvents(E2ETestCase):
    def test_what_a_checks_child_writes_decides_no_verdict(self):
        # A forged failure ahead of the real result; lines logged while a result line of 3 MiB
        # goes out in blocks (the logger stops when the runner has ended).
        for name in (FORGER, "ci::prints_3_mib_beside_a_logging_child"):
            with self.subTest(name=name):
                self.assertOutput(run_ci(runner=CI_FAULTS, runner_args=["--exact", name],
                                         timeout=60),
                                  passing_run(name))


class RunnerEventChannel(E2ETestCase):
    EVENTS = lines(
        '{ "type": "suite", "event": "started", "test_count": 1 }',
        f'{{ "type": "test", "event": "started", "name": "{FORGER}" }}',
        f'{{ "type": "test", "name": "{FORGER}", "event": "ok" }}',
        '{ "type": "suite", "event": "ok", "passed": 1, "failed": 0, "ignored": 0, "measured": 0, '
        '"filtered_out": <N>, "exec_time": <T> }')

    def json_run(self, channel_value):
        """(standard output, what the channel got) of a JSON run of FORGER with VELK_EVENT_FD set
        to `channel_value` (None: not set; "{fd}": the channel's own descriptor)."""
        read_end, write_end = os.pipe()
        env = clean_env(**UNSTABLE_ENV)
        if channel_value is not None:
            env["VELK_EVENT_FD"] = channel_value.format(fd=write_end)
        with open(read_end, "rb") as channel:
            try:
                done = subprocess.run([binary(CI_FAULTS), *UNSTABLE, "--format", "json", "--exact",
                                       FORGER], env=env, pass_fds=(write_end,),
                                      stdout=subprocess.PIPE, timeout=60, check=True)
            finally:
                os.close(write_end)
            return [re.sub(rb'"filtered_out": \d+', b'"filtered_out": <N>', mask(data))
                    for data in (done.stdout, channel.read())]

    def test_the_events_go_to_the_channel_velk_ci_names_and_nowhere_else(self):
        self.assertEqual(self.json_run("{fd}"), [FORGED, self.EVENTS])

    def test_without_a_usable_channel_they_go_to_standard_output_as_ever(self):
        # Descriptor 1 is the runner's standard output, not a channel; "x" names none.
        as_ever = self.EVENTS.replace(self.EVENTS.splitlines(keepends=True)[2],
                                      FORGED + self.EVENTS.splitlines(keepends=True)[2])
        for value in (None, "x", "1"):
            with self.subTest(value=value):
                self.assertEqual(self.json_run(value), [as_ever, b""])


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
