"""purlex from Python: an alignment filtered by identity and length.

``filter`` runs purlex in the process and returns the kept records, the
output text and a DataFrame saying why each removed record was removed.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Optional, Union

import pandas as pd

from . import _native
from ._classic import alignment_file, raise_failure
from ._words import PathLike, Records, word

__all__ = ["filter", "FilterResult"]

_FORMATS = {"pir": b"P", "fasta": b"F", "mull": b"M"}
_REMOVED_COLUMNS = ["index", "name", "rule", "value", "earlier"]


@dataclass
class FilterResult:
    """``kept``: the kept records as (name, sequence) pairs, in order, as the
    FASTA output gives them; ``removed``: one row per removed record, its
    1-based ``index``, ``name``, the ``rule`` that removed it
    (``master_identity``: identity with the first sequence below -M;
    ``length``: residues below -F % of the first sequence's; ``redundant``:
    identity above -R with the ``earlier`` sequence, removed or not;
    ``master``: -1) and the ``value`` that failed it (a percentage);
    ``text``: the output as the command line writes it in the chosen
    format; ``log``: its standard error."""

    kept: list[tuple[str, str]]
    removed: pd.DataFrame
    text: str
    log: str


def _fasta_records(text: str) -> list[tuple[str, str]]:
    records: list[tuple[str, str]] = []
    for line in text.splitlines():
        if line.startswith(">"):
            records.append((line[1:], ""))
        elif records:
            name, sequence = records[-1]
            records[-1] = (name, sequence + line.strip())
    return records


def filter(
    alignment: Union[PathLike, Records],
    matrix: PathLike,
    *,
    min_master_identity: Optional[float] = None,
    max_identity: Optional[float] = None,
    min_length: Optional[float] = None,
    output_format: str = "fasta",
    drop_master_gap_columns: bool = False,
    skip_master: bool = False,
    format: Optional[str] = None,
) -> FilterResult:
    """Filters an alignment file, or records in memory (as for
    pelmic.score), with purlex's rules: ``min_master_identity``
    -M=% (identity with the first sequence), ``max_identity`` -R=% (with any
    earlier sequence), ``min_length`` -F=% (of the first sequence's
    residues), ``drop_master_gap_columns`` -G, ``skip_master`` -1,
    ``output_format`` -O (``"pir"``, ``"fasta"`` or ``"mull"``) and
    ``format`` --format. The matrix must load, as on the command line.

    Raises InputError with purlex's message; runs of pelmic and purlex in
    one process take turns, the GIL released meanwhile.
    """
    if output_format not in _FORMATS:
        raise ValueError(f"output_format is one of {', '.join(_FORMATS)}; not {output_format!r}")
    options = [word(matrix), b"-V"]
    for option, value in ((b"-M=", min_master_identity), (b"-R=", max_identity), (b"-F=", min_length)):
        if value is not None:
            options.append(option + word(value))
    if drop_master_gap_columns:
        options.append(b"-G")
    if skip_master:
        options.append(b"-1")
    if format is not None:
        options += [b"--format", word(format)]
    with alignment_file(alignment) as (source, shown):
        words = [source] + options
        status, fasta, err, removals = _native.purlex_run(words + [b"-O=F"])
        raise_failure(status, fasta, err, shown)
        text = fasta
        if output_format != "fasta":
            status, text, err, _ = _native.purlex_run(words + [b"-O=" + _FORMATS[output_format]])
            raise_failure(status, text, err, shown)
        text, err = shown(text), shown(err)
    removed = pd.DataFrame(removals, columns=_REMOVED_COLUMNS)
    removed["earlier"] = removed["earlier"].astype("Int64").where(removed["rule"] == "redundant")
    return FilterResult(_fasta_records(fasta), removed, text, err)
