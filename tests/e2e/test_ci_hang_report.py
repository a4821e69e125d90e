"""velk-ci asks a runner it is about to kill for a hung check what the check printed so far and
where its thread is stuck, and puts both in the timeout's report: the console block, the JUnit
system-out and system-err, and the HTML report."""

import os
import re
import tempfile
import unittest

from ci_harness import FAULT_SOURCE, STACK, run_ci
from harness import E2ETestCase, FAULTS, source_position
from report_readers import junit_cases, schema_diagnostics, xmllint_string

SANITIZED = bool(os.environ.get("VELK_SANITIZE"))

# Where faults::hangs waits: the frame of the check's own body in the stack.
SLEEP_LINE = source_position(FAULT_SOURCE, "std::this_thread::sleep_for(std::chrono::hours(1))")[1]


class HungCheckReport(E2ETestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.junit = os.path.join(cls.folder.name, "report.xml")
        cls.html = os.path.join(cls.folder.name, "report.html")
        # The time limit bounds the hang, velk-ci's wait for the answer bounds the rest.
        cls.result = run_ci("--timeout", "1", "--junit", cls.junit, "--html", cls.html,
                            runner=FAULTS, runner_args=["--exact", "faults::hangs"], timeout=60)
        with open(cls.junit, "rb") as document:
            cls.document = document.read()
        with open(cls.html, "rb") as report:
            cls.page = report.read().decode()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def block(self):
        out = self.result.stdout.decode()
        start = out.index("---- faults::hangs ----\n")
        return out[start:out.index("\n\n", start) + 1]

    def assertStackNamesTheCheck(self, text):
        stack = STACK.search(text)
        self.assertIsNotNone(stack, text)
        self.assertIn("std::this_thread::sleep_for", stack.group())
        self.assertRegex(stack.group(), rf"\n {{13}}at (?:.*/)?{re.escape(FAULT_SOURCE)}:"
                                        rf"{SLEEP_LINE}\n")

    def test_console_block_shows_the_output_then_the_stack_then_the_timeout(self):
        self.assertEqual((self.result.status, self.result.stderr), (1, b""))
        block = self.block()
        self.assertTrue(block.startswith("---- faults::hangs ----\nwaiting forever\n"), block)
        self.assertTrue(block.endswith("note: timed out after 1s\n"), block)
        if not SANITIZED:
            self.assertStackNamesTheCheck(block)

    def test_junit_carries_the_output_and_the_stack(self):
        self.assertEqual(schema_diagnostics(self.document), {})
        case = junit_cases(self.document)[1][0]
        self.assertEqual((case["name"], case["results"], case["system_out"]),
                         ("hangs", [("Error", "timeout", "timed out after 1s")],
                          "waiting forever\n"))
        if not SANITIZED:
            self.assertStackNamesTheCheck(
                xmllint_string(self.document, "//testcase[@name='hangs']/system-err") + "\n")

    def test_html_details_show_the_output(self):
        self.assertIn("waiting forever", self.page)
        if not SANITIZED:
            self.assertIn("std::this_thread::sleep_for", self.page)


if __name__ == "__main__":
    unittest.main()
