# R's Lloyd k-means from random centres on a file of points.
#
#   Rscript kmeans_r.R POINTS K NSTART REPS SAMPLES
#
# Times kmeans(x, centers = K, nstart = NSTART, algorithm = "Lloyd",
# iter.max = 1000) REPS times and keeps the minimum CPU time (user + system
# of system.time; the machine is shared, the minimum elapsed time is printed
# beside it); per restart it is that minimum divided by NSTART. iter.max is
# raised from its default of 10 so that every restart runs until no point
# changes group, as the engine's restarts do. Iterations per restart are the
# mean $iter of SAMPLES untimed runs with nstart = 1 (a run with many starts
# only keeps the best one's). Empty-group warnings are silenced: a start that
# empties a group is still a restart that was paid for.
args <- commandArgs(trailingOnly = TRUE)
path <- args[1]
k <- as.integer(args[2]); nstart <- as.integer(args[3])
reps <- as.integer(args[4]); samples <- as.integer(args[5])
x <- as.matrix(read.table(path, colClasses = "numeric"))
dimnames(x) <- NULL
best <- Inf; wall <- Inf; wss <- Inf
for (r in seq_len(reps)) {
  set.seed(r)
  t <- system.time(fit <- suppressWarnings(
    kmeans(x, centers = k, nstart = nstart, algorithm = "Lloyd", iter.max = 1000)))
  best <- min(best, t[["user.self"]] + t[["sys.self"]])
  wall <- min(wall, t[["elapsed"]])
  wss <- min(wss, fit$tot.withinss)
}
iters <- integer(samples)
for (s in seq_len(samples)) {
  set.seed(1000 + s)
  iters[s] <- suppressWarnings(
    kmeans(x, centers = k, nstart = 1, algorithm = "Lloyd", iter.max = 1000))$iter
}
per <- best / nstart
cat(sprintf(paste("tool=R n=%d p=%d K=%d restarts=%d seconds=%.6f wall_seconds=%.6f per_pass_us=%.3f wss=%.10g",
                  "iter_per_restart=%.3f iter_min=%d iter_max=%d per_iter_us=%.4f\n"),
            nrow(x), ncol(x), k, nstart, best, wall, 1e6 * per, wss,
            mean(iters), min(iters), max(iters), 1e6 * per / mean(iters)))
