# Writes beyond_reference_cases.inc, contrast_reference_cases.inc and level_reference_cases.inc:
# reference values for the rank tests, effect-size intervals, multivariate test, polynomial
# contrasts and residuals, and the summary's intervals at another level, computed by R. The
# tests only read the result; regenerating it needs R with the Debian packages r-cran-car,
# r-cran-afex (a data set), r-cran-effectsize and r-cran-rstatix. Run from this folder:
#   Rscript make_beyond_reference.R
#
# Sources: friedman.test (chi-squared, p), rstatix::friedman_effsize (Kendall's W),
# wilcox.test(paired = TRUE) (V, p, exact or not; and with digits.rank = 12 for the values
# typed as decimals), effectsize::rank_biserial,
# effectsize::omega_squared, car::Anova (the univariate F and the multivariate tests),
# contr.poly, p.adjust. Iman-Davenport's F and Conover's t follow their formulas from the
# ranks; Hotelling's T^2 is solved directly from the differences' covariance (car's
# multivariate tests are checked against it). The interval ends invert the noncentral F and t to 1e-13 with uniroot, each
# distribution evaluated by its own definition (a Poisson mixture of beta distributions; an
# integral over the chi-squared) rather than by pf/pt, whose noncentral algorithms lose
# accuracy for large noncentralities; effectsize's F_to_eta2 and cohens_d, which find the
# same roots less precisely, are checked against them.
suppressPackageStartupMessages({ library(car); library(effectsize); library(rstatix) })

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
# tied values within subjects, a subject with all values equal, zeros and tied magnitudes
# among the differences
sets$ties <- matrix(c(3, 3, 5, 1, 2, 4, 4, 4, 5, 5, 5, 5, 1, 2, 3, 4, 4, 3, 2, 2, 2, 2, 6, 3,
                      3, 5, 4, 4, 6, 1, 1, 2), ncol = 4, byrow = TRUE)
sets$two_subjects <- matrix(c(1, 3, 2, 4, 4, 8), ncol = 3, byrow = TRUE)
sets$fewer_subjects <- matrix(c(2.5, 3.1, 4.0, 3.3, 5.2, 1.9, 2.2, 3.8, 3.0, 4.4, 3.0, 4.1, 4.9,
                                5.5, 6.0), ncol = 5, byrow = TRUE)
set.seed(18)
sets$wide_ties <- matrix(sample(1:10, 6 * 20, replace = TRUE), ncol = 20)
# n >= 50: Wilcoxon's normal approximation, with ties (one decimal) and without (six)
sets$large_ties <- matrix(round(rnorm(60 * 3, mean = rep(c(10, 10.4, 11), each = 60)), 1),
                          ncol = 3)
sets$large <- matrix(round(rnorm(80 * 4, mean = rep(c(5, 5.2, 5.3, 6), each = 80),
                                 sd = rep(c(1, 1.5, 1, 2), each = 80)), 6), ncol = 4)

# a quantity R leaves NA or infinite (a division by 0) is one the program leaves undefined
f17 <- function(x) if (!is.finite(x)) "kNone" else sprintf("%.17g", x)
row <- function(...) paste0("{", paste(sapply(c(...), f17), collapse = ", "), "}")
rows <- function(list) paste0("{", paste(list, collapse = ", "), "}")

# P(F' <= f) for the noncentral F: the Poisson(lambda / 2) mixture of beta distributions.
pnf <- function(f, df1, df2, lambda) {
  x <- df1 * f / (df1 * f + df2)
  if (lambda == 0) return(pbeta(x, df1 / 2, df2 / 2))
  mu <- lambda / 2
  j <- max(0, floor(mu - 40 * sqrt(mu) - 40)):ceiling(mu + 40 * sqrt(mu) + 40)
  sum(dpois(j, mu) * pbeta(x, df1 / 2 + j, df2 / 2))
}
# P(T' <= t) for the noncentral t: T' = (Z + delta) / (C / sqrt(df)), C chi-distributed with
# df degrees of freedom (density 2 c dchisq(c^2, df), smooth even at df = 1).
pnt <- function(t, df, delta) {
  at <- sqrt(c(qchisq(1e-22, df), max(df - 1, 0), qchisq(1e-22, df, lower.tail = FALSE)))
  part <- function(lo, hi) {
    integrate(function(c) pnorm(t * c / sqrt(df) - delta) * 2 * c * dchisq(c^2, df), lo, hi,
              rel.tol = 1e-13, abs.tol = 0, subdivisions = 2000L)$value
  }
  part(at[1], at[2]) + part(at[2], at[3])
}
eta_interval <- function(f, df1, df2, level = 0.95) {
  a <- 1 - level
  root <- function(target) {
    if (pnf(f, df1, df2, 0) <= target) return(0)
    hi <- max(f * df1, 1)
    while (pnf(f, df1, df2, hi) > target) hi <- 2 * hi
    uniroot(function(l) pnf(f, df1, df2, l) - target, c(0, hi), tol = 1e-13 * hi)$root
  }
  l <- c(root(1 - a / 2), root(a / 2))
  l / (l + df2)
}
dz_interval <- function(t, n, level = 0.95) {
  a <- 1 - level; df <- n - 1
  w <- 3 * sqrt(1 + t^2 / (2 * df)) + 1
  root <- function(target) {
    uniroot(function(d) pnt(t, df, d) - target, c(t - w, t + w), extendInt = "downX",
            tol = 1e-13 * max(1, abs(t)))$root
  }
  c(root(1 - a / 2), root(a / 2)) / sqrt(n)
}
near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(1, abs(b)))

# The exact Gram polynomial contrasts (eigenvectors of their recurrence's tridiagonal matrix);
# contr.poly's QR of the powers drifts from them as k grows.
gram <- function(k) {
  d <- seq_len(k - 1)
  b <- sqrt(d^2 * (k^2 - d^2) / (4 * (4 * d^2 - 1)))
  J <- matrix(0, k, k); J[cbind(d, d + 1)] <- b; J[cbind(d + 1, d)] <- b
  e <- eigen(J, symmetric = TRUE)
  v <- e$vectors[, order(e$values)]
  v <- sweep(v, 2, sign(v[1, ]), `*`)
  t(v)[, -1, drop = FALSE]
}

out <- file("beyond_reference_cases.inc", "w")
for (name in names(sets)) {
  y <- unname(sets[[name]])
  n <- nrow(y); k <- ncol(y)
  cond <- factor(seq_len(k))

  ft <- friedman.test(y)
  chi2 <- unname(ft$statistic)
  long <- data.frame(id = factor(rep(seq_len(n), k)), cond = factor(rep(seq_len(k), each = n)),
                     v = as.vector(y))
  W <- rstatix::friedman_effsize(long, v ~ cond | id)$effsize
  stopifnot(near(W, chi2 / (n * (k - 1)), 1e-12))
  idF <- (n - 1) * chi2 / (n * (k - 1) - chi2)
  idP <- if (is.finite(idF)) pf(idF, k - 1, (n - 1) * (k - 1), lower.tail = FALSE) else NA
  r <- t(apply(y, 1, rank))
  R <- colSums(r); A <- sum(r^2)
  scale <- sqrt(2 * (n * A - sum(R^2)) / ((n - 1) * (k - 1)))
  conover <- c(); cp <- c(); wil <- c(); wp <- c(); typed <- c(); tp <- c(); dz <- c()
  for (a in 1:(k - 1)) for (b in (a + 1):k) {
    tc <- (R[a] - R[b]) / scale
    # an infinite t (no spread of the ranks) has no p for the program, where R gives 0
    pc <- if (is.finite(tc)) 2 * pt(abs(tc), (n - 1) * (k - 1), lower.tail = FALSE) else NA
    conover <- c(conover, list(c(a, b, tc, pc))); cp <- c(cp, pc)
    w <- suppressWarnings(wilcox.test(y[, a], y[, b], paired = TRUE))
    rb <- suppressWarnings(effectsize::rank_biserial(y[, a], y[, b], paired = TRUE,
                                                     verbose = FALSE)$r_rank_biserial)
    exact <- as.numeric(grepl("exact", w$method))
    wil <- c(wil, list(c(a, b, w$statistic, exact, w$p.value, rb))); wp <- c(wp, w$p.value)
    # The same values typed as decimals: ranks of the differences as decimals (R rounds them
    # to 12 significant digits, which here undoes the binary noise without merging values)
    w <- suppressWarnings(wilcox.test(y[, a], y[, b], paired = TRUE, digits.rank = 12))
    typed <- c(typed, list(c(a, b, w$statistic, as.numeric(grepl("exact", w$method)),
                             w$p.value)))
    tp <- c(tp, w$p.value)
    d <- y[, a] - y[, b]
    if (n > 1 && sd(d) > 0) {
      tt <- mean(d) / (sd(d) / sqrt(n))
      ends <- dz_interval(tt, n)
      delta <- ends * sqrt(n)
      if (all(abs(delta) < 37)) { # within the range where pt's noncentral algorithm holds
        stopifnot(abs(pt(tt, n - 1, delta) - c(0.975, 0.025)) < 1e-9)
      }
      if (abs(tt) < 30) {
        # the same definition; effectsize's Nelder-Mead search can stop 1e-2 short in
        # probability
        es <- effectsize::cohens_d(y[, a], y[, b], paired = TRUE, verbose = FALSE)
        stopifnot(near(c(es$CI_low, es$CI_high), ends, 5e-2))
      }
      dz <- c(dz, list(c(a, b, tt, tt / sqrt(n), ends)))
    } else {
      dz <- c(dz, list(c(a, b, NA, NA, NA, NA)))
    }
  }
  ch <- p.adjust(cp, "holm"); wh <- p.adjust(wp, "holm"); th <- p.adjust(tp, "holm")

  fit <- lm(y ~ 1)
  av <- car::Anova(fit, idata = data.frame(cond = cond), idesign = ~cond, type = 3)
  u <- summary(av, multivariate = FALSE)$univariate.tests
  F <- u["cond", "F value"]; df1 <- k - 1; df2 <- (n - 1) * (k - 1)
  eta <- F * df1 / (F * df1 + df2)
  ends <- eta_interval(F, df1, df2)
  lambda <- ends / (1 - ends) * df2
  if (lambda[2] < 1e4) { # within the range where pf's noncentral algorithm holds
    stopifnot(lambda[1] == 0 || abs(pf(F, df1, df2, lambda[1]) - 0.975) < 1e-9,
              lambda[2] == 0 || abs(pf(F, df1, df2, lambda[2]) - 0.025) < 1e-9)
  }
  es <- effectsize::F_to_eta2(F, df1, df2, alternative = "two.sided")
  stopifnot(near(c(es$CI_low, es$CI_high), ends, 1e-4))
  aovfit <- aov(v ~ cond + Error(id / cond), long)
  omega <- effectsize::omega_squared(aovfit, partial = FALSE, ci = NULL)$Omega2
  g <- mean(y); sst <- sum((y - g)^2); ssc <- n * sum((colMeans(y) - g)^2)
  sss <- k * sum((rowMeans(y) - g)^2); ssr <- sst - ssc - sss
  stopifnot(near(omega, max(0, (k - 1) * (ssc / (k - 1) - ssr / df2) / (sst + sss / (n - 1))),
                  1e-10))

  # Hotelling's T^2 on consecutive differences, directly; car's multivariate tests agree to
  # the 1e-8 that the rounding noise in its nonsymmetric eigenvalues leaves them.
  mv <- rep(NA, 7)
  if (n >= k) {
    D <- y[, -k, drop = FALSE] - y[, -1, drop = FALSE]
    T2 <- n * drop(t(colMeans(D)) %*% solve(cov(D), colMeans(D)))
    Fm <- (n - k + 1) / ((n - 1) * (k - 1)) * T2
    mv <- c(T2, Fm, k - 1, n - k + 1, pf(Fm, k - 1, n - k + 1, lower.tail = FALSE),
            T2 / (n - 1 + T2), (n - 1) / (n - 1 + T2))
    h <- summary(av, multivariate = TRUE, univariate = FALSE)$multivariate.tests$cond
    eigs <- Re(eigen(qr.coef(qr(h$SSPE), h$SSPH), symmetric = FALSE)$values)
    pil <- car:::Pillai(eigs, h$df, h$df.residual)
    wil_ <- car:::Wilks(eigs, h$df, h$df.residual)
    stopifnot(near(c(pil[2], wil_[2]), c(Fm, Fm), 1e-6), near(pil[1], mv[6], 1e-9),
              near(wil_[1], mv[7], 1e-9), pil[3] == k - 1, pil[4] == n - k + 1)
  }

  cn <- gram(k)
  if (k <= 20) stopifnot(near(cn, contr.poly(k), 1e-9))
  scores <- y %*% cn
  contrasts <- c()
  for (d in seq_len(k - 1)) {
    s <- scores[, d]; psi <- mean(s); ss <- n * psi^2
    Fd <- NA; pd <- NA; ed <- NA
    if (n > 1 && var(s) > 0) {
      Fd <- ss / var(s); pd <- pf(Fd, 1, n - 1, lower.tail = FALSE)
      ed <- ss / (ss + (n - 1) * var(s))
    }
    contrasts <- c(contrasts, list(c(d, psi, ss, Fd, pd, ed)))
  }

  e <- y - outer(rowMeans(y), rep(1, k)) - outer(rep(1, n), colMeans(y)) + mean(y)
  stopifnot(near(e, matrix(residuals(lm(v ~ id + cond, long)), n), 1e-9))
  sorted <- sort(as.vector(e))
  z <- qnorm(ppoints(length(sorted)))
  qy <- quantile(sorted, c(0.25, 0.75), names = FALSE, type = 7)
  qx <- qnorm(c(0.25, 0.75))
  slope <- diff(qy) / diff(qx)

  cat(sprintf("{\"%s\", %d, %d,\n {%s},\n", name, n, k,
              paste(sprintf("%.17g", as.vector(t(y))), collapse = ", ")), file = out)
  cat(" ", row(chi2, ft$p.value, W, idF, idP), ",\n", file = out, sep = "")
  cat(" ", rows(mapply(function(c, h) row(c, h), conover, ch)), ",\n", file = out, sep = "")
  cat(" ", rows(mapply(function(c, h) row(c[1:5], h, c[6]), wil, wh)), ",\n", file = out,
      sep = "")
  cat(" ", rows(mapply(function(c, h) row(c, h), typed, th)), ",\n", file = out, sep = "")
  cat(" ", row(F, eta, ends), ", ", f17(omega), ",\n", file = out, sep = "")
  cat(" ", rows(sapply(dz, function(c) row(c))), ",\n", file = out, sep = "")
  cat(" ", row(mv), ",\n", file = out, sep = "")
  cat(" ", rows(sapply(contrasts, function(c) row(c))), ",\n", file = out, sep = "")
  cat(" ", row(qy[1] - slope * qx[1], slope), ",\n", file = out, sep = "")
  cat(" ", rows(mapply(function(a, b) row(a, b), z, sorted)), "},\n", file = out, sep = "")
}
close(out)

out <- file("contrast_reference_cases.inc", "w")
for (k in 2:10) {
  cat(sprintf("{%d, {%s}},\n", k, paste(sprintf("%.17g", as.vector(t(contr.poly(k)))),
                                        collapse = ", ")), file = out)
}
close(out)

# The intervals at another level, 90 %, as the summary gives them when asked for one: each
# condition's mean -/+ qt(.95, n - 1) SE, each pair's mean difference likewise, partial eta
# squared's and each pair's d_z interval, and the means plot's within-subject intervals
# (Cousineau's normalisation with Morey's correction).
out <- file("level_reference_cases.inc", "w")
level <- 0.9
for (name in c("small", "four", "loblolly")) {
  y <- unname(sets[[name]])
  n <- nrow(y); k <- ncol(y)
  q <- qt((1 + level) / 2, n - 1)
  m <- colMeans(y); se <- apply(y, 2, sd) / sqrt(n)
  pairs <- c()
  for (a in 1:(k - 1)) for (b in (a + 1):k) {
    d <- y[, a] - y[, b]
    half <- q * sd(d) / sqrt(n)
    tt <- mean(d) / (sd(d) / sqrt(n))
    pairs <- c(pairs, list(c(a, b, mean(d) - half, mean(d) + half, dz_interval(tt, n, level))))
  }
  g <- mean(y); ssc <- n * sum((m - g)^2)
  ssr <- sum((y - outer(rowMeans(y), rep(1, k)) - outer(rep(1, n), m) + g)^2)
  df1 <- k - 1; df2 <- (n - 1) * (k - 1)
  F <- (ssc / df1) / (ssr / df2)
  normalised <- y - outer(rowMeans(y), rep(1, k)) + g
  within <- q * sqrt(k / (k - 1)) * apply(normalised, 2, sd) / sqrt(n)
  cat(sprintf("{\"%s\", %d, %d, %s,\n {%s},\n", name, n, k, f17(level),
              paste(sprintf("%.17g", as.vector(t(y))), collapse = ", ")), file = out)
  cat(" ", rows(mapply(function(a, b) row(a, b), m - q * se, m + q * se)), ",\n", file = out,
      sep = "")
  cat(" ", rows(sapply(pairs, function(c) row(c))), ",\n", file = out, sep = "")
  cat(" ", row(eta_interval(F, df1, df2, level)), ",\n", file = out, sep = "")
  cat(" ", rows(mapply(function(a, b) row(a, b), m - within, m + within)), "},\n", file = out,
      sep = "")
}
close(out)
