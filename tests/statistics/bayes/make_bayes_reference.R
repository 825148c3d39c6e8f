# Writes bayes_reference_cases.inc: reference values of the default Bayes factor of the
# one-way repeated-measures design (condition + subject against subject, JZS priors with
# r = 1/2 for the conditions and 1 for the subjects), for the tests to read. Two references:
#   - BayesFactor::anovaBF(y ~ condition + subject, whichRandom = "subject",
#     rscaleFixed = "medium", rscaleRandom = "nuisance") with 10^6 iterations, and the error
#     it reports (Monte Carlo, so only a loose check). With 2 subjects its default importance
#     sampler comes out about 0.6 % low on every seed (the weights are heavy-tailed), so that
#     case samples from the prior (method = "simple"), which has no such bias;
#   - the same integral over log g_c and log g_s by nested stats::integrate (QUADPACK), each
#     level centred on its peak, to about 1e-10 (a tight check).
# Regenerating needs R with the Debian package r-cran-bayesfactor. Run from this folder:
#   Rscript make_bayes_reference.R > bayes_reference_cases.inc
suppressPackageStartupMessages(library(BayesFactor))

sums <- function(y) {
  n <- nrow(y); k <- ncol(y); gm <- mean(y)
  ss_s <- k * sum((rowMeans(y) - gm)^2)
  ss_c <- n * sum((colMeans(y) - gm)^2)
  ss_e <- sum((y - outer(rowMeans(y), colMeans(y), "+") + gm)^2)
  list(n = n, k = k, ss_c = ss_c, ss_s = ss_s, ss_e = ss_e)
}

# log of the prior of u = log g, g ~ InvGamma(1/2, r^2/2), times the Jacobian g
log_prior <- function(u, r) log(r) - 0.5 * log(2 * pi) - 0.5 * u - r^2 / 2 * exp(-u)

# log of integrate(exp(f)) over the real line, centred on the maximum of f
log_integral <- function(f, lo, hi, tol) {
  peak <- optimize(f, c(lo, hi), maximum = TRUE, tol = 1e-10)
  top <- peak$objective
  g <- function(u) exp(f(u) - top)
  left <- integrate(g, -Inf, peak$maximum, rel.tol = tol, subdivisions = 1000L)$value
  right <- integrate(g, peak$maximum, Inf, rel.tol = tol, subdivisions = 1000L)$value
  top + log(left + right)
}

log_bf_quadrature <- function(s, r = 0.5) {
  n <- s$n; k <- s$k; tot <- s$ss_c + s$ss_s + s$ss_e
  a <- s$ss_s / tot; b <- s$ss_c / tot; e <- s$ss_e / tot; nu <- (n * k - 1) / 2
  subj <- function(us) log_prior(us, 1) - (n - 1) / 2 * log1p(k * exp(us))
  full <- function(uc, us) log_prior(uc, r) - (k - 1) / 2 * log1p(n * exp(uc)) -
    nu * log(a / (1 + k * exp(us)) + b / (1 + n * exp(uc)) + e)
  inner <- function(us) log_integral(function(uc) full(uc, us), -40, 60, 1e-12) + subj(us)
  num <- log_integral(Vectorize(inner), -40, 40, 1e-10)
  den <- log_integral(function(us) subj(us) - nu * log(a / (1 + k * exp(us)) + b + e),
                      -40, 40, 1e-12)
  num - den
}

bayes_factor <- function(y, iterations, method, r) {
  n <- nrow(y); k <- ncol(y)
  d <- data.frame(y = as.vector(t(y)), subject = factor(rep(seq_len(n), each = k)),
                  condition = factor(rep(seq_len(k), n)))
  bf <- anovaBF(y ~ condition + subject, data = d, whichRandom = "subject",
                rscaleFixed = r, rscaleRandom = "nuisance", iterations = iterations,
                method = method, progress = FALSE)
  x <- extractBF(bf)
  c(bf = x$bf, error = x$error)
}

set.seed(20240635)
sets <- list()
sets$example <- matrix(c(30, 28, 16, 34, 14, 18, 10, 22, 24, 20, 18, 30, 38, 34, 20, 44,
                         26, 28, 14, 30), nrow = 5, byrow = TRUE)
subject_effect <- function(n, k, sd) matrix(rnorm(n, sd = sd), n, k)
sets$null <- subject_effect(20, 3, 2) + matrix(rnorm(60), 20, 3)
sets$strong <- subject_effect(12, 4, 1) + matrix(c(0, 1.5, 3, 4.5), 12, 4, byrow = TRUE) +
  matrix(rnorm(48), 12, 4)
sets$two_levels <- subject_effect(10, 2, 1) + matrix(c(0, 0.8), 10, 2, byrow = TRUE) +
  matrix(rnorm(20), 10, 2)
sets$two_subjects <- matrix(c(1, 3, 2, 6, 2, 5, 3, 7), nrow = 2, byrow = TRUE)
sets$many_conditions <- subject_effect(8, 12, 1) + matrix(seq(0, 1.1, by = 0.1), 8, 12,
                                                          byrow = TRUE) +
  matrix(rnorm(96), 8, 12)
sets$no_subject_variation <- matrix(rnorm(45), 15, 3) + matrix(c(0, 0.3, 0.6), 15, 3,
                                                               byrow = TRUE)

# Larger designs for the quadrature alone (BayesFactor's sampling would be slow and loose).
quadrature_only <- list()
quadrature_only$n200_k5_small <- subject_effect(200, 5, 1.5) +
  matrix(c(0, 0.05, 0.1, 0.15, 0.2), 200, 5, byrow = TRUE) + matrix(rnorm(1000), 200, 5)
quadrature_only$n1000_k3_null <- subject_effect(1000, 3, 1) + matrix(rnorm(3000), 1000, 3)
quadrature_only$n50_k2_strong <- subject_effect(50, 2, 3) +
  matrix(c(0, 2), 50, 2, byrow = TRUE) + matrix(rnorm(100), 50, 2)

f17 <- function(x) sprintf("%.17g", x)
write_case <- function(name, s, r, log_bf, bf_mc, err_mc) {
  cat(sprintf("{\"%s\", %d, %d, %s, %s, %s, %s,\n %s, %s, %s},\n", name, s$n, s$k, f17(s$ss_c),
              f17(s$ss_s), f17(s$ss_e), f17(r), f17(log_bf), bf_mc, err_mc))
}
# Other prior scales: BayesFactor's "wide" and "ultrawide".
scales <- list(example = c(0.5, sqrt(2) / 2), strong = c(0.5, 1))

cat("// Generated by make_bayes_reference.R; do not edit.\n")
cat("// {name, n, k, SS conditions, SS subjects, SS residual, r,\n")
cat("//  log BF10 by nested quadrature, BF10 by BayesFactor (10^6 iterations), its relative error}\n")
cat("// (BayesFactor's columns are kNone where it was not run.)\n")
for (name in names(sets)) {
  s <- sums(sets[[name]])
  for (r in if (is.null(scales[[name]])) 0.5 else scales[[name]]) {
    set.seed(1)
    mc <- bayes_factor(sets[[name]], 1e6, if (name == "two_subjects") "simple" else "auto", r)
    write_case(name, s, r, log_bf_quadrature(s, r), f17(mc[["bf"]]), f17(mc[["error"]]))
  }
}
for (name in names(quadrature_only)) {
  s <- sums(quadrature_only[[name]])
  write_case(name, s, 0.5, log_bf_quadrature(s), "kNone", "kNone")
}
