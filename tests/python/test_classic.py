"""pelmic and purlex from Python: every golden case of their tables run in
this one process gives the program's streams, status and files byte for
byte (exits become statuses, state does not carry over from one run to the
next), and the functions' tables and records equal the command line's."""

from __future__ import annotations

import os
import re
import shlex
import subprocess
import threading
from pathlib import Path

import pandas as pd
import pytest

from alignment_suite import InputError, _native, pelmic, purlex, read_table
from conftest import EXAMPLES, REPO, SHARED, run_program, stable_lines

FAMILY = EXAMPLES / "family.fasta"
BLOSUM = EXAMPLES / "blosum62.raw"
RUNS = {"pelmic": _native.pelmic_run, "purlex": lambda words: _native.purlex_run(words)[:3]}
# Lines of written files that carry the build or the day (the golden
# runner's masking).
VARYING = re.compile(r"^(<!-- )?# (program|date|estimated search): .*", re.M)


def golden_rows(program: str) -> list[tuple[str, int, str]]:
    rows = []
    for line in (REPO / "tests" / program / "cases.tsv").read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        name, status, args = (line.split("\t", 2) + [""])[:3]
        # --help and --version are answered by the programs' main.
        if "--help" in args or "--version" in args or "$" in args:
            continue
        rows.append((name, int(status), args))
    return rows


def golden_text(program: str, name: str, stream: str) -> bytes:
    path = REPO / "tests" / program / "golden" / f"{name}.{stream}"
    return path.read_bytes() if path.exists() else b""


def case_folder(tmp_path: Path, program: str) -> Path:
    run = tmp_path / "run"
    run.mkdir()
    for link, target in (("data", REPO / "tests" / program / "data"), ("testdata", REPO / "tests" / "data"),
                         ("examples", EXAMPLES), ("shared", SHARED)):
        (run / link).symlink_to(target)
    return run


CASES = [(program, *row) for program in ("purlex", "pelmic") for row in golden_rows(program)]


@pytest.mark.parametrize("program, name, status, args", CASES, ids=[f"{c[0]}-{c[1]}" for c in CASES])
def test_golden_case_in_process(tmp_path, monkeypatch, program, name, status, args):
    words = shlex.split(args)
    if any(w.startswith("shared/") for w in words) and not SHARED.is_dir():
        pytest.skip("no real-data folder")
    folder = case_folder(tmp_path, program)
    monkeypatch.chdir(folder)
    got_status, out, err = RUNS[program]([os.fsencode(w) for w in words])
    assert got_status == status
    assert out.encode("utf-8", "surrogateescape") == golden_text(program, name, "stdout")
    assert err.encode("utf-8", "surrogateescape") == golden_text(program, name, "stderr")
    expected_files = REPO / "tests" / program / "golden" / f"{name}.files"
    written = sorted(p.name for p in folder.iterdir() if not p.is_symlink())
    assert written == (sorted(os.listdir(expected_files)) if expected_files.is_dir() else [])
    for file in written:
        text = VARYING.sub(lambda m: f"{m.group(1) or ''}# {m.group(2)}: -", (folder / file).read_text())
        assert text == (expected_files / file).read_text(), file


def test_pelmic_table_equals_the_command_line(tmp_path):
    cli = run_program("pelmic", [str(FAMILY), str(BLOSUM), "-S=20", "--seed=4", "--tsv", "t.tsv"], tmp_path)
    table = pelmic.score(FAMILY, BLOSUM, shuffles=20, seed=4)
    pd.testing.assert_frame_equal(table, read_table(tmp_path / "t.tsv"))
    assert stable_lines(table.attrs["header"]) == stable_lines(cli.text("t.tsv").split("position\t")[0])
    assert table.attrs["messages"] == cli.stdout.decode()
    assert table["score"].notna().sum() == 28


def test_pelmic_on_a_real_hssp_file(tmp_path):
    hssp = SHARED / "hssp" / "1ppe.hssp"
    matrix = SHARED / "matrices" / "Maxhom_Blosum.metric"
    if not hssp.is_file() or not matrix.is_file():
        pytest.skip("no real-data folder")
    run_program("pelmic", [str(hssp), str(matrix), "--tsv", "t.tsv"], tmp_path)
    pd.testing.assert_frame_equal(pelmic.score(hssp, matrix), read_table(tmp_path / "t.tsv"))


@pytest.mark.parametrize(
    "keywords, reasons",
    [
        ({"min_master_identity": 15, "max_identity": 90, "min_length": 50},
         [(2, "redundant", 1), (5, "redundant", 4), (7, "master_identity", None), (8, "master_identity", None)]),
        ({"min_length": 50}, [(7, "length", None)]),
        ({"skip_master": True, "max_identity": 99}, [(1, "master", None), (5, "redundant", 4)]),
        ({}, []),
    ],
    ids=["readme_example", "length", "skip_master", "nothing_removed"],
)
def test_purlex_filter_says_why(tmp_path, keywords, reasons):
    result = purlex.filter(FAMILY, BLOSUM, **keywords)
    removed = result.removed
    assert [(i, rule, None if pd.isna(e) else e) for i, rule, e in
            zip(removed["index"], removed["rule"], removed["earlier"])] == reasons
    names = [name for name, _ in purlex.filter(FAMILY, BLOSUM).kept]
    assert [name for name, _ in result.kept] == [n for k, n in enumerate(names, 1) if k not in removed["index"].tolist()]
    assert removed["name"].tolist() == [names[i - 1] for i in removed["index"]]


def test_purlex_output_equals_the_command_line(tmp_path):
    for output_format, letter in (("fasta", "F"), ("pir", "P"), ("mull", "M")):
        cli = run_program("purlex", [str(FAMILY), str(BLOSUM), "-R=90", f"-O={letter}"], tmp_path)
        result = purlex.filter(FAMILY, BLOSUM, max_identity=90, output_format=output_format)
        assert result.text == cli.stdout.decode()
    cli = run_program("purlex", [str(FAMILY), str(BLOSUM), "-R=90", "-O=F"], tmp_path)
    kept = purlex.filter(FAMILY, BLOSUM, max_identity=90).kept
    assert "".join(f">{name}\n" for name, _ in kept) == "".join(
        line + "\n" for line in cli.stdout.decode().splitlines() if line.startswith(">"))


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: purlex.filter(FAMILY, BLOSUM, min_length=101), "** Invalid option '-F=101'"),
        (lambda: purlex.filter(Path("absent.fasta"), BLOSUM), "** Error: Can't read alignment file: absent.fasta"),
        (lambda: pelmic.score(FAMILY, FAMILY), "** Error: No substitution value read from matrix file"),
        (lambda: pelmic.score(FAMILY, BLOSUM, shuffles=-1), "** Invalid 'nsuffl' (-1)"),
        (lambda: pelmic.score(FAMILY, BLOSUM, format="msf"), "--format"),
    ],
    ids=["length_value", "missing_alignment", "alignment_as_matrix", "shuffles", "format"],
)
def test_failures_are_input_errors_with_the_programs_message(call, message):
    with pytest.raises(InputError) as refused:
        call()
    assert message in refused.value.output and str(refused.value)


def test_two_threads_take_turns_and_agree():
    alone = pelmic.score(FAMILY, BLOSUM, shuffles=50, seed=2)
    results: list[pd.DataFrame] = []

    def score() -> None:
        results.append(pelmic.score(FAMILY, BLOSUM, shuffles=50, seed=2))

    threads = [threading.Thread(target=score) for _ in range(3)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=300)
    assert len(results) == 3
    for table in results:
        pd.testing.assert_frame_equal(table, alone)


@pytest.fixture(scope="module")
def generated(tmp_path_factory) -> Path:
    """The large hostile inputs, written once for this file's cases."""
    folder = tmp_path_factory.mktemp("generated") / "gen"
    subprocess.run(["bash", str(REPO / "tests" / "data" / "hostile" / "generate.sh"), str(folder)], check=True,
                   stdout=subprocess.DEVNULL)
    return folder


def hostile_rows(program: str) -> list[tuple[str, int, str, str]]:
    rows = []
    for line in (REPO / "tests" / program / "hostile.tsv").read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        name, status, fragment, args = line.split("\t", 3)
        # An address-space limit would hold for the whole test process; a
        # shell construct needs the hostile runner.
        if args.startswith("limit=") or "$(" in args or "`" in args:
            continue
        rows.append((program, name, int(status), fragment, args))
    return rows


HOSTILE_CASES = hostile_rows("pelmic") + hostile_rows("purlex")


@pytest.mark.parametrize("program, name, status, fragment, args", HOSTILE_CASES,
                         ids=[f"{c[0]}-{c[1]}" for c in HOSTILE_CASES])
def test_hostile_case_in_process_ends_as_the_program_does(tmp_path, monkeypatch, generated, program, name, status,
                                                          fragment, args):
    words = shlex.split(args)
    cli = run_program(program, words, tmp_path / "cli")
    if "gen/" in args:
        (tmp_path / "cli" / "gen").symlink_to(generated)
        cli = run_program(program, words, tmp_path / "cli")
    monkeypatch.chdir(tmp_path / "cli")
    got_status, out, err = RUNS[program]([os.fsencode(w) for w in words])
    # The step of a memory message depends on the memory free at the time.
    def steady(text: bytes) -> bytes:
        return re.sub(rb"(Step:|Paso) [0-9]+", rb"\1 N", text)

    got = (got_status, steady(out.encode("utf-8", "surrogateescape")), err.encode("utf-8", "surrogateescape"))
    assert got == (cli.status, steady(cli.stdout), cli.stderr)
    assert got_status == status
    if fragment.startswith("stderr:"):
        assert fragment[len("stderr:"):] in err
    elif fragment != "-":
        assert fragment in out


def test_records_in_memory_equal_the_file():
    from conftest import fasta_records

    records = fasta_records(FAMILY)
    pd.testing.assert_frame_equal(pelmic.score(records, BLOSUM, shuffles=10, seed=1),
                                  pelmic.score(FAMILY, BLOSUM, shuffles=10, seed=1))
    from_records = purlex.filter(records, BLOSUM, max_identity=90)
    from_file = purlex.filter(FAMILY, BLOSUM, max_identity=90)
    assert from_records.kept == from_file.kept and from_records.text == from_file.text
    pd.testing.assert_frame_equal(from_records.removed, from_file.removed)
    with pytest.raises(InputError) as refused:
        purlex.filter([("a", "ACDE"), ("b", "ACDEF")], BLOSUM)
    assert str(refused.value) == "** Error: Record 2 (>b) has 5 positions, more than the 4 of the first record."
    header = pelmic.score(records, BLOSUM).attrs["header"]
    assert f"# command: pelmic (records) {BLOSUM}\n" in header
