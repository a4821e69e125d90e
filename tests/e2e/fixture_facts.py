"""What the fixture executables are known to print, independent of the program under test.

Fault reports name source positions. Rather than copying numbers out of a run, they are looked up
in the fixture sources, so moving a line in a fixture cannot make the expected texts drift.
"""

import os

from harness import SOURCE_DIR, fault_report

OUTPUT = "velk-fixture-output"

SUITE_SOURCE = "fixtures/fixture_suite.cpp"
OUTPUT_SOURCE = "fixtures/output_suite.cpp"
MODELS_SOURCE = "crates/velk-models/src/lib.cpp"

STATUS_ONE = ("the test returned a termination value with a non-zero status code (1) which "
              "indicates a failure")

WRONG_MESSAGE = ('panic did not contain expected string\n'
                 '      panic message: "attempt to multiply with overflow"\n'
                 ' expected substring: "zero"')

ESCAPE_NAME = 'fixture::escape "q" \\\t\x1b \u00e9/'
# The same name as the fixture source spells it.
ESCAPE_NAME_IN_SOURCE = r'fixture::escape \"q\" \\\t\x1b \xC3\xA9/'

# The fixture suite's entries in registry order, the benchmark last.
SUITE_NAMES = [
    "fixture::passes",
    "fixture::prints_then_passes",
    "fixture::fails_equality",
    "fixture::fails_with_message",
    "fixture::divides_by_zero",
    "fixture::power_overflows",
    "fixture::returns_status_one",
    "fixture::ignored",
    "fixture::ignored_slow",
    "fixture::should_abort",
    "fixture::should_abort_overflow",
    "fixture::should_abort_wrong_message",
    "fixture::should_abort_but_passes",
    "fixture::child_thread_prints",
    "fixture::invalid_utf8_then_fails",
    "fixture::sleeps_150ms",
    "fixture::integration_passes",
    ESCAPE_NAME,
    "src/lib.cpp - SiglipVisionConfig (line 12)",
    "fixture::bench_sum",
]


def call_position(relative_path, call_text):
    """(path, line, column) of the one call written as `call_text` in a source file, as the
    compiler's std::source_location records it: the column of the call's opening parenthesis."""
    with open(os.path.join(SOURCE_DIR, relative_path), encoding="utf-8") as source:
        found = [(number, line.index(call_text))
                 for number, line in enumerate(source, 1) if call_text in line]
    if len(found) != 1:
        raise AssertionError(f"{call_text!r} occurs {len(found)} times in {relative_path}")
    number, index = found[0]
    return relative_path, number, index + call_text.index("(") + 1


def location(relative_path, call_text):
    """The "file:line:column" text of a fault report or an expected-abort message."""
    return "{}:{}:{}".format(*call_position(relative_path, call_text))


def registered_at(name, path=SUITE_SOURCE, register="check"):
    """Where the entry `name` was registered; the fixtures register without a declared span."""
    spelled = ESCAPE_NAME_IN_SOURCE if name == ESCAPE_NAME else name
    return call_position(path, f'{register}("{spelled}"')


def suite_locations():
    """The fault locations of the fixture suite, by the check that aborts there."""
    overflow = location(MODELS_SOURCE, 'velk::abort("attempt to multiply with overflow")')
    return {
        "fixture::fails_equality": location(SUITE_SOURCE, "velk::assert_eq(2 + 2, 5);"),
        "fixture::fails_with_message": location(SUITE_SOURCE,
                                                'velk::assert_eq(2 + 2, 5, "sums differ")'),
        "fixture::divides_by_zero": location(SUITE_SOURCE, "velk_models::checked_div(384, 0)"),
        "fixture::power_overflows": overflow,
        "fixture::returns_status_one": location(SUITE_SOURCE,
                                                'check("fixture::returns_status_one"'),
        "fixture::should_abort": location(SUITE_SOURCE, 'velk::abort("boom")'),
        "fixture::should_abort_overflow": overflow,
        "fixture::should_abort_wrong_message": overflow,
        "fixture::should_abort_but_passes": location(SUITE_SOURCE,
                                                     'check("fixture::should_abort_but_passes"'),
        "fixture::invalid_utf8_then_fails": location(SUITE_SOURCE,
                                                     'velk::abort("after invalid bytes")'),
    }


# The fixture suite's checks that abort, in registry order, with their abort messages.
SUITE_ABORTS = [
    ("fixture::fails_equality", "assertion `left == right` failed\n  left: 4\n right: 5"),
    ("fixture::fails_with_message",
     "assertion `left == right` failed: sums differ\n  left: 4\n right: 5"),
    ("fixture::divides_by_zero", "attempt to divide by zero"),
    ("fixture::power_overflows", "attempt to multiply with overflow"),
    ("fixture::returns_status_one", STATUS_ONE),
    ("fixture::should_abort", "boom"),
    ("fixture::should_abort_overflow", "attempt to multiply with overflow"),
    ("fixture::should_abort_wrong_message", "attempt to multiply with overflow"),
    ("fixture::invalid_utf8_then_fails", "after invalid bytes"),
]


def suite_fault_reports(first_fault="fixture::fails_equality"):
    """The fault report of every aborting check, by check. `first_fault` names the check whose
    report is the first of the process and so carries the hint (None: no report carries it)."""
    at = suite_locations()
    return {name: fault_report(name, at[name], message, hint=name == first_fault)
            for name, message in SUITE_ABORTS}


def suite_captured_output(first_fault="fixture::fails_equality"):
    """The fixture suite's captured output, as text with invalid UTF-8 replaced, of every check
    that prints or aborts, when capture is on."""
    captured = suite_fault_reports(first_fault)
    captured["fixture::prints_then_passes"] = "via cout\nvia cerr\nvia printf\n"
    captured["fixture::child_thread_prints"] = "from child thread\n"
    captured["fixture::invalid_utf8_then_fails"] = ("a\ufffdb\n" +
                                                    captured["fixture::invalid_utf8_then_fails"])
    return captured


def but_passes_message():
    """The expected-abort failure of fixture::should_abort_but_passes: its registered position."""
    return "test did not panic as expected at {}:{}:{}".format(
        *registered_at("fixture::should_abort_but_passes"))


# The filter that selects the output fixture's printing checks, and what they print, in registry
# order, as raw bytes.
OUTPUT_FILTER = "output::"
OUTPUT_PRINTS = [
    ("output::cdata_end", b"a]]>b\n]]>]]>"),
    ("output::processing_instruction", b'<?xml version="1.0"?>\n<<??'),
    ("output::line_feeds", b"\nfirst\n\n\nlast\n"),
    ("output::control_bytes", b"\x1b[31mred\x1b[0m \x01|\x7f|\x0c"),
    ("output::invalid_utf8", b"x\xffy\xc3(z\xed\xa0\x80.\xe2\x82"),
    ("output::markup", b"<b>&amp;</b> \"q\" 'a'\t\xc3\xa9 \xf0\x9f\x99\x82"),
    ("output::carriage_return", b"a\r\nb\rc"),
    ("output::cdata_open_then_line_feed", b"x<![CDATA[\ny"),
]


def output_report(name, first=False):
    """The fault report that follows an output fixture check's print: it returns status 1."""
    where = location(OUTPUT_SOURCE, f'check("{name}"')
    return fault_report(name, where, STATUS_ONE, hint=first)
