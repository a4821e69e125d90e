"""A standard output that cannot be written ends a run or a listing with one error line on
standard error and status 101."""

import os
import unittest

from harness import ANY, E2ETestCase, FIXTURES, SELFTEST, fault_report, run

# How the error itself is shown (its debug form) is the implementation's choice.
RUN_ERROR = f"error: io error when running tests: {ANY}\n"
LIST_ERROR = f"error: io error when listing tests: {ANY}\n"


def run_to_full_device(*args):
    with open("/dev/full", "wb") as full:
        return run(*args, stdout=full)


def run_to_closed_pipe(*args):
    """Standard output is a pipe whose read end is already closed, as with `| head -0`."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        return run(*args, stdout=write_end)
    finally:
        os.close(write_end)


class OutputErrors(E2ETestCase):
    def test_run_and_listing_to_a_full_device(self):
        cases = [
            ((SELFTEST,), RUN_ERROR),
            ((FIXTURES, "--test-threads", "1"), RUN_ERROR),
            ((FIXTURES, "-q"), RUN_ERROR),
            ((SELFTEST, "--list"), LIST_ERROR),
            ((SELFTEST, "--list", "-q"), LIST_ERROR),
        ]
        for args, error in cases:
            with self.subTest(args=args):
                self.assertOutputLike(run_to_full_device(*args), stderr=error, status=101)

    def test_run_and_listing_to_a_closed_pipe(self):
        # The process must not die of the broken pipe: it reports the write error.
        for args, error in (((SELFTEST, "--list"), LIST_ERROR), ((SELFTEST,), RUN_ERROR),
                            ((FIXTURES, "--list"), LIST_ERROR)):
            with self.subTest(args=args):
                self.assertOutputLike(run_to_closed_pipe(*args), stderr=error, status=101)

    def test_nothing_selected_still_writes_the_header(self):
        # Even an empty run writes its header first, and fails with it.
        self.assertOutputLike(run_to_full_device(SELFTEST, "no_such_check"), stderr=RUN_ERROR,
                              status=101)

    def test_usage_text_that_cannot_be_written_is_a_fault_of_the_main_thread(self):
        self.assertOutputLike(run_to_full_device(SELFTEST, "--help"),
                              stderr=fault_report("main", ANY, ANY, hint=True), status=101)

    def test_a_compact_listing_of_nothing_writes_nothing_and_succeeds(self):
        self.assertOutput(run_to_full_device(SELFTEST, "--list", "-q", "no_such_check"))


if __name__ == "__main__":
    unittest.main()
