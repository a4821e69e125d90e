"""The HTML report and the trace file as their readers meet them: the report rendered by a real
browser (Debian's chromium, headless) to a picture that is not blank and a DOM whose text names
every check, and the trace loaded as JSON with every check that ran once.

The pages come from velk-ci running the fixture suite (and the fault suite, whose crashes and hang
must not keep the files from being written), and from velk-visual-sample, which writes the report and trace of a synthetic run: the
fixture suite's checks with their outcomes plus a crash, a timeout, a very long name and a check never reported, or many
generated checks. The browser part is skipped in sanitizer builds: it tests the page, not the
build, and is slow enough without them."""

import html.parser
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from ci_harness import run_ci
from fixture_facts import SUITE_NAMES
from harness import FAULTS, FIXTURES, E2ETestCase, lines, run
from png_pixels import colours
from report_readers import junit_cases

SAMPLE = "velk-visual-sample"
SANITIZED = bool(os.environ.get("VELK_SANITIZE"))
CHROMIUM = shutil.which("chromium")

# The names the sample adds to the fixture suite's, and the ones that did not run.
EXTRA_NAMES = [
    "fixture::crashes_the_runner",
    "fixture::hangs_forever",
    "fixture::a_check_with_a_name_long_enough_to_need_ellipsis_in_every_column_it_appears_in_"
    "because_people_write_names_like_this",
    "fixture::never_reported",
]
DID_NOT_RUN = {"fixture::ignored", "fixture::ignored_slow", "fixture::never_reported"}
FAILURES = 10  # eight failed, one crashed, one timed out

# Colours of the report's style sheet that a rendered page must show.
WHITE = (255, 255, 255)
PASSED = (0x1B, 0x9E, 0x77)
FAILED = (0xD6, 0x27, 0x28)



def displayed(name):
    """A name as the report shows it: control characters other than tab, line feed and carriage
    return as their Control Pictures (U+2400 + code, DEL as U+2421)."""
    shown = []
    for char in name:
        code = ord(char)
        if code < 0x20 and char not in "\t\n\r":
            shown.append(chr(0x2400 + code))
        elif code == 0x7F:
            shown.append("\u2421")
        else:
            shown.append(char)
    return "".join(shown)


class DomReader(html.parser.HTMLParser):
    """The text of a document, its elements by tag, and its ids and link targets."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text, self.tags, self.ids, self.hrefs = [], {}, set(), set()

    def handle_starttag(self, tag, attrs):
        self.tags[tag] = self.tags.get(tag, 0) + 1
        for key, value in attrs:
            if key == "id":
                self.ids.add(value)
            elif key == "href":
                self.hrefs.add(value)

    def handle_data(self, data):
        self.text.append(data)


def write_ci_files(folder, runner, *ci_args):
    """velk-ci's report and trace of a run of `runner`."""
    html_path = os.path.join(folder, "report.html")
    trace_path = os.path.join(folder, "trace.json")
    result = run_ci("--html", html_path, "--trace", trace_path, *ci_args, runner=runner)
    if result.status != 1:
        raise AssertionError(result.stderr.decode(errors="replace"))
    return html_path, trace_path


def write_sample(folder, *kind):
    html_path = os.path.join(folder, "report.html")
    trace_path = os.path.join(folder, "trace.json")
    result = run(SAMPLE, *kind, "--html", html_path, "--trace", trace_path)
    if result.status != 0:
        raise AssertionError(result.stderr.decode(errors="replace"))
    return html_path, trace_path


def chromium(folder, *args, timeout=120):
    """Runs headless chromium with a profile of its own in `folder`; returns its stdout."""
    completed = subprocess.run(
        [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--user-data-dir=" + os.path.join(folder, "profile"), *args],
        stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout, check=False)
    if completed.returncode != 0:
        raise AssertionError(completed.stderr.decode(errors="replace"))
    return completed.stdout


def screenshot(folder, page, size="1280,1000", timeout=120):
    picture = os.path.join(folder, "screenshot.png")
    chromium(folder, "--screenshot=" + picture, "--window-size=" + size, "file://" + page,
             timeout=timeout)
    return picture


def trace_checks(trace_path):
    """The complete events of a trace, after checking what every trace viewer relies on."""
    with open(trace_path, encoding="utf-8") as file:
        trace = json.load(file)
    events = trace["traceEvents"]
    lanes = {event["tid"] for event in events if event["name"] == "thread_name"}
    checks = [event for event in events if event["ph"] == "X"]
    for event in checks:
        assert event["pid"] == 1 and event["tid"] in lanes, event
        assert event["ts"] >= 0 and event["dur"] >= 0, event
    return checks


class TraceFile(E2ETestCase):
    def test_velk_ci_traces_every_check_of_the_fixture_suite_that_ran(self):
        with tempfile.TemporaryDirectory() as folder:
            _, trace_path = write_ci_files(folder, FIXTURES)
            checks = trace_checks(trace_path)
        self.assertEqual(sorted(event["name"] for event in checks),
                         sorted(set(SUITE_NAMES) - {"fixture::ignored", "fixture::ignored_slow"}))

    def test_velk_ci_writes_both_files_after_crashes_and_a_hang(self):
        with tempfile.TemporaryDirectory() as folder:
            html_path, trace_path = write_ci_files(folder, FAULTS, "--timeout", "1")
            outcomes = {event["name"]: event["args"]["outcome"]
                        for event in trace_checks(trace_path)}
            with open(html_path, encoding="utf-8") as file:
                page = file.read()
        self.assertEqual(outcomes["faults::segfault"], "crashed")
        self.assertEqual(outcomes["faults::hangs"], "timed out")
        self.assertIn(" asked) killed by signal SIGSEGV</div>", page)
        self.assertIn("<span class=\"tag t\">timed out</span>faults::hangs</h3>", page)

    def test_velk_ci_shows_a_benchmark_it_measured_as_measured(self):
        with tempfile.TemporaryDirectory() as folder:
            html_path = os.path.join(folder, "report.html")
            trace_path = os.path.join(folder, "trace.json")
            junit_path = os.path.join(folder, "junit.xml")
            result = run_ci("--html", html_path, "--trace", trace_path, "--junit", junit_path,
                            runner=FIXTURES,
                            runner_args=["--bench", "--exact", "fixture::bench_sum"])
            outcomes = [event["args"]["outcome"] for event in trace_checks(trace_path)]
            with open(html_path, encoding="utf-8") as file:
                page = file.read()
            with open(junit_path, "rb") as file:
                cases = junit_cases(file.read())[1]
        self.assertEqual(outcomes, ["measured"])
        self.assertIn('<span class="count m">1 measured</span>', page)
        self.assertIn("<title>fixture::bench_sum (measured, ", page)
        # The console and the JUnit document count a measurement as a pass.
        self.assertOutput(result, lines(
            "", "running 1 check of velk-fixture-suite", "check fixture::bench_sum ... ok", "",
            "result: ok. 1 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; 0 ignored; "
            "1 runner process; finished in <T>s", ""))
        self.assertEqual([(case["classname"], case["name"], case["results"]) for case in cases],
                         [("fixture", "bench_sum", [])])

    def test_every_check_that_ran_appears_once(self):
        with tempfile.TemporaryDirectory() as folder:
            _, trace_path = write_sample(folder, "fixture")
            checks = trace_checks(trace_path)
        names = sorted(event["name"] for event in checks)
        self.assertEqual(names, sorted(set(SUITE_NAMES + EXTRA_NAMES) - DID_NOT_RUN))
        outcomes = {event["name"]: event["args"]["outcome"] for event in checks}
        self.assertEqual(outcomes["fixture::hangs_forever"], "timed out")
        self.assertEqual(outcomes["fixture::crashes_the_runner"], "crashed")
        self.assertEqual(outcomes["fixture::bench_sum"], "measured")

    def test_ten_thousand_checks(self):
        with tempfile.TemporaryDirectory() as folder:
            html_path, trace_path = write_sample(folder, "many", "10000", "2")
            self.assertLess(os.path.getsize(html_path), 3_000_000)
            names = [event["name"] for event in trace_checks(trace_path)]
        self.assertEqual(sorted(names), [f"many::check_{i:05}" for i in range(10000)])


@unittest.skipIf(SANITIZED, "the browser part runs in the plain build only")
@unittest.skipIf(CHROMIUM is None, "chromium is not installed (scripts/ensure-packages test)")
class RenderedReport(E2ETestCase):
    def test_velk_ci_report_of_the_fixture_suite_shows_every_check(self):
        with tempfile.TemporaryDirectory() as folder:
            html_path, _ = write_ci_files(folder, FIXTURES)
            dom = chromium(folder, "--dump-dom", "file://" + html_path).decode("utf-8")
            picture = colours(screenshot(folder, html_path))
        reader = DomReader()
        reader.feed(dom)
        text = "".join(reader.text)
        for name in SUITE_NAMES:
            self.assertIn(displayed(name), text)
        self.assertEqual(reader.tags.get("rect"), len(SUITE_NAMES) - 2)
        self.assertEqual(len(reader.ids), 8, "the eight failures have details")
        self.assertIn("a\ufffdb", text, "invalid UTF-8 in output shows as U+FFFD")
        self.assertTrue({WHITE, PASSED, FAILED} <= picture, "the page shows its colours")

    def test_fixture_report_shows_every_check(self):
        with tempfile.TemporaryDirectory() as folder:
            html_path, _ = write_sample(folder, "fixture")
            dom = chromium(folder, "--dump-dom", "file://" + html_path).decode("utf-8")
            picture = colours(screenshot(folder, html_path))
        reader = DomReader()
        reader.feed(dom)
        text = "".join(reader.text)
        for name in SUITE_NAMES + EXTRA_NAMES:
            self.assertIn(displayed(name), text)
        self.assertEqual(reader.tags.get("rect"),
                         len(SUITE_NAMES) + len(EXTRA_NAMES) - len(DID_NOT_RUN))
        self.assertEqual(len(reader.ids), FAILURES)
        self.assertEqual(reader.hrefs, {"#" + anchor for anchor in reader.ids})
        self.assertIn("a\ufffdb", text, "invalid UTF-8 in output shows as U+FFFD")
        self.assertIn("about to dereference <null> & crash", text)
        self.assertNotIn("null", reader.tags, "markup in output stays text")
        self.assertNotIn("script", reader.tags, "the report needs no script")
        self.assertTrue({WHITE, PASSED, FAILED} <= picture, "the page shows its colours")
        self.assertGreater(len(picture), 10)

    def test_ten_thousand_checks_render(self):
        # How fast it renders is bench/visual's to measure; a test on a shared machine only bounds
        # it against a hang.
        with tempfile.TemporaryDirectory() as folder:
            html_path, _ = write_sample(folder, "many", "10000", "2")
            picture = colours(screenshot(folder, html_path, size="1280,800"))
        self.assertTrue({WHITE, PASSED} <= picture, "the timeline's bars are drawn")


if __name__ == "__main__":
    unittest.main()
