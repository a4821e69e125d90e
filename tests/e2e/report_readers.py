"""Real readers as oracles for the machine-readable reports: jq for JSON lines, xmllint with the
published JUnit schemas and junitparser for JUnit documents, and Python's float repr for the
shortest-digits rule."""

import decimal
import json
import os
import re
import subprocess

from harness import SOURCE_DIR

# The published JUnit schemas, kept in the repository with their licence.
SCHEMA_DIR = os.path.join(SOURCE_DIR, "tests", "data", "junit")
SCHEMAS = ("jenkins-junit.xsd", "xunit-junit-10.xsd")

# Members whose values are written in the shortest-float form.
_FLOAT_MEMBER = re.compile(rb'"(exec_time|median|deviation)": ([^,} ]*)')


def jq_values(stdout: bytes):
    """Every line of `stdout` parsed by jq on its own, in order: a line that holds anything but
    exactly one JSON value makes jq fail. Values come back through jq's compact output, so key
    order is jq's reading of the line."""
    completed = subprocess.run(["jq", "-c", "-R", "fromjson"], input=stdout,
                               capture_output=True, check=False)
    if completed.returncode != 0:
        raise AssertionError("jq rejected a line: " + completed.stderr.decode(errors="replace"))
    values = [json.loads(line) for line in completed.stdout.decode("utf-8").splitlines()]
    if len(values) != len(stdout.splitlines()):
        raise AssertionError("jq read a different number of values than there are lines")
    return values


def shortest_plain(value: float) -> str:
    """The shortest decimal that reads back to `value`, in plain notation, without ".0"."""
    text = format(decimal.Decimal(repr(value)), "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def float_texts(stdout: bytes):
    """(member, text) of every float-valued member, as printed."""
    return [(m.group(1).decode(), m.group(2).decode()) for m in _FLOAT_MEMBER.finditer(stdout)]


def xmllint(document: bytes, *options):
    """xmllint's status and diagnostics for `document` read from standard input."""
    completed = subprocess.run(["xmllint", "--noout", *options, "-"], input=document,
                               capture_output=True, check=False)
    return completed.returncode, completed.stderr.decode(errors="replace")


def schema_diagnostics(document: bytes):
    """{schema: xmllint's diagnostics} for each JUnit schema that `document` does not satisfy."""
    failed = {}
    for schema in SCHEMAS:
        status, diagnostics = xmllint(document, "--schema", os.path.join(SCHEMA_DIR, schema))
        if status != 0:
            failed[schema] = diagnostics
    return failed


def xmllint_string(document: bytes, xpath: str) -> str:
    """The string value of `xpath` in `document` as xmllint (libxml2) reads it."""
    completed = subprocess.run(["xmllint", "--xpath", f"string({xpath})", "-"], input=document,
                               capture_output=True, check=False)
    if completed.returncode != 0:
        raise AssertionError("xmllint failed: " + completed.stderr.decode(errors="replace"))
    # xmllint ends what it prints with a line feed of its own.
    return completed.stdout.decode("utf-8").removesuffix("\n")


def junit_cases(document: bytes):
    """The test cases as junitparser reads them: one dict per testcase element, in order."""
    from junitparser import JUnitXml  # Debian's python3-junitparser

    xml = JUnitXml.fromstring(document)
    suites = list(xml)
    cases = []
    for suite in suites:
        for case in suite:
            cases.append({
                "classname": case.classname,
                "name": case.name,
                "time": case.time,
                "results": [(type(r).__name__, r.type, r.message) for r in case.result],
                "system_out": case.system_out,
            })
    return suites, cases
