"""Shared pieces of the Python module's tests: where the build, the
examples and the real families are, and the command line run beside the
module for the same work."""

from __future__ import annotations

import os
import subprocess
from dataclasses import dataclass, field
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("SUITE_BUILD", REPO / "build"))
EXAMPLES = REPO / "examples"
HOSTILE = REPO / "tests" / "data" / "hostile"
SHARED = Path(os.environ.get("SHARED_DATA", REPO.parent / "shared" / "data"))
PROGRAMS = {name: BUILD / name / name for name in ("grovet", "pelmic", "purlex")}

# Header lines that carry the build, the command, the day or the machine's
# speed: the rest of a table is the same from Python and from the program.
VARYING_HEADERS = ("# program:", "# command:", "# date:", "# estimated search:")


def stable_lines(text: str) -> list[str]:
    return [line for line in text.splitlines() if not line.startswith(VARYING_HEADERS)]


@dataclass
class ProgramRun:
    status: int
    stdout: bytes
    stderr: bytes
    folder: Path
    files: dict[str, bytes] = field(default_factory=dict)

    def text(self, name: str) -> str:
        return self.files[name].decode("utf-8", "surrogateescape")


def run_program(program: str, args: list[str], folder: Path) -> ProgramRun:
    """The program in `folder`, with links hostile/ and examples/ there as
    the hostile runner makes them; every file it wrote is read back."""
    folder.mkdir(parents=True, exist_ok=True)
    for name, target in (("hostile", HOSTILE), ("examples", EXAMPLES)):
        if not (folder / name).exists():
            (folder / name).symlink_to(target)
    before = set(os.listdir(folder))
    done = subprocess.run(
        [str(PROGRAMS[program]), *args], cwd=folder, capture_output=True, stdin=subprocess.DEVNULL, timeout=600
    )
    written = {n: (folder / n).read_bytes() for n in set(os.listdir(folder)) - before if (folder / n).is_file()}
    return ProgramRun(done.returncode, done.stdout, done.stderr, folder, written)


@pytest.fixture
def in_folder(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> Path:
    """A fresh work folder, made the current one, with hostile/ and examples/."""
    for name, target in (("hostile", HOSTILE), ("examples", EXAMPLES)):
        (tmp_path / name).symlink_to(target)
    monkeypatch.chdir(tmp_path)
    return tmp_path


def shared_file(*parts: str) -> Path:
    path = SHARED.joinpath(*parts)
    if not path.is_file():
        pytest.skip(f"{path} is absent")
    return path


def fasta_records(path: Path) -> list[tuple[str, str]]:
    records: list[tuple[str, str]] = []
    for line in path.read_text().splitlines():
        if line.startswith(">"):
            records.append((line[1:], ""))
        elif line.strip():
            name, sequence = records[-1]
            records[-1] = (name, sequence + line.strip())
    return records
