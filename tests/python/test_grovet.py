"""grovet from Python against the command line: the same tables, report
and files for the same seed, records in memory as a file, negative results
as results."""

from __future__ import annotations

import os
import pickle
import re
from pathlib import Path

# Before NumPy, which loads OpenBLAS: the module sets the kernels grovet
# uses, so that the tables equal the command line's to the last bit.
import alignment_suite  # noqa: F401  # isort: skip

import numpy as np
import pandas as pd
import pytest

from alignment_suite import InputError, grovet, read_table
from conftest import EXAMPLES, fasta_records, run_program, shared_file, stable_lines

EXAMPLE = EXAMPLES / "subfamilies.fasta"
TABLES = ("columns", "sequences", "groups")


def command_line_run(tmp_path: Path, alignment: Path, *args: str):
    return run_program("grovet", ["-i", str(alignment), "-o", "out.report", "--tsv", "t", *args], tmp_path / "cli")


def assert_same_as_command_line(result: grovet.GrovetResult, cli) -> None:
    assert cli.status == 0
    assert result.report == cli.text("out.report")
    for k, table in enumerate(TABLES):
        text = cli.text(f"t.{table}.tsv")
        assert stable_lines(result.tables_text[k]) == stable_lines(text)
        pd.testing.assert_frame_equal(getattr(result, table), read_table(cli.folder / f"t.{table}.tsv"))
    assert result.messages == cli.stdout.decode()


@pytest.mark.parametrize(
    "alignment, args, keywords",
    [
        (EXAMPLE, ["--seed", "7"], {"seed": 7}),
        (EXAMPLE, ["--seed", "3", "--weights", "henikoff", "--shuffles", "200", "-x", "3"],
         {"seed": 3, "weights": "henikoff", "shuffles": 200, "axes": 3}),
        (EXAMPLE, ["-f", str(EXAMPLES / "subfamilies.functions.tsv")],
         {"groups": EXAMPLES / "subfamilies.functions.tsv"}),
    ],
    ids=["seeded", "options", "function_coding"],
)
def test_tables_and_report_equal_the_command_line(tmp_path, alignment, args, keywords):
    result = grovet.analyse(alignment, **keywords)
    assert_same_as_command_line(result, command_line_run(tmp_path, alignment, *args))


def test_real_family_equals_the_command_line(tmp_path):
    family = shared_file("families", "s1a_trypsin_chymotrypsin_elastase.fasta")
    result = grovet.analyse(family, seed=11, max_groups=6, passes=200, threads=2)
    cli = command_line_run(tmp_path, family, "--seed", "11", "--max-groups", "6", "--passes", "200", "--threads", "2")
    assert_same_as_command_line(result, cli)
    assert len(result.sequences) == 322


def test_dtypes_are_those_of_the_tables():
    result = grovet.analyse(EXAMPLE, seed=1)
    columns = result.columns
    assert columns["column"].dtype == np.int64
    assert columns["gap_fraction"].dtype == np.float64
    assert columns["mi_z"].dtype == np.float64
    assert columns["sdp"].dtype == object and set(columns["sdp"]) == {"yes", "no"}
    assert str(columns["reference_number"].dtype) == "Int64"
    assert result.sequences["name"].tolist() == [name for name, _ in fasta_records(EXAMPLE)]
    # The coordinates are the table's axes at full precision.
    np.testing.assert_allclose(result.coordinates, result.sequences[["axis1", "axis2", "axis3"]].to_numpy(), rtol=1e-7)
    assert result.sdp_columns[:6] == [10, 25, 33, 47, 61, 78]
    assert result.sdps["column"].tolist() == result.sdp_columns
    assert result.outcome is grovet.Outcome.SDPS_PREDICTED
    assert result.seed == 1


def test_records_in_memory_equal_the_file():
    from_file = grovet.analyse(EXAMPLE, seed=5)
    records = fasta_records(EXAMPLE)
    from_records = grovet.analyse(records, seed=5)
    for table in TABLES:
        pd.testing.assert_frame_equal(getattr(from_records, table), getattr(from_file, table))
    assert from_records.report == from_file.report
    # Lower case and '.' read as a file reads them.
    lowered = [(name, sequence.lower().replace("-", ".")) for name, sequence in records]
    pd.testing.assert_frame_equal(grovet.analyse(lowered, seed=5).columns, from_file.columns)


def test_biopython_alignment_equals_the_file():
    align_io = pytest.importorskip("Bio.AlignIO")
    alignment = align_io.read(str(EXAMPLE), "fasta")
    pd.testing.assert_frame_equal(grovet.analyse(alignment, seed=2).columns, grovet.analyse(EXAMPLE, seed=2).columns)


def test_seed_drawn_from_the_clock_repeats_the_run():
    first = grovet.analyse(EXAMPLE)
    assert first.seed is not None and f"Random seed: {first.seed}" in first.log
    again = grovet.analyse(EXAMPLE, seed=first.seed)
    pd.testing.assert_frame_equal(again.columns, first.columns)


def test_negative_result_is_a_result(tmp_path):
    # Every sequence its own function: no group reaches the minimum size.
    records = fasta_records(EXAMPLE)[:6]
    result = grovet.analyse(records, axes=2, number_of_groups=2, minimum_group_size=10, seed=1)
    assert result.outcome is grovet.Outcome.NOT_ENOUGH_GROUP_DIVERSITY
    assert "GD: NO" in result.report
    assert result.sdp_columns == [] and result.sdps.empty


def test_progress_receives_the_lines_and_its_exception_ends_the_run():
    lines: list[str] = []
    result = grovet.analyse(EXAMPLE, seed=1, progress=lines.append)
    assert "\tStable cluster results have been found" in lines
    assert any(line.startswith("k-means: 2 groups") for line in lines)
    assert "k-means: 2 groups" in result.log

    def fails(line: str) -> None:
        raise LookupError("stop here")

    with pytest.raises(LookupError, match="stop here"):
        grovet.analyse(EXAMPLE, seed=1, progress=fails)


def test_write_uses_the_command_line_writers(tmp_path):
    result = grovet.analyse(EXAMPLE, seed=4)
    cli = run_program(
        "grovet",
        ["-i", str(EXAMPLE), "-o", "x.report", "--seed", "4", "--tsv", "x", "--jalview", "x", "--pymol", "x.pml"],
        tmp_path / "cli",
    )
    written = result.write(tmp_path / "x", jalview=True, pymol=True)
    assert sorted(Path(f).name for f in written) == sorted(cli.files)
    for name, content in cli.files.items():
        assert stable_lines((tmp_path / name).read_text()) == stable_lines(content.decode()), name
    # The output checks of the command line, with its message.
    with pytest.raises(InputError, match="cannot be written") as refused:
        result.write(tmp_path / "no" / "such" / "folder")
    assert refused.value.output.startswith("\tError: ")
    with pytest.raises(InputError, match="--structure-out"):
        result.write(tmp_path / "y", structure_out=tmp_path / "y.txt")


def test_pickled_result_keeps_its_tables_and_writes_the_same_files(tmp_path):
    result = grovet.analyse(fasta_records(EXAMPLE), seed=9)
    copy = pickle.loads(pickle.dumps(result))
    for table in TABLES:
        pd.testing.assert_frame_equal(getattr(copy, table), getattr(result, table))
    np.testing.assert_array_equal(copy.coordinates, result.coordinates)
    assert copy.report == result.report and copy.outcome is result.outcome
    result.write(tmp_path / "a")
    copy.write(tmp_path / "b")
    for ending in (".report", ".columns.tsv", ".sequences.tsv", ".groups.tsv"):
        a = (tmp_path / f"a{ending}").read_text()
        b = (tmp_path / f"b{ending}").read_text()
        assert stable_lines(a) == stable_lines(b), ending


def example_groups() -> dict[str, str]:
    lines = (EXAMPLES / "subfamilies.functions.tsv").read_text().splitlines()
    labels = lines[0].split("\t")
    groups = {}
    for line in lines[1:]:
        name, *values = line.split("\t")
        groups[name] = labels[[float(v) for v in values].index(1.0)]
    return groups


def test_groups_as_a_mapping_equal_the_function_coding_file(tmp_path):
    from_file = grovet.analyse(EXAMPLE, EXAMPLES / "subfamilies.functions.tsv")
    from_mapping = grovet.analyse(fasta_records(EXAMPLE), example_groups())
    assert from_mapping.report == from_file.report
    for table in TABLES:
        pd.testing.assert_frame_equal(getattr(from_mapping, table), getattr(from_file, table))
    assert from_mapping.header["command"] == "grovet -i '(records)' -f '(groups)'"
    # After pickling, write runs the analysis again from the same mapping.
    copy = pickle.loads(pickle.dumps(from_mapping))
    copy.write(tmp_path / "m")
    assert (tmp_path / "m.report").read_text() == from_file.report


@pytest.mark.parametrize(
    "change, error, message",
    [
        (lambda g: g.pop("kinase_like_1"), InputError, "Error loading file (groups)\nSequence kinase_like_1 not found in (groups)"),
        (lambda g: g.update({"kinase_like_1": "a\tb"}), InputError, "holds a tab"),
        (lambda g: g.update({"kinase_like_1": 3}), TypeError, "group names"),
    ],
    ids=["sequence_missing", "tab_in_a_name", "not_a_name"],
)
def test_bad_groups_are_refused(change, error, message):
    groups = example_groups()
    change(groups)
    with pytest.raises(error) as refused:
        grovet.analyse(EXAMPLE, groups)
    assert message in str(refused.value)


GOLDEN = Path(__file__).resolve().parents[1] / "grovet" / "golden"
# The lines that carry the build, the day or the command (which the golden
# runner's command names with its -o and output options).
MASKED = re.compile(r"^(<!-- )?# (program|date|estimated search|command): .*$", re.M)


# The 3D view's library, inlined in pages with a structure, is left out as
# the golden runner leaves it out: its own test checks it byte for byte.
VIEWER_LIBRARY = re.compile(r'(^<script id="viewer-library">\n).*?(^</script>$)', re.M | re.S)


def masked(text: str) -> str:
    text = VIEWER_LIBRARY.sub(r"\1\2", text)
    text = MASKED.sub(lambda m: f"{m.group(1) or ''}# {m.group(2)}: -", text)
    return re.sub(r"<code>grovet [^<]*</code>", "<code>grovet -</code>", text)


@pytest.mark.parametrize(
    "case, structure, keywords, outputs",
    [
        ("structure_fixture", "data/structure/structure.pdb", {},
         {"pymol": "fixture.pml", "chimerax": "fixture.cxc", "structure_out": "coloured.cif",
          "html": "fixture.html"}),
        ("structure_fixture_cif_gz", "data/structure/structure.cif.gz", {"chain": "A", "reference": "hyd2"},
         {"structure_out": "coloured.pdb", "structure_score": "average_rank"}),
    ],
    ids=["pdb", "cif_gz"],
)
def test_structure_outputs_equal_the_golden_files(tmp_path, monkeypatch, case, structure, keywords, outputs):
    (tmp_path / "data").symlink_to(Path(__file__).resolve().parents[1] / "grovet" / "data")
    monkeypatch.chdir(tmp_path)
    result = grovet.analyse("data/structure/structure.fasta", "data/structure/structure.tsv", similarity_percent=0,
                            residue_percent=100, rank_cutoff=12, structure=structure, **keywords)
    written = result.write("fixture", **outputs)
    golden = GOLDEN / f"{case}.files"
    assert masked((tmp_path / "fixture.report").read_text()) == masked((golden / "out.txt").read_text())
    for file in written:
        name = Path(file).name
        if name != "fixture.report":
            assert masked((tmp_path / name).read_text()) == masked((golden / name).read_text()), name
    assert sorted(Path(f).name for f in written if not f.endswith(".report")) == sorted(
        n for n in os.listdir(golden) if n != "out.txt")


def test_version_is_the_programs(tmp_path):
    import alignment_suite

    first_line = run_program("grovet", ["--version"], tmp_path).stdout.decode().splitlines()[0]
    assert first_line.split()[1] == alignment_suite.__version__


def test_unpickled_result_refuses_to_write_from_a_changed_input(tmp_path):
    family = tmp_path / "family.fasta"
    family.write_bytes(EXAMPLE.read_bytes())
    copy = pickle.loads(pickle.dumps(grovet.analyse(family, seed=6)))
    family.write_text("".join(f">{name}\n{sequence}\n" for name, sequence in fasta_records(EXAMPLE)[:30]))
    with pytest.raises(grovet.AnalysisError, match="has changed since"):
        copy.write(tmp_path / "out")
    assert not (tmp_path / "out.report").exists()
