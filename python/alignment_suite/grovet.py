"""grovet from Python: the subfamilies of a family and their
specificity-determining positions (SDPs).

``analyse`` runs grovet's analysis in the process, with the command line's
defaults, checks and messages, and returns a ``GrovetResult``: the tables of
``--tsv`` as DataFrames, the report's text, the sequences' coordinates, the
outcome. The same seed gives the same numbers as the command line.
"""

from __future__ import annotations

import enum
import os
import tempfile
from collections.abc import Callable, Mapping
from pathlib import Path
from typing import Any, Optional, Union

import numpy as np
import numpy.typing as npt
import pandas as pd

from . import _native
from ._words import MEMORY_INPUT, PathLike, Records, is_path, option_words, records, word
from .errors import AnalysisError, InputError
from .tables import header_fields, table_from_text

__all__ = ["analyse", "GrovetResult", "Outcome"]

class Outcome(enum.Enum):
    """How a complete run ended; only SDPS_PREDICTED found SDPs, but every
    one is a result (status 0 on the command line)."""

    SDPS_PREDICTED = "sdps_predicted"
    NO_SDP_PREDICTED = "no_sdp_predicted"
    NO_STABLE_GROUPS = "no_stable_groups"
    NOT_ENOUGH_GROUP_DIVERSITY = "not_enough_group_diversity"


def _script_directory() -> str:
    """The folder of grovet's R script: share/grovet/ of the build folder
    (the package in build/python/) or of the installation's prefix (the
    package in PREFIX/lib/python3/dist-packages/, or wherever
    SUITE_PYTHON_INSTALL_DIR put it under the prefix): the nearest such
    folder above the package."""
    here = Path(__file__).resolve().parent
    for folder in here.parents:
        candidate = folder / "share" / "grovet"
        if (candidate / "Grovet_Wilcoxon_test.R").is_file():
            return str(candidate) + "/"
    # None: R's step then fails with grovet's own message.
    return str(here / "share" / "grovet") + "/"


class GrovetResult:
    """One complete grovet run.

    ``columns``, ``sequences`` and ``groups`` are the three tables of
    ``--tsv`` (their "#" lines in ``header``); ``sdps`` the rows of
    ``columns`` that are SDPs, in the report's order; ``conserved`` those
    conserved; ``coordinates`` the sequences on axes 1 to 3 (NaN where a
    sequence has none); ``report`` the report file's text; ``messages`` and
    ``log`` what the command line would print on standard output and
    standard error.
    """

    def __init__(self, run: Any, recipe: dict[str, Any], shown: Callable[[str], str] = str) -> None:
        self._run: Any = run
        self._recipe = recipe
        self.report: str = shown(run.report)
        self.messages: str = shown(run.out)
        self.log: str = shown(run.err)
        self.command_line: str = run.command_line
        self.outcome = Outcome(run.outcome)
        self.seed: Optional[int] = run.seed if run.seeded else None
        self.tables_text: tuple[str, str, str] = tuple(shown(t) for t in run.tables)  # type: ignore[assignment]
        self.columns: pd.DataFrame = table_from_text(self.tables_text[0])
        self.sequences: pd.DataFrame = table_from_text(self.tables_text[1])
        self.groups: pd.DataFrame = table_from_text(self.tables_text[2])
        self.coordinates: npt.NDArray[np.float64] = run.coordinates()
        self.sdp_columns: list[int] = list(run.sdp_columns)
        self.conserved_columns: list[int] = list(run.conserved_columns)

    @property
    def sdps(self) -> pd.DataFrame:
        by_column = self.columns.set_index("column", drop=False)
        return by_column.loc[self.sdp_columns].reset_index(drop=True)

    @property
    def conserved(self) -> pd.DataFrame:
        return self.columns[self.columns["column"].isin(self.conserved_columns)].reset_index(drop=True)

    @property
    def header(self) -> dict[str, str]:
        return header_fields(self.tables_text[0])

    def __repr__(self) -> str:
        return (
            f"<GrovetResult {self.outcome.name}: {len(self.sequences)} sequences, "
            f"{len(self.groups)} groups, {len(self.sdp_columns)} SDPs>"
        )

    def __getstate__(self) -> dict[str, Any]:
        state = dict(self.__dict__)
        state["_run"] = None
        return state

    def __setstate__(self, state: dict[str, Any]) -> None:
        self.__dict__.update(state)

    def write(
        self,
        prefix: PathLike,
        *,
        report: bool = True,
        tsv: bool = True,
        html: Union[bool, PathLike] = False,
        jalview: bool = False,
        pymol: Union[bool, PathLike] = False,
        chimerax: Union[bool, PathLike] = False,
        structure_out: Optional[PathLike] = None,
        structure_score: Optional[str] = None,
    ) -> list[str]:
        """Writes the run's files through the command line's writers, each
        file whole: PREFIX.report, the tables PREFIX.columns.tsv,
        .sequences.tsv and .groups.tsv, and on request the page
        (PREFIX.html), the Jalview files (PREFIX.features, .annotations),
        the PyMOL script (PREFIX.pml), the ChimeraX commands (PREFIX.cxc)
        and the structure with scores as B-factors (a path ending in .pdb,
        .ent, .cif or .mmcif; structure_score as --structure-score). A path
        instead of True names that file.
        Returns the files written; InputError when one cannot be. An
        unpickled result runs its analysis once more to write (the same
        input and seed give the same findings); AnalysisError when a file
        it read has changed since."""
        base = os.fsdecode(prefix)

        def named(value: Union[bool, PathLike, None], ending: str) -> Optional[str]:
            if value is None or value is False:
                return None
            return base + ending if value is True else os.fsdecode(value)

        outputs = {
            "--tsv": base if tsv else None,
            "--html": named(html, ".html"),
            "--jalview": base if jalview else None,
            "--pymol": named(pymol, ".pml"),
            "--chimerax": named(chimerax, ".cxc"),
            "--structure-out": os.fsdecode(structure_out) if structure_out is not None else None,
        }
        report_file = base + ".report" if report else ""
        run = self._native_run()
        words = option_words(outputs) + option_words({"--structure-score": structure_score})
        ok, message = run.write(words, word(report_file))
        if not ok:
            raise InputError(message)
        return _files_written(outputs, report_file)

    def _native_run(self) -> Any:
        # An unpickled result has no run in this process: the same analysis
        # again, with the seed it drew, gives the same findings, unless a
        # file it read has changed since.
        if self._run is None:
            recipe = dict(self._recipe)
            if self.seed is not None:
                recipe["words"] = recipe["words"] + [b"--seed", str(self.seed).encode()]
            run, shown = _run(**recipe)
            if shown(run.report) != self.report:
                raise AnalysisError(
                    "The analysis run again to write this unpickled result found otherwise: "
                    "a file it read has changed since"
                )
            self._run = run
        return self._run


def _files_written(outputs: Mapping[str, Optional[str]], report_file: str) -> list[str]:
    endings = {
        "--tsv": [".columns.tsv", ".sequences.tsv", ".groups.tsv"],
        "--jalview": [".features", ".annotations"],
    }
    files = [report_file] if report_file else []
    for option, value in outputs.items():
        if value is not None:
            files += [value + e for e in endings.get(option, [""])]
    return files


# What -f shows for groups given as a mapping, in messages and headers.
MEMORY_GROUPS = "(groups)"


def _function_coding(groups: Mapping[str, str]) -> str:
    """A mapping of sequence names to groups as a function-coding file: one
    function per group, each sequence wholly in its own."""
    labels: list[str] = []
    for name, label in groups.items():
        if not isinstance(name, str) or not isinstance(label, str):
            raise TypeError(f"groups maps sequence names (str) to group names (str); not {name!r}: {label!r}")
        for text in (name, label):
            if any(c in text for c in "\t\r\n\0") or not text:
                raise InputError(
                    f"Error: a sequence or group name of groups is empty or holds a tab, a line end or a NUL: {text!r}"
                )
        if label not in labels:
            labels.append(label)
    lines = ["\t".join(labels)]
    for name, label in groups.items():
        lines.append("\t".join([name] + ["1" if label == other else "0" for other in labels]))
    return "\n".join(lines) + "\n"


def _run(
    words: list[bytes],
    names: Optional[list[str]],
    rows: Optional[list[str]],
    progress: Optional[Callable[[str], None]] = None,
    groups: Optional[dict[str, str]] = None,
) -> tuple[Any, Callable[[str], str]]:
    """The native run, and how its texts name a file made for it."""
    if groups is None:
        run = _native.grovet_analyse(words, names, rows, _script_directory(), progress)
        _check(run, str)
        return run, str
    with tempfile.TemporaryDirectory(prefix="grovet-groups-") as folder:
        path = os.path.join(folder, "groups.tsv")
        with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(_function_coding(groups))

        def shown(text: str) -> str:
            return text.replace(path, MEMORY_GROUPS)

        file_words = words + [b"-f", os.fsencode(path)]
        shown_words = words + [b"-f", MEMORY_GROUPS.encode()]
        run = _native.grovet_analyse(file_words, names, rows, _script_directory(), progress, shown_words)
        _check(run, shown)
        return run, shown


def _check(run: Any, shown: Callable[[str], str]) -> None:
    if run.end == "complete":
        return
    kind = InputError if run.end == "bad_input" else AnalysisError
    raise kind(shown(run.failure or run.out), shown(run.out), shown(run.err))


def analyse(
    alignment: Union[PathLike, Records],
    groups: Union[PathLike, Mapping[str, str], None] = None,
    *,
    functions: Optional[PathLike] = None,
    labels: Optional[PathLike] = None,
    structure: Optional[PathLike] = None,
    chain: Optional[str] = None,
    reference: Optional[str] = None,
    reference_start: Optional[int] = None,
    seed: Optional[int] = None,
    threads: Optional[int] = None,
    weights: Optional[str] = None,
    weight_identity: Optional[float] = None,
    shuffles: Optional[int] = None,
    passes: Optional[int] = None,
    max_groups: Optional[int] = None,
    axes: Optional[int] = None,
    number_of_groups: Optional[int] = None,
    iterations: Optional[int] = None,
    gap_percent: Optional[int] = None,
    similarity_percent: Optional[int] = None,
    residue_percent: Optional[int] = None,
    rank_cutoff: Optional[int] = None,
    minimum_group_size: Optional[int] = None,
    wilcoxon_cutoff: Optional[float] = None,
    verbose: bool = False,
    format: Optional[str] = None,
    progress: Optional[Callable[[str], None]] = None,
) -> GrovetResult:
    """Runs grovet on an alignment: a file (any form the program reads) or
    records in memory (a list of (name, sequence) pairs, or a Biopython
    MultipleSeqAlignment).

    ``groups`` gives the groups instead of searching them: a mapping of
    every sequence name to its group's name, or (as ``functions``) a
    function-coding file, as -f. Messages and headers show a mapping as
    "(groups)". ``labels`` is a file of name<TAB>group lines, as --groups:
    the sequences it does not name, or names with NA, are members of no
    group. The other keywords are the
    command line's options: ``axes`` -x, ``number_of_groups`` -k,
    ``iterations`` -n, ``gap_percent`` -g, ``similarity_percent`` -s,
    ``residue_percent`` -r, ``rank_cutoff`` -c, ``minimum_group_size`` -m,
    ``wilcoxon_cutoff`` -w, ``verbose`` -v; ``reference`` --ref,
    ``reference_start`` --ref-start and the long options by their names.
    Their values are checked as the program checks them.

    ``progress``, a callable, receives every line the program would print
    on standard output and standard error as it comes (with a line per
    number of groups tried), on the calling thread. The analysis runs
    without the GIL; Ctrl-C stops it with KeyboardInterrupt.

    Raises InputError for what cannot be used, AnalysisError for an
    analysis that cannot proceed; a negative result is a result.
    """
    if progress is not None and not callable(progress):
        raise TypeError(f"progress is a callable taking each line (str); not {type(progress).__name__!r}")
    if groups is not None and functions is not None:
        raise TypeError("give the function-coding file as groups or as functions, not both")
    coding = groups if groups is not None else functions
    mapping: Optional[dict[str, str]] = None
    if isinstance(coding, Mapping):
        mapping = dict(coding)
        coding = None
    elif coding is not None and not is_path(coding):
        raise TypeError(
            f"groups is a mapping of sequence names to groups or a function-coding file; not {type(coding).__name__!r}"
        )
    names: Optional[list[str]] = None
    rows: Optional[list[str]] = None
    if is_path(alignment):
        source: Union[PathLike, bytes] = alignment  # type: ignore[assignment]
    else:
        names, rows = records(alignment)  # type: ignore[arg-type]
        source = MEMORY_INPUT
    short = {
        "-i": source,
        "-f": coding,
        "-x": axes,
        "-k": number_of_groups,
        "-n": iterations,
        "-g": gap_percent,
        "-s": similarity_percent,
        "-r": residue_percent,
        "-c": rank_cutoff,
        "-m": minimum_group_size,
        "-w": wilcoxon_cutoff,
        "-v": verbose,
    }
    long = {
        "--groups": labels,
        "--structure": structure,
        "--chain": chain,
        "--ref": reference,
        "--ref-start": reference_start,
        "--seed": seed,
        "--threads": threads,
        "--weights": weights,
        "--weight-identity": weight_identity,
        "--shuffles": shuffles,
        "--passes": passes,
        "--max-groups": max_groups,
        "--format": format,
        "--progress": progress is not None,
    }
    words = option_words(short) + option_words(long)
    run, shown = _run(words, names, rows, progress, mapping)
    recipe = {"words": words, "names": names, "rows": rows, "groups": mapping}
    return GrovetResult(run, recipe, shown)
