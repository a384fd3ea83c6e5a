"""The programs' tab-separated tables as pandas DataFrames.

``read_table`` reads a table the command line wrote (``grovet --tsv``,
``pelmic --tsv``) exactly as the functions of this package build theirs
from the same text, so that a table from Python and one from a file
compare equal.
"""

from __future__ import annotations

import io
import os
from typing import Union

import pandas as pd

__all__ = ["read_table", "header_fields"]

# Columns of names and texts: kept as str, "NA" included, so that a group
# or sequence called "1" or "NA" stays what it is.
_TEXT_COLUMNS = frozenset(
    {
        "name",
        "group",
        "reference_residue",
        "status",
        "sdp",
        "complete_partition",
        "partition",
        "specific_group",
        "sdp_consensus",
        "structure_chain",
        "structure_residue",
        "structure_name",
    }
)
_TEXT_PREFIXES = ("residues_", "conserved_")


def _is_text(column: str) -> bool:
    return column in _TEXT_COLUMNS or column.startswith(_TEXT_PREFIXES)


def _split(text: str) -> tuple[list[str], str]:
    lines = text.splitlines(keepends=True)
    header = [line for line in lines if line.startswith("#")]
    body = "".join(line for line in lines if not line.startswith("#"))
    return header, body


# Whole numbers that a "-" leaves out (a column where the reference has no
# residue): nullable integers.
_NUMBERS_WITH_GAPS = frozenset({"reference_number"})


def table_from_text(text: str) -> pd.DataFrame:
    """A table's text (its "#" lines, a header line, rows) as a DataFrame:
    text columns as str, the others numbers with "NA" as missing, the
    reference's residue numbers as nullable integers ("-": missing)."""
    _, body = _split(text)
    columns = body.split("\n", 1)[0].rstrip("\r").split("\t")
    text_columns = [c for c in columns if _is_text(c)]
    frame = pd.read_csv(
        io.StringIO(body),
        sep="\t",
        dtype={c: str for c in text_columns},
        keep_default_na=False,
        na_values={c: ["NA", "-"] if c in _NUMBERS_WITH_GAPS else ["NA"] for c in columns if not _is_text(c)},
        quoting=3,  # csv.QUOTE_NONE: a quote is a character of a name
    )
    for column in _NUMBERS_WITH_GAPS & set(frame.columns):
        frame[column] = frame[column].astype("Int64")
    return frame


def header_fields(text: str) -> dict[str, str]:
    """The "# key: value" lines above a table."""
    fields: dict[str, str] = {}
    for line in _split(text)[0]:
        key, _, value = line[1:].strip().partition(": ")
        fields[key] = value
    return fields


def read_table(path: Union[str, "os.PathLike[str]"]) -> pd.DataFrame:
    """A table written by the command line, as the functions return it."""
    with open(path, encoding="utf-8", errors="surrogateescape", newline="") as f:
        return table_from_text(f.read())
