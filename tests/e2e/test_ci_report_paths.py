"""velk-ci writes its reports through the paths it is given: a symbolic link keeps pointing at
its target, which gets the report; a FIFO's reader gets the report; a device gets written to and
stays a device. Only a regular file is replaced whole."""

import json
import os
import stat
import subprocess
import tempfile
import unittest

from ci_harness import run_ci
from harness import E2ETestCase, FIXTURES, clean_env
from report_readers import junit_cases

PASSING = ["--exact", "fixture::passes"]


def read_junit(data):
    cases = junit_cases(data)[1]
    return [(case["classname"], case["name"], case["results"]) for case in cases]


def read_html(data):
    return data.startswith(b"<!DOCTYPE html>") and b"fixture::passes" in data


def read_trace(data):
    names = [event.get("name") for event in json.loads(data)["traceEvents"]]
    return "fixture::passes" in names


# How each report reaches its path, what velk-ci calls it in an error, and how the test knows
# that the whole report arrived.
REPORTS = [
    ("--junit", "the JUnit document",
     lambda data: read_junit(data) == [("fixture", "passes", [])]),
    ("XML_OUTPUT_FILE", "the JUnit document",
     lambda data: read_junit(data) == [("fixture", "passes", [])]),
    ("--html", "the HTML report", read_html),
    ("--trace", "the trace", read_trace),
]


def run_with_report(option, path, timeout=60):
    if option.startswith("--"):
        return run_ci(option, path, runner=FIXTURES, runner_args=PASSING, timeout=timeout)
    return run_ci(runner=FIXTURES, runner_args=PASSING, env=clean_env(**{option: path}),
                  timeout=timeout)


def char_device(folder):
    """A device that refuses every write for want of space: a private copy of /dev/full where
    the test may make one (so that nothing outside the test's folder is at stake), else
    /dev/full itself."""
    node = os.path.join(folder, "full")
    try:
        os.mknod(node, stat.S_IFCHR | 0o666, os.makedev(1, 7))
        return node
    except PermissionError:
        return "/dev/full"


class ReportPaths(E2ETestCase):
    def test_a_symbolic_link_keeps_pointing_at_its_target_which_gets_the_report(self):
        for option, _, complete in REPORTS:
            with self.subTest(option=option), tempfile.TemporaryDirectory() as folder:
                links = os.path.join(folder, "links")
                targets = os.path.join(folder, "targets")
                os.mkdir(links)
                os.mkdir(targets)
                target = os.path.join(targets, "report")
                with open(target, "wb") as old:
                    old.write(b"the old report")
                link = os.path.join(links, "report")
                os.symlink("../targets/report", link)
                result = run_with_report(option, link)
                self.assertEqual((result.status, result.stderr), (0, b""))
                self.assertEqual(os.readlink(link), "../targets/report")
                with open(target, "rb") as report:
                    self.assertTrue(complete(report.read()))
                # Nothing is left beside the link or the target.
                self.assertEqual((os.listdir(links), os.listdir(targets)), (["report"], ["report"]))

    def test_a_fifo_stays_and_its_reader_gets_the_whole_report(self):
        for option, _, complete in REPORTS:
            with self.subTest(option=option), tempfile.TemporaryDirectory() as folder:
                fifo = os.path.join(folder, "report")
                os.mkfifo(fifo)
                reader = subprocess.Popen(["cat", fifo], stdout=subprocess.PIPE)
                try:
                    result = run_with_report(option, fifo)
                    received = reader.communicate(timeout=10)[0]
                finally:
                    reader.kill()
                    reader.wait()
                self.assertEqual((result.status, result.stderr), (0, b""))
                self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
                self.assertTrue(complete(received))

    def test_a_device_is_written_to_and_its_error_is_reported(self):
        for option, what, _ in REPORTS:
            with self.subTest(option=option), tempfile.TemporaryDirectory() as folder:
                device = char_device(folder)
                result = run_with_report(option, device)
                self.assertEqual(result.status, 2)
                self.assertEqual(result.stderr.decode(),
                                 f"error: cannot write {what} to {device}: "
                                 "No space left on device\n"
                                 "error: the checks passed, but velk-ci ends with status 2 "
                                 "because a report could not be written (see above)\n")
                self.assertTrue(stat.S_ISCHR(os.lstat(device).st_mode))
                self.assertFalse(os.path.exists(device + ".partial"))


if __name__ == "__main__":
    unittest.main()
