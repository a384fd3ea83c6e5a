"""What pelmic and purlex share in Python: their alignment as a file (records
in memory written to one for the run), their runs' failures as
exceptions."""

from __future__ import annotations

import contextlib
import os
import tempfile
from collections.abc import Callable, Iterator
from typing import Union

from ._words import MEMORY_INPUT, PathLike, Records, is_path, records, word
from .errors import AnalysisError, InputError

# pelmic's and purlex's memory message, in either wording: the problem is
# too large for the machine, not wrong.
_MEMORY_MESSAGE = "** Memory asignation error."


@contextlib.contextmanager
def alignment_file(alignment: Union[PathLike, Records]) -> Iterator[tuple[bytes, Callable[[str], str]]]:
    """The alignment's word for the command line, and how texts of the run
    show it: a path as it is; records as a FASTA file of a folder of the
    run's own, shown as "(records)"."""
    if is_path(alignment):
        yield word(alignment), str
        return
    names, rows = records(alignment)  # type: ignore[arg-type]
    for name in names:
        if any(c in name for c in "\r\n\0"):
            raise InputError(f"Error: a record's name holds a line end or a NUL: {name!r}")
    with tempfile.TemporaryDirectory(prefix="alignment-suite-") as folder:
        path = os.path.join(folder, "records.fasta")
        with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write("".join(f">{name}\n{row}\n" for name, row in zip(names, rows)))

        def shown(text: str) -> str:
            return text.replace(path, MEMORY_INPUT)

        yield os.fsencode(path), shown


def raise_failure(status: int, out: str, err: str, shown: Callable[[str], str] = str) -> None:
    if status == 0:
        return
    out, err = shown(out), shown(err)
    kind = AnalysisError if _MEMORY_MESSAGE in out else InputError
    # The message of a program on C streams is the whole of its standard
    # output, or of its standard error for results that cannot be written.
    raise kind(out if out.strip() else err, out, err)
