"""What the fixture suite (fixtures/fixture_suite.cpp) reports, written out from the report rules:
its check names in registry order and the captured output of each failing check.

Positions of aborts are looked up in the fixture sources (call_site), so that editing a fixture
above a check does not break every test."""

from harness import call_site, fault_report

SUITE = "fixtures/fixture_suite.cpp"
MODELS = "crates/velk-models/src/lib.cpp"

OVERFLOW_AT = call_site(MODELS, 'velk::abort("attempt to multiply with overflow")', "velk::abort(")


def declared_at(name: str) -> str:
    """Where a fixture check is registered: its recorded source position."""
    return call_site(SUITE, f'"{name}"', "check(")


# The escape check's name holds a quote, a backslash, a tab, an escape byte and a two-byte
# character; console reports show names as they are.
ESCAPE_NAME = 'fixture::escape "q" \\\t\x1b \u00e9/'
DOC_NAME = "src/lib.cpp - SiglipVisionConfig (line 12)"

# (name, mode shown after the name, result word) in registry order for a run with default
# options; the benchmark runs once as a check.
RESULTS = [
    ("fixture::passes", "", "ok"),
    ("fixture::prints_then_passes", "", "ok"),
    ("fixture::fails_equality", "", "FAILED"),
    ("fixture::fails_with_message", "", "FAILED"),
    ("fixture::divides_by_zero", "", "FAILED"),
    ("fixture::power_overflows", "", "FAILED"),
    ("fixture::returns_status_one", "", "FAILED"),
    ("fixture::ignored", "", "ignored"),
    ("fixture::ignored_slow", "", "ignored, slow"),
    ("fixture::should_abort", "should panic", "ok"),
    ("fixture::should_abort_overflow", "should panic", "ok"),
    ("fixture::should_abort_wrong_message", "should panic", "FAILED"),
    ("fixture::should_abort_but_passes", "should panic", "FAILED"),
    ("fixture::child_thread_prints", "", "ok"),
    ("fixture::invalid_utf8_then_fails", "", "FAILED"),
    ("fixture::sleeps_150ms", "", "ok"),
    ("fixture::integration_passes", "", "ok"),
    (ESCAPE_NAME, "", "ok"),
    (DOC_NAME, "compile", "ok"),
    ("fixture::bench_sum", "", "ok"),
]

NAMES = [name for name, _, _ in RESULTS]


def head(name: str, mode: str = "") -> str:
    """The line head of a check in the detailed report."""
    return f"test {name} - {mode} ... " if mode else f"test {name} ... "


def result_line(name: str) -> str:
    for candidate, mode, word in RESULTS:
        if candidate == name:
            return head(name, mode) + word
    raise KeyError(name)


def failure_outputs(hint_in: str = "fixture::fails_equality") -> dict:
    """The captured output of each failing check, by name, in the order the checks fail with one
    thread. The first fault report of the process carries the backtrace hint: `hint_in` names the
    check whose report that is (None: none of these)."""

    def report(name, location, message):
        return fault_report(name, location, message, hint=name == hint_in)

    return {
        "fixture::fails_equality": report(
            "fixture::fails_equality",
            call_site(SUITE, "velk::assert_eq(2 + 2, 5);", "velk::assert_eq("),
            "assertion `left == right` failed\n  left: 4\n right: 5"),
        "fixture::fails_with_message": report(
            "fixture::fails_with_message",
            call_site(SUITE, '"sums differ"', "velk::assert_eq("),
            "assertion `left == right` failed: sums differ\n  left: 4\n right: 5"),
        "fixture::divides_by_zero": report(
            "fixture::divides_by_zero", call_site(SUITE, "checked_div(384, 0)", "checked_div("),
            "attempt to divide by zero"),
        "fixture::power_overflows": report(
            "fixture::power_overflows", OVERFLOW_AT, "attempt to multiply with overflow"),
        # A returned failure text is handled like an abort with that text, report included; its
        # position is the check's declared one.
        "fixture::returns_status_one": report(
            "fixture::returns_status_one", declared_at("fixture::returns_status_one"),
            "the test returned a termination value with a non-zero status code (1) which "
            "indicates a failure"),
        # FailureWithMessage: "note: {message}" is appended to the captured output, with no line
        # feed after it.
        "fixture::should_abort_wrong_message": report(
            "fixture::should_abort_wrong_message", OVERFLOW_AT, "attempt to multiply with overflow")
        + "note: panic did not contain expected string\n"
          '      panic message: "attempt to multiply with overflow"\n'
          ' expected substring: "zero"',
        "fixture::should_abort_but_passes": "note: test did not panic as expected at "
                                            + declared_at("fixture::should_abort_but_passes"),
        # Invalid UTF-8 is shown with U+FFFD.
        "fixture::invalid_utf8_then_fails": "a\ufffdb\n" + report(
            "fixture::invalid_utf8_then_fails",
            call_site(SUITE, 'velk::abort("after invalid bytes")', "velk::abort("),
            "after invalid bytes"),
    }


def block(name: str, output: str) -> str:
    return f"---- {name} stdout ----\n{output}\n"


def section(title: str, entries: list) -> str:
    """A captured-output section over (name, output) entries in arrival order."""
    blocks = "".join(block(name, output) for name, output in entries if output)
    names = "".join(f"    {name}\n" for name in entries_names(entries))
    return f"\n{title}:\n" + ("\n" + blocks if blocks else "") + f"\n{title}:\n" + names


def entries_names(entries):
    # Byte-wise order of the UTF-8 names.
    return sorted((name for name, _ in entries), key=lambda name: name.encode())


def summary(passed, failed, ignored, filtered_out, measured=0) -> str:
    word = "ok" if failed == 0 else "FAILED"
    return (f"\ntest result: {word}. {passed} passed; {failed} failed; {ignored} ignored; "
            f"{measured} measured; {filtered_out} filtered out; finished in <T>s\n\n")


def header(count: int, seed=None) -> str:
    noun = "test" if count == 1 else "tests"
    note = f" (shuffle seed: {seed})" if seed is not None else ""
    return f"\nrunning {count} {noun}{note}\n"
