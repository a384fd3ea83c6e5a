"""Every failure of grovet through the API: the hostile table's cases and
bad option values end in InputError or AnalysisError with the program's own
lines, never a crash, an exit or a success."""

from __future__ import annotations

import os
import shlex
from pathlib import Path

import pytest

from alignment_suite import AnalysisError, InputError, grovet
from conftest import EXAMPLES, REPO, run_program

# The hostile table's options as the API's keywords.
KEYWORDS = {
    "-i": "alignment",
    "-f": "groups",
    "--groups": "labels",
    "-x": "axes",
    "-k": "number_of_groups",
    "--format": "format",
    "--structure": "structure",
}


def hostile_rows() -> list[tuple[str, int, str, list[str]]]:
    rows = []
    for line in (REPO / "tests" / "grovet" / "hostile.tsv").read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        name, status, fragment, args = line.split("\t", 3)
        # Cases under an address-space limit, on generated or piped inputs
        # need the hostile runner's shell.
        if args.startswith("limit=") or "gen/" in args or "$(" in args:
            continue
        rows.append((name, int(status), fragment, shlex.split(args)))
    return rows


def keywords_of(args: list[str]) -> dict[str, object]:
    words = iter(args)
    keywords: dict[str, object] = {}
    for option in words:
        value = next(words)
        if option != "-o":
            keywords[KEYWORDS[option]] = value
    return keywords


def fragment_seen(fragment: str, messages: str, log: str) -> bool:
    if fragment == "-":
        return True
    if fragment.startswith("stderr:"):
        return fragment[len("stderr:"):] in log
    return fragment in messages


@pytest.mark.parametrize("name, status, fragment, args", hostile_rows(), ids=[r[0] for r in hostile_rows()])
def test_hostile_case_ends_as_the_program_does(in_folder: Path, name, status, fragment, args):
    cli = run_program("grovet", args, in_folder / "cli")
    assert cli.status == status
    stdout = cli.stdout.decode("utf-8", "surrogateescape")
    if status == 0:
        result = grovet.analyse(**keywords_of(args))
        assert result.messages == stdout
        assert fragment_seen(fragment, result.messages, result.log)
        return
    with pytest.raises((InputError, AnalysisError)) as failure:
        grovet.analyse(**keywords_of(args))
    error = failure.value
    # The standard output of the program, line for line, and its failure.
    assert error.messages == stdout
    assert fragment_seen(fragment, error.messages, error.log)
    assert stdout.endswith(error.output)
    assert "Execution aborted" not in str(error) and str(error)


ANALYSIS_FAILURES = {"gaps_only"}


@pytest.mark.parametrize("name", ["gaps_only", "record_longer_than_first", "empty_alignment"])
def test_input_and_analysis_failures_are_told_apart(in_folder: Path, name):
    row = next(r for r in hostile_rows() if r[0] == name)
    expected = AnalysisError if name in ANALYSIS_FAILURES else InputError
    with pytest.raises(expected):
        grovet.analyse(**keywords_of(row[3]))
    assert issubclass(InputError, ValueError) and issubclass(AnalysisError, RuntimeError)


EXAMPLE = EXAMPLES / "subfamilies.fasta"


@pytest.mark.parametrize(
    "keywords, message",
    [
        ({"seed": -1}, "Error: --seed requires a whole number from 0 to 4294967295"),
        ({"threads": 0}, "Error: --threads requires a whole number of threads from 1 to 4096"),
        ({"passes": 5}, "Error: --passes requires a whole number of k-means passes from 100"),
        ({"weights": "heavy"}, "Error: --weights"),
        ({"gap_percent": 101}, "-g requires an integer number between 0 and 100"),
        ({"axes": 0}, "-x requires an integer number greater than 0"),
        ({"reference": "nobody"}, "The reference sequence nobody (--ref) is not in"),
        ({"groups": EXAMPLES / "family.fasta"}, "has not a proper format"),
        ({"structure": EXAMPLES / "family.fasta"}, "Error loading structure"),
        ({"format": "msf"}, "Error: --format requires one of fasta"),
    ],
    ids=["seed", "threads", "passes", "weights", "gap", "axes", "reference", "functions", "structure", "format"],
)
def test_bad_values_are_refused_before_any_work(keywords, message):
    lines: list[str] = []
    with pytest.raises(InputError) as refused:
        grovet.analyse(EXAMPLE, progress=lines.append, **keywords)
    assert message in str(refused.value)
    assert not any(line.startswith("k-means") for line in lines)


@pytest.mark.parametrize(
    "alignment, error, message",
    [
        ([("a", "ACDE"), ("b", "ACD")], InputError, "Different sequence sizes within the alignment"),
        ([("a", "AC1E"), ("b", "ACDE")], InputError, "Input alignment is not in .mfa format"),
        ([], InputError, "Input alignment is not in .mfa format"),
        ([("a", "ACDE")], AnalysisError, "Fewer than two"),
        ([("a", "ACDE"), ("b",)], TypeError, "pairs"),
        ([("a", b"ACDE")], TypeError, "pairs"),
        (42, TypeError, "not iterable"),
    ],
    ids=["lengths", "not_residues", "empty", "one_sequence", "not_a_pair", "bytes", "not_records"],
)
def test_bad_records_are_refused(alignment, error, message):
    with pytest.raises(error, match=message):
        grovet.analyse(alignment, axes=2, number_of_groups=2)


def test_missing_file_names_the_file(tmp_path):
    missing = tmp_path / "absent.fasta"
    with pytest.raises(InputError) as refused:
        grovet.analyse(missing)
    assert str(refused.value) == f"Error loading file {missing}\nFile not found or couldn't be opened"


def test_file_names_that_are_not_utf8(tmp_path):
    odd = tmp_path / os.fsdecode(b"fam\xff.fasta")
    odd.write_bytes(EXAMPLE.read_bytes())
    assert grovet.analyse(odd, seed=1).outcome is grovet.Outcome.SDPS_PREDICTED
    with pytest.raises(InputError) as refused:
        grovet.analyse(tmp_path / os.fsdecode(b"gone\xfe.fasta"))
    assert os.fsencode(str(refused.value)).count(b"gone\xfe.fasta") == 1


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: grovet.analyse(str(EXAMPLE) + "\0.txt"), ValueError, "embedded null byte"),
        (lambda: grovet.analyse(EXAMPLE, reference="kinase\0_like_1"), ValueError, "embedded null byte"),
        (lambda: grovet.analyse(EXAMPLE, progress=5), TypeError, "progress is a callable"),
        (lambda: grovet.analyse(EXAMPLE, groups=3.5), TypeError, "groups is a mapping"),
        (lambda: grovet.analyse(EXAMPLE, groups={}, functions=EXAMPLE), TypeError, "not both"),
    ],
    ids=["nul_in_path", "nul_in_value", "progress_not_callable", "groups_not_a_mapping", "groups_twice"],
)
def test_arguments_python_refuses_before_the_program(call, error, message):
    with pytest.raises(error, match=message):
        call()
