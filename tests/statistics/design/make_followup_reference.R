# Writes followup_reference_cases.inc: reference values for the follow-up tests of factorial
# designs, computed by R on the designs of make_design_reference.R (the same data: md_12.1,
# obk.long, the unequal groups and the three within factors, rebuilt here with the same seed):
#   - emmeans on afex's aov_ez fit: the marginal means of every effect (the multivariate model,
#     afex's default), and pairs(emmeans(fit, ~ F | others)) for every effect and each of its
#     factors, on the multivariate model ("separate") and on the univariate one ("pooled"),
#     each adjusted explicitly as none, holm, bonferroni and tukey. emmeans rounds the df with
#     zapsmall() (to seven significant digits) before ptukey(), which moves a Satterthwaite df: the Tukey
#     value recorded here is ptukey() at the unrounded df (for integer df the same as
#     emmeans', which is checked below);
#   - aov_ez on the data at each level of one factor of every two-way interaction (the simple
#     effects), with summary() of the fit for the Greenhouse-Geisser and Huynh-Feldt epsilons;
#   - car's multivariate tests of every term (summary(fit$Anova, multivariate = TRUE)), from
#     its eigenvalues as car's print method computes them;
#   - ptukey(q, nmeans, df, lower.tail = FALSE) over a grid.
# The tests only read the result; regenerating it needs R with the Debian packages
# r-cran-afex, r-cran-car and r-cran-emmeans. Run from this folder:
#   Rscript make_followup_reference.R > followup_reference_cases.inc
suppressPackageStartupMessages({ library(afex); library(car); library(emmeans) })
emm_options(msg.interaction = FALSE, msg.nesting = FALSE)

f17 <- function(x) if (is.na(x)) "kNone" else sprintf("%.17g", x)
quoted <- function(s) paste0("\"", s, "\"")
strings <- function(s) paste0("{", paste(quoted(s), collapse = ", "), "}")
levels_text <- function(names, values) {
  paste0("{", paste(sprintf("\"%s\", \"%s\"", names, values), collapse = ", "), "}")
}

fit_of <- function(long, within, between) {
  suppressMessages(aov_ez("id", "value", long, within = within,
                          between = if (length(between)) between else NULL,
                          include_aov = TRUE,
                          anova_table = list(correction = "none", es = c("ges", "pes"))))
}

# The original level names of each factor of an emmeans grid (afex makes "1" into "X1").
original <- function(long, f, emm_levels) levels(long[[f]])[seq_along(emm_levels)]

buffers <- list(designs = c(), means = c(), pairs = c(), simple = c(), multivariate = c())
add <- function(part, line) buffers[[part]] <<- c(buffers[[part]], line)

write_case <- function(name, long, within, between = character(0)) {
  long$id <- factor(long$id)
  for (f in c(within, between)) long[[f]] <- factor(long[[f]])
  fit <- fit_of(long, within, between)
  effects <- rownames(fit$anova_table)
  add("designs", sprintf("{\"%s\", %d, %s},", name, nrow(long), f17(sum(long$value))))

  # marginal means of every effect
  for (e in effects) {
    fs <- strsplit(e, ":")[[1]]
    s <- as.data.frame(summary(emmeans(fit, fs)))
    for (r in seq_len(nrow(s))) {
      lv <- sapply(fs, function(f) original(long, f, levels(s[[f]]))[as.integer(s[[f]][r])])
      add("means", sprintf("{\"%s\", \"%s\", %s, %s, %s, %s, %s, %s},", name, e,
                           levels_text(fs, lv), f17(s$emmean[r]), f17(s$SE[r]), f17(s$df[r]),
                           f17(s$lower.CL[r]), f17(s$upper.CL[r])))
    }
  }

  # post hoc: every effect, each factor compared at the others' levels, both models
  for (e in effects) {
    fs <- strsplit(e, ":")[[1]]
    for (f in fs) {
      by <- setdiff(fs, f)
      for (model in c("multivariate", "univariate")) {
        emm <- emmeans(fit, f, by = if (length(by)) by else NULL, model = model)
        pr <- pairs(emm)
        m <- length(levels(emm)[[f]])
        pairs_of <- do.call(rbind, lapply(1:(m - 1), function(a) cbind(a, (a + 1):m)))
        none <- as.data.frame(summary(pr, adjust = "none"))
        holm <- as.data.frame(summary(pr, adjust = "holm"))$p.value
        bonf <- as.data.frame(summary(pr, adjust = "bonferroni"))$p.value
        tukey_emmeans <- as.data.frame(summary(pr, adjust = "tukey"))$p.value
        tukey <- if (m > 2) ptukey(sqrt(2) * abs(none$t.ratio), m, none$df, lower.tail = FALSE)
                 else none$p.value
        if (all(none$df == round(none$df))) stopifnot(isTRUE(all.equal(tukey, tukey_emmeans)))
        flev <- original(long, f, levels(emm)[[f]])
        labels <- as.character(pr@grid$contrast)
        for (r in seq_len(nrow(none))) {
          pair <- pairs_of[match(labels[r], unique(labels)), ]
          at <- if (length(by)) {
            levels_text(by, sapply(by, function(b) {
              original(long, b, levels(pr@grid[[b]]))[as.integer(pr@grid[[b]][r])]
            }))
          } else "{}"
          add("pairs", sprintf("{\"%s\", \"%s\", \"%s\", %s, \"%s\", \"%s\", %s, %s, %s, %s, %s, %s, %s, %s, %s},",
                               name, e, f, at, flev[pair[1]], flev[pair[2]],
                               if (model == "multivariate") "true" else "false",
                               f17(none$estimate[r]), f17(none$SE[r]), f17(none$df[r]),
                               f17(none$t.ratio[r]), f17(none$p.value[r]), f17(holm[r]),
                               f17(bonf[r]), f17(tukey[r])))
        }
      }
    }
  }

  # simple effects of every two-way interaction, both ways
  for (e in effects) {
    fs <- strsplit(e, ":")[[1]]
    if (length(fs) != 2) next
    for (tested in fs) {
      at <- setdiff(fs, tested)
      for (level in levels(long[[at]])) {
        part <- droplevels(long[long[[at]] == level, ])
        fit_part <- fit_of(part, setdiff(within, at), setdiff(between, at))
        table <- fit_part$anova_table
        u <- summary(fit_part)
        gg <- NA; ggp <- NA; hf <- NA; hfp <- NA
        adj <- if (is.list(u)) u$pval.adjustments else NULL
        # (an effect of one df has no correction: car's table then holds none or NA)
        if (!is.null(adj) && tested %in% rownames(adj) && !is.na(adj[tested, "GG eps"])) {
          gg <- adj[tested, "GG eps"]; ggp <- adj[tested, "Pr(>F[GG])"]
          hf <- adj[tested, "HF eps"]; hfp <- adj[tested, "Pr(>F[HF])"]
        }
        add("simple", sprintf("{\"%s\", \"%s\", \"%s\", \"%s\", \"%s\", %s, %s, %s, %s, %s, %s, %s, %s, %s, %s},",
                              name, e, tested, at, level, f17(table[tested, "F"]),
                              f17(table[tested, "num Df"]), f17(table[tested, "den Df"]),
                              f17(table[tested, "Pr(>F)"]), f17(table[tested, "ges"]),
                              f17(table[tested, "pes"]), f17(gg), f17(ggp), f17(hf), f17(hfp)))
      }
    }
  }

  # car's multivariate tests of every term
  tests <- summary(fit$Anova, multivariate = TRUE)$multivariate.tests
  for (term in names(tests)) {
    x <- tests[[term]]
    eigs <- Re(eigen(qr.coef(qr(x$SSPE), x$SSPH), symmetric = FALSE)$values)
    stats <- rbind(car:::Pillai(eigs, x$df, x$df.residual), car:::Wilks(eigs, x$df, x$df.residual),
                   car:::HL(eigs, x$df, x$df.residual), car:::Roy(eigs, x$df, x$df.residual))
    p <- pf(stats[, 2], stats[, 3], stats[, 4], lower.tail = FALSE)
    values <- as.vector(t(cbind(stats, p)))
    add("multivariate", sprintf("{\"%s\", \"%s\", %d, %d, {%s}},", name, term, length(eigs),
                                as.integer(x$df), paste(sapply(values, f17), collapse = ", ")))
  }
}

cat("// Generated by make_followup_reference.R; do not edit.\n")

md <- afex::md_12.1
names(md)[names(md) == "rt"] <- "value"
write_case("md_12.1", md, c("angle", "noise"))

obk <- afex::obk.long
write_case("obk.long", obk, c("phase", "hour"), c("treatment", "gender"))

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
for (part in names(buffers)) {
  cat(sprintf("#ifdef FOLLOWUP_%s\n", toupper(part)))
  cat(paste(buffers[[part]], collapse = "\n"), "\n", sep = "")
  cat("#endif\n")
}

# the studentized range's upper tail: R's ptukey, whose error grows to 1e-3 at 2 df (it
# takes 1 - P(Q <= q) from a 16-point rule in panels of fixed width) ...
cat("#ifdef PTUKEY_CASES\n")
for (nmeans in c(2, 3, 4, 6, 10, 20, 50, 100)) {
  for (df in c(2, 3.5, 7, 10, 17.213, 50, 240, 5000, 24000)) {
    for (q in c(0.5, 1, 2, 3, 4, 5, 6.5, 8, 11, 15)) {
      cat(sprintf("{%s, %d, %s, %s},\n", f17(q), nmeans, f17(df),
                  f17(ptukey(q, nmeans, df, lower.tail = FALSE))))
    }
  }
}
cat("#endif\n")

# ... and the same integral by R's adaptive quadrature (integrate(), QUADPACK) to a relative
# 1e-12, independent of ptukey: P(Q > q) = integral over y = log s of the density of log s
# times R(q e^y), R(w) = P(range > w) = k integral of phi(z) (Phi(z)^(k-1) - (Phi(z) -
# Phi(z - w))^(k-1)) dz, each in pieces about where its integrand lies.
range_upper <- function(w, k) {
  f <- function(z) {
    a <- pnorm(z); b <- pnorm(z - w)
    d <- -exp((k - 1) * pnorm(z, log.p = TRUE)) * expm1((k - 1) * log1p(-b / a))
    k * dnorm(z) * ifelse(b > 0, d, 0)
  }
  cuts <- seq(max(-9, w / 2 - 7), max(9, w / 2 + 7), length.out = 9)
  sum(sapply(1:8, function(i) {
    integrate(f, cuts[i], cuts[i + 1], rel.tol = 1e-13, abs.tol = 0, stop.on.error = FALSE)$value
  }))
}
studentized_upper <- function(q, k, df) {
  a <- df / 2
  logc <- log(2) + a * log(a) - a - lgamma(a)
  g <- function(y) exp(logc + df * (y - expm1(2 * y) / 2)) * sapply(q * exp(y), range_upper, k = k)
  s <- 1 / sqrt(2 * df)
  centre <- -0.5 * log1p(q^2 / (2 * df)) # about where the integrand peaks
  cuts <- unique(c(seq(min(-60 / df, centre - 14 * s), 0, length.out = 13),
                   seq(0, min(3, 14 * s), length.out = 7)))
  sum(sapply(seq_len(length(cuts) - 1), function(i) {
    integrate(g, cuts[i], cuts[i + 1], rel.tol = 1e-12, abs.tol = 0, stop.on.error = FALSE)$value
  }))
}
cat("#ifdef INTEGRAL_CASES\n")
for (nmeans in c(3, 20, 100)) {
  for (df in c(2, 3.5, 10, 50, 1000)) {
    for (q in c(1, 2, 4, 6, 10, 15)) {
      cat(sprintf("{%s, %d, %s, %s},\n", f17(q), nmeans, f17(df), f17(studentized_upper(q, nmeans, df))))
    }
  }
}
cat("#endif\n")
