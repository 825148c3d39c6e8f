# Writes design_reference_cases.inc: reference values for the analysis of factorial designs,
# computed by R: afex::aov_ez (Type III sums of squares, sum-to-zero contrasts, generalized and
# partial eta squared, `observed` for measured between factors) and summary() of its fit for
# car's Mauchly tests and Greenhouse-Geisser and Huynh-Feldt epsilons (car's Huynh-Feldt is
# Lecoutre's correction for groups: ((N - g + 1) p GG - 2) / (p (N - g - p GG))). The cell
# descriptives come from mean, sd and qt. The tests only read the result; regenerating it
# needs R with the Debian packages r-cran-afex and r-cran-car. Run from this folder:
#   Rscript make_design_reference.R > design_reference_cases.inc
suppressPackageStartupMessages({ library(afex); library(car) })

f17 <- function(x) if (is.na(x)) "kNone" else sprintf("%.17g", x)
quoted <- function(s) paste0("\"", s, "\"")
strings <- function(s) paste0("{", paste(quoted(s), collapse = ", "), "}")

# One case: `long` holds columns id, value and the factors; `within` and `between` name them in
# the design's order (the last within factor varies fastest over the conditions).
write_case <- function(name, long, within, between = character(0), observed = character(0)) {
  long$id <- factor(long$id)
  for (f in c(within, between)) long[[f]] <- factor(long[[f]])
  fit <- suppressMessages(aov_ez("id", "value", long, within = within,
                                 between = if (length(between)) between else NULL,
                                 observed = if (length(observed)) observed else NULL,
                                 anova_table = list(correction = "none", es = c("ges", "pes"))))
  table <- fit$anova_table
  s <- summary(fit)
  u <- s$univariate.tests
  spher <- s$sphericity.tests
  adj <- s$pval.adjustments

  # the conditions: every combination of the within levels, the last factor fastest
  levels_of <- lapply(within, function(f) levels(long[[f]]))
  cells <- rev(expand.grid(rev(levels_of), stringsAsFactors = FALSE))
  names(cells) <- within
  k <- nrow(cells)
  ids <- levels(long$id)
  n <- length(ids)
  y <- matrix(NA_real_, n, k)
  for (j in seq_len(k)) {
    at <- rep(TRUE, nrow(long))
    for (f in within) at <- at & as.character(long[[f]]) == cells[j, f]
    sub <- long[at, ]
    y[match(as.character(sub$id), ids), j] <- sub$value
  }
  stopifnot(!anyNA(y))
  first <- long[match(ids, as.character(long$id)), , drop = FALSE]

  # the groups: every combination of the between levels, the last factor fastest
  group <- rep(1L, n)
  if (length(between)) {
    blev <- lapply(between, function(f) levels(long[[f]]))
    group <- rep(0L, n)
    for (b in seq_along(between)) {
      group <- group * length(blev[[b]]) + (as.integer(first[[between[b]]]) - 1L)
    }
    group <- group + 1L
  }
  g <- if (length(between)) prod(sapply(between, function(f) nlevels(long[[f]]))) else 1L
  error_df <- n - g

  cat(sprintf("{\"%s\",\n {", name))
  cat(paste(sapply(within, function(f) sprintf("{\"%s\", %s}", f, strings(levels(long[[f]])))),
            collapse = ", "))
  cat("},\n {")
  cat(paste(sapply(between, function(f) {
    sprintf("{\"%s\", %s, {%s}, %s}", f, strings(levels(long[[f]])),
            paste(as.integer(first[[f]]) - 1L, collapse = ", "),
            if (f %in% observed) "true" else "false")
  }), collapse = ", "))
  cat(sprintf("},\n %d, %d,\n {", n, k))
  cat(paste(sprintf("%.17g", as.vector(t(y))), collapse = ", "))
  cat("},\n {\n")
  for (e in rownames(table)) {
    W <- NA; chi2 <- NA; mp <- NA; gg <- NA; ggp <- NA; hf <- NA; hfp <- NA
    if (e %in% rownames(spher)) {
      # the effect's own df: its within part's contrasts (num Df / the between part's df)
      within_part <- intersect(strsplit(e, ":")[[1]], within)
      q <- prod(sapply(within_part, function(f) nlevels(long[[f]]) - 1))
      W <- spher[e, "Test statistic"]; mp <- spher[e, "p-value"]
      rho <- 1 - (2 * q^2 + q + 2) / (6 * q * error_df)
      chi2 <- -error_df * rho * log(W)
    }
    if (e %in% rownames(adj)) {
      gg <- adj[e, "GG eps"]; ggp <- adj[e, "Pr(>F[GG])"]
      hf <- adj[e, "HF eps"]; hfp <- adj[e, "Pr(>F[HF])"]
    }
    cat(sprintf("  {\"%s\", %s, %d, %s, %d, %s, %s, %s, %s,\n   %s, %s, %s, %s, %s, %s, %s},\n",
                e, f17(u[e, "Sum Sq"]), as.integer(u[e, "num Df"]), f17(u[e, "Error SS"]),
                as.integer(u[e, "den Df"]), f17(u[e, "F value"]), f17(u[e, "Pr(>F)"]),
                f17(table[e, "ges"]), f17(table[e, "pes"]),
                f17(W), f17(chi2), f17(mp), f17(gg), f17(ggp), f17(hf), f17(hfp)))
  }
  cat(" },\n {")
  # every group x condition, then each condition over all subjects (group 0)
  rows <- c()
  for (c in c(seq_len(g), 0L)) {
    for (j in seq_len(k)) {
      v <- if (c == 0L) y[, j] else y[group == c, j]
      half <- qt(0.975, length(v) - 1) * sd(v) / sqrt(length(v)) # t.test's interval
      ci <- mean(v) + c(-half, half)
      rows <- c(rows, sprintf("{%d, %d, %d, %s, %s, %s, %s}", c, j, length(v), f17(mean(v)),
                              f17(sd(v)), f17(ci[1]), f17(ci[2])))
    }
  }
  cat(paste(rows, collapse = ",\n  "))
  cat("}},\n")
}

cat("// Generated by make_design_reference.R; do not edit.\n")

md <- afex::md_12.1
names(md)[names(md) == "rt"] <- "value"
write_case("md_12.1", md, c("angle", "noise"))

obk <- afex::obk.long
write_case("obk.long", obk, c("phase", "hour"), c("treatment", "gender"))
write_case("obk.long, gender observed", obk, c("phase", "hour"), c("treatment", "gender"),
           observed = "gender")

set.seed(29)
# unequal groups (4, 6, 5) x a four-level and a two-level within factor
sizes <- c(4, 6, 5)
grid <- expand.grid(B = 1:2, A = 1:4)
unequal <- do.call(rbind, lapply(seq_len(sum(sizes)), function(i) {
  g <- rep(seq_along(sizes), sizes)[i]
  level <- rnorm(1, 0, 4)
  data.frame(id = i, G = c("g1", "g2", "g3")[g], A = paste0("a", grid$A), B = paste0("b", grid$B),
             value = round(50 + level + 2 * g + 1.5 * grid$A * (g - 1) - 3 * grid$B +
                           rnorm(nrow(grid), 0, 2 + grid$A / 2), 1))
}))
write_case("unequal groups", unequal, c("A", "B"), "G")

# three within factors, no groups
grid <- expand.grid(C = 1:3, B = 1:3, A = 1:2)
three <- do.call(rbind, lapply(1:12, function(i) {
  data.frame(id = i, A = paste0("a", grid$A), B = paste0("b", grid$B), C = paste0("c", grid$C),
             value = round(20 + rnorm(1, 0, 3) + grid$A + 0.8 * grid$B * grid$C +
                           rnorm(nrow(grid), 0, 1.5 + 0.3 * grid$C), 1))
}))
write_case("three within factors", three, c("A", "B", "C"))

# four within factors (2 x 2 x 2 x 3) and two unequal groups
grid <- expand.grid(D = 1:3, C = 1:2, B = 1:2, A = 1:2)
four <- do.call(rbind, lapply(1:14, function(i) {
  g <- if (i <= 8) 1 else 2
  data.frame(id = i, G = c("p", "q")[g], A = paste0("a", grid$A), B = paste0("b", grid$B),
             C = paste0("c", grid$C), D = paste0("d", grid$D),
             value = round(10 + rnorm(1, 0, 2) + g * grid$A + grid$B * grid$D - grid$C +
                           rnorm(nrow(grid), 0, 1 + grid$D / 3), 1))
}))
write_case("four within factors", four, c("A", "B", "C", "D"), "G")

# three between factors of unequal cells, two of them measured, and a three-level within factor
sizes <- c(3, 4, 2, 3, 3, 2, 4, 3)
cellsXYZ <- expand.grid(Z = 1:2, Y = 1:2, X = 1:2)
between3 <- do.call(rbind, lapply(seq_len(sum(sizes)), function(i) {
  c <- rep(seq_along(sizes), sizes)[i]
  x <- cellsXYZ$X[c]; yy <- cellsXYZ$Y[c]; z <- cellsXYZ$Z[c]
  data.frame(id = i, X = paste0("x", x), Y = paste0("y", yy), Z = paste0("z", z), W = paste0("w", 1:3),
             value = round(30 + 2 * x - yy + x * z + rnorm(1, 0, 3) + (1:3) * (x + z) / 2 +
                           rnorm(3, 0, 2), 1))
}))
write_case("three between factors, two measured", between3, "W", c("X", "Y", "Z"),
           observed = c("Y", "Z"))
