# Writes reference_cases.inc: reference values for the statistics tests, computed by R
# (car::Anova for the univariate tests, sphericity and epsilons; afex for generalized eta
# squared; t.test and p.adjust for the pairwise comparisons). The tests only read the
# result; regenerating it needs R with the Debian packages r-cran-car and r-cran-afex.
# Run from this folder:
#   Rscript make_reference.R > reference_cases.inc
suppressPackageStartupMessages({ library(car); library(afex) })

wide <- function(d, id, cond, value) {
  w <- reshape(d[, c(id, cond, value)], idvar = id, timevar = cond, direction = "wide")
  as.matrix(w[, -1])
}

sets <- list()
sets$sleep <- wide(datasets::sleep, "ID", "group", "extra")
sets$loblolly <- wide(as.data.frame(datasets::Loblolly), "Seed", "age", "height")
sets$co2 <- wide(as.data.frame(datasets::CO2), "Plant", "conc", "uptake")
sets$indometh <- wide(as.data.frame(datasets::Indometh), "Subject", "time", "conc")
ob <- aggregate(value ~ id + phase, data = afex::obk.long, FUN = mean)
sets$obk_phase <- wide(ob, "id", "phase", "value")
sets$small <- matrix(c(45, 50, 55, 42, 42, 45, 36, 41, 43, 39, 35, 40, 51, 55, 59, 44, 49, 56),
                     ncol = 3, byrow = TRUE)
sets$four <- matrix(c(8, 7, 1, 6, 9, 5, 2, 5, 6, 2, 3, 8, 5, 3, 1, 9, 8, 4, 5, 8,
                      7, 5, 6, 7, 10, 2, 7, 2), ncol = 4, byrow = TRUE)
sets$n_equals_k <- matrix(c(1, 4, 2, 3, 5, 1, 2, 2, 7), ncol = 3, byrow = TRUE)

f17 <- function(x) if (is.na(x)) "kNone" else sprintf("%.17g", x)

for (name in names(sets)) {
  y <- unname(sets[[name]])
  n <- nrow(y); k <- ncol(y)
  cond <- factor(seq_len(k))
  fit <- lm(y ~ 1)
  av <- car::Anova(fit, idata = data.frame(cond = cond), idesign = ~cond, type = 3)
  s <- summary(av, multivariate = FALSE)
  u <- s$univariate.tests
  ss_cond <- u["cond", "Sum Sq"]; ss_res <- u["cond", "Error SS"]
  F <- u["cond", "F value"]; p <- u["cond", "Pr(>F)"]
  ss_subj <- sum(k * (rowMeans(y) - mean(y))^2)
  W <- NA; chi2 <- NA; mp <- NA; gg <- NA; hf <- NA; ggp <- NA; hfp <- NA
  if (k > 2 && n - 1 >= k - 1) {
    W <- s$sphericity.tests["cond", "Test statistic"]; mp <- s$sphericity.tests["cond", "p-value"]
    gg <- s$pval.adjustments["cond", "GG eps"]; ggp <- s$pval.adjustments["cond", "Pr(>F[GG])"]
    hf <- min(1, s$pval.adjustments["cond", "HF eps"]); hfp <- s$pval.adjustments["cond", "Pr(>F[HF])"]
    pp <- k - 1; nu <- n - 1
    rho <- 1 - (2 * pp^2 + pp + 2) / (6 * pp * nu)
    chi2 <- -nu * rho * log(W)
  }
  long <- data.frame(id = factor(rep(seq_len(n), k)), cond = factor(rep(seq_len(k), each = n)),
                     v = as.vector(y))
  ae <- suppressMessages(afex::aov_ez("id", "v", long, within = "cond",
                                      anova_table = list(es = "ges", correction = "none")))
  ges <- ae$anova_table[["ges"]]
  cat(sprintf("{\"%s\", %d, %d,\n {", name, n, k))
  cat(paste(sprintf("%.17g", as.vector(t(y))), collapse = ", "))
  cat("},\n")
  cat(sprintf(" %s, %s, %s, %s, %s,\n", f17(ss_subj), f17(ss_cond), f17(ss_res), f17(F), f17(p)))
  cat(sprintf(" %s, %s, %s, %s, %s, %s, %s, %s, %s,\n", f17(W), f17(chi2), f17(mp), f17(gg),
              f17(ggp), f17(hf), f17(hfp), f17(ss_cond / (ss_cond + ss_res)), f17(ges)))
  cat(" {")
  for (j in seq_len(k)) {
    tt <- t.test(y[, j])
    cat(sprintf("{%s, %s, %s, %s}, ", f17(mean(y[, j])), f17(sd(y[, j])), f17(tt$conf.int[1]),
                f17(tt$conf.int[2])))
  }
  cat("},\n {")
  ps <- c(); rows <- c()
  for (a in 1:(k - 1)) for (b in (a + 1):k) {
    d <- y[, a] - y[, b]
    tt <- t.test(y[, a], y[, b], paired = TRUE)
    ps <- c(ps, tt$p.value)
    rows <- c(rows, sprintf("%d, %d, %s, %s, %s, %s, %s, %s, %s", a, b, f17(mean(d)),
                            f17(tt$stderr), f17(tt$statistic), f17(tt$p.value),
                            f17(tt$conf.int[1]), f17(tt$conf.int[2]), f17(mean(d) / sd(d))))
  }
  holm <- p.adjust(ps, "holm"); bonf <- p.adjust(ps, "bonferroni")
  for (q in seq_along(rows)) cat(sprintf("{%s, %s, %s}, ", rows[q], f17(holm[q]), f17(bonf[q])))
  cat("}},\n")
}
