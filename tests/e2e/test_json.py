"""The JSON event stream as tools read it: exact lines wherever the run is deterministic, every line
read back by jq, and every float checked against the shortest round-trip digits."""

import re
import unittest

from fixture_facts import (ESCAPE_NAME, OUTPUT, OUTPUT_FILTER, OUTPUT_PRINTS, OUTPUT_SOURCE,
                           SUITE_NAMES, WRONG_MESSAGE, but_passes_message, output_report,
                           registered_at, suite_captured_output, suite_fault_reports,
                           suite_locations)
from harness import (E2ETestCase, FIXTURES, SELFTEST, UNSTABLE, UNSTABLE_ENV, call_site, clean_env,
                     lines, mask, run)
from report_readers import float_texts, jq_values, shortest_plain

NAME = "tests::patch_grid_uses_valid_convolution_extent"
ENV = clean_env(**UNSTABLE_ENV)
JSON = [*UNSTABLE, "--format", "json"]

# Names and texts as they stand inside a JSON string, escaped by hand.
ESCAPE_JSON = r'fixture::escape \"q\" \\\t\u001b é/'
HINT_JSON = r"note: run with `VELK_BACKTRACE=1` environment variable to display a backtrace\n"
WRONG_MESSAGE_JSON = (r'panic did not contain expected string\n      panic message: '
                      r'\"attempt to multiply with overflow\"\n expected substring: \"zero\"')
STATUS_ONE_JSON = ("the test returned a termination value with a non-zero status code (1) which "
                   "indicates a failure")


def json_run(program, *args, env=None, **kwargs):
    return run(program, *JSON, *args, env=ENV if env is None else env, **kwargs)


def report_json(thread, where, message_json, first=False):
    """A fault report as the value of a "stdout" member, thread id masked."""
    return (r"\nthread " + f"'{thread}' (<TID>) panicked at {where}:" + r"\n" + message_json +
            r"\n" + (HINT_JSON if first else ""))


def suite_stdout_json(first_fault="fixture::fails_equality"):
    """The fixture suite's captured outputs as JSON string contents, by check."""
    at = suite_locations()

    def report(name, message_json):
        return report_json(name, at[name], message_json, first=name == first_fault)

    return {
        "fixture::prints_then_passes": r"via cout\nvia cerr\nvia printf\n",
        "fixture::fails_equality": report(
            "fixture::fails_equality", r"assertion `left == right` failed\n  left: 4\n right: 5"),
        "fixture::fails_with_message": report(
            "fixture::fails_with_message",
            r"assertion `left == right` failed: sums differ\n  left: 4\n right: 5"),
        "fixture::divides_by_zero": report("fixture::divides_by_zero", "attempt to divide by zero"),
        "fixture::power_overflows": report("fixture::power_overflows",
                                           "attempt to multiply with overflow"),
        "fixture::returns_status_one": report("fixture::returns_status_one", STATUS_ONE_JSON),
        "fixture::should_abort": report("fixture::should_abort", "boom"),
        "fixture::should_abort_overflow": report("fixture::should_abort_overflow",
                                                 "attempt to multiply with overflow"),
        "fixture::should_abort_wrong_message": report("fixture::should_abort_wrong_message",
                                                      "attempt to multiply with overflow"),
        "fixture::child_thread_prints": r"from child thread\n",
        "fixture::invalid_utf8_then_fails": "a\ufffdb" + r"\n" + report(
            "fixture::invalid_utf8_then_fails", "after invalid bytes"),
    }


def started_line(name_json):
    return '{ "type": "test", "event": "started", "name": "' + name_json + '" }'


def suite_result_lines(show_output=False, capture=True, timed=False,
                       first_fault="fixture::fails_equality"):
    """The fixture suite's test result lines by check name, exec_time masked as the harness
    masks it."""
    out = suite_stdout_json(first_fault) if capture else {}
    time = ', "exec_time": <T>' if timed else ""

    def result(name, event, shown, detail=""):
        json_name = ESCAPE_JSON if name == ESCAPE_NAME else name
        stdout = f', "stdout": "{out[name]}"' if shown and name in out else ""
        return ('{ "type": "test", "name": "' + json_name + '", "event": "' + event + '"' + time +
                stdout + detail + " }")

    lines_by_name = {}
    for name in SUITE_NAMES:
        if name in ("fixture::ignored", "fixture::ignored_slow"):
            detail = ', "message": "slow"' if name.endswith("slow") else ""
            lines_by_name[name] = ('{ "type": "test", "name": "' + name + '", "event": "ignored"' +
                                   detail + " }")
        elif name == "fixture::should_abort_wrong_message":
            lines_by_name[name] = result(name, "failed", True,
                                         ', "message": "' + WRONG_MESSAGE_JSON + '"')
        elif name == "fixture::should_abort_but_passes":
            lines_by_name[name] = result(name, "failed", True,
                                         ', "message": "' + but_passes_message() + '"')
        elif name in ("fixture::fails_equality", "fixture::fails_with_message",
                      "fixture::divides_by_zero", "fixture::power_overflows",
                      "fixture::returns_status_one", "fixture::invalid_utf8_then_fails"):
            lines_by_name[name] = result(name, "failed", True)
        else:
            lines_by_name[name] = result(name, "ok", show_output)
    return lines_by_name


SUITE_STARTED = '{ "type": "suite", "event": "started", "test_count": 20 }'
SUITE_FAILED = ('{ "type": "suite", "event": "failed", "passed": 10, "failed": 8, "ignored": 2, '
                '"measured": 0, "filtered_out": 0, "exec_time": <T> }')


def one_thread_stream(**variant):
    results = suite_result_lines(**variant)
    body = []
    for name in SUITE_NAMES:
        body += [started_line(ESCAPE_JSON if name == ESCAPE_NAME else name), results[name]]
    return [SUITE_STARTED, *body, SUITE_FAILED]


class JsonTestCase(E2ETestCase):
    def assertJsonStream(self, stdout: bytes):
        """Every line is whole, valid UTF-8 and exactly one JSON value for jq; every float is
        printed with the shortest digits that read back to it, in plain notation. Returns the
        values in line order."""
        stdout.decode("utf-8")
        self.assertTrue(stdout.endswith(b"\n"), "the last line ends with a line feed")
        values = jq_values(stdout)
        for member, text in float_texts(stdout):
            with self.subTest(member=member, text=text):
                self.assertRegex(text, r"^\d+(\.\d+)?$")
                self.assertEqual(text, shortest_plain(float(text)))
        return values

    def assertValues(self, actual: dict, expected: dict):
        """Values as jq read them, key order included."""
        self.assertEqual(list(actual.items()), list(expected.items()))


class SelfTestStream(JsonTestCase):
    def test_run_writes_the_four_event_lines(self):
        for threads in ("1", "2"):
            with self.subTest(threads=threads):
                result = json_run(SELFTEST, "--test-threads", threads)
                self.assertOutput(result, lines(
                    '{ "type": "suite", "event": "started", "test_count": 1 }',
                    '{ "type": "test", "event": "started", "name": "' + NAME + '" }',
                    '{ "type": "test", "name": "' + NAME + '", "event": "ok" }',
                    '{ "type": "suite", "event": "ok", "passed": 1, "failed": 0, "ignored": 0, '
                    '"measured": 0, "filtered_out": 0, "exec_time": <T> }'))
                values = self.assertJsonStream(result.stdout)
                self.assertValues(values[2], {"type": "test", "name": NAME, "event": "ok"})
                elapsed = values[3].pop("exec_time")
                self.assertIsInstance(elapsed, (int, float))
                self.assertGreaterEqual(elapsed, 0)
                self.assertValues(values[3], {"type": "suite", "event": "ok", "passed": 1,
                                              "failed": 0, "ignored": 0, "measured": 0,
                                              "filtered_out": 0})

    def test_listing_writes_the_three_discovery_lines(self):
        result = json_run(SELFTEST, "--list")
        self.assertOutput(result, lines(
            '{ "type": "suite", "event": "discovery" }',
            '{ "type": "test", "event": "discovered", "name": "' + NAME + '", "ignore": false, '
            '"ignore_message": "", "source_path": "crates/velk-models/src/lib.cpp", '
            '"start_line": 292, "start_col": 8, "end_line": 292, "end_col": 48 }',
            '{ "type": "suite", "event": "completed", "tests": 1, "benchmarks": 0, "total": 1, '
            '"ignored": 0 }'))
        values = self.assertJsonStream(result.stdout)
        self.assertValues(values[1], {
            "type": "test", "event": "discovered", "name": NAME, "ignore": False,
            "ignore_message": "", "source_path": "crates/velk-models/src/lib.cpp",
            "start_line": 292, "start_col": 8, "end_line": 292, "end_col": 48})

    def test_shuffle_seed_is_announced_in_the_first_line(self):
        result = json_run(SELFTEST, "--shuffle-seed", "42")
        self.assertOutput(result, lines(
            '{ "type": "suite", "event": "started", "test_count": 1, "shuffle_seed": 42 }',
            '{ "type": "test", "event": "started", "name": "' + NAME + '" }',
            '{ "type": "test", "name": "' + NAME + '", "event": "ok" }',
            '{ "type": "suite", "event": "ok", "passed": 1, "failed": 0, "ignored": 0, '
            '"measured": 0, "filtered_out": 0, "exec_time": <T> }'))
        values = self.assertJsonStream(result.stdout)
        self.assertValues(values[0], {"type": "suite", "event": "started", "test_count": 1,
                                      "shuffle_seed": 42})

    def test_a_filter_that_matches_nothing(self):
        result = json_run(SELFTEST, "no_such_check")
        self.assertOutput(result, lines(
            '{ "type": "suite", "event": "started", "test_count": 0 }',
            '{ "type": "suite", "event": "ok", "passed": 0, "failed": 0, "ignored": 0, '
            '"measured": 0, "filtered_out": 1, "exec_time": <T> }'))
        values = self.assertJsonStream(result.stdout)
        self.assertValues(values[0], {"type": "suite", "event": "started", "test_count": 0})
        self.assertEqual((values[1]["event"], values[1]["passed"], values[1]["filtered_out"]),
                         ("ok", 0, 1))

    def test_report_time_gives_the_check_its_exec_time(self):
        result = json_run(SELFTEST, "--report-time")
        self.assertOutput(result, lines(
            '{ "type": "suite", "event": "started", "test_count": 1 }',
            '{ "type": "test", "event": "started", "name": "' + NAME + '" }',
            '{ "type": "test", "name": "' + NAME + '", "event": "ok", "exec_time": <T> }',
            '{ "type": "suite", "event": "ok", "passed": 1, "failed": 0, "ignored": 0, '
            '"measured": 0, "filtered_out": 0, "exec_time": <T> }'))
        values = self.assertJsonStream(result.stdout)
        self.assertEqual(list(values[2]), ["type", "name", "event", "exec_time"])


class FixtureStreamOneThread(JsonTestCase):
    """One thread: the whole stream is deterministic apart from times and thread ids."""

    def test_default_run(self):
        result = json_run(FIXTURES, "--test-threads", "1")
        self.assertOutput(result, lines(*one_thread_stream()), status=101)
        values = self.assertJsonStream(result.stdout)
        by_name = {v["name"]: v for v in values if v["type"] == "test" and v["event"] != "started"}
        # What escaping must carry through, as jq reads it back.
        self.assertValues(by_name[ESCAPE_NAME], {"type": "test", "name": ESCAPE_NAME,
                                                 "event": "ok"})
        self.assertValues(by_name["fixture::should_abort_wrong_message"] | {"stdout": None}, {
            "type": "test", "name": "fixture::should_abort_wrong_message", "event": "failed",
            "stdout": None, "message": WRONG_MESSAGE})
        self.assertValues(by_name["fixture::should_abort_but_passes"], {
            "type": "test", "name": "fixture::should_abort_but_passes", "event": "failed",
            "message": but_passes_message()})
        self.assertValues(by_name["fixture::ignored_slow"], {
            "type": "test", "name": "fixture::ignored_slow", "event": "ignored",
            "message": "slow"})
        self.assertValues(by_name["fixture::ignored"], {
            "type": "test", "name": "fixture::ignored", "event": "ignored"})
        # Failing checks show their output, invalid UTF-8 as U+FFFD; passing ones do not.
        captured = suite_captured_output()
        shown = {name: mask(v["stdout"].encode()).decode()
                 for name, v in by_name.items() if "stdout" in v}
        self.assertEqual(shown, {name: text for name, text in captured.items()
                                 if by_name[name]["event"] == "failed"})
        self.assertTrue(shown["fixture::invalid_utf8_then_fails"].startswith("a\ufffdb\n"))

    def test_velk_cis_batched_writes_change_no_byte(self):
        # velk-ci asks for result lines to share a write with the next line; the stream is the
        # same, with or without capture.
        for extra in ([], ["--no-capture"]):
            result = json_run(FIXTURES, "--test-threads", "1", *extra,
                              env=clean_env(**UNSTABLE_ENV, VELK_EVENT_BATCHES="1"))
            plain = json_run(FIXTURES, "--test-threads", "1", *extra)
            self.assertEqual((mask(result.stdout), result.status), (mask(plain.stdout), plain.status))

    def test_show_output_adds_the_output_of_passing_checks(self):
        result = json_run(FIXTURES, "--test-threads", "1", "--show-output")
        self.assertOutput(result, lines(*one_thread_stream(show_output=True)), status=101)
        values = self.assertJsonStream(result.stdout)
        self.assertValues(values[4], {"type": "test", "name": "fixture::prints_then_passes",
                                      "event": "ok",
                                      "stdout": "via cout\nvia cerr\nvia printf\n"})

    def test_report_time_adds_exec_time_to_every_check_that_ran(self):
        result = json_run(FIXTURES, "--test-threads", "1", "--report-time")
        self.assertOutput(result, lines(*one_thread_stream(timed=True)), status=101)
        values = self.assertJsonStream(result.stdout)
        results = [v for v in values if v["type"] == "test" and v["event"] != "started"]
        for value in results:
            with self.subTest(name=value["name"]):
                self.assertEqual("exec_time" in value, value["event"] != "ignored")
        sleeps = next(v for v in results if v["name"] == "fixture::sleeps_150ms")
        # Without --ensure-time an excess only shows in the time.
        self.assertEqual(sleeps["event"], "ok")
        self.assertGreaterEqual(sleeps["exec_time"], 0.15)

    def test_no_capture_leaves_output_outside_the_lines(self):
        result = json_run(FIXTURES, "--test-threads", "1", "--no-capture")
        json_lines = [l for l in result.stdout.split(b"\n")[:-1] if l.startswith(b"{ ")]
        others = [l for l in result.stdout.split(b"\n")[:-1] if not l.startswith(b"{ ")]
        self.assertEqual(mask(b"".join(l + b"\n" for l in json_lines)).decode(),
                         lines(*one_thread_stream(capture=False)).decode())
        self.assertJsonStream(b"".join(l + b"\n" for l in json_lines))
        # The checks' own printing goes straight to the process's streams, each line whole.
        self.assertEqual(sorted(others), sorted([b"via cout", b"via printf",
                                                 b"from child thread", b"a\xffb"]))
        # With capture off the fault reports go to standard error as they happen.
        expected_stderr = "via cerr\n" + "".join(suite_fault_reports().values())
        self.assertEqual(mask(result.stderr).decode("utf-8", "backslashreplace"), expected_stderr)
        self.assertEqual(result.status, 101)

    def test_ensure_time_fails_the_slow_check_with_a_reason(self):
        result = json_run(FIXTURES, "--test-threads", "1", "--ensure-time",
                          "fixture::passes", "fixture::sleeps_150ms")
        self.assertOutput(result, lines(
            '{ "type": "suite", "event": "started", "test_count": 2 }',
            started_line("fixture::passes"),
            '{ "type": "test", "name": "fixture::passes", "event": "ok", "exec_time": <T> }',
            started_line("fixture::sleeps_150ms"),
            '{ "type": "test", "name": "fixture::sleeps_150ms", "event": "failed", '
            '"exec_time": <T>, "reason": "time limit exceeded" }',
            '{ "type": "suite", "event": "failed", "passed": 1, "failed": 1, "ignored": 0, '
            '"measured": 0, "filtered_out": 18, "exec_time": <T> }'), status=101)
        values = self.assertJsonStream(result.stdout)
        sleeps = values[4]
        self.assertGreaterEqual(sleeps.pop("exec_time"), 0.1)
        self.assertValues(sleeps, {"type": "test", "name": "fixture::sleeps_150ms",
                                   "event": "failed", "reason": "time limit exceeded"})

    def test_bench_ignores_the_checks_and_measures_the_benchmark(self):
        result = json_run(FIXTURES, "--test-threads", "1", "--bench")
        expected = ['{ "type": "suite", "event": "started", "test_count": 20 }']
        for name in SUITE_NAMES[:-1]:
            json_name = ESCAPE_JSON if name == ESCAPE_NAME else name
            detail = ', "message": "slow"' if name == "fixture::ignored_slow" else ""
            expected += [started_line(json_name),
                         '{ "type": "test", "name": "' + json_name + '", "event": "ignored"' +
                         detail + " }"]
        expected += [started_line("fixture::bench_sum"),
                     '{ "type": "bench", "name": "fixture::bench_sum", "median": <F>, '
                     '"deviation": <F> }',
                     '{ "type": "suite", "event": "ok", "passed": 0, "failed": 0, "ignored": 19, '
                     '"measured": 1, "filtered_out": 0, "exec_time": <T> }']
        floats = re.compile(rb'("median"|"deviation"): [0-9.]+')
        masked = floats.sub(rb"\1: <F>", result.stdout)
        self.assertOutput(type(result)(masked, result.stderr, result.status), lines(*expected))
        values = self.assertJsonStream(result.stdout)
        bench = values[-2]
        self.assertEqual(list(bench), ["type", "name", "median", "deviation"])
        self.assertGreater(bench["median"], 0)
        self.assertGreaterEqual(bench["deviation"], 0)

    def test_listing(self):
        result = json_run(FIXTURES, "--list")
        expected = ['{ "type": "suite", "event": "discovery" }']
        for name in SUITE_NAMES:
            kind, register = (("benchmark", "velk::benchmark") if name == "fixture::bench_sum"
                              else ("test", "check"))
            path, line, col = registered_at(name, register=register)
            ignore = "true" if name.startswith("fixture::ignored") else "false"
            message = "slow" if name == "fixture::ignored_slow" else ""
            json_name = ESCAPE_JSON if name == ESCAPE_NAME else name
            # The fixtures register without a declared span: start and end are the same point.
            expected.append(
                '{ "type": "' + kind + '", "event": "discovered", "name": "' + json_name + '", '
                f'"ignore": {ignore}, "ignore_message": "{message}", "source_path": "{path}", '
                f'"start_line": {line}, "start_col": {col}, "end_line": {line}, '
                f'"end_col": {col} }}')
        expected.append('{ "type": "suite", "event": "completed", "tests": 19, "benchmarks": 1, '
                        '"total": 20, "ignored": 2 }')
        self.assertOutput(result, lines(*expected))
        values = self.assertJsonStream(result.stdout)
        self.assertEqual(values[18]["name"], ESCAPE_NAME)
        self.assertEqual((values[9]["ignore"], values[9]["ignore_message"]), (True, "slow"))
        self.assertEqual(values[20]["type"], "benchmark")


class FixtureStreamSelection(JsonTestCase):
    def test_fail_fast_stops_after_the_first_failure_and_still_finishes(self):
        result = json_run(FIXTURES, "--test-threads", "1", "--fail-fast")
        results = suite_result_lines()
        self.assertOutput(result, lines(
            SUITE_STARTED,
            started_line("fixture::passes"), results["fixture::passes"],
            started_line("fixture::prints_then_passes"), results["fixture::prints_then_passes"],
            started_line("fixture::fails_equality"), results["fixture::fails_equality"],
            '{ "type": "suite", "event": "failed", "passed": 2, "failed": 1, "ignored": 0, '
            '"measured": 0, "filtered_out": 0, "exec_time": <T> }'), status=101)
        self.assertJsonStream(result.stdout)

    def test_only_ignored_checks(self):
        listing = json_run(FIXTURES, "--list", "--ignored")
        values = self.assertJsonStream(listing.stdout)
        # The ignored mode clears the flag of the entries it keeps, and they no longer count.
        self.assertEqual([(v["name"], v["ignore"], v["ignore_message"]) for v in values[1:-1]],
                         [("fixture::ignored", False, ""),
                          ("fixture::ignored_slow", False, "slow")])
        self.assertValues(values[-1], {"type": "suite", "event": "completed", "tests": 2,
                                       "benchmarks": 0, "total": 2, "ignored": 0})
        result = json_run(FIXTURES, "--test-threads", "1", "--ignored")
        self.assertOutput(result, lines(
            '{ "type": "suite", "event": "started", "test_count": 2 }',
            started_line("fixture::ignored"),
            '{ "type": "test", "name": "fixture::ignored", "event": "ok" }',
            started_line("fixture::ignored_slow"),
            '{ "type": "test", "name": "fixture::ignored_slow", "event": "ok" }',
            '{ "type": "suite", "event": "ok", "passed": 2, "failed": 0, "ignored": 0, '
            '"measured": 0, "filtered_out": 18, "exec_time": <T> }'))

    def test_shuffle_seed_gives_the_same_order_every_time(self):
        orders = []
        for _ in range(2):
            result = json_run(FIXTURES, "--test-threads", "1", "--shuffle-seed", "42")
            values = self.assertJsonStream(result.stdout)
            self.assertValues(values[0], {"type": "suite", "event": "started", "test_count": 20,
                                          "shuffle_seed": 42})
            orders.append([v["name"] for v in values if v.get("event") == "started"
                           and v["type"] == "test"])
            # With one thread every result still follows its own start directly; which failure
            # comes first, and so carries the hint, depends on the order.
            text = mask(result.stdout).decode()
            self.assertEqual(text.count(HINT_JSON), 1)
            stream = text.replace(HINT_JSON, "").split("\n")[1:-2]
            expected = suite_result_lines(first_fault=None)
            for index in range(0, len(stream), 2):
                name = values[1 + index]["name"]
                self.assertEqual(values[2 + index]["name"], name)
                self.assertEqual(stream[index + 1], expected[name])
        self.assertEqual(orders[0], orders[1])
        self.assertEqual(sorted(orders[0]), sorted(SUITE_NAMES))
        self.assertNotEqual(orders[0], SUITE_NAMES)


class FixtureStreamTwoThreads(JsonTestCase):
    """Two threads: lines of different checks interleave, so the stream is checked for its shape
    and each result line against the one-thread line of the same check."""

    def check_stream(self, result, **variant):
        self.assertEqual(result.status, 101)
        self.assertEqual(result.stderr, b"")
        values = self.assertJsonStream(result.stdout)
        text = mask(result.stdout).decode()
        stream = text.split("\n")[:-1]
        self.assertEqual(stream[0], SUITE_STARTED)
        self.assertEqual(stream[-1], SUITE_FAILED)
        # The first fault report of the process, whichever check it was, carries the hint.
        self.assertEqual(text.count(HINT_JSON), 1)
        expected = suite_result_lines(first_fault=None, **variant)
        started, finished, running = [], [], 0
        for line, value in zip(stream[1:-1], values[1:-1]):
            self.assertEqual(value["type"], "test", line)
            if value["event"] == "started":
                started.append(value["name"])
                running += 1
                self.assertLessEqual(running, 2, "at most two checks run at once")
            else:
                self.assertIn(value["name"], started, "a result follows its start")
                finished.append(value["name"])
                running -= 1
                self.assertEqual(line.replace(HINT_JSON, ""), expected[value["name"]])
        self.assertEqual(sorted(started), sorted(SUITE_NAMES))
        self.assertEqual(sorted(finished), sorted(SUITE_NAMES))

    def test_default_show_output_and_report_time(self):
        for options, variant in (((), {}), (("--show-output",), {"show_output": True}),
                                 (("--report-time",), {"timed": True})):
            with self.subTest(options=options):
                self.check_stream(json_run(FIXTURES, "--test-threads", "2", *options), **variant)

    def test_no_capture(self):
        result = json_run(FIXTURES, "--test-threads", "2", "--no-capture")
        # A check's own output may stand before a JSON line on the same output line (a puts is
        # two writes, and the other thread's line can come between them), never inside one.
        json_only = b"".join(l[l.index(b'{ "type": '):] + b"\n"
                             for l in result.stdout.split(b"\n")[:-1] if b'{ "type": ' in l)
        values = self.assertJsonStream(json_only)
        self.assertNotIn(b'"stdout"', json_only)
        self.assertEqual(len(values), 2 + 2 * len(SUITE_NAMES))
        self.assertEqual(mask(json_only).decode().split("\n")[-2], SUITE_FAILED)
        self.assertEqual(result.status, 101)


class OutputFixtureStream(JsonTestCase):
    def test_control_bytes_and_invalid_utf8_in_stdout(self):
        result = json_run(OUTPUT, "--test-threads", "1", OUTPUT_FILTER)
        self.assertEqual(result.status, 101)
        values = self.assertJsonStream(result.stdout)
        results = [v for v in values if v["type"] == "test" and v["event"] != "started"]
        self.assertEqual([v["name"] for v in results], [name for name, _ in OUTPUT_PRINTS])
        for index, (value, (name, printed)) in enumerate(zip(results, OUTPUT_PRINTS)):
            with self.subTest(name=name):
                self.assertEqual(mask(value["stdout"].encode()).decode(),
                                 printed.decode("utf-8", "replace") +
                                 output_report(name, first=index == 0))
        # Each control byte by its own escape: the short form where the table has one.
        where = call_site(OUTPUT_SOURCE, 'check("output::control_bytes"')
        self.assertEqual(
            mask(result.stdout).decode().split("\n")[8],
            '{ "type": "test", "name": "output::control_bytes", "event": "failed", "stdout": "'
            r'\u001b[31mred\u001b[0m \u0001|\u007f|\f\nthread '
            f"'output::control_bytes' (<TID>) panicked at {where}:" + r"\n" + STATUS_ONE_JSON +
            r'\n" }')


    def test_time_limit_exceeded_shows_its_output(self):
        result = json_run(OUTPUT, "--test-threads", "1", "--ensure-time", "timing::")
        self.assertOutput(result, lines(
            '{ "type": "suite", "event": "started", "test_count": 1 }',
            started_line("timing::prints_then_sleeps_150ms"),
            '{ "type": "test", "name": "timing::prints_then_sleeps_150ms", "event": "failed", '
            r'"exec_time": <T>, "stdout": "slow ]]> start\n", "reason": "time limit exceeded" }',
            '{ "type": "suite", "event": "failed", "passed": 0, "failed": 1, "ignored": 0, '
            '"measured": 0, "filtered_out": 9, "exec_time": <T> }'), status=101)
        self.assertEqual(self.assertJsonStream(result.stdout)[2]["stdout"], "slow ]]> start\n")

    def test_an_ignore_reason_with_quotes(self):
        path, line, col = registered_at("ignored::quoted_reason", path=OUTPUT_SOURCE)
        listing = json_run(OUTPUT, "--list", "ignored::")
        self.assertOutput(listing, lines(
            '{ "type": "suite", "event": "discovery" }',
            '{ "type": "test", "event": "discovered", "name": "ignored::quoted_reason", '
            r'"ignore": true, "ignore_message": "waits for \"net\"", '
            f'"source_path": "{path}", "start_line": {line}, "start_col": {col}, '
            f'"end_line": {line}, "end_col": {col} }}',
            '{ "type": "suite", "event": "completed", "tests": 1, "benchmarks": 0, "total": 1, '
            '"ignored": 1 }'))
        self.assertEqual(self.assertJsonStream(listing.stdout)[1]["ignore_message"],
                         'waits for "net"')
        result = json_run(OUTPUT, "ignored::")
        self.assertOutput(result, lines(
            '{ "type": "suite", "event": "started", "test_count": 1 }',
            started_line("ignored::quoted_reason"),
            '{ "type": "test", "name": "ignored::quoted_reason", "event": "ignored", '
            r'"message": "waits for \"net\"" }',
            '{ "type": "suite", "event": "ok", "passed": 0, "failed": 0, "ignored": 1, '
            '"measured": 0, "filtered_out": 9, "exec_time": <T> }'))
        self.assertEqual(self.assertJsonStream(result.stdout)[2]["message"], 'waits for "net"')


if __name__ == "__main__":
    unittest.main()
