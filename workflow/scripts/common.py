"""What the workflow's scripts and its Snakefile share: whole-file writes,
the status files of the steps, and the names of grovet's files."""
import os

# The status file of a step: one line, "ok" or "failed<TAB>message".
OK = "ok"
FAILED = "failed"

# grovet's files beside a family's report: its tables and its page.
GROVET_FILES = {"columns": ".columns.tsv", "sequences": ".sequences.tsv", "groups": ".groups.tsv", "page": ".html"}

# The "# outcome:" line of grovet's tables when SDPs were predicted; the other
# outcomes are negative results.
SDPS_PREDICTED = "SDPs predicted"


def write_whole(path, text):
    """Writes the file under a temporary name beside it, then renames it."""
    temporary = f"{path}.tmp{os.getpid()}"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temporary, path)


def read_status(path):
    """(status, message) of a status file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        line = f.readline().rstrip("\n")
    status, _, message = line.partition("\t")
    return status, message


def write_status(path, message=None):
    """"ok", or "failed" with a one-line message."""
    write_whole(path, f"{OK}\n" if message is None else f"{FAILED}\t{message}\n")


def grovet_files(prefix):
    """{kind: file} of the tables and the page grovet writes for --tsv PREFIX."""
    return {kind: prefix + ending for kind, ending in GROVET_FILES.items()}
