"""Checks declared with VELK_CHECK in several source files, run by velk::main."""

import os
import unittest

from harness import E2ETestCase, SOURCE_DIR, UNSTABLE, UNSTABLE_ENV, clean_env, lines, run

DECLARED = "velk-declared-checks"
PARSER = "fixtures/declared/parser_checks.cpp"
SHAPE = "fixtures/declared/shape_checks.cpp"


class DeclaredChecks(E2ETestCase):
    def test_files_form_one_registry_in_name_order(self):
        self.assertOutput(run(DECLARED, "--list"), lines(
            "parser::accepts_empty: test",
            "parser::rejects_bad: test",
            "parser::returns_status_one: test",
            "parser::slow_case: test",
            "shape::area: test",
            "shape::bench_area: benchmark",
            "",
            "5 tests, 1 benchmark"))

    def test_listing_shows_where_each_check_is_declared(self):
        def discovered(kind, name, ignore, message, path, line):
            return (f'{{ "type": "{kind}", "event": "discovered", "name": "{name}", '
                    f'"ignore": {ignore}, "ignore_message": "{message}", "source_path": "{path}", '
                    f'"start_line": {line}, "start_col": 1, "end_line": {line}, "end_col": 1 }}')
        self.assertOutput(
            run(DECLARED, *UNSTABLE, "--list", "--format", "json", env=clean_env(**UNSTABLE_ENV)),
            lines('{ "type": "suite", "event": "discovery" }',
                  discovered("test", "parser::accepts_empty", "false", "", PARSER, 10),
                  discovered("test", "parser::rejects_bad", "false", "", PARSER, 8),
                  discovered("test", "parser::returns_status_one", "false", "", PARSER, 15),
                  discovered("test", "parser::slow_case", "true", "slow", PARSER, 12),
                  discovered("test", "shape::area", "false", "", SHAPE, 5),
                  discovered("benchmark", "shape::bench_area", "false", "", SHAPE, 7),
                  '{ "type": "suite", "event": "completed", "tests": 5, "benchmarks": 1, '
                  '"total": 6, "ignored": 1 }'))

    def test_modifiers_and_bodies_behave_as_registered(self):
        result = run(DECLARED, "--test-threads", "1", "-q")
        self.assertEqual(result.status, 101)
        out = result.stdout.decode()
        self.assertIn("parser::returns_status_one --- FAILED", out)
        self.assertIn("shape::area --- FAILED", out)
        self.assertIn("assertion `left < right` failed\n  left: 12\n right: 12", out)
        self.assertIn("the test returned a termination value with a non-zero status code (1)", out)
        self.assertIn("test result: FAILED. 3 passed; 2 failed; 1 ignored; 0 measured; "
                      "0 filtered out", out)

    def test_a_duplicate_name_is_refused_at_start(self):
        for args in ((), ("--list",), ("--help",)):
            with self.subTest(args=args):
                self.assertOutput(
                    run("velk-declared-duplicate", *args),
                    stderr="error: two checks are named dup::same_name: declared at "
                           "fixtures/declared/duplicate_a.cpp:5 and at "
                           "fixtures/declared/duplicate_b.cpp:3\n",
                    status=101)

    def test_a_name_that_is_not_utf8_is_refused_at_start(self):
        # Declared, and registered by hand at run time: each is refused where it is declared,
        # before the command line is read.
        cases = [
            ("velk-declared-bad-name", "fixtures/declared/bad_name.cpp",
             'VELK_CHECK("bad::byte_', '"bad::byte_\\xFF"'),
            ("velk-fixture-bad-name", "fixtures/bad_name_registry.cpp",
             "velk::check(bad_name", '"hand::byte_\\xFE"'),
        ]
        for program, path, declaration, shown in cases:
            where = f"{path}:{source_line_number(path, declaration)}"
            for args in ((), ("--list",), ("--help",), ("--exact", "bad")):
                with self.subTest(program=program, args=args):
                    self.assertOutput(
                        run(program, *args),
                        stderr=f"error: the check declared at {where} is named {shown}, which "
                               "is not valid UTF-8\n",
                        status=101)


def source_line_number(path, text):
    with open(os.path.join(SOURCE_DIR, path), encoding="utf-8", errors="surrogateescape") as source:
        numbers = [number for number, line in enumerate(source, start=1) if text in line]
    if len(numbers) != 1:
        raise AssertionError(f"{text!r} is on {len(numbers)} lines of {path}")
    return numbers[0]


if __name__ == "__main__":
    unittest.main()
