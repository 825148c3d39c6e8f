# Writes interaction_plot_reference_cases.inc: the means and error bars of the interaction plot
# on a 2 x 3 x 2 design (within A: 2 levels, within B: 3, the last fastest in the conditions;
# between G: groups of 4 and 5 subjects), computed by R from the long data:
#   - each subject's value in a plotted cell: its mean over the conditions of that cell
#     (the factors not plotted averaged within the subject);
#   - the confidence interval of each mean, mean -/+ qt((1 + level) / 2, n - 1) sd / sqrt(n);
#   - the within-subject interval: the values normalised within each plotted group
#     (y - subject's mean + the group's mean of the subjects' means, Cousineau 2005), the same
#     interval of them times sqrt(m / (m - 1)), m the plotted within cells (Morey 2008).
# Base R only. Run from this folder:
#   Rscript make_interaction_plot_reference.R > interaction_plot_reference_cases.inc
values <- matrix(c(
  12.1, 14.3, 15.0, 11.2, 13.9, 17.4,
   9.8, 12.2, 14.1, 10.5, 12.0, 15.9,
  11.5, 13.0, 13.7, 12.8, 15.1, 18.2,
  10.2, 12.9, 15.8,  9.9, 13.3, 16.0,
  14.0, 14.2, 13.1, 15.5, 15.9, 14.8,
  13.2, 15.0, 14.4, 14.1, 16.6, 15.2,
  15.7, 16.1, 15.0, 17.0, 17.9, 16.3,
  12.9, 13.5, 12.2, 14.4, 15.2, 13.0,
  14.6, 15.3, 14.9, 16.2, 16.0, 15.7), ncol = 6, byrow = TRUE)
group <- c(1, 1, 1, 1, 2, 2, 2, 2, 2)
n <- nrow(values)
long <- data.frame(id = rep(seq_len(n), each = 6), G = rep(group, each = 6),
                   A = rep(rep(1:2, each = 3), n), B = rep(rep(1:3, 2), n),
                   y = as.vector(t(values)))

f17 <- function(x) sprintf("%.17gL", x)

# The plotted means in the order panel, line, x; `factors` the plotted ones in the order x,
# line, panel ("A", "B" or "G").
plot_case <- function(name, factors, within, level) {
  withinPlotted <- intersect(factors, c("A", "B"))
  keys <- c("id", "G", withinPlotted)
  cells <- aggregate(long$y, long[keys], mean)
  names(cells)[ncol(cells)] <- "v"
  betweenPlotted <- "G" %in% factors
  cells$grp <- if (betweenPlotted) cells$G else 1
  m <- if (length(withinPlotted) == 0) 1 else prod(sapply(withinPlotted, function(f) length(unique(long[[f]]))))
  if (within) {
    subj <- aggregate(cells$v, cells[c("id", "grp")], mean)
    names(subj)[3] <- "s"
    grand <- aggregate(subj$s, subj["grp"], mean)
    names(grand)[2] <- "gm"
    cells <- merge(merge(cells, subj), grand)
    cells$spread <- cells$v - cells$s + cells$gm
  } else {
    cells$spread <- cells$v
  }
  order_of <- rev(factors) # panel slowest, x fastest
  combos <- unique(cells[order_of])
  combos <- combos[do.call(order, combos[order_of]), , drop = FALSE]
  cat(sprintf("const PlotReference %s[] = {\n", name))
  for (r in seq_len(nrow(combos))) {
    sel <- rep(TRUE, nrow(cells))
    for (f in order_of) sel <- sel & cells[[f]] == combos[r, f]
    v <- cells$v[sel]
    sp <- cells$spread[sel]
    k <- length(v)
    half <- qt((1 + level) / 2, k - 1) * sd(sp) / sqrt(k)
    if (within) half <- half * sqrt(m / (m - 1))
    cat(sprintf("    {%d, %s, %s, %s},\n", k, f17(mean(v)), f17(mean(v) - half),
                f17(mean(v) + half)))
  }
  cat("};\n")
}

cat("// Written by make_interaction_plot_reference.R; do not edit.\n")
cat("const long double kPlotValues[9][6] = {\n")
for (i in seq_len(n)) cat(sprintf("    {%s},\n", paste(sprintf("%.1fL", values[i, ]), collapse = ", ")))
cat("};\n")
cat(sprintf("const std::int32_t kPlotGroups[9] = {%s};\n", paste(group - 1, collapse = ", ")))
plot_case("kBByAByGCi", c("B", "A", "G"), FALSE, 0.95)
plot_case("kBByAByGWithin", c("B", "A", "G"), TRUE, 0.95)
plot_case("kBByGWithin90", c("B", "G"), TRUE, 0.90)
plot_case("kGByACi", c("G", "A"), FALSE, 0.95)
