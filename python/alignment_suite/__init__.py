"""The alignment suite from Python: grovet's subfamilies and SDPs, pelmic's
position scores and purlex's filter, run in the process, with results as
pandas tables and NumPy arrays and failures as exceptions.

    >>> from alignment_suite import grovet
    >>> result = grovet.analyse("family.fasta", seed=1)
    >>> result.sdps[["column", "average_rank"]]
"""

from . import _native, grovet, pelmic, purlex
from .errors import AnalysisError, InputError, SuiteError
from .tables import read_table

# The suite's version, as the programs' --version prints it.
__version__: str = _native.version

__all__ = ["__version__", "grovet", "pelmic", "purlex", "InputError", "AnalysisError", "SuiteError", "read_table"]
