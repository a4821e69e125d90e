"""Tables of cases (VELK_CHECK_CASES): one check per row, named after the row, that runs, lists,
filters, shards and is discovered by CTest like any check; a bad row fails only itself."""

import re
import unittest

from ci_harness import binary, run_ci
from discovery import ctest_verdicts
from harness import (E2ETestCase, HINT, UNSTABLE, UNSTABLE_ENV, call_site, clean_env,
                     fault_report, lines, run, source_position)
from report_readers import junit_cases

RUNTIME = "velk-fixture-runtime"
SOURCE = "fixtures/runtime_suite.cpp"
ROWS = ["cases::dates::first", "cases::dates::last", "cases::dates::zero",
        "cases::skipping::[0]", "cases::skipping::[1]", "cases::skipping::[2]",
        "cases::squares::[0]", "cases::squares::[1]", "cases::squares::[2]"]
# What each row ends in, as the pretty report says it.
RESULTS = ["ok", "FAILED", "ok", "ok", "ignored, only the first", "ignored, only the first", "ok",
           "ok", "FAILED"]


def total_checks():
    listed = run(RUNTIME, "--list").stdout.decode().splitlines()[-1]
    return sum(int(count) for count in re.findall(r"(\d+) (?:tests?|benchmarks?)", listed))


def dates_report(hint=True):
    return ("day 31\n" + fault_report(
        "cases::dates::last", call_site(SOURCE, "velk::assert_eq(valid_day(row.day), row.valid)"),
        "assertion `left == right` failed\n  left: false\n right: true") + (HINT if hint else ""))


def squares_report(hint=False):
    return fault_report(
        "cases::squares::[2]", call_site(SOURCE, "velk::assert_eq(root * root, square)"),
        "assertion `left == right` failed\n  left: 16\n right: 10") + (HINT if hint else "")


FAILURES = ("\nfailures:\n\n---- cases::dates::last stdout ----\n" + dates_report() +
            "\n---- cases::squares::[2] stdout ----\n" + squares_report() +
            "\n\nfailures:\n    cases::dates::last\n    cases::squares::[2]\n")


class TablesOfCases(E2ETestCase):
    def test_each_row_is_a_check_of_its_own(self):
        result = run(RUNTIME, "--test-threads", "1", "cases::")
        self.assertOutput(result, lines(
            "", "running 9 tests",
            *(f"test {name} ... {word}" for name, word in zip(ROWS, RESULTS)),
        ).decode() + FAILURES +
            f"\ntest result: FAILED. 5 passed; 2 failed; 2 ignored; 0 measured; "
            f"{total_checks() - 9} filtered out; finished in <T>s\n\n", status=101)

    def test_rows_are_listed_where_their_table_is_declared(self):
        path, line, column = source_position(SOURCE, 'VELK_CHECK_CASES("cases::dates"',
                                             "VELK_CHECK_CASES(")
        result = run(RUNTIME, *UNSTABLE, "--list", "--format", "json", "cases::dates",
                     env=clean_env(**UNSTABLE_ENV))
        self.assertOutput(result, lines(
            '{ "type": "suite", "event": "discovery" }',
            *(f'{{ "type": "test", "event": "discovered", "name": "{name}", "ignore": false, '
              f'"ignore_message": "", "source_path": "{path}", "start_line": {line}, '
              f'"start_col": {column}, "end_line": {line}, "end_col": {column} }}'
              for name in ROWS[:3]),
            '{ "type": "suite", "event": "completed", "tests": 3, "benchmarks": 0, '
            '"total": 3, "ignored": 0 }'))

    def test_a_row_runs_alone_by_its_exact_name(self):
        self.assertOutput(run(RUNTIME, "--format", "terse", "--exact", "cases::squares::[2]"),
                          "\nrunning 1 test\ncases::squares::[2] --- FAILED\n\nfailures:\n\n"
                          "---- cases::squares::[2] stdout ----\n"
                          + squares_report(hint=True) +
                          "\n\nfailures:\n    cases::squares::[2]\n\ntest result: FAILED. "
                          f"0 passed; 1 failed; 0 ignored; 0 measured; {total_checks() - 1} "
                          "filtered out; finished in <T>s\n\n", status=101)

    def test_json_and_junit_report_each_row(self):
        json = run(RUNTIME, *UNSTABLE, "--format", "json", "--test-threads", "1", "--exact",
                   "cases::squares::[1]", "cases::skipping::[2]", env=clean_env(**UNSTABLE_ENV))
        self.assertOutput(json, lines(
            '{ "type": "suite", "event": "started", "test_count": 2 }',
            '{ "type": "test", "event": "started", "name": "cases::skipping::[2]" }',
            '{ "type": "test", "name": "cases::skipping::[2]", "event": "ignored", '
            '"message": "only the first" }',
            '{ "type": "test", "event": "started", "name": "cases::squares::[1]" }',
            '{ "type": "test", "name": "cases::squares::[1]", "event": "ok" }',
            '{ "type": "suite", "event": "ok", "passed": 1, "failed": 0, "ignored": 1, '
            f'"measured": 0, "filtered_out": {total_checks() - 2}, "exec_time": <T> }}'))
        junit = run(RUNTIME, *UNSTABLE, "--format", "junit", "--test-threads", "1",
                    "cases::squares", env=clean_env(**UNSTABLE_ENV))
        _, cases = junit_cases(junit.stdout)
        self.assertEqual([(c["classname"], c["name"], [r[0] for r in c["results"]]) for c in cases],
                         [("cases::squares", "[0]", []), ("cases::squares", "[1]", []),
                          ("cases::squares", "[2]", ["Failure"])])

    def test_rows_that_share_a_name_are_refused_at_start(self):
        path = "fixtures/declared/duplicate_rows.cpp"
        _, check_line, _ = source_position(path, 'VELK_CHECK("rows::other")')
        _, table_line, _ = source_position(path, "VELK_CHECK_CASES(")
        self.assertOutput(run("velk-declared-duplicate-rows"), stderr=lines(
            f"error: two checks are named rows::other: declared at {path}:{check_line} and at "
            f"{path}:{table_line}",
            f"error: two checks are named rows::same: declared at {path}:{table_line} and at "
            f"{path}:{table_line}"), status=101)


class TypedChecks(E2ETestCase):
    def test_each_type_is_a_check_named_after_it(self):
        result = run(RUNTIME, "--test-threads", "1", "types::")
        self.assertOutput(result, lines(
            "", "running 4 tests",
            "test types::push<std::deque<int>> ... ok",
            "test types::push<std::vector<int>> ... ok",
            "test types::wide<int> ... FAILED",
            "test types::wide<long long int> ... ok",
            "", "failures:", "",
            "---- types::wide<int> stdout ----").decode() +
            fault_report("types::wide<int>",
                         call_site(SOURCE, "velk::assert_eq(sizeof(T), std::size_t{8})"),
                         "assertion `left == right` failed\n  left: 4\n right: 8", hint=True) +
            "\n\nfailures:\n    types::wide<int>\n\ntest result: FAILED. 3 passed; 1 failed; "
            f"0 ignored; 0 measured; {total_checks() - 4} filtered out; finished in <T>s\n\n",
            status=101)


class UnderVelkCiAndCTest(E2ETestCase):
    def test_velk_ci_shards_rows_like_checks(self):
        seen = []
        for shard in ("0/2", "1/2"):
            result = run_ci("--shard", shard, runner=RUNTIME, runner_args=["cases::"])
            self.assertEqual(result.status, 1)
            seen += re.findall(r"^check (\S+) \.\.\. (\w+)", result.stdout.decode(), re.M)
        self.assertEqual(sorted(seen), sorted(zip(ROWS, [w.split(",")[0] for w in RESULTS])))

    def test_ctest_runs_each_row_as_a_test(self):
        self.assertEqual(ctest_verdicts(binary(RUNTIME), "^cases::"), list(zip(
            ROWS, ["Passed", "Failed", "Passed", "Passed", "Skipped", "Skipped", "Passed",
                   "Passed", "Failed"])))


if __name__ == "__main__":
    unittest.main()
