# FactoMineR's MCA on an aligned FASTA family, the comparison for grovet's
# front half.
#
#   Rscript mca.R FAMILY.fasta NCP RESULT [skip]
#
# Reads the alignment as a data frame with one factor per column (gaps '-'
# and '.' become the level '#', as grovet codes them), then times the MCA
# call alone. RESULT gets one line: "seconds cpu_seconds n L levels", the
# call's wall time and its user + system time. With "skip" the
# call is left out, so that /usr/bin/time on this script gives the baseline
# memory of R, FactoMineR and the data frame.
args <- commandArgs(trailingOnly = TRUE)
family <- args[1]
ncp <- as.integer(args[2])
result <- args[3]
skip <- length(args) >= 4 && args[4] == "skip"

suppressPackageStartupMessages(library(FactoMineR))

lines <- readLines(family)
starts <- grep("^>", lines)
ends <- c(starts[-1] - 1L, length(lines))
seqs <- mapply(function(a, b) if (b > a) paste(lines[(a + 1L):b], collapse = "") else "",
               starts, ends, USE.NAMES = FALSE)
residues <- do.call(rbind, strsplit(seqs, "", fixed = TRUE))
residues[residues == "-" | residues == "."] <- "#"
df <- as.data.frame(residues, stringsAsFactors = TRUE)
rownames(df) <- sub("^>", "", sub("[[:space:]].*$", "", lines[starts]))
levels_total <- sum(vapply(df, nlevels, integer(1)))

seconds <- NA_real_
cpu <- NA_real_
if (!skip) {
    took <- system.time(res <- MCA(df, ncp = ncp, graph = FALSE))
    seconds <- took[["elapsed"]]
    cpu <- took[["user.self"]] + took[["sys.self"]]
    stopifnot(nrow(res$ind$coord) == nrow(df))
}
writeLines(sprintf("%.3f %.3f %d %d %d", seconds, cpu, nrow(df), ncol(df), levels_total), result)
