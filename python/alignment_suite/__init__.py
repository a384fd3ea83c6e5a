"""The alignment suite from Python: grovet's subfamilies and SDPs, pelmic's
position scores and purlex's filter, run in the process, with results as
pandas tables and NumPy arrays and failures as exceptions.

    >>> from alignment_suite import grovet
    >>> result = grovet.analyse("family.fasta", seed=1)
    >>> result.sdps[["column", "average_rank"]]
"""

from . import grovet, pelmic, purlex
from .errors import AnalysisError, InputError, SuiteError
from .tables import read_table

__all__ = ["grovet", "pelmic", "purlex", "InputError", "AnalysisError", "SuiteError", "read_table"]
