"""The JUnit document as consumers read it: well-formed XML 1.0, valid against both published JUnit
schemas, and read back by junitparser to the names, results and output the checks produced."""

import os
import re
import unittest

from fixture_facts import (ESCAPE_NAME, OUTPUT, OUTPUT_FILTER, OUTPUT_PRINTS, SUITE_NAMES,
                           SUITE_RESULTS, WRONG_MESSAGE, but_passes_message, output_report,
                           suite_captured_output, suite_locations)
from harness import (HINT, E2ETestCase, FIXTURES, SELFTEST, UNSTABLE, UNSTABLE_ENV, clean_env,
                     lines, mask, run)
from report_readers import (SCHEMA_DIR, SCHEMAS, junit_cases, shortest_plain, xmllint,
                            xmllint_string)

NAME = "tests::patch_grid_uses_valid_convolution_extent"
ENV = clean_env(**UNSTABLE_ENV)
JUNIT = [*UNSTABLE, "--format", "junit"]

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>'
TAIL = "<system-out/><system-err/></testsuite></testsuites>\n"
HINT_CDATA = ("&#xA;<![CDATA[note: run with `VELK_BACKTRACE=1` environment variable to display a "
              "backtrace]]>")

FAILING = {name for name, _, word in SUITE_RESULTS if word == "FAILED"}
IGNORED = {name for name, _, word in SUITE_RESULTS if word.startswith("ignored")}


def junit_run(program, *args, **kwargs):
    return run(program, *JUNIT, *args, env=ENV, **kwargs)


def suite_head(failures, tests, skipped):
    return (DECLARATION + '<testsuites><testsuite name="test" package="test" id="0" errors="0" '
            f'failures="{failures}" tests="{tests}" skipped="{skipped}" >')


def report_cdata(thread, where, *message_lines, first=False):
    """A fault report as CDATA text: every line its own section, each line feed a reference,
    the empty first and last lines as empty sections."""
    return ("<![CDATA[]]>&#xA;<![CDATA[" + f"thread '{thread}' (<TID>) panicked at {where}:]]>" +
            "".join("&#xA;<![CDATA[" + line + "]]>" for line in message_lines) +
            (HINT_CDATA if first else "") + "&#xA;<![CDATA[]]>")


def testcase(classname, name, body=None):
    head = f'<testcase classname="{classname}" name="{name}" time="<T>"'
    return head + "/>" if body is None else head + ">" + body + "</testcase>"


def suite_testcases(show_output=False):
    """The fixture suite's testcase elements in registry order (one thread), times masked."""
    at = suite_locations()
    overflow = "attempt to multiply with overflow"
    out = lambda cdata: "<system-out>" + cdata + "</system-out>"
    failure = '<failure type="assert"/>'
    passing_output = {
        "prints_then_passes": out("<![CDATA[via cout]]>&#xA;<![CDATA[via cerr]]>&#xA;"
                                  "<![CDATA[via printf]]>&#xA;<![CDATA[]]>"),
        "should_abort": out(report_cdata("fixture::should_abort", at["fixture::should_abort"],
                                         "boom")),
        "should_abort_overflow": out(report_cdata("fixture::should_abort_overflow",
                                                  at["fixture::should_abort_overflow"], overflow)),
        "child_thread_prints": out("<![CDATA[from child thread]]>&#xA;<![CDATA[]]>"),
    }

    def ok(name):
        return testcase("fixture", name, passing_output.get(name) if show_output else None)

    return "".join([
        ok("passes"),
        ok("prints_then_passes"),
        testcase("fixture", "fails_equality", failure + out(report_cdata(
            "fixture::fails_equality", at["fixture::fails_equality"],
            "assertion `left == right` failed", "  left: 4", " right: 5", first=True))),
        testcase("fixture", "fails_with_message", failure + out(report_cdata(
            "fixture::fails_with_message", at["fixture::fails_with_message"],
            "assertion `left == right` failed: sums differ", "  left: 4", " right: 5"))),
        testcase("fixture", "divides_by_zero", failure + out(report_cdata(
            "fixture::divides_by_zero", at["fixture::divides_by_zero"],
            "attempt to divide by zero"))),
        testcase("fixture", "power_overflows", failure + out(report_cdata(
            "fixture::power_overflows", at["fixture::power_overflows"], overflow))),
        testcase("fixture", "returns_status_one", failure + out(report_cdata(
            "fixture::returns_status_one", at["fixture::returns_status_one"],
            "the test returned a termination value with a non-zero status code (1) which "
            "indicates a failure"))),
        # fixture::ignored and fixture::ignored_slow: no element, only the counts.
        ok("should_abort"),
        ok("should_abort_overflow"),
        # Line feeds and quotes of the message as character and entity references.
        testcase("fixture", "should_abort_wrong_message",
                 '<failure message="panic did not contain expected string&#xA;      panic '
                 'message: &quot;attempt to multiply with overflow&quot;&#xA; expected '
                 'substring: &quot;zero&quot;" type="assert"/>' + out(report_cdata(
                     "fixture::should_abort_wrong_message",
                     at["fixture::should_abort_wrong_message"], overflow))),
        testcase("fixture", "should_abort_but_passes",
                 f'<failure message="{but_passes_message()}" type="assert"/>'),
        ok("child_thread_prints"),
        testcase("fixture", "invalid_utf8_then_fails", failure + out(
            "<![CDATA[a\ufffdb]]>&#xA;&#xA;<![CDATA[thread 'fixture::invalid_utf8_then_fails' "
            f"(<TID>) panicked at {at['fixture::invalid_utf8_then_fails']}:]]>&#xA;"
            "<![CDATA[after invalid bytes]]>&#xA;<![CDATA[]]>")),
        ok("sleeps_150ms"),
        testcase("integration", "fixture::integration_passes"),
        # The quotes and the tab as references; ESC, which XML 1.0 cannot hold, as U+FFFD.
        testcase("fixture", 'escape &quot;q&quot; \\&#x9;\ufffd \u00e9/'),
        testcase("src/lib.cpp", "SiglipVisionConfig (line 12)"),
        ok("bench_sum"),
    ])


def expected_case_names():
    """(classname, name) by check name, for every check that gets an element."""
    names = {}
    for name in SUITE_NAMES:
        if name in IGNORED:
            continue
        if name == "fixture::integration_passes":
            names[name] = ("integration", name)
        elif name.startswith("src/"):
            names[name] = ("src/lib.cpp", "SiglipVisionConfig (line 12)")
        else:
            names[name] = ("fixture", name.split("::", 1)[1])
    # What XML can hold of the name: everything but ESC.
    names[ESCAPE_NAME] = ("fixture", 'escape "q" \\\t\ufffd \u00e9/')
    return names


class JunitTestCase(E2ETestCase):
    def assertReadableJunit(self, document: bytes):
        """One line, well-formed XML 1.0, valid against both schemas; every time attribute in
        the shortest-float form. Returns junitparser's suites and cases."""
        self.assertTrue(document.endswith(b"\n"))
        self.assertEqual(document.count(b"\n"), 1, "the document is a single line")
        status, diagnostics = xmllint(document)
        self.assertEqual(status, 0, diagnostics)
        for schema in SCHEMAS:
            with self.subTest(schema=schema):
                status, diagnostics = xmllint(document, "--schema",
                                              os.path.join(SCHEMA_DIR, schema))
                self.assertEqual(status, 0, diagnostics)
        for text in re.findall(rb' time="([^"]*)"', document):
            self.assertEqual(text.decode(), shortest_plain(float(text)))
        return junit_cases(document)

    def assertSuiteCases(self, cases, captured, show_output=False):
        """Each fixture suite case read back: names by kind, failure types and messages, and the
        captured output exactly as the check printed it (thread ids masked)."""
        names = expected_case_names()
        by_name = {(c["classname"], c["name"]): c for c in cases}
        self.assertEqual(sorted(by_name), sorted(names.values()))
        for check, key in names.items():
            case = by_name[key]
            with self.subTest(check=check):
                if check == "fixture::should_abort_wrong_message":
                    results = [("Failure", "assert", WRONG_MESSAGE)]
                elif check == "fixture::should_abort_but_passes":
                    results = [("Failure", "assert", but_passes_message())]
                elif check in FAILING:
                    results = [("Failure", "assert", None)]
                else:
                    results = []
                self.assertEqual(case["results"], results)
                shown = (check in FAILING or show_output) and check in captured
                expected_out = captured[check] if shown else None
                actual_out = case["system_out"]
                if actual_out is not None:
                    actual_out = mask(actual_out.encode()).decode()
                self.assertEqual(actual_out, expected_out)


class SelfTestDocument(JunitTestCase):
    def test_plain_run_is_the_one_line_document(self):
        for threads in ("1", "2"):
            with self.subTest(threads=threads):
                result = junit_run(SELFTEST, "--test-threads", threads)
                self.assertEqual(
                    result.stdout.decode(),
                    '<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" '
                    'package="test" id="0" errors="0" failures="0" tests="1" skipped="0" >'
                    '<testcase classname="tests" name="patch_grid_uses_valid_convolution_extent" '
                    'time="0"/><system-out/><system-err/></testsuite></testsuites>\n')
                self.assertEqual((result.stderr, result.status), (b"", 0))
                suites, cases = self.assertReadableJunit(result.stdout)
                self.assertEqual([(s.name, s.tests, s.failures, s.errors, s.skipped)
                                  for s in suites], [("test", 1, 0, 0, 0)])
                self.assertEqual(cases, [{"classname": "tests",
                                          "name": "patch_grid_uses_valid_convolution_extent",
                                          "time": 0.0, "results": [], "system_out": None}])

    def test_report_time_puts_the_measured_seconds_in_time(self):
        result = junit_run(SELFTEST, "--report-time")
        self.assertOutput(result, suite_head(0, 1, 0) + testcase(
            "tests", "patch_grid_uses_valid_convolution_extent") + TAIL)
        self.assertReadableJunit(result.stdout)

    def test_no_selected_check(self):
        result = junit_run(SELFTEST, "no_such_check")
        self.assertOutput(result, suite_head(0, 0, 0) + TAIL)
        self.assertReadableJunit(result.stdout)

    def test_listing_is_the_plain_listing(self):
        self.assertOutput(junit_run(SELFTEST, "--list"),
                          lines(f"{NAME}: test", "", "1 test, 0 benchmarks"))


class FixtureDocument(JunitTestCase):
    def test_one_thread(self):
        result = junit_run(FIXTURES, "--test-threads", "1")
        self.assertOutput(result, suite_head(8, 20, 2) + suite_testcases() + TAIL, status=101)
        self.assertEqual(re.findall(rb' time="([^"]*)"', result.stdout), [b"0"] * 18)
        suites, cases = self.assertReadableJunit(result.stdout)
        self.assertEqual([(s.tests, s.failures, s.errors, s.skipped) for s in suites],
                         [(20, 8, 0, 2)])
        self.assertSuiteCases(cases, suite_captured_output())

    def test_one_thread_show_output(self):
        result = junit_run(FIXTURES, "--test-threads", "1", "--show-output")
        self.assertOutput(result, suite_head(8, 20, 2) + suite_testcases(show_output=True) + TAIL,
                          status=101)
        _, cases = self.assertReadableJunit(result.stdout)
        self.assertSuiteCases(cases, suite_captured_output(), show_output=True)

    def test_two_threads(self):
        for show_output in (False, True):
            with self.subTest(show_output=show_output):
                result = junit_run(FIXTURES, "--test-threads", "2",
                                   *(["--show-output"] if show_output else []))
                self.assertEqual((result.stderr, result.status), (b"", 101))
                suites, cases = self.assertReadableJunit(result.stdout)
                self.assertEqual([(s.tests, s.failures, s.skipped) for s in suites],
                                 [(20, 8, 2)])
                # Which report is the process's first, and so carries the hint, depends on
                # timing: exactly one does.
                outputs = [c["system_out"] or "" for c in cases]
                self.assertEqual(sum(o.count(HINT) for o in outputs), 1)
                for case in cases:
                    if case["system_out"]:
                        case["system_out"] = case["system_out"].replace(HINT, "")
                self.assertSuiteCases(cases, suite_captured_output(first_fault=None),
                                      show_output=show_output)

    def test_no_capture(self):
        # Checks that print would write into the middle of the document, between the
        # declaration and the rest; they are left out so that the document stays readable.
        result = junit_run(FIXTURES, "--test-threads", "1", "--no-capture",
                           "--skip", "prints_then_passes", "--skip", "child_thread_prints",
                           "--skip", "invalid_utf8_then_fails")
        self.assertEqual(result.status, 101)
        suites, cases = self.assertReadableJunit(result.stdout)
        self.assertEqual([(s.tests, s.failures, s.skipped) for s in suites], [(17, 7, 2)])
        self.assertNotIn(b"<system-out><", result.stdout)
        self.assertEqual([c["system_out"] for c in cases], [None] * 15)
        self.assertIn(b"panicked at", result.stderr)

    def test_ensure_time(self):
        result = junit_run(FIXTURES, "--test-threads", "1", "--ensure-time")
        self.assertEqual(result.status, 101)
        suites, cases = self.assertReadableJunit(result.stdout)
        self.assertEqual([(s.tests, s.failures, s.skipped) for s in suites], [(20, 9, 2)])
        sleeps = next(c for c in cases if c["name"] == "sleeps_150ms")
        self.assertEqual(sleeps["results"], [("Failure", "timeout", None)])
        self.assertIsNone(sleeps["system_out"])
        self.assertGreaterEqual(sleeps["time"], 0.1)
        self.assertIn(b'<failure type="timeout"/></testcase>', result.stdout)
        self.assertGreater(sum(1 for c in cases if c["time"] > 0), 0)

    def test_bench(self):
        result = junit_run(FIXTURES, "--test-threads", "1", "--bench")
        bench = '<testcase classname="benchmark::fixture" name="bench_sum" time="<T>" />'
        self.assertOutput(result, suite_head(0, 20, 19) + bench + TAIL)
        suites, cases = self.assertReadableJunit(result.stdout)
        self.assertEqual([(s.tests, s.failures, s.skipped) for s in suites], [(20, 0, 19)])
        self.assertEqual([(c["classname"], c["name"], c["results"]) for c in cases],
                         [("benchmark::fixture", "bench_sum", [])])
        self.assertGreater(cases[0]["time"], 0)


class ChecksTheRunAdjusts(JunitTestCase):
    # The ignored modes clear an ignored check's flag and a benchmark run fills benchmark names:
    # the run keeps its own copy of those entries, and each case still reads its names.
    def test_cases_of_adjusted_checks(self):
        ignored_cases = testcase("fixture", "ignored") + testcase("fixture", "ignored_slow")
        bench = '<testcase classname="benchmark::fixture" name="bench_sum" time="<T>" />'
        examples = [
            (["--include-ignored", "fixture::ignored"], suite_head(0, 2, 0) + ignored_cases),
            (["--ignored"], suite_head(0, 2, 0) + ignored_cases),
            (["--bench", "--test", "--exact", "fixture::bench_sum", "fixture::passes"],
             suite_head(0, 2, 0) + testcase("fixture", "passes") + bench),
        ]
        for args, document in examples:
            with self.subTest(args=args):
                result = junit_run(FIXTURES, "--test-threads", "1", *args)
                self.assertOutput(result, document + TAIL)
                self.assertReadableJunit(result.stdout)


class CapturedOutputReadBack(JunitTestCase):
    # What an XML reader returns for what each output check printed. Characters that XML 1.0
    # cannot hold (ESC, 0x01, form feed) come back as U+FFFD; 0x7F is allowed and stays. Carriage
    # returns come back as they were printed, and so does a "<![CDATA[" of the output itself
    # right before a line feed.
    READ_BACK = {
        "output::cdata_end": "a]]>b\n]]>]]>",
        "output::processing_instruction": '<?xml version="1.0"?>\n<<??',
        "output::line_feeds": "\nfirst\n\n\nlast\n",
        "output::control_bytes": "\ufffd[31mred\ufffd[0m \ufffd|\x7f|\ufffd",
        "output::invalid_utf8": "x\ufffdy\ufffd(z\ufffd\ufffd\ufffd.\ufffd",
        "output::markup": "<b>&amp;</b> \"q\" 'a'\t\u00e9 \U0001F642",
        "output::carriage_return": "a\r\nb\rc",
        "output::cdata_open_then_line_feed": "x<![CDATA[\ny",
    }

    def test_output_reads_back_as_printed(self):
        result = junit_run(OUTPUT, "--test-threads", "1", OUTPUT_FILTER)
        self.assertEqual(result.status, 101)
        suites, cases = self.assertReadableJunit(result.stdout)
        self.assertEqual([(s.tests, s.failures) for s in suites],
                         [(len(OUTPUT_PRINTS), len(OUTPUT_PRINTS))])
        self.assertEqual([c["name"] for c in cases],
                         [name.split("::")[1] for name, _ in OUTPUT_PRINTS])
        for index, (case, (name, _)) in enumerate(zip(cases, OUTPUT_PRINTS)):
            with self.subTest(name=name):
                expected = self.READ_BACK[name] + output_report(name, first=index == 0)
                # junitparser reads with Python's expat; xmllint with libxml2.
                self.assertEqual(mask(case["system_out"].encode()).decode(), expected)
                libxml2_text = xmllint_string(result.stdout,
                                              f"//testcase[{index + 1}]/system-out")
                self.assertEqual(mask(libxml2_text.encode()).decode(), expected)

    def test_cdata_sections_by_the_rule(self):
        document = mask(junit_run(OUTPUT, "--test-threads", "1", OUTPUT_FILTER).stdout).decode()
        for piece in (
                "<system-out><![CDATA[a]]]]><![CDATA[>b]]>&#xA;<![CDATA[]]]]><![CDATA[>]]]]>"
                "<![CDATA[>]]>&#xA;<![CDATA[thread 'output::cdata_end'",
                "<system-out><![CDATA[<]]><![CDATA[?xml version=\"1.0\"?>]]>&#xA;<![CDATA[<<]]>"
                "<![CDATA[??]]>&#xA;<![CDATA[thread",
                "<system-out><![CDATA[]]>&#xA;<![CDATA[first]]>&#xA;&#xA;&#xA;<![CDATA[last]]>"
                "&#xA;&#xA;<![CDATA[thread",
                # Carriage returns as references, like line feeds.
                "<system-out><![CDATA[a]]>&#xD;&#xA;<![CDATA[b]]>&#xD;<![CDATA[c]]>&#xA;"
                "<![CDATA[thread",
                # The printed "<![CDATA[" stays text inside a section of its own.
                "<system-out><![CDATA[x<![CDATA[]]>&#xA;<![CDATA[y]]>&#xA;<![CDATA[thread"):
            with self.subTest(piece=piece):
                self.assertIn(piece, document)

    def test_time_limit_exceeded_keeps_its_output_out(self):
        result = junit_run(OUTPUT, "--test-threads", "1", "--ensure-time", "timing::", "ignored::")
        self.assertOutput(result, suite_head(1, 2, 1) + testcase(
            "timing", "prints_then_sleeps_150ms", '<failure type="timeout"/>') + TAIL, status=101)
        suites, cases = self.assertReadableJunit(result.stdout)
        self.assertEqual([(s.tests, s.failures, s.skipped) for s in suites], [(2, 1, 1)])
        self.assertEqual([(c["name"], c["results"], c["system_out"]) for c in cases],
                         [("prints_then_sleeps_150ms", [("Failure", "timeout", None)], None)])


if __name__ == "__main__":
    unittest.main()
