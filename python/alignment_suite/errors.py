"""The exceptions of the suite's functions.

Each carries the program's own message: ``str(error)`` is its lines without
their leading tabs and without the closing "Execution aborted" line, and
``error.output`` the failure's text exactly as the command line prints it;
``error.messages`` and ``error.log`` are everything the run would have
printed on standard output and standard error up to the failure.
"""

from __future__ import annotations

__all__ = ["InputError", "AnalysisError", "SuiteError"]

_CLOSING_LINES = ("Execution aborted", "Program not executed")


def _message(output: str) -> str:
    lines = [line.strip() for line in output.splitlines()]
    kept = [line for line in lines if line and line not in _CLOSING_LINES]
    return "\n".join(kept) if kept else output.strip()


class SuiteError(Exception):
    """A run that ended as the program would end with status 1."""

    output: str
    messages: str
    log: str

    def __init__(self, output: str, messages: str = "", log: str = "") -> None:
        super().__init__(_message(output))
        self.output = output
        self.messages = messages or output
        self.log = log

    def __reduce__(self) -> tuple[type, tuple[str, str, str]]:
        return (type(self), (self.output, self.messages, self.log))


class InputError(SuiteError, ValueError):
    """What the run was given cannot be used: an option value, an alignment,
    a function-coding, structure or matrix file, a sequence name, an output
    path."""


class AnalysisError(SuiteError, RuntimeError):
    """The analysis could not proceed: too few sequences or positions left,
    no axis retained, R's test failed, not enough memory."""
