# Independent model of a supervised grovet run, used to derive the golden
# files of the sdp_* cases so that they do not merely copy the program.
#
#   Rscript grovet_reference.R FASTA FUNCTIONS OUT [options] [--diagnose]
#
# Options as grovet takes them: -g -s -r -c -m (numbers) and -v (verbose);
# -w -x -k -n are read and, as in any supervised run, have no effect. The
# report is written to OUT and the program's standard output to standard
# output; the exit status is the program's. FASTA, FUNCTIONS and OUT are
# written into the messages exactly as given, so run it from the directory in
# which the program would run (see derive_goldens.sh).
#
# Written from the description of the run, not from the C++ code, and in base
# R only:
# - the correspondence analysis uses eigen(symmetric = TRUE); each eigenvector
#   gets the sign that makes its largest component positive (the first of
#   several equal in size up to a relative 1e-9) so that the verbose
#   coordinates can be compared with the program's;
# - every matrix product that feeds a distance is a plain loop in double
#   precision, summing the inner index in increasing order, so that equal
#   inputs give bit-identical results (the machine BLAS need not);
# - single precision is emulated by a round trip through a 4-byte writeBin;
# - numbers are written with C's %.Ng, which is what a C++ stream in its
#   default notation with precision N writes.
#
# Where the run leaves a choice open, the model does what the program does:
# with fewer than ten retained axes the coordinate listings show the retained
# axes only, with as many names in the "Axes" header.
#
# --diagnose writes to standard error the places where a golden file would
# rest on rounding rather than on the rules: near-ties between groups, near-
# equal distances of different residue types, rank merges, coordinates close
# to zero or to a rounding boundary of their printed form, an eigenvalue at
# the axis cut. Two implementations with different eigen-solvers agree only to
# rounding, so a verbose case must show none of the FRAGILE, EQUAL, ZERO-LIKE,
# ROUNDING, NEAR-DEGENERATE, NONZERO or FLOAT notes (a fully conserved column,
# whose residue point is the origin, prints rounding noise as coordinates; two
# halves of an even-sized group are equally far from it, so their order in the
# listing is left to rounding). A case without -v only needs to be free of the
# FRAGILE attachment, FRAGILE axis count, NONZERO and FLOAT notes.
#
# The fixtures, data/sdp_*:
# - sdp_ties: a1 and a2 are the same sequence once the gappy columns 15 and 20
#   are gone (-g 40), and each is a function of its own, so A, B and A_B_ sit
#   on one point: the residue types of a1 and a2 alone are at distance 0 (by
#   the 1e-9 rule) from all three and go to no group, and these groups stay
#   empty. C has a gap at position 1 in all its sequences: "#" is the first
#   entry of C, examined but not selected, and C's quota of 8 ends inside a
#   run of tied ranks, so 17 are selected. D's only entry of rank 5 is "#", so
#   its selected ranks are renumbered. The rank table shows "-" for 15 and 20.
#   Gaps are written as -, ., *, X, b, z and u, and a1 in lower case over two
#   lines.
# - sdp_merge: s4 belongs to A with 0.2581997156, chosen next to the value at
#   which 8/G and 9/S are equally far from A; their distances differ by about
#   5e-12 of their size, so they share rank 4 (single precision) and keep the
#   order of their double values. Fuzzy notice, "(Prob:" values, group sizes
#   truncated (3 and 4).
# - sdp_quota: A has 50 residue types; with -r 58 the quota is the integer
#   part of 50 x 0.58 = 28.999999999999996, 28, and entry 29 has a new rank.
# - sdp_small: C and D of four sequences, E of two (small under -m 3, large
#   under -m 2), o1 an outlier. Columns are planted so that each group's
#   selection is exactly its residue types at distance 0: positions selected
#   in C, D and E (E listed but not averaged under -m 3), in C_D_ and E
#   (predicted only under -m 2), in C and D_E_ (both), in C and D only (only
#   under -m 3). Position 19 is conserved. The function file has a doubled
#   tab, a comment, a blank line, an outlier's line, the values 0..5, 00 and
#   1., and a name with blanks.
# - sdp_ranks: two groups of eight over 82 positions; with -r 100 and -c 1000
#   nearly every position is predicted, with average ranks that print as 2.5,
#   12 and 1e+02 (position 81 was built from two far residue types, both of
#   rank 100 or more); position 11 is conserved. Averages of 11.5, 12 and 12.5
#   all print as 12: -c 12 keeps the first two and drops 12.5.
# - sdp_wide: twelve sequences, eleven retained axes, ten of them listed.
# - sdp_tall: sixteen sequences and twelve disjunctive columns, so the
#   analysis takes the column cross-product and derives the sequence vectors.

args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 3) {
    cat("usage: Rscript grovet_reference.R FASTA FUNCTIONS OUT [options] [--diagnose]\n",
        file = stderr())
    quit(status = 2)
}
infile <- args[1]
function_file <- args[2]
outfile <- args[3]

config <- list(gap_fraction = 0.1, similarity_fraction = 0.4, residue_fraction = 0.1,
               average_rank_cutoff = 10L, minimum_group_size = 3, verbose = FALSE)
diagnose <- FALSE
rest <- args[-(1:3)]
k <- 1
while (k <= length(rest)) {
    word <- rest[k]
    value <- if (k < length(rest)) rest[k + 1] else NA
    if (word == "-v") { config$verbose <- TRUE; k <- k + 1; next }
    if (word == "--diagnose") { diagnose <- TRUE; k <- k + 1; next }
    if (word == "-g") config$gap_fraction <- as.numeric(value) / 100
    else if (word == "-s") config$similarity_fraction <- as.numeric(value) / 100
    else if (word == "-r") config$residue_fraction <- as.numeric(value) / 100
    else if (word == "-c") config$average_rank_cutoff <- as.integer(value)
    else if (word == "-m") config$minimum_group_size <- as.numeric(value)
    else if (word %in% c("-w", "-x", "-k", "-n")) {}
    else stop("unknown option ", word)
    k <- k + 2
}

# ---------------------------------------------------------------- output
out_lines <- character(0)   # standard output, one element per line
report <- file(outfile, open = "wb")
put <- function(...) writeBin(charToRaw(paste0(...)), report)
say <- function(...) out_lines <<- c(out_lines, paste0("\t", ...))
finish <- function(status) {
    close(report)
    if (length(out_lines)) cat(paste0(out_lines, "\n"), sep = "")
    quit(status = status)
}
note <- function(...) if (diagnose) cat(..., "\n", sep = "", file = stderr())

# General notation with p significant digits, as printf("%.pg").
g <- function(x, p = 6) sprintf(paste0("%.", p, "g"), x)
single <- function(x) readBin(writeBin(as.double(x), raw(), size = 4), "double",
                              size = 4, n = length(x))

# Lines of a file split at line feeds only (a carriage return stays in the
# line); a last line without a line feed still counts.
read_lines_lf <- function(path) {
    size <- file.info(path)$size
    if (is.na(size) || file.access(path, 4) != 0) return(NULL)
    if (size == 0) return(character(0))
    bytes <- readBin(path, "raw", n = size)
    text <- rawToChar(bytes)
    pieces <- strsplit(text, "\n", fixed = TRUE)[[1]]
    pieces
}
tokenize <- function(text, delimiters) {
    pieces <- strsplit(text, paste0("[", delimiters, "]"))[[1]]
    pieces[nchar(pieces) > 0]
}

# ---------------------------------------------------------------- loading
sequence_characters <- "ABCDEFGHIKLMNPQRSTUVWYZXabcdefghiklmnpqrstuvwyzx*.-"
is_sequence_line <- function(line) {
    nchar(line) > 0 && grepl("^[ABCDEFGHIKLMNPQRSTUVWYZXabcdefghiklmnpqrstuvwyzx*.-]+$", line)
}
lines <- read_lines_lf(infile)
names_list <- character(0)
sequences <- character(0)
format_flag <- FALSE
length_flag <- FALSE
if (is.null(lines)) {
    put("\t\tError loading file ", infile, "\n", "\t\tFile not found or couldn't be opened\n")
    say("\tError loading file ", infile)
    say("\tFile not found or couldn't be opened")
    say("\tExecution aborted")
    put("\tExecution aborted\n")
    finish(1)
}
current <- ""
reference_length <- 0
close_record <- function() {
    if (is_sequence_line(current)) {
        sequences <<- c(sequences, current)
        if (length(sequences) == 1) reference_length <<- nchar(current)
        else if (nchar(current) != reference_length) length_flag <<- TRUE
    }
}
for (line in lines) {
    if (startsWith(line, ">")) {
        close_record()
        if (length_flag) break
        current <- ""
        names_list <- c(names_list, substring(line, 2))
    } else if (is_sequence_line(line)) {
        current <- paste0(current, line)
    } else if (line == "") {
    } else {
        format_flag <- TRUE
        break
    }
}
if (!format_flag && !length_flag) close_record()
if (format_flag || length_flag) {
    say("\tError loading file ", infile)
    put("\tError loading file ", infile, "\n")
    text <- if (format_flag) "\tInput alignment is not in .mfa format" else
        "\tDifferent sequence sizes within the alignment"
    say(text)
    put("\t", text, "\n")
    say("\tExecution aborted")
    put("\tExecution aborted\n")
    finish(1)
}
n <- length(names_list)
L0 <- reference_length
if (length(sequences) != n || n < 2 || L0 < 2)
    stop("the model covers alignments of at least two sequences of two positions")
to_code <- function(s) {
    chars <- strsplit(toupper(s), "")[[1]]
    chars[chars %in% c("B", "U", "Z", "X", "*", ".", "-")] <- "#"
    chars
}
aln <- do.call(rbind, lapply(sequences, to_code))   # n x L
labels <- as.character(seq_len(L0))
say("Initial number of sequences: ", n)
say("Initial number of positions: ", L0)
put("UI: Initial number of sequences: ", n, "\n")
put("UI: Initial number of positions: ", L0, "\n")

# ---------------------------------------------------------------- cleaning
remove_gappy <- function() {
    f <- colSums(aln == "#") / nrow(aln)
    keep <- !(f > config$gap_fraction)
    aln <<- aln[, keep, drop = FALSE]
    labels <<- labels[keep]
}
remove_gappy()
identity <- matrix(1, n, n)
for (i in seq_len(n - 1)) for (j in (i + 1):n) {
    common <- aln[i, ] != "#" & aln[j, ] != "#"
    same <- common & aln[i, ] == aln[j, ]
    identity[i, j] <- identity[j, i] <- sum(same) / sum(common)   # NaN without common column
}
below <- rowSums(!is.na(identity) & identity < config$similarity_fraction)
outlier <- below == n - 1
say("Number of outliers: ", sum(outlier))
put("UI: Number of outliers: ", sum(outlier), "\n")
for (name in names_list[outlier]) {
    say("OUTLIER REMOVED: ", name)
    put("OUT: ", name, "\n")
}
aln <- aln[!outlier, , drop = FALSE]
names_list <- names_list[!outlier]
n <- nrow(aln)
put("UI: Final number of sequences after removing outliers: ", n, "\n")
put("Final number of sequences after removing outliers: ", n, "\n")
remove_gappy()
L <- ncol(aln)
put("UI: Final number of positions after removing gappy columns: ", L, "\n")
say("Final number of positions after removing gappy columns: ", L)

# ---------------------------------------------------------------- disjunctive coding
alphabet <- c("A", "R", "N", "D", "C", "Q", "E", "G", "H", "I", "L", "K", "M", "F",
              "P", "S", "T", "W", "Y", "V", "#")
conserved_identity <- 90L
t_conserved <- (conserved_identity * n) %/% 100 + ((conserved_identity * n) %% 100 > 0)
Z_columns <- list()
column_labels <- character(0)
column_positions <- integer(0)
column_symbols <- character(0)
conserved <- integer(0)
for (k in seq_len(L)) for (s in alphabet) {
    hit <- aln[, k] == s
    if (!any(hit)) next
    Z_columns[[length(Z_columns) + 1]] <- as.numeric(hit)
    column_labels <- c(column_labels, paste0(labels[k], "/", s))
    column_positions <- c(column_positions, as.integer(labels[k]))
    column_symbols <- c(column_symbols, s)
    if (sum(hit) > t_conserved) conserved <- c(conserved, as.integer(labels[k]))
}
Z <- do.call(cbind, Z_columns)
J <- ncol(Z)
counts <- colSums(Z)
row_totals <- rowSums(Z)
N <- sum(counts)
put("II: Final number of columns in the disjunctive matrix: ", J, "\n")

# ---------------------------------------------------------------- correspondence analysis
# Plain product: every element sums its inner index in increasing order.
mm <- function(A, B) {
    C <- matrix(0, nrow(A), ncol(B))
    for (l in seq_len(ncol(A))) C <- C + outer(A[, l], B[l, ])
    C
}
Bstd <- Z / outer(sqrt(row_totals), sqrt(counts))
column_weights <- 1 / sqrt(counts / N)
G_cross <- if (n <= J) mm(Bstd, t(Bstd)) else mm(t(Bstd), Bstd)
decomposition <- eigen(G_cross, symmetric = TRUE)
d <- length(decomposition$values)
mu <- rev(decomposition$values)                     # ascending
vectors <- decomposition$vectors[, d:1, drop = FALSE]
for (col in seq_len(d)) {
    v <- vectors[, col]
    largest <- max(abs(v))
    first <- which(abs(v) >= largest * (1 - 1e-9))[1]
    if (v[first] < 0) vectors[, col] <- -v
}
q <- 0
for (i in d:1) {
    if (mu[i] >= 0 && sqrt(mu[i]) >= 1 / L) q <- q + 1 else break
}
m <- q - 1
if (m < 1) stop("the model covers analyses with at least one retained axis")
kept <- (d - q + 1):(d - 1)
lambda <- mu[kept]
if (n <= J) {
    V <- vectors[, kept, drop = FALSE]
} else {
    V <- mm(Bstd, vectors[, kept, drop = FALSE]) %*% diag(1 / sqrt(lambda), m)
}
if (diagnose && m > 1) {
    gaps <- diff(lambda) / lambda[-1]
    if (any(gaps < 1e-6)) note("NEAR-DEGENERATE retained eigenvalues: verbose coordinates are arbitrary")
}
if (diagnose && any(abs(mu - (1 / L)^2) <= 1e-9 * (1 / L)^2))
    note("FRAGILE axis count: an eigenvalue equals the cut (1/L)^2 up to rounding")
if (diagnose) note("retained axes: ", m, ", smallest retained eigenvalue ", g(lambda[1]),
                   ", next below the cut ", if (d - q >= 1) g(mu[d - q]) else "none", " (cut ", g((1 / L)^2), ")")
adjusted <- (L / (L - 1))^2 * (lambda - 1 / L)^2
X <- sqrt(n) * V %*% diag(sqrt(adjusted), m)
inverse_singular <- 1 / sqrt(lambda)
adjusted_scale <- sqrt(adjusted)
W <- column_weights * mm(t(Bstd), V)
W <- W %*% diag(inverse_singular, m) %*% diag(adjusted_scale, m)

shown_axes <- min(m, 10)
axis_names <- c("1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th")
axes_header <- paste0(paste(c("Axes", axis_names[seq_len(shown_axes)]), collapse = "\t"), "\n")
coordinate_row <- function(tag, name, values) {
    shown <- values[m:(m - shown_axes + 1)]
    paste0(tag, "\t", name, "\t", paste(g(shown), collapse = "\t"), "\n")
}
printed_values <- numeric(0)    # for the diagnosis
if (config$verbose) {
    put("Sequence_Coordinates: \n", axes_header)
    for (i in seq_len(n)) put(coordinate_row("SeqCoord:", names_list[i], X[i, ]))
    put("\n", "Residue_Coordinates: \n", axes_header)
    for (j in seq_len(J)) put(coordinate_row("ResCoord:", column_labels[j], W[j, ]))
    put("\n")
    printed_values <- c(X[, m:(m - shown_axes + 1)], W[, m:(m - shown_axes + 1)])
}

# ---------------------------------------------------------------- function coding
atof_prefix <- function(field) as.numeric(regmatches(field, regexpr("^[0-9]+(\\.[0-9]*)?", field)))
plain_sum <- function(x) { s <- 0; for (v in x) s <- s + v; s }
# Every line of these messages, the closing one included, starts with two tabs
# in both streams.
fail_functions <- function(stdout_lines, report_lines) {
    for (l in c(stdout_lines, "\tExecution aborted")) say(l)
    for (l in c(report_lines, "\tExecution aborted")) put("\t", l, "\n")
    finish(1)
}
flines <- read_lines_lf(function_file)
if (is.null(flines)) {
    fail_functions(c(paste0("\tError loading file ", function_file), "\tFile not found or couldn't be opened"),
                   c(paste0("\tError loading file ", function_file), "\tFile not found or couldn't be opened"))
}
function_names <- if (length(flines)) tokenize(flines[1], "\t") else character(0)
F_count <- length(function_names)
membership <- matrix(0, n, F_count)
bad_format <- FALSE; not_found <- ""; no_function <- ""; sum_not_one <- ""; fuzzy <- FALSE
is_data_line <- function(line) grepl("^[a-zA-Z0-9>]", line)
for (i in seq_len(n)) {
    found <- FALSE
    for (line in flines[-1]) {
        if (!is_data_line(line)) next
        fields <- tokenize(line, "\t")
        if (length(fields) != F_count + 1) { bad_format <- TRUE; break }
        if (fields[1] != names_list[i]) next
        found <- TRUE
        total <- 0
        for (j in seq_len(F_count)) {
            field <- fields[j + 1]
            if (!grepl("^[0-9]+\\.*[0-9]*$", field)) { bad_format <- TRUE; break }
            value <- atof_prefix(field)
            if (value < 0 || value > 1) { bad_format <- TRUE; break }
            membership[i, j] <- value
            total <- total + value
            if (value > 0 && value < 1) fuzzy <- TRUE
        }
        if (bad_format) break
        if (total == 0) no_function <- names_list[i]
        if (total != 1) sum_not_one <- names_list[i]
        break
    }
    if (bad_format) break
    if (!found) { not_found <- names_list[i]; break }
}
if (bad_format) {
    fail_functions(paste0("\tError loading file: ", function_file, " has not a proper format"),
                   paste0("\tError loading file ", function_file, " has not a proper format"))
}
sequence_failure <- function(name, text) {
    lines <- c(paste0("\tError loading file ", function_file),
               paste0("\tSequence ", name, text, function_file))
    fail_functions(lines, lines)
}
if (no_function != "") sequence_failure(no_function, " has not assigned function in ")
if (sum_not_one != "") sequence_failure(sum_not_one, " assigned functions values sum up a number different from 1 ")
if (not_found != "") sequence_failure(not_found, " not found in ")

say("Number of functions: ", F_count)
K <- F_count
group_names <- function_names
group_basics <- lapply(seq_len(K), function(j) j)
if (fuzzy) {
    put("UI: NOTICE: Supervised Fuzzy Classification is active\n")
    say("NOTICE: Supervised Fuzzy Classification is active")
}
put("Supervised classification\n")
for (i in seq_len(n)) {
    parts <- character(0)
    for (j in seq_len(K)) {
        v <- membership[i, j]
        if (v == 1) parts <- c(parts, paste0("\t", j))
        else if (v > 0) parts <- c(parts, paste0("\t", j, "(Prob:", g(v), ")"))
    }
    put("CL: ", names_list[i], paste(parts, collapse = ""), "\n")
}
put("\n")

# ---------------------------------------------------------------- combinations and group points
M <- membership
if (K >= 2) {
    for (v in seq_len(2^K - 1)) {
        bits <- which(bitwAnd(v, 2^(0:(K - 1))) > 0)
        if (length(bits) < 2) next
        column <- rep(0, n)
        name <- ""
        for (b in bits) {
            column <- column + membership[, b]
            name <- paste0(name, function_names[b], "_")
        }
        M <- cbind(M, column)
        group_names <- c(group_names, name)
        group_basics[[length(group_basics) + 1]] <- bits
    }
}
G <- ncol(M)
column_sums <- apply(M, 2, plain_sum)
sizes <- as.integer(trunc(column_sums))
P <- (M * (1 / sqrt(row_totals / N))) %*% diag(1 / column_sums, G)
cluster <- mm(t(P), V) %*% diag(adjusted_scale, m) %*% diag(inverse_singular, m)
if (config$verbose) {
    put("Cluster_Coordinates: \n", axes_header)
    for (gr in seq_len(G - 1)) put(coordinate_row("ClusCoord:", group_names[gr], cluster[gr, ]))
    put("\n")
    printed_values <- c(printed_values, cluster[seq_len(G - 1), m:(m - shown_axes + 1)])
    if (diagnose) {
        zero_like <- sum(abs(printed_values) < 1e-9)
        if (zero_like) note("ZERO-LIKE printed coordinates: ", zero_like)
        boundary <- sum(g(printed_values * (1 + 4e-14)) != g(printed_values) |
                        g(printed_values * (1 - 4e-14)) != g(printed_values))
        if (boundary) note("ROUNDING boundary of printed coordinates: ", boundary)
    }
}

# ---------------------------------------------------------------- attaching residues
distances <- matrix(0, J, G)
for (gr in seq_len(G)) {
    total <- rep(0, J)
    for (k in m:1) total <- total + (W[, k] - cluster[gr, k])^2
    distances[, gr] <- sqrt(total)
}
distances[distances < 1e-9] <- 0
residues <- lapply(seq_len(G), function(gr) list(distance = numeric(0), position = integer(0),
                                                  symbol = character(0), column = integer(0)))
for (o in seq_len(J)) {
    best <- 100000000.0
    chosen <- 0
    for (gr in seq_len(G)) if (distances[o, gr] < best) { best <- distances[o, gr]; chosen <- gr }
    ties <- sum(distances[o, ] == best)
    if (diagnose) {
        others <- distances[o, -chosen]
        close <- others[others != best & abs(others - best) <= 1e-9 * max(best, 1e-300)]
        if (length(close)) note("FRAGILE attachment of ", column_labels[o], ": best ", g(best, 17),
                                " and another group within 1e-9")
        if (ties > 1) note("tie: ", column_labels[o], " at ", g(best, 17), " from ",
                           paste(group_names[distances[o, ] == best], collapse = ", "),
                           if (best != 0) "  (NONZERO: rests on identical arithmetic)" else "")
    }
    if (ties == 1 && best < 100000000.0) {
        r <- residues[[chosen]]
        r$distance <- c(r$distance, best)
        r$position <- c(r$position, column_positions[o])
        r$symbol <- c(r$symbol, column_symbols[o])
        r$column <- c(r$column, o)
        residues[[chosen]] <- r
    }
}

# ---------------------------------------------------------------- comb sort
new_gap <- function(gap) {
    gap <- (gap * 10L) %/% 13L
    if (gap == 9L || gap == 10L) gap <- 11L
    if (gap < 1L) gap <- 1L
    gap
}
# Returns the permutation that the comb sort applies to the keys.
comb_sort <- function(keys) {
    e <- length(keys)
    order_ <- seq_len(e)
    gap <- e
    repeat {
        gap <- new_gap(gap)
        swapped <- FALSE
        if (e - gap - 1 >= 0) for (i in 0:(e - gap - 1)) {
            a <- i + 1; b <- i + gap + 1
            if (keys[a] > keys[b]) {
                tmp <- keys[a]; keys[a] <- keys[b]; keys[b] <- tmp
                tmp <- order_[a]; order_[a] <- order_[b]; order_[b] <- tmp
                swapped <- TRUE
            }
        }
        if (gap == 1L && !swapped) break
    }
    order_
}

# ---------------------------------------------------------------- ranking and selection
rank_table <- matrix(0, L0, max(G - 1, 0))
coverage <- matrix(0, L0, K)
for (gr in seq_len(G - 1)) {
    r <- residues[[gr]]
    perm <- comb_sort(r$distance)
    dist <- r$distance[perm]; pos <- r$position[perm]; sym <- r$symbol[perm]; col <- r$column[perm]
    t_count <- length(dist)
    ranks <- integer(t_count)
    for (i in seq_len(t_count)) {
        ranks[i] <- if (i == 1) 1L else if (single(dist[i]) == single(dist[i - 1])) ranks[i - 1] else ranks[i - 1] + 1L
    }
    if (diagnose && t_count > 1) for (i in 2:t_count) {
        if (dist[i] == dist[i - 1] && any(Z[, col[i]] != Z[, col[i - 1]]) && dist[i] != 0)
            note("EQUAL distances from different columns in ", group_names[gr], ": ",
                 column_labels[col[i - 1]], " ", column_labels[col[i]], " ", g(dist[i], 17))
        else if (dist[i] != dist[i - 1] && ranks[i] == ranks[i - 1])
            note("single-precision merge in ", group_names[gr], ": ", column_labels[col[i - 1]], " ",
                 g(dist[i - 1], 17), "  ", column_labels[col[i]], " ", g(dist[i], 17),
                 if (abs(dist[i] - dist[i - 1]) < 1e-13 * dist[i]) "  (FRAGILE: rounding-level difference)" else "")
        else if (dist[i] != dist[i - 1] && abs(dist[i] - dist[i - 1]) < 1e-6 * dist[i])
            note("near-equal distances ranked apart in ", group_names[gr], ": ",
                 column_labels[col[i - 1]], " ", column_labels[col[i]])
    }
    if (diagnose) for (i in seq_len(t_count)) if (dist[i] != 0 &&
        single(dist[i] * (1 + 1e-12)) != single(dist[i] * (1 - 1e-12)))
        note("FLOAT rounding boundary of a distance in ", group_names[gr], ": ", g(dist[i], 17))
    if (config$verbose) {
        put("Cluster_name\t Num_of_seqs\tTotal_num_of_residues\n")
        put(group_names[gr], "\t", sizes[gr], "\t", t_count, "\n")
        put("Rank\tPosition\tAminoAcid\tChi-squared_distance_to_cluster\n")
        for (i in seq_len(t_count)) put(ranks[i], "\t", pos[i], "\t", sym[i], "\t", g(dist[i], 8), "\n")
        if (diagnose) for (i in seq_len(t_count)) {
            text <- g(dist[i], 8)
            if (g(dist[i] * (1 + 4e-15), 8) != text || g(dist[i] * (1 - 4e-15), 8) != text)
                note("ROUNDING boundary of a printed distance: ", g(dist[i], 17))
        }
    }
    quota <- as.integer(trunc(t_count * config$residue_fraction))
    selected <- integer(0)
    i <- 1
    examined <- 0
    while (i <= t_count && length(selected) < quota) {
        examined <- examined + 1
        if (sym[i] != "#") selected <- c(selected, i)
        i <- i + 1
    }
    if (examined > 0) {
        while (i <= t_count && ranks[i] == ranks[i - 1]) {
            if (sym[i] != "#") selected <- c(selected, i)
            i <- i + 1
        }
    }
    if (diagnose) note(group_names[gr], ": ", t_count, " residues, quota ", quota, ", examined up to ",
                       i - 1, ", selected ", length(selected),
                       if (any(sym[seq_len(i - 1)] == "#")) "  (gap symbol examined)" else "")
    selected_ranks <- integer(length(selected))
    for (s in seq_along(selected)) {
        selected_ranks[s] <- if (s == 1) 1L else if (ranks[selected[s]] == ranks[selected[s - 1]])
            selected_ranks[s - 1] else selected_ranks[s - 1] + 1L
    }
    for (s in selected) {
        p <- pos[s]; rk <- ranks[s]
        if (rank_table[p, gr] == 0 || rank_table[p, gr] > rk) {
            rank_table[p, gr] <- rk
            for (b in group_basics[[gr]]) coverage[p, b] <- coverage[p, b] + 1
        }
    }
    if (config$verbose) {
        put("Cluster_name\t Num_of_seqs\tTotal_num_of_residues\tNum_of_residues_selected\n")
        put(group_names[gr], "\t", sizes[gr], "\t", t_count, "\t", length(selected), "\n")
        put("Rank\tPosition_selected\n")
        for (s in seq_along(selected)) put(selected_ranks[s], "\t", pos[selected[s]], "\n")
    }
}
if (config$verbose) {
    put("Position_rank_per_cluster \n")
    put("AlignPosition\t", paste0("    ", group_names[seq_len(G - 1)], collapse = ""), "\n")
    analysed <- unique(column_positions)
    for (p in seq_len(L0)) {
        fields <- if (p %in% analysed) as.character(trunc(rank_table[p, ])) else rep("-", G - 1)
        put(p, "\t", paste(formatC(fields, width = 4), collapse = ""), "\n")
    }
    put("\n")
}

# ---------------------------------------------------------------- SDP decision
large <- which(sizes[seq_len(K)] >= config$minimum_group_size)
eligible <- large
if (G - 1 > K) for (gr in (K + 1):(G - 1)) if (sizes[gr] >= config$minimum_group_size) eligible <- c(eligible, gr)
predicted <- list(position = integer(0), average = numeric(0), groups = numeric(0))
for (p in seq_len(L0)) {
    if (!all(coverage[p, large] == 1)) next
    total <- 0; count <- 0
    for (e in eligible) if (rank_table[p, e] > 0) { total <- total + rank_table[p, e]; count <- count + 1 }
    if (count > 1 && total / count <= config$average_rank_cutoff) {
        predicted$position <- c(predicted$position, p)
        predicted$average <- c(predicted$average, total / count)
        predicted$groups <- c(predicted$groups, count)
    }
}
put("Are there any position predicted as being important for the whole family?: \n", "PR: ")
if (length(predicted$position) == 0) {
    put("NO\n", "UI: There are no positions predicted to be important for the group segregation\n")
    say("There are no positions predicted to be important for the group segregation (SDPs)")
    finish(0)
}
perm <- comb_sort(predicted$average)
put("YES\n", "Positions predicted (SDPs): \n",
    "Position\tAverage_rank\tNumber_of_groups_within_the_complete_partition\tList_of_clusters(rank_within_cluster)\n")
for (s in perm) {
    p <- predicted$position[s]
    partition <- ""
    for (gr in seq_len(G - 1)) if (rank_table[p, gr] > 0)
        partition <- paste0(partition, " ", group_names[gr], "(rank:", g(rank_table[p, gr], 2), ")")
    put("RE: ", p, "\t", g(predicted$average[s], 2), "\t", g(predicted$groups[s], 2), "\t",
        "Partition_based_on:", partition, "\n")
}
put("\n", "UI: Number of positions predicted to be important for the group segregation: ",
    length(perm), "\n", "\n")
say("Number of positions predicted to be important for the group segregation: ", length(perm))

# ---------------------------------------------------------------- conserved positions
put("Are there any conserved position at ", conserved_identity, " % of identity?: \n", "CN: ")
if (length(conserved) == 0) {
    put("NO\n", "UI: There are no conserved positions at ", conserved_identity, " % of identity\n")
    finish(0)
}
put("YES\n", "Conserved positions: \n")
for (p in conserved) put("CP: ", p, "\n")
put("\n", "UI: Number of conserved positions (at ", conserved_identity, " % of identity): ",
    length(conserved), "\n")
say("Program finished OK. All outputs written to outfile")
finish(0)
