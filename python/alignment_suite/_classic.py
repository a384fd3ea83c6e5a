"""What pelmic and purlex share in Python: their runs' failures as
exceptions."""

from __future__ import annotations

from .errors import AnalysisError, InputError

# pelmic's and purlex's memory message, in either wording: the problem is
# too large for the machine, not wrong.
_MEMORY_MESSAGE = "** Memory asignation error."


def raise_failure(status: int, out: str, err: str) -> None:
    if status == 0:
        return
    kind = AnalysisError if _MEMORY_MESSAGE in out else InputError
    # The message of a program on C streams is the whole of its standard
    # output, or of its standard error for results that cannot be written.
    raise kind(out if out.strip() else err, out, err)
