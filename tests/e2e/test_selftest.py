"""The self-test executable as its users meet it: the passing run and its listing."""

import unittest

from harness import E2ETestCase, SELFTEST, lines, run

NAME = "tests::patch_grid_uses_valid_convolution_extent"


class SelfTestRun(E2ETestCase):
    def test_passing_run_in_the_default_format(self):
        for threads in ("1", "2"):
            with self.subTest(threads=threads):
                self.assertOutput(
                    run(SELFTEST, "--test-threads", threads),
                    lines("", "running 1 test", f"test {NAME} ... ok", "",
                          "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; "
                          "0 filtered out; finished in <T>s", ""))

    def test_listing(self):
        self.assertOutput(run(SELFTEST, "--list"), lines(f"{NAME}: test", "", "1 test, 0 benchmarks"))


if __name__ == "__main__":
    unittest.main()
