"""Checks declared with a fixture (VELK_CHECK_F): a fresh fixture made on the check's thread
before the body and destroyed after it, however the body ends; a fixture that cannot be made fails
its check."""

import re
import unittest

from harness import E2ETestCase, HINT, call_site, fault_report, run, source_position

RUNTIME = "velk-fixture-runtime"
SOURCE = "fixtures/runtime_suite.cpp"


def declared_at(name):
    path, line, _ = source_position(SOURCE, f'VELK_CHECK_F("{name}"')
    return f"{path}:{line}:1"


def assertion(thread, context, left, right):
    return fault_report(thread, call_site(SOURCE, context),
                        f"assertion `left == right` failed\n  left: {left}\n right: {right}")


class CheckFixtures(E2ETestCase):
    def test_each_check_gets_its_own_fixture_around_its_body(self):
        result = run(RUNTIME, "--test-threads", "1", "--show-output", "fixture::")
        listed = run(RUNTIME, "--list").stdout.decode().splitlines()[-1]
        total = sum(int(n) for n in re.findall(r"(\d+) (?:tests?|benchmarks?)", listed))
        self.assertOutput(result, (
            "\nrunning 6 tests\n"
            "test fixture::constructor_asserts ... FAILED\n"
            "test fixture::constructor_throws ... FAILED\n"
            "test fixture::expects_the_abort - should panic ... ok\n"
            "test fixture::fails ... FAILED\n"
            "test fixture::passes ... ok\n"
            "test fixture::throws ... FAILED\n"
            "\nsuccesses:\n"
            "\n---- fixture::expects_the_abort stdout ----\n"
            "fixture made\n" +
            assertion("fixture::expects_the_abort", "velk::assert_eq(counter.value, 3)", 1, 3) +
            "fixture destroyed\n"
            "\n---- fixture::passes stdout ----\n"
            "fixture made\nbody\nfixture destroyed\n"
            "\n\nsuccesses:\n    fixture::expects_the_abort\n    fixture::passes\n"
            "\nfailures:\n"
            "\n---- fixture::constructor_asserts stdout ----\n" +
            fault_report("fixture::constructor_asserts",
                         call_site(SOURCE, 'velk::assert_true(false, "the fixture'),
                         "assertion failed: the fixture could not be set up") + HINT +
            "\n---- fixture::constructor_throws stdout ----\n" +
            fault_report("fixture::constructor_throws",
                         declared_at("fixture::constructor_throws"), "no database") +
            "\n---- fixture::fails stdout ----\n"
            "fixture made\n" +
            assertion("fixture::fails", "velk::assert_eq(counter.value, 2)", 1, 2) +
            "fixture destroyed\n"
            "\n---- fixture::throws stdout ----\n"
            "fixture made\nfixture destroyed\n" +
            fault_report("fixture::throws", declared_at("fixture::throws"), "thrown by the body") +
            "\n\nfailures:\n    fixture::constructor_asserts\n    fixture::constructor_throws\n"
            "    fixture::fails\n    fixture::throws\n"
            f"\ntest result: FAILED. 2 passed; 4 failed; 0 ignored; 0 measured; {total - 6} "
            "filtered out; finished in <T>s\n\n"), status=101)


if __name__ == "__main__":
    unittest.main()
