# Writes design_mixed_reference_cases.inc: reference values for the mixed model of factorial
# designs with missing cells, computed by R: lme4::lmer(y ~ A * B * G + (1 | id) + (1 | id:A)
# + (1 | id:B), REML = TRUE) with sum-to-zero contrasts (one random intercept per subject and
# per subject and proper subset of the within factors), lmerTest's Type III anova with
# Satterthwaite's and Kenward-Roger's (pbkrtest) denominator df, and emmeans for each
# condition's marginal mean (Kenward-Roger). On complete data the script checks that every F
# equals afex's analysis of variance where the variance components are positive. The tests
# only read the result; regenerating it needs R with the Debian packages r-cran-lme4,
# r-cran-lmertest, r-cran-pbkrtest, r-cran-emmeans and r-cran-afex. Run from this folder:
#   Rscript make_design_mixed_reference.R > design_mixed_reference_cases.inc
#
# Each case: name, the within factors (name, levels), the between factors (name, levels, each
# subject's level), n, k, the values subject by subject (the last within factor fastest, kNa
# where a cell is missing), the observed cells, the subjects with and without a value, the
# variances (the random terms in R's order, then the residual), the REML log-likelihood (kNone
# with an empty cell), whether the fit is singular, the effects in afex's order (name, df1,
# Satterthwaite F, df2, p, Kenward-Roger F, df2, p; kNone where not estimable), and per
# condition the mean, SE, df and 95 % interval (kNone where not estimable).
suppressPackageStartupMessages({
  library(lmerTest); library(pbkrtest); library(emmeans); library(afex)
})
emm_options(lmer.df = "kenward-roger")
options(contrasts = c("contr.sum", "contr.poly"))

f17 <- function(x) if (is.null(x) || length(x) == 0 || is.na(x)) "kNone" else sprintf("%.17g", x)
quoted <- function(s) paste0("\"", s, "\"")
strings <- function(s) paste0("{", paste(quoted(s), collapse = ", "), "}")

# lme4's optimum, polished: bobyqa with tight tolerances, then Newton's method on the
# parameters off the boundary with numDeriv's derivatives (Richardson's extrapolation), which
# takes the estimates from bobyqa's 1e-6 or so to about 1e-10; a parameter below 1e-6 whose
# boundary value is no worse is set to 0.
polished <- function(fn, par, lower, upper, control) {
  o <- minqa::bobyqa(par, fn, lower = lower, upper = upper,
                     control = list(rhobeg = 0.2, rhoend = 1e-12, maxfun = 1e6))
  p <- o$par
  for (i in seq_along(p)) {
    if (p[i] < 1e-6) { q <- p; q[i] <- 0; if (fn(q) <= fn(p)) p <- q }
  }
  for (step in 1:30) {
    free <- p > 0
    if (!any(free)) break
    f <- function(x) { q <- p; q[free] <- x; fn(q) }
    g <- numDeriv::grad(f, p[free])
    h <- numDeriv::hessian(f, p[free])
    d <- -solve(h, g)
    q <- p; q[free] <- pmax(p[free] + d, 0)
    if (!(fn(q) <= fn(p) + 1e-12)) break
    p <- q
    if (max(abs(d)) < 1e-12) break
  }
  list(par = p, fval = fn(p), conv = 0, message = "polished")
}
control <- lmerControl(optimizer = polished, check.nobs.vs.nRE = "ignore",
                       check.nobs.vs.nlev = "ignore", check.conv.singular = "ignore",
                       calc.derivs = FALSE)

fit_best <- function(formula, data) {
  suppressWarnings(suppressMessages(lmerTest::lmer(formula, data = data, REML = TRUE,
                                                   control = control)))
}

subsets <- function(v) {
  out <- list(character(0))
  for (x in v) out <- c(out, lapply(out, function(s) c(s, x)))
  # R's order: by size, then as the factors come
  out[order(sapply(out, length), sapply(out, function(s) sum(2^(match(s, v) - 1))))]
}

# One case: `long` holds id, value and the factors (value NA where a cell is missing);
# `within` and `between` name the factors in the design's order.
write_case <- function(name, long, within, between = character(0)) {
  long$id <- factor(long$id)
  for (f in c(within, between)) long[[f]] <- factor(long[[f]])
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
  first <- long[match(ids, as.character(long$id)), , drop = FALSE]
  observed <- long[!is.na(long$value), ]

  terms_w <- subsets(within)
  random <- terms_w[-length(terms_w)]
  bars <- sapply(random, function(s) sprintf("(1 | %s)", paste(c("id", s), collapse = ":")))
  formula <- as.formula(sprintf("value ~ %s + %s", paste(c(within, between), collapse = " * "),
                                paste(bars, collapse = " + ")))
  fit <- fit_best(formula, observed)
  vc <- as.data.frame(VarCorr(fit))
  variances <- c(sapply(random, function(s) vc$vcov[vc$grp == paste(c("id", s), collapse = ":")]),
                 vc$vcov[vc$grp == "Residual"])
  sat <- anova(fit, type = 3, ddf = "Satterthwaite")
  kr <- anova(fit, type = 3, ddf = "Kenward-Roger")
  empty <- any(table(interaction(observed[, c(between, within)], drop = FALSE)) == 0)

  # the effects in afex's order: each within term, the between terms crossed with it
  labels <- attr(terms(fit), "term.labels")
  sets <- lapply(labels, function(l) sort(strsplit(l, ":")[[1]]))
  effects <- c()
  for (w in terms_w) for (b in subsets(between)) {
    if (length(w) + length(b) == 0) next
    effects <- c(effects, list(c(b, w)))
  }
  complete <- !anyNA(y)
  if (complete && !isSingular(fit)) {
    a <- suppressMessages(aov_ez("id", "value", long, within = within,
                                 between = if (length(between)) between else NULL,
                                 anova_table = list(correction = "none")))
    stopifnot(isTRUE(all.equal(sat[labels, "F value"], kr[labels, "F value"], tolerance = 1e-5)))
    for (e in effects) {
      row <- labels[sapply(sets, function(s) identical(s, sort(e)))]
      stopifnot(isTRUE(all.equal(sat[row, "F value"],
                                 a$anova_table[paste(e, collapse = ":"), "F"], tolerance = 1e-5)))
    }
  }

  cat(sprintf("{\"%s\",\n {", name))
  cat(paste(sapply(within, function(f) sprintf("{\"%s\", %s}", f, strings(levels(long[[f]])))),
            collapse = ", "))
  cat("},\n {")
  cat(paste(sapply(between, function(f) {
    sprintf("{\"%s\", %s, {%s}}", f, strings(levels(long[[f]])),
            paste(as.integer(first[[f]]) - 1L, collapse = ", "))
  }), collapse = ", "))
  cat(sprintf("},\n %d, %d,\n {", n, k))
  cat(paste(ifelse(is.na(as.vector(t(y))), "kNa", sprintf("%.17g", as.vector(t(y)))),
            collapse = ", "))
  cat(sprintf("},\n %d, %d, %d,\n {%s},\n %s, %s,\n {\n", nrow(observed),
              length(unique(observed$id)), n - length(unique(observed$id)),
              paste(sapply(variances, f17), collapse = ", "),
              if (empty) "kNone" else f17(as.numeric(logLik(fit))),
              if (isSingular(fit)) "true" else "false"))
  for (e in effects) {
    row <- labels[sapply(sets, function(s) identical(s, sort(e)))]
    df1 <- prod(sapply(e, function(f) nlevels(long[[f]]) - 1))
    s <- if (empty) rep(NA, 3) else unlist(sat[row, c("F value", "DenDF", "Pr(>F)")])
    r <- if (empty) rep(NA, 3) else unlist(kr[row, c("F value", "DenDF", "Pr(>F)")])
    if (!empty) stopifnot(sat[row, "NumDF"] == df1, kr[row, "NumDF"] == df1)
    cat(sprintf("  {\"%s\", %d, %s, %s, %s, %s, %s, %s},\n", paste(e, collapse = ":"), df1,
                f17(s[1]), f17(s[2]), f17(s[3]), f17(r[1]), f17(r[2]), f17(r[3])))
  }
  cat(" },\n {")
  emm <- summary(emmeans(fit, as.formula(paste("~", paste(within, collapse = " * ")))))
  rows <- c()
  for (j in seq_len(k)) {
    at <- rep(TRUE, nrow(emm))
    for (f in within) at <- at & as.character(emm[[f]]) == cells[j, f]
    m <- emm[at, ]
    estimable <- !is.na(m$emmean) && !is.na(m$SE)
    rows <- c(rows, if (estimable) {
      sprintf("{%s, %s, %s, %s, %s}", f17(m$emmean), f17(m$SE), f17(m$df), f17(m$lower.CL),
              f17(m$upper.CL))
    } else "{kNone, kNone, kNone, kNone, kNone}")
  }
  cat(paste(rows, collapse = ",\n  "))
  cat("}},\n")
}

# Removes about `share` of the cells at random (the same ones on every run) and all but one
# value of subject `single`, then puts back the first value of any cell (the combination of
# every factor's levels) left without one.
thin <- function(long, share, seed, single) {
  set.seed(seed)
  full <- long$value
  long$value[sample(nrow(long), round(share * nrow(long)))] <- NA
  mine <- which(long$id == single)
  long$value[mine] <- NA
  long$value[mine[2]] <- full[mine[2]]
  factors <- setdiff(names(long), c("id", "value"))
  cell <- interaction(long[, factors], drop = TRUE)
  for (c in levels(cell)) {
    at <- which(cell == c)
    if (all(is.na(long$value[at]))) long$value[at[1]] <- full[at[1]]
  }
  long
}

cat("// Generated by make_design_mixed_reference.R; do not edit.\n")

md <- afex::md_12.1
names(md)[names(md) == "rt"] <- "value"
md$value <- as.numeric(md$value)
write_case("md_12.1", md, c("angle", "noise"))
write_case("md_12.1, 15 % missing", thin(md, 0.15, 301, 3), c("angle", "noise"))

obk <- afex::obk.long
write_case("obk.long", obk, c("phase", "hour"), c("treatment", "gender"))
write_case("obk.long, 15 % missing", thin(obk, 0.15, 302, 5), c("phase", "hour"),
           c("treatment", "gender"))

# a split plot: one within factor (obk.long's phase, over the hours) and a between factor
split <- aggregate(value ~ id + treatment + phase, data = obk, FUN = mean)
write_case("split plot, 20 % missing", thin(split, 0.2, 307, 6), "phase", "treatment")

# the same data as the analysis of variance's fixtures (make_design_reference.R)
set.seed(29)
sizes <- c(4, 6, 5)
grid <- expand.grid(B = 1:2, A = 1:4)
unequal <- do.call(rbind, lapply(seq_len(sum(sizes)), function(i) {
  g <- rep(seq_along(sizes), sizes)[i]
  level <- rnorm(1, 0, 4)
  data.frame(id = i, G = c("g1", "g2", "g3")[g], A = paste0("a", grid$A), B = paste0("b", grid$B),
             value = round(50 + level + 2 * g + 1.5 * grid$A * (g - 1) - 3 * grid$B +
                           rnorm(nrow(grid), 0, 2 + grid$A / 2), 1))
}))
grid <- expand.grid(C = 1:3, B = 1:3, A = 1:2)
three <- do.call(rbind, lapply(1:12, function(i) {
  data.frame(id = i, A = paste0("a", grid$A), B = paste0("b", grid$B), C = paste0("c", grid$C),
             value = round(20 + rnorm(1, 0, 3) + grid$A + 0.8 * grid$B * grid$C +
                           rnorm(nrow(grid), 0, 1.5 + 0.3 * grid$C), 1))
}))
write_case("unequal groups", unequal, c("A", "B"), "G")
write_case("unequal groups, 20 % missing", thin(unequal, 0.2, 303, 7), c("A", "B"), "G")
write_case("three within factors", three, c("A", "B", "C"))
write_case("three within factors, 15 % missing", thin(three, 0.15, 304, 2), c("A", "B", "C"))

# three within factors with every error stratum's variance positive, and a between factor
set.seed(31)
grid <- expand.grid(C = 1:3, B = 1:2, A = 1:2)
strata <- do.call(rbind, lapply(1:14, function(i) {
  u <- rnorm(1, 0, 3); ua <- rnorm(2, 0, 2); ub <- rnorm(2, 0, 2); uc <- rnorm(3, 0, 2)
  uab <- matrix(rnorm(4, 0, 1.5), 2); uac <- matrix(rnorm(6, 0, 1.5), 2)
  ubc <- matrix(rnorm(6, 0, 1.5), 2)
  data.frame(id = i, H = if (i <= 6) "h1" else "h2", A = paste0("a", grid$A),
             B = paste0("b", grid$B), C = paste0("c", grid$C),
             value = round(30 + grid$A + grid$B * grid$C / 2 + (i > 6) * grid$C + u + ua[grid$A] +
                           ub[grid$B] + uc[grid$C] + uab[cbind(grid$A, grid$B)] +
                           uac[cbind(grid$A, grid$C)] + ubc[cbind(grid$B, grid$C)] +
                           rnorm(nrow(grid), 0, 1), 1))
}))
write_case("every stratum", strata, c("A", "B", "C"), "H")
write_case("every stratum, 15 % missing", thin(strata, 0.15, 306, 4), c("A", "B", "C"), "H")

# a cell without any value: the fit stands, no Type III hypothesis can be tested
hole <- thin(unequal, 0.1, 305, 9)
hole$value[hole$G == "g1" & hole$A == "a2" & hole$B == "b1"] <- NA
write_case("unequal groups, an empty cell", hole, c("A", "B"), "G")
