"""The alignment suite from Python: grovet's subfamilies and SDPs, pelmic's
position scores and purlex's filter, run in the process, with results as
pandas tables and NumPy arrays and failures as exceptions.

    >>> from alignment_suite import grovet
    >>> result = grovet.analyse("family.fasta", seed=1)
    >>> result.sdps[["column", "average_rank"]]
"""

import os as _os


def _same_kernels_everywhere() -> None:
    """OpenBLAS's kernels as grovet chooses them (see pipeline/eigen.cpp):
    one kind on every processor with AVX2 and FMA, so that an analysis
    repeats the command line's bit for bit. Set before NumPy loads OpenBLAS;
    a process that loaded it earlier keeps its own kind."""
    if _os.environ.get("OPENBLAS_CORETYPE"):
        return
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            flags: list[str] = next((line.split() for line in cpuinfo if line.startswith("flags")), [])
    except OSError:
        return
    if "avx2" in flags and "fma" in flags:
        _os.environ["OPENBLAS_CORETYPE"] = "Haswell"


_same_kernels_everywhere()

from . import _native, grovet, pelmic, purlex  # noqa: E402
from .errors import AnalysisError, InputError, SuiteError  # noqa: E402
from .tables import read_table  # noqa: E402

# The suite's version, as the programs' --version prints it.
__version__: str = _native.version

__all__ = ["__version__", "grovet", "pelmic", "purlex", "InputError", "AnalysisError", "SuiteError", "read_table"]
