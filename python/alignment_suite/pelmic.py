"""pelmic from Python: a score per alignment position, by how well the
similarities at that position follow those of the whole sequences.

``score`` runs pelmic in the process and returns its ``--tsv`` table (one
row per position, scored or not) as a DataFrame.
"""

from __future__ import annotations

import os
import tempfile
from typing import Optional, Union

import pandas as pd

from . import _native
from ._classic import alignment_file, raise_failure
from ._words import PathLike, Records, word
from .tables import table_from_text

__all__ = ["score"]


def score(
    alignment: Union[PathLike, Records],
    matrix: PathLike,
    *,
    shuffles: Optional[int] = None,
    seed: Optional[int] = None,
    pearson: bool = False,
    entropy: bool = True,
    similarities: Optional[PathLike] = None,
    reference: Optional[str] = None,
    reference_start: Optional[int] = None,
    format: Optional[str] = None,
) -> pd.DataFrame:
    """Scores every position of an alignment file (HSSP, PIR, FASTA and the
    other forms pelmic reads), or of records in memory (a list of (name,
    sequence) pairs or a Biopython MultipleSeqAlignment, read as a FASTA
    file and shown as "(records)"), with a residue similarity matrix (raw,
    Maxhom or NCBI layout).

    The keywords are the command line's options: ``shuffles`` -S=n (Z-scores
    and P-values from n random alignments), ``seed`` --seed, ``pearson``
    -N, ``entropy=False`` -E, ``similarities`` -M=file, ``reference``
    --ref, ``reference_start`` --ref-start, ``format`` --format.

    Returns the table of ``--tsv``; its ``attrs`` hold ``header`` (its "#"
    lines), ``messages`` and ``log`` (standard output and error as the
    command line prints them). Raises InputError (or AnalysisError for a
    problem too large for the memory) with pelmic's message. Runs of pelmic
    and purlex in one process take turns; the GIL is released meanwhile.
    """
    options: list[bytes] = [word(matrix)]
    if shuffles is not None:
        options.append(b"-S=" + word(shuffles))
    if pearson:
        options.append(b"-N")
    if not entropy:
        options.append(b"-E")
    if similarities is not None:
        options.append(b"-M=" + word(similarities))
    for option, value in (("--seed", seed), ("--ref", reference), ("--ref-start", reference_start),
                          ("--format", format)):
        if value is not None:
            options.append(option.encode() + b"=" + word(value))
    with alignment_file(alignment) as (source, shown), tempfile.TemporaryDirectory(prefix="pelmic-") as folder:
        table_path = os.path.join(folder, "table.tsv")
        status, out, err = _native.pelmic_run([source] + options + [b"--tsv", os.fsencode(table_path)])
        raise_failure(status, out, err, shown)
        with open(table_path, encoding="utf-8", errors="surrogateescape", newline="") as f:
            # The header's command is the one that repeats the run, without
            # the table's temporary name.
            text = shown(f.read().replace(" --tsv " + table_path, "", 1))
        out, err = shown(out), shown(err)
    frame = table_from_text(text)
    frame.attrs["header"] = "".join(line for line in text.splitlines(keepends=True) if line.startswith("#"))
    frame.attrs["messages"] = out
    frame.attrs["log"] = err
    return frame
