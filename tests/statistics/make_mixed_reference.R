# Writes mixed_reference_cases.inc: reference values for the linear mixed model of incomplete
# subjects, computed by R: lme4::lmer(y ~ cond + (1 | id), REML = TRUE) for the fit,
# lmerTest's anova for the F test with Satterthwaite's and Kenward-Roger's denominator degrees
# of freedom (the latter through pbkrtest), emmeans for the marginal means and the pairwise
# differences (Kenward-Roger, Holm). The tests only read the result; regenerating it needs R
# with the Debian packages r-cran-lme4, r-cran-lmertest, r-cran-pbkrtest, r-cran-emmeans and
# r-cran-afex. Run from this folder:
#   Rscript make_mixed_reference.R > mixed_reference_cases.inc
#
# Each case: name, n, k, the values subject by subject (kNa where a cell is missing), the
# observed cells, the subjects with and without an observed cell, the subject and residual
# variances, the REML log-likelihood, whether the fit is singular, the F test (Satterthwaite:
# F, df2, p; Kenward-Roger: scaled F, df2, p), the means (mean, SE, df, interval) and the
# pairs (a, b, difference, SE, t, df, p, Holm p).
suppressPackageStartupMessages({
  library(lmerTest); library(pbkrtest); library(emmeans); library(afex)
})
emm_options(lmer.df = "kenward-roger")

wide <- function(d, id, cond, value) {
  w <- reshape(d[, c(id, cond, value)], idvar = id, timevar = cond, direction = "wide")
  unname(as.matrix(w[, -1]))
}

# Removes about `share` of the cells at random, the same ones on every run.
thin <- function(y, share, seed) {
  set.seed(seed)
  y[sample(length(y), round(share * length(y)))] <- NA
  y
}

sets <- list()
# Chicks that died before the end of the study: a published data set with natural dropout.
sets$chickweight <- wide(as.data.frame(datasets::ChickWeight), "Chick", "Time", "weight")
co2 <- wide(as.data.frame(datasets::CO2), "Plant", "conc", "uptake")
sets$co2_complete <- co2
sets$co2_missing <- thin(co2, 0.15, 19)
loblolly <- wide(as.data.frame(datasets::Loblolly), "Seed", "age", "height")
sets$loblolly_complete <- loblolly
sets$loblolly_missing <- thin(loblolly, 0.2, 5)
sets$indometh_missing <- thin(wide(as.data.frame(datasets::Indometh), "Subject", "time", "conc"),
                              0.15, 3)
ob <- aggregate(value ~ id + phase, data = afex::obk.long, FUN = mean)
obk <- wide(ob, "id", "phase", "value")
sets$obk_complete <- obk
# Subjects 2, 5 and 9 keep a single cell; the last two rows have none.
obk_single <- obk
obk_single[2, 2:3] <- NA; obk_single[5, c(1, 3)] <- NA; obk_single[9, 1:2] <- NA
obk_single[c(12, 14), 3] <- NA
sets$obk_single_and_empty <- rbind(obk_single, matrix(NA, 2, 3))
sets$sleep_missing <- thin(wide(datasets::sleep, "ID", "group", "extra"), 0.15, 2)
# Values pulled towards each subject's mean's opposite: MS_subjects < MS_residual, so the REML
# subject variance is 0 (a singular fit), complete and with cells removed.
set.seed(7)
e <- matrix(round(rnorm(40, 10, 2), 1), 10)
e <- round(e - 0.9 * (rowMeans(e) - mean(e)), 1)
sets$singular_complete <- e
sets$singular_missing <- replace(e, c(3, 14, 25, 36), NA)

tight <- lmerControl(optimizer = "nloptwrap",
                     optCtrl = list(xtol_abs = 1e-14, ftol_abs = 1e-16, xtol_rel = 1e-14,
                                    ftol_rel = 1e-16, maxeval = 100000))

f17 <- function(x) if (is.na(x)) "kNone" else sprintf("%.17g", x)
cells <- function(v) paste(ifelse(is.na(v), "kNa", sprintf("%.17g", v)), collapse = ", ")

for (name in names(sets)) {
  y <- sets[[name]]
  n <- nrow(y); k <- ncol(y)
  long <- data.frame(id = rep(seq_len(n), k), cond = factor(rep(seq_len(k), each = n)),
                     v = as.vector(y))
  long <- long[!is.na(long$v), ]
  long$id <- factor(long$id)
  fit <- suppressMessages(lmerTest::lmer(v ~ cond + (1 | id), data = long, REML = TRUE,
                                         control = tight))
  vc <- as.data.frame(VarCorr(fit))
  s2s <- vc$vcov[vc$grp == "id"]; s2e <- vc$vcov[vc$grp == "Residual"]
  sat <- anova(fit, ddf = "Satterthwaite")
  kr <- anova(fit, ddf = "Kenward-Roger")
  stopifnot(sat$NumDF == k - 1, kr$NumDF == k - 1)
  emm <- emmeans(fit, ~cond)
  means <- summary(emm)
  holm <- summary(pairs(emm), adjust = "holm")
  raw <- summary(pairs(emm), adjust = "none")

  cat(sprintf("{\"%s\", %d, %d,\n {%s},\n", name, n, k, cells(as.vector(t(y)))))
  cat(sprintf(" %d, %d, %d,\n", nrow(long), nlevels(long$id), n - nlevels(long$id)))
  cat(sprintf(" %s, %s, %s, %s,\n", f17(s2s), f17(s2e), f17(as.numeric(logLik(fit))),
              if (isSingular(fit)) "true" else "false"))
  cat(sprintf(" %s, %s, %s, %s, %s, %s,\n", f17(sat$`F value`), f17(sat$DenDF),
              f17(sat$`Pr(>F)`), f17(kr$`F value`), f17(kr$DenDF), f17(kr$`Pr(>F)`)))
  cat(" {")
  for (j in seq_len(k)) {
    cat(sprintf("{%s, %s, %s, %s, %s}, ", f17(means$emmean[j]), f17(means$SE[j]),
                f17(means$df[j]), f17(means$lower.CL[j]), f17(means$upper.CL[j])))
  }
  cat("},\n {")
  q <- 0
  for (a in 1:(k - 1)) for (b in (a + 1):k) {
    q <- q + 1
    cat(sprintf("{%d, %d, %s, %s, %s, %s, %s, %s}, ", a, b, f17(raw$estimate[q]),
                f17(raw$SE[q]), f17(raw$t.ratio[q]), f17(raw$df[q]), f17(raw$p.value[q]),
                f17(holm$p.value[q])))
  }
  cat("}},\n")
}
