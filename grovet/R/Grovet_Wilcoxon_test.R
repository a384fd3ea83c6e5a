# Wilcoxon tests for grovet's choice of axes.
#
# Input: tmp_Wilcoxon_test_input.txt in the directory given as the last
# command-line argument (with its trailing "/"): one row per sequence, column
# k the squared distance from the origin over axes 1..k.
# Output: tmp_Wilcoxon_test_output.txt there: a header line, then for
# k = 1 .. (columns - 1) the line "k<TAB>p", p being the one-sided two-sample
# rank-sum test of column k + 1 against column k: does adding axis k + 1 make
# the distances stochastically larger? (A paired signed-rank test would be
# degenerate: every paired difference is a square, never negative.)
# Any problem stops R with an error before the output file is written.

args <- commandArgs(trailingOnly = FALSE)
dir <- args[length(args)]
input <- paste0(dir, "tmp_Wilcoxon_test_input.txt")
output <- paste0(dir, "tmp_Wilcoxon_test_output.txt")

if (!file.exists(input)) stop("no input file: ", input)
x <- as.matrix(read.table(input, header = FALSE, sep = "\t", colClasses = "numeric"))
if (nrow(x) < 1 || ncol(x) < 1 || any(!is.finite(x))) stop("malformed input: ", input)

k <- seq_len(ncol(x) - 1)
p <- vapply(k, function(j) {
    suppressWarnings(wilcox.test(x[, j + 1], x[, j], alternative = "greater")$p.value)
}, numeric(1))

tmp <- paste0(output, ".part")
write.table(data.frame(axis = k, p.value = p), tmp, sep = "\t", quote = FALSE,
            row.names = FALSE)
if (!file.rename(tmp, output)) stop("cannot write ", output)
