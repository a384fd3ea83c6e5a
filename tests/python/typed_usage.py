"""A usage of the module as a typed script would write it: mypy --strict
passes it only while the module's types say what the functions take and
give."""

from __future__ import annotations

from pathlib import Path

import numpy as np
import numpy.typing as npt

from alignment_suite import AnalysisError, InputError, grovet, pelmic, purlex


def top_columns(path: Path) -> list[int]:
    result: grovet.GrovetResult = grovet.analyse(path, seed=1, threads=2, progress=print)
    coordinates: npt.NDArray[np.float64] = result.coordinates
    assert coordinates.shape[1] == 3
    if result.outcome is grovet.Outcome.SDPS_PREDICTED:
        files: list[str] = result.write(path.with_suffix(""), html=True)
        assert files
    return [int(c) for c in result.sdp_columns]


def from_records() -> str:
    records: list[tuple[str, str]] = [("a", "ACDE"), ("b", "ACDF")]
    try:
        return grovet.analyse(records, axes=2).report
    except (InputError, AnalysisError) as failure:
        return failure.output


def classic(path: Path, matrix: Path) -> int:
    table = pelmic.score(path, matrix, shuffles=10, seed=3)
    kept: list[tuple[str, str]] = purlex.filter(path, matrix, max_identity=90.0).kept
    return len(table) + len(kept)
