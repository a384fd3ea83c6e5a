"""Keyword arguments as the programs' command-line words, and the records
of an alignment in memory."""

from __future__ import annotations

import os
from collections.abc import Iterable, Mapping
from typing import Any, Union

PathLike = Union[str, "os.PathLike[str]"]
Records = Iterable[Any]

# What messages and headers show for an alignment in memory.
MEMORY_INPUT = "(records)"


def is_path(value: object) -> bool:
    return isinstance(value, (str, bytes, os.PathLike))


def word(value: object) -> bytes:
    """A word of the command line: paths as the file system spells them. A
    NUL byte would end the word early, as it ends a path: refused, as
    open() refuses it."""
    if isinstance(value, bytes):
        spelled = value
    elif isinstance(value, os.PathLike):
        spelled = os.fsencode(value)
    elif isinstance(value, bool):
        spelled = b"yes" if value else b"no"
    else:
        spelled = os.fsencode(str(value))
    if b"\0" in spelled:
        raise ValueError(f"embedded null byte in {value!r}")
    return spelled


def option_words(options: Mapping[str, object]) -> list[bytes]:
    """--option VALUE for each option given (None: not given); True alone
    for a flag."""
    words: list[bytes] = []
    for option, value in options.items():
        if value is None or value is False:
            continue
        words.append(option.encode())
        if value is not True:
            words.append(word(value))
    return words


def _record(item: Any) -> tuple[str, str]:
    # Biopython's SeqRecord: .id and .seq; anything else a (name, sequence) pair.
    if hasattr(item, "id") and hasattr(item, "seq"):
        return str(item.id), str(item.seq)
    if isinstance(item, (tuple, list)) and len(item) == 2:
        name, sequence = item
        if isinstance(name, str) and isinstance(sequence, str):
            return name, sequence
    raise TypeError(
        "an alignment in memory is a list of (name, sequence) pairs of str, or a Biopython "
        f"MultipleSeqAlignment; not {type(item).__name__!r} {item!r:.60}"
    )


def records(alignment: Records) -> tuple[list[str], list[str]]:
    names: list[str] = []
    rows: list[str] = []
    for item in alignment:
        name, row = _record(item)
        names.append(name)
        rows.append(row)
    return names, rows
